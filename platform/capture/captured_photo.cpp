/*
 * Encodes a captured photo as a file and looks up or turns its mattes. fileDataRepresentation
 * first splits on the kind of photo: RAW buffers go through encodeRaw to a DNG, while processed
 * ones become an image that is encoded with the metadata, the quality and, for HEIF, the depth map
 * and mattes. All of it reads from parts_ without changing it, so a photo can be encoded
 * repeatedly. A missing buffer or, for a processed photo, a missing format gives no file.
 */
#include "platform/capture/captured_photo.h"

#include <algorithm>

#include "platform/capture/buffer_orientation.h"
#include "platform/capture/scene_renderer.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/imageio/raw_image.h"

namespace capture {

// Builds a new matte and leaves this one as it was; a matte without an image gives none before
// orientedCopy would dereference it.
std::optional<Matte> Matte::byApplyingExifOrientation(int orientation) const {
    if (!mattingImage) return std::nullopt;
    auto turned = orientedCopy(*mattingImage, orientation);
    if (!turned) return std::nullopt;
    return Matte{turned};
}

std::optional<Matte> CapturePhoto::semanticSegmentationMatte(SemanticSegmentationMatteType type) const {
    auto it = parts_.semanticMattes.find(type);
    if (it == parts_.semanticMattes.end()) return std::nullopt;
    return it->second;
}

namespace {

// Dereferences the pixel buffer at once, so the caller must have checked it, as
// fileDataRepresentation does.
std::optional<foundation::Data> encodeRaw(const CapturePhoto::Parts& p) {
    const pix::PixelBuffer& b = *p.pixelBuffer;
    imageio::RawImage raw;
    raw.width = b.width();
    raw.height = b.height();
    const bool bayer = b.format() == pix::PixelFormat::bayerRGGB14;
    raw.samplesPerPixel = bayer ? 1 : 3;
    raw.samples.reserve(static_cast<std::size_t>(raw.width) * raw.height * raw.samplesPerPixel);
    for (int y = 0; y < b.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(b.row(y));
        for (int x = 0; x < b.width(); ++x) {
            if (bayer) {
                raw.samples.push_back(row[x]);
            } else {
                // These rows hold four 16-bit components per pixel. The step of 4 passes over the
                // fourth, so only three samples per pixel are stored, matching samplesPerPixel.
                for (int c = 0; c < 3; ++c) raw.samples.push_back(row[x * 4 + c]);
            }
        }
    }
    raw.cfaPattern = imageio::CFAPattern::rggb;
    raw.blackLevel = bayer ? kRawBlackLevel : 0;
    raw.whiteLevel = bayer ? kRawWhiteLevel : 65535;
    // The camera's neutral is the inverse of its gains, largest component 1.
    double r = 1 / p.gains.red, g = 1 / p.gains.green, bl = 1 / p.gains.blue;
    // Gains of 2, 1.25 and 1.6 have the inverses 0.5, 0.8 and 0.625; divided by the largest, 0.8,
    // they give a neutral of 0.625, 1 and 0.78125.
    double top = std::max({r, g, bl});
    raw.asShotNeutral = {r / top, g / top, bl / top};
    return imageio::encodeDNG(raw, p.metadata);
}

std::optional<imageio::AuxiliaryType> matteType(SemanticSegmentationMatteType type) {
    switch (type) {
    case SemanticSegmentationMatteType::hair: return imageio::AuxiliaryType::hairMatte;
    case SemanticSegmentationMatteType::skin: return imageio::AuxiliaryType::skinMatte;
    case SemanticSegmentationMatteType::teeth: return imageio::AuxiliaryType::teethMatte;
    case SemanticSegmentationMatteType::glasses: return imageio::AuxiliaryType::glassesMatte;
    }
    return std::nullopt;
}

}  // namespace

std::optional<foundation::Data> CapturePhoto::fileDataRepresentation() const {
    if (!parts_.pixelBuffer) return std::nullopt;
    // RAW is handled before the format is checked, because only processed photos need one.
    if (parts_.isRawPhoto) return encodeRaw(parts_);
    auto image = imageio::imageFromPixelBuffer(*parts_.pixelBuffer);
    if (!image || !parts_.format) return std::nullopt;
    // A format without a codec stays TIFF.
    imageio::ImageFormat format = imageio::ImageFormat::tiff;
    if (parts_.format->codec) {
        format = *parts_.format->codec == PhotoCodec::jpeg ? imageio::ImageFormat::jpeg : imageio::ImageFormat::heif;
    }
    // A copy, so that the quality added for the encoder does not show up in metadata().
    foundation::PlistDict properties = parts_.metadata;
    if (parts_.format->quality) properties[imageio::property::lossyCompressionQuality] = *parts_.format->quality;
    std::vector<imageio::AuxiliaryImage> auxiliary;
    // For JPEG and TIFF the list stays empty, so depth and mattes are left out of the file even
    // when the photo has them.
    if (format == imageio::ImageFormat::heif) {
        if (parts_.depthData && parts_.embedsDepthData) {
            auto type = parts_.depthData->depthDataType();
            bool disparity = type == pix::PixelFormat::disparityFloat16 || type == pix::PixelFormat::disparityFloat32;
            auxiliary.push_back({disparity ? imageio::AuxiliaryType::disparity : imageio::AuxiliaryType::depth,
                                 parts_.depthData->depthDataMap()});
        }
        if (parts_.portraitEffectsMatte) {
            auxiliary.push_back({imageio::AuxiliaryType::portraitEffectsMatte, parts_.portraitEffectsMatte->mattingImage});
        }
        for (const auto& [type, matte] : parts_.semanticMattes) {
            if (auto t = matteType(type)) auxiliary.push_back({*t, matte.mattingImage});
        }
    }
    return imageio::encodeImage(*image, format, properties, auxiliary);
}

}  // namespace capture
