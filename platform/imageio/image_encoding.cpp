/*
 * Builds a file in two stages: the format's codec encodes the stored pixels, then the metadata is
 * written into the finished bytes. HEIF leaves this path, as its encoder takes orientation, EXIF
 * block and auxiliary images in the same call. The properties are first edited in a local copy, so
 * that they describe the picture being written and not the one they came from.
 */
#include "platform/imageio/image_encoding.h"

#include "platform/imageio/codecs.h"
#include "platform/imageio/exif_bridge.h"
#include "platform/imageio/metadata.h"

namespace imageio {

using foundation::Data;
using foundation::PlistDict;

std::optional<Data> encodeImage(const Image& image, ImageFormat format, const PlistDict& properties,
                                const std::vector<AuxiliaryImage>& auxiliary) {
    if (!image) return std::nullopt;
    PlistDict metadata = properties;
    double quality = kDefaultLossyQuality;
    // Quality steers the encoder and is no metadata, so it leaves the copy. An upright image given
    // nothing else then has an empty dictionary and skips the metadata stage. A value that is no
    // number is dropped as well, and the default stands.
    if (auto it = metadata.find(property::lossyCompressionQuality); it != metadata.end()) {
        if (auto q = numberValue(&it->second)) quality = *q;
        metadata.erase(it);
    }
    metadata.erase(property::pixelWidth);
    metadata.erase(property::pixelHeight);
    if (!orientationInProperties(metadata) && image.orientation() != Orientation::up)
        metadata = withOrientation(std::move(metadata), image.orientation());
    // Validators expect the EXIF block of a JPEG or HEIF to give the size of
    // the stored picture, whatever size the properties came with; a TIFF
    // gives it in its own tags and may not give it there (a capture's
    // properties carry the size of the picture they came with).
    if (!metadata.empty() && (format == ImageFormat::jpeg || format == ImageFormat::heif)) {
        auto& exif = metadata[property::exif];
        // Indexing has just created the entry if it was absent. Anything but a dictionary is
        // replaced, because std::get would throw on it.
        if (!std::holds_alternative<PlistDict>(exif.value)) exif = PlistDict{};
        auto& tags = std::get<PlistDict>(exif.value);
        tags.insert_or_assign("PixelXDimension", std::int64_t{image.pixelWidth()});
        tags.insert_or_assign("PixelYDimension", std::int64_t{image.pixelHeight()});
    } else if (format == ImageFormat::tiff) {
        if (auto exif = metadata.find(property::exif); exif != metadata.end()) {
            if (auto* tags = std::get_if<PlistDict>(&exif->second.value)) {
                tags->erase("PixelXDimension");
                tags->erase("PixelYDimension");
            }
        }
    }

    std::optional<Data> encoded;
    switch (format) {
    case ImageFormat::jpeg: encoded = detail::encodeJPEG(image, quality); break;
    case ImageFormat::png: encoded = detail::encodePNG(image); break;
    case ImageFormat::tiff: encoded = detail::encodeTIFF(image); break;
    case ImageFormat::heif:
        // If the copy still has no orientation here, the image's own was up, so up is the right
        // fallback.
        return detail::encodeHEIF(image, quality, orientationInProperties(metadata).value_or(Orientation::up),
                                  detail::exifBlock(metadata, ImageFormat::heif), auxiliary);
    case ImageFormat::dng: return std::nullopt;
    }
    if (!encoded || metadata.empty()) return encoded;
    return detail::writeMetadataIntoFile(*encoded, metadata);
}

std::optional<Data> jpegData(const Image& image, double quality) {
    return encodeImage(image, ImageFormat::jpeg, {{property::lossyCompressionQuality, quality}});
}

std::optional<Data> pngData(const Image& image) { return encodeImage(image, ImageFormat::png); }

}  // namespace imageio
