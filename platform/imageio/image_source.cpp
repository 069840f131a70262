/*
 * Keeps encoded bytes with the format found in them and passes them to that format's codec when
 * asked for something. Nothing decoded is kept, so a repeated call repeats the work. Pixels and
 * orientation come by separate ways, the codec and the metadata reader; createThumbnail and
 * decodeImage bring them together.
 */
#include "platform/imageio/image_source.h"

#include <algorithm>
#include <cmath>

#include "platform/imageio/codecs.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"

namespace imageio {

using foundation::Data;
using foundation::PlistDict;

std::optional<ImageSource> ImageSource::create(Data data) {
    auto format = sniffImageFormat(data);
    if (!format) return std::nullopt;
    // The private constructor leaves this as the way to make a source from bytes, so format_
    // agrees with data_. The format is found before the bytes are moved away.
    return ImageSource(std::move(data), *format);
}

std::optional<ImageSource> ImageSource::createFromFile(const std::filesystem::path& path) {
    auto data = foundation::readFile(path);
    if (!data) return std::nullopt;
    return create(std::move(*data));
}

std::optional<Size> ImageSource::pixelSize() const {
    std::optional<detail::PixelSize> size;
    switch (format_) {
    case ImageFormat::jpeg: size = detail::jpegPixelSize(data_); break;
    case ImageFormat::png: size = detail::pngPixelSize(data_); break;
    case ImageFormat::heif: size = detail::heifPixelSize(data_); break;
    case ImageFormat::tiff: size = detail::tiffPixelSize(data_); break;
    case ImageFormat::dng: size = detail::rawPixelSize(data_); break;
    }
    if (!size) return std::nullopt;
    return Size{double(size->width), double(size->height)};
}

Orientation ImageSource::orientation() const {
    return orientationInProperties(readMetadata(data_)).value_or(Orientation::up);
}

PlistDict ImageSource::properties() const {
    PlistDict properties = readMetadata(data_);
    // The header's size replaces any the metadata held. If the header cannot be read, the two keys
    // stay as readMetadata left them.
    if (auto size = pixelSize()) {
        properties[property::pixelWidth] = static_cast<std::int64_t>(size->width);
        properties[property::pixelHeight] = static_cast<std::int64_t>(size->height);
    }
    return properties;
}

std::optional<Image> ImageSource::createImage() const {
    switch (format_) {
    case ImageFormat::jpeg: return detail::decodeJPEG(data_);
    case ImageFormat::png: return detail::decodePNG(data_);
    case ImageFormat::heif: return detail::decodeHEIF(data_);
    case ImageFormat::tiff: return detail::decodeTIFF(data_);
    // False asks for the full decode; createThumbnail passes true when half the size will do.
    case ImageFormat::dng: return detail::decodeRaw(data_, false);
    }
    return std::nullopt;
}

// Decodes as small as the format allows while still covering the target, then resizes to the exact
// size. For a 4000 x 3000 JPEG and a target of 900, two eighths are decoded, 1000 x 750, and the
// scale of 0.9 gives 900 x 675.
std::optional<Image> ImageSource::createThumbnail(int maxPixelSize, bool applyOrientation) const {
    if (maxPixelSize <= 0) return std::nullopt;
    auto full = pixelSize();
    if (!full) return std::nullopt;
    double longer = std::max(full->width, full->height);
    std::optional<Image> decoded;
    if (format_ == ImageFormat::jpeg) {
        // The decoder shrinks in eighths almost for free; stay at or above the target.
        decoded = detail::decodeJPEG(data_, detail::jpegEighthsCovering(longer, maxPixelSize));
    } else if (format_ == ImageFormat::heif) {
        decoded = detail::decodeHEIF(data_, maxPixelSize);
    } else if (format_ == ImageFormat::dng) {
        // Half size is enough for a longer side of 6000 and a target of 3000, but not for 3001.
        decoded = detail::decodeRaw(data_, longer / 2 >= maxPixelSize);
    } else {
        decoded = createImage();
    }
    if (!decoded) return std::nullopt;
    // Measured on the decoded picture, which may already be smaller than the header's size. The
    // cap at 1 prevents enlarging.
    double scale = std::min(1.0, maxPixelSize / double(std::max(decoded->pixelWidth(), decoded->pixelHeight())));
    // A very thin picture would round to nothing: a side of 1 at scale 0.025 gives 0, which is
    // raised to 1.
    int w = std::max(1, static_cast<int>(std::lround(decoded->pixelWidth() * scale)));
    int h = std::max(1, static_cast<int>(std::lround(decoded->pixelHeight() * scale)));
    // resized keeps the orientation without applying it, so w and h are in stored axes. Turning
    // comes last, when there are fewer pixels to redraw.
    auto small = resized(decoded->withOrientation(orientation()), w, h);
    if (!small || !applyOrientation) return small;
    return drawnUpright(*small);
}

// Repeats the decoding choices of createThumbnail without decoding, so a change to one must be
// made in both. A DNG of 6000 with a target of 2000 gives 3000.
int ImageSource::thumbnailSourceSide(int maxPixelSize) const {
    auto full = pixelSize();
    if (!full || maxPixelSize <= 0) return 0;
    double longer = std::max(full->width, full->height);
    switch (format_) {
    case ImageFormat::jpeg:
        // Rounded up as libjpeg rounds a scaled size: 4001 at two eighths is 1000.25, hence 1001.
        return static_cast<int>(std::ceil(longer * detail::jpegEighthsCovering(longer, maxPixelSize) / 8));
    case ImageFormat::heif: return detail::heifDecodedSide(data_, maxPixelSize);
    case ImageFormat::dng: return static_cast<int>(longer / 2 >= maxPixelSize ? longer / 2 : longer);
    default: return static_cast<int>(longer);
    }
}

std::vector<AuxiliaryType> ImageSource::auxiliaryTypes() const {
    if (format_ != ImageFormat::heif) return {};
    return detail::heifAuxiliaryTypes(data_);
}

std::optional<AuxiliaryImage> ImageSource::auxiliaryImage(AuxiliaryType type) const {
    if (format_ != ImageFormat::heif) return std::nullopt;
    return detail::heifAuxiliaryImage(data_, type);
}

std::optional<Image> decodeImage(const Data& data) {
    // The source gets its own copy of the bytes, as create takes them by value.
    auto source = ImageSource::create(data);
    if (!source) return std::nullopt;
    auto image = source->createImage();
    if (!image) return std::nullopt;
    return image->withOrientation(source->orientation());
}

std::optional<RGBAPixels> decodeRGBAPixels(const Data& data) {
    auto format = sniffImageFormat(data);
    // A PNG can have alpha, and premultiplied pixels would lose the colour wherever alpha is 0, so
    // it has its own decoder.
    if (format == ImageFormat::png) return detail::decodePNGPixels(data);
    // An empty format also differs from jpeg, so unrecognised bytes end here.
    if (format != ImageFormat::jpeg) return std::nullopt;
    // A JPEG is opaque: its straight and premultiplied bytes are the same.
    auto image = detail::decodeJPEG(data);
    if (!image) return std::nullopt;
    // decodeJPEG fills its bitmap in B, G, R, A order; this copy puts the bytes in the promised
    // order.
    return RGBAPixels{image->pixelWidth(), image->pixelHeight(), image->copyPixels(PixelLayout::rgbaStraight)};
}

}  // namespace imageio
