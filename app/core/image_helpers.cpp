/*
 * Converts between textures, pixel buffers, images and coded data, and redraws images turned or at
 * chosen sizes. The resizing functions pick a size and share redrawn, which stretches the picture
 * over a new canvas. A failed step ends the call with an empty optional or a null texture. No
 * state is kept between calls, but the video functions depend on the device's screen scale.
 */
#include "app/core/image_helpers.h"

#include <cmath>

#include "platform/foundation/device_profile.h"
#include "platform/imageio/graphics_context.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/pixel_conversion.h"

namespace quorin {

using imageio::GraphicsContext;
using imageio::Image;
using imageio::Size;

std::optional<Image> makeCGImage(const gpu::Texture& texture) {
    return imageio::imageFromTextureBytes(
        {texture.width(), texture.height(), texture.bytesPerRow(), texture.pixelFormat(), texture.contents()});
}

std::optional<Image> makeUIImage(const gpu::Texture& texture) { return makeCGImage(texture); }

std::optional<foundation::Data> jpegDataOfTexture(const gpu::Texture& texture, double quality) {
    return imageio::jpegDataFromTextureBytes(
        {texture.width(), texture.height(), texture.bytesPerRow(), texture.pixelFormat(), texture.contents()}, quality);
}

gpu::TextureRef makeTexture(const Image& image, gpu::PixelFormat format) {
    if (!image) return nullptr;
    auto texture = gpu::Texture::make(gpu::TextureDescriptor::texture2D(format, image.pixelWidth(), image.pixelHeight()));
    // The pixels are converted straight into the texture's rows.
    if (!texture || !imageio::writeTextureBytes(image, format, texture->contents(), texture->bytesPerRow())) return nullptr;
    return texture;
}

// `orientation` replaces the tag the image carries. At scale 1 points equal pixels, so the redraw
// keeps the stored pixel count.
std::optional<Image> redrawnUpright(const Image& image, int orientation) {
    auto o = imageio::orientationFromEXIF(orientation);
    if (!image || !o) return std::nullopt;
    // Every orientation, mirrored ones included, lands upright: the stored
    // pixels are mapped by the tag's own definition.
    return imageio::drawnUpright(image.withOrientation(*o).withScale(1));
}

std::optional<Image> imageWithPixelBuffer(const pix::PixelBuffer& buffer) {
    auto frame = imageio::imageFromPixelBuffer(buffer);
    if (!frame) return std::nullopt;
    // EXIF 6 asks for a quarter turn clockwise: a 1920 x 1080 frame comes out 1080 x 1920.
    return redrawnUpright(*frame, 6);
}

std::optional<Image> rotatedImage(const Image& image, float angle) {
    if (!image) return std::nullopt;
    Size size = image.size();
    double radians = static_cast<double>(angle);
    imageio::Rect turned = imageio::Rect{0, 0, size.width, size.height}.applying(imageio::AffineTransform::rotation(radians));
    // A 100 x 100 image turned by 45 degrees has bounds of about 141.4, which gives a canvas of
    // 141 x 141 points.
    Size canvas{std::floor(turned.width()), std::floor(turned.height())};
    auto context = GraphicsContext::makeImageContext(canvas, false, image.scale());
    if (!context) return std::nullopt;
    // Moving the origin to the canvas centre before rotating, then drawing from minus half the
    // size, turns the image about its own centre. Rotating first would swing the offset round too.
    context->translate(canvas.width / 2, canvas.height / 2);
    context->rotate(radians);
    context->drawImage(image, {-size.width / 2, -size.height / 2, size.width, size.height});
    return context->takeImage();
}

namespace {

double mainScreenScale() { return foundation::deviceProfile().screenScale; }

// Draws the image stretched over a fresh transparent canvas of `size` points.
std::optional<Image> redrawn(const Image& image, Size size, double scale) {
    if (!image) return std::nullopt;
    auto context = GraphicsContext::makeImageContext(size, false, scale);
    if (!context) return std::nullopt;
    // Over a transparent canvas "normal" blending equals copying, which is cheaper.
    context->setBlendMode(imageio::BlendMode::copy);
    context->drawImage(image, {0, 0, size.width, size.height});
    return context->takeImage();
}

// v to a multiple of 16: rounded away from zero (up for positive sizes) or truncated.
double roundedToSixteen(double v) { return (v < 0 ? std::floor(v / 16) : std::ceil(v / 16)) * 16; }
double truncatedToSixteen(double v) { return std::trunc(v / 16) * 16; }

}  // namespace

// The limits run in order, so the height has the last word. At scale 3, 3024 x 4032 points gives
// 1008 x 1344, then 900 x 1200. At scale 2, 1000 x 3000 gives 512 x 1504, grows to 800 x 2350 and
// ends near 409 x 1193, under the 800 applied before.
Size videoFrameSize(const Image& image) {
    double s = mainScreenScale();
    Size points = image.size();
    double w = roundedToSixteen(points.width / s), h = roundedToSixteen(points.height / s);
    if (w > 1400) {
        double k = 1400 / w;
        // Scaling follows the truncation, so the result need not be a multiple of 16.
        double nw = k * truncatedToSixteen(w), nh = k * truncatedToSixteen(h);
        w = nw, h = nh;
    }
    if (w < 800) {
        double k = 800 / w;
        double nw = k * roundedToSixteen(w), nh = k * roundedToSixteen(h);
        w = nw, h = nh;
    }
    if (h > 1200) {
        double k = 1200 / h;
        double nw = k * truncatedToSixteen(w), nh = k * truncatedToSixteen(h);
        w = nw, h = nh;
    }
    return {w, h};
}

std::optional<Image> redrawnForVideoFrame(const Image& image) {
    double s = mainScreenScale();
    Size frame = videoFrameSize(image);
    // Multiplying by s undoes the division in videoFrameSize: a 900 x 1200 frame at scale 3 needs
    // a canvas of 2700 x 3600.
    return redrawn(image, {s * frame.width, s * frame.height}, s);
}

std::optional<Image> redrawnTo48MP(const Image& image) {
    Size size = image.size();
    // A square image takes the landscape size.
    return redrawn(image, size.width < size.height ? Size{6048, 8064} : Size{8064, 6048}, 1);
}

std::optional<Image> redrawnTo12MP(const Image& image) {
    Size size = image.size();
    return redrawn(image, size.width < size.height ? Size{3024, 4032} : Size{4032, 3024}, 1);
}

std::optional<Image> redrawnForPanorama(const Image& image) {
    Size size = image.size();
    // The height is not tested: 8064 x 6048 keeps its 4:3 shape, while another height is stretched
    // to 5307. Other widths are still redrawn, at scale 1.
    return redrawn(image, size.width == 8064 ? Size{7076, 5307} : size, 1);
}

std::optional<foundation::Data> pngData(const Image& image) {
    if (!image) return std::nullopt;
    // Resetting the tag leaves the pixels unturned, so an image that relies on its tag needs
    // redrawnUpright first to look the same as a PNG.
    return imageio::pngData(image.withOrientation(imageio::Orientation::up));
}

}  // namespace quorin
