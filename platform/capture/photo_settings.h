// Photo settings: what one photo request asks for (the processed format, a
// RAW format, the still size, quality, flash, preview and thumbnails, Live
// Photo movie, depth and mattes, or an exposure bracket), and the settings
// as the photo output resolved them. Each settings value has a unique id;
// copies keep it, `from` makes new settings with a new id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/capture/capture_types.h"
#include "platform/foundation/plist.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_format.h"

namespace capture {

// A processed photo: encoded with a codec, or uncompressed pixels (TIFF files).
struct ProcessedFormat {
    std::optional<PhotoCodec> codec;
    std::optional<pix::PixelFormat> pixelFormat;
    std::optional<double> quality;  // 0 ... 1, codecs only

    static ProcessedFormat withCodec(PhotoCodec codec) { return {codec, std::nullopt, std::nullopt}; }
    static ProcessedFormat withPixelFormat(pix::PixelFormat format) { return {std::nullopt, format, std::nullopt}; }
    friend bool operator==(const ProcessedFormat&, const ProcessedFormat&) = default;
};

struct ThumbnailFormat {
    PhotoCodec codec = PhotoCodec::jpeg;
    int width = 0;
    int height = 0;
};

// One frame of a bracket: an exposure bias for the automatic exposure, or
// a manual exposure duration and ISO.
struct BracketedStillImageSettings {
    enum class Kind { autoExposure, manualExposure };
    Kind kind = Kind::autoExposure;
    float exposureTargetBias = 0;
    pix::MediaTime exposureDuration = pix::MediaTime::invalid();
    float iso = 0;

    static BracketedStillImageSettings autoExposure(float bias) { return {Kind::autoExposure, bias, pix::MediaTime::invalid(), 0}; }
    static BracketedStillImageSettings manualExposure(pix::MediaTime duration, float iso) {
        return {Kind::manualExposure, 0, duration, iso};
    }
};

class PhotoSettings {
public:
    // The output's default processed format (HEVC where offered, else JPEG).
    static PhotoSettings make();
    static PhotoSettings withFormat(ProcessedFormat format);
    // A RAW photo, with a processed companion when given.
    static PhotoSettings withRawPixelFormat(pix::PixelFormat rawFormat, std::optional<ProcessedFormat> processed = std::nullopt);
    // An exposure bracket: each frame processed (and RAW when a RAW format is given).
    static PhotoSettings bracket(std::optional<pix::PixelFormat> rawFormat, std::optional<ProcessedFormat> processed,
                                 std::vector<BracketedStillImageSettings> frames);
    // The same settings under a new unique id.
    static PhotoSettings from(const PhotoSettings& settings);

    std::int64_t uniqueID() const { return uniqueID_; }
    const std::optional<ProcessedFormat>& processedFormat() const { return processed_; }
    std::optional<pix::PixelFormat> rawPhotoPixelFormat() const { return raw_; }
    bool isBracket() const { return !bracket_.empty(); }
    const std::vector<BracketedStillImageSettings>& bracketedSettings() const { return bracket_; }

    // Preview pixel formats this request may ask for.
    std::vector<pix::PixelFormat> availablePreviewPhotoPixelFormatTypes() const;
    // Codecs of an embedded thumbnail, of the processed photo and of the RAW photo.
    std::vector<PhotoCodec> availableEmbeddedThumbnailPhotoCodecTypes() const;
    std::vector<PhotoCodec> availableRawEmbeddedThumbnailPhotoCodecTypes() const;

    // Zero: the first still size of the camera's format.
    Dimensions maxPhotoDimensions;
    QualityPrioritization photoQualityPrioritization = QualityPrioritization::balanced;
    FlashMode flashMode = FlashMode::off;
    std::optional<pix::PixelFormat> previewPhotoFormat;
    std::optional<ThumbnailFormat> embeddedThumbnailPhotoFormat;
    std::optional<ThumbnailFormat> rawEmbeddedThumbnailPhotoFormat;
    std::optional<std::filesystem::path> livePhotoMovieFileURL;
    bool depthDataDeliveryEnabled = false;
    bool embedsDepthDataInPhoto = true;
    bool portraitEffectsMatteDeliveryEnabled = false;
    std::vector<SemanticSegmentationMatteType> enabledSemanticSegmentationMatteTypes;
    bool lensStabilizationEnabled = false;  // brackets
    // Metadata written into every photo of the request over the camera's
    // own, by dictionary ("{GPS}" of a geotagged capture).
    foundation::PlistDict metadata;

private:
    PhotoSettings();
    std::int64_t uniqueID_;
    std::optional<ProcessedFormat> processed_;
    std::optional<pix::PixelFormat> raw_;
    std::vector<BracketedStillImageSettings> bracket_;
};

// The settings as the output carries them out.
struct ResolvedPhotoSettings {
    std::int64_t uniqueID = 0;
    Dimensions photoDimensions;
    Dimensions rawPhotoDimensions;
    Dimensions previewDimensions;
    Dimensions embeddedThumbnailDimensions;
    Dimensions rawEmbeddedThumbnailDimensions;
    Dimensions portraitEffectsMatteDimensions;
    Dimensions livePhotoMovieDimensions;
    bool isFlashEnabled = false;
    int expectedPhotoCount = 1;
    pix::MediaTimeRange photoProcessingTimeRange;
};

}  // namespace capture
