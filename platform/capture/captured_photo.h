// One photo a capture delivers: the processed picture or the RAW sensor
// data, in the sensor's orientation (the metadata's orientation says how to
// show it), with its metadata ("{Exif}", "{TIFF}", "Orientation"), and when
// asked for a preview, a thumbnail, depth data and the figure's mattes.
// fileDataRepresentation encodes it as the file the settings asked for:
// JPEG, HEIF (with depth and mattes inside), TIFF, or DNG.
#pragma once

#include <map>
#include <optional>

#include "platform/capture/depth_data.h"
#include "platform/capture/photo_settings.h"
#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/pix/pixel_buffer.h"

namespace capture {

// A matte of the figure (8-bit grey coverage), in the photo's orientation.
struct Matte {
    pix::PixelBufferRef mattingImage;
    // The matte turned by an EXIF orientation (1 to 8); none when out of range.
    std::optional<Matte> byApplyingExifOrientation(int orientation) const;
};

class CapturePhoto {
public:
    struct Parts {
        pix::MediaTime timestamp;
        bool isRawPhoto = false;
        pix::PixelBufferRef pixelBuffer;         // BGRA, or the RAW buffer
        pix::PixelBufferRef previewPixelBuffer;  // when asked for
        pix::PixelBufferRef embeddedThumbnail;   // when asked for
        foundation::PlistDict metadata;
        std::optional<DepthData> depthData;
        std::optional<Matte> portraitEffectsMatte;
        std::map<SemanticSegmentationMatteType, Matte> semanticMattes;
        ResolvedPhotoSettings resolvedSettings;
        int photoCount = 1;
        std::optional<BracketedStillImageSettings> bracketSettings;
        std::int64_t sequenceCount = 1;
        // How the file is encoded.
        std::optional<ProcessedFormat> format;  // processed photos
        bool embedsDepthData = true;
        // RAW photos: the white-balance gains at capture (for the DNG's neutral).
        WhiteBalanceGains gains;
    };

    explicit CapturePhoto(Parts parts) : parts_(std::move(parts)) {}

    pix::MediaTime timestamp() const { return parts_.timestamp; }
    bool isRawPhoto() const { return parts_.isRawPhoto; }
    const pix::PixelBufferRef& pixelBuffer() const { return parts_.pixelBuffer; }
    const pix::PixelBufferRef& previewPixelBuffer() const { return parts_.previewPixelBuffer; }
    const pix::PixelBufferRef& embeddedThumbnailPixelBuffer() const { return parts_.embeddedThumbnail; }
    const foundation::PlistDict& metadata() const { return parts_.metadata; }
    const std::optional<DepthData>& depthData() const { return parts_.depthData; }
    const std::optional<Matte>& portraitEffectsMatte() const { return parts_.portraitEffectsMatte; }
    std::optional<Matte> semanticSegmentationMatte(SemanticSegmentationMatteType type) const;
    const ResolvedPhotoSettings& resolvedSettings() const { return parts_.resolvedSettings; }
    int photoCount() const { return parts_.photoCount; }
    const std::optional<BracketedStillImageSettings>& bracketSettings() const { return parts_.bracketSettings; }
    std::int64_t sequenceCount() const { return parts_.sequenceCount; }

    // The photo as a file; none when it cannot be encoded.
    std::optional<foundation::Data> fileDataRepresentation() const;

private:
    Parts parts_;
};

}  // namespace capture
