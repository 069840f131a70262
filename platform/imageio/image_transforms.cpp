/*
 * Makes new pictures from whole ones, by drawing into a fresh bitmap context or, for a crop, by
 * copying rows. drawnUpright works the orientation into the pixels, while the other two stay in
 * stored axes and pass the orientation on. A crop rectangle is therefore given in stored pixels,
 * not as the picture is seen.
 */
#include "platform/imageio/image_transforms.h"

#include <cmath>
#include <cstring>

#include "platform/imageio/graphics_context.h"

namespace imageio {

std::optional<Image> drawnUpright(const Image& image) {
    if (!image) return std::nullopt;
    if (image.orientation() == Orientation::up) return image;
    bool swap = swapsWidthAndHeight(image.orientation());
    // A stored 4000 x 3000 picture with a quarter turn needs a context of 3000 x 4000.
    int w = swap ? image.pixelHeight() : image.pixelWidth(), h = swap ? image.pixelWidth() : image.pixelHeight();
    auto context = GraphicsContext::makeBitmap(w, h);
    if (!context) return std::nullopt;
    // Copy mode replaces the pixels, so partly transparent ones arrive unblended.
    context->setBlendMode(BlendMode::copy);
    context->drawImage(image, {0, 0, double(w), double(h)});
    auto result = context->makeImage();
    if (!result) return std::nullopt;
    return result->withScale(image.scale());
}

std::optional<Image> resized(const Image& image, int pixelWidth, int pixelHeight) {
    if (!image) return std::nullopt;
    if (pixelWidth == image.pixelWidth() && pixelHeight == image.pixelHeight()) return image;
    auto context = GraphicsContext::makeBitmap(pixelWidth, pixelHeight);
    if (!context) return std::nullopt;
    context->setBlendMode(BlendMode::copy);
    // Drawn as if upright, because the orientation is put back on the result below and would
    // otherwise apply twice.
    context->drawImage(image.withOrientation(Orientation::up), {0, 0, double(pixelWidth), double(pixelHeight)});
    auto result = context->makeImage();
    if (!result) return std::nullopt;
    return Image(result->sharedBitmap(), image.scale(), image.orientation());
}

std::optional<Image> cropped(const Image& image, const Rect& pixelRect) {
    if (!image) return std::nullopt;
    auto inside = pixelRect.intersection({0, 0, double(image.pixelWidth()), double(image.pixelHeight())});
    if (!inside) return std::nullopt;
    Rect r = *inside;
    // Rounds outward so that partly covered pixels are kept: 10.2 to 20.7 becomes columns 10 to
    // 20, 11 wide. Clipping came first, so the rounded edges stay inside the image.
    int x0 = static_cast<int>(std::floor(r.minX())), y0 = static_cast<int>(std::floor(r.minY()));
    int x1 = static_cast<int>(std::ceil(r.maxX())), y1 = static_cast<int>(std::ceil(r.maxY()));
    auto bitmap = Bitmap::create(x1 - x0, y1 - y0);
    if (!bitmap) return std::nullopt;
    for (int y = y0; y < y1; ++y)
        std::memcpy(bitmap->row(y - y0), image.row(y) + x0 * 4, static_cast<std::size_t>(x1 - x0) * 4);
    return Image(std::move(bitmap), image.scale(), image.orientation());
}

}  // namespace imageio
