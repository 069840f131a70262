/*
 * Picks an encodable frame size for a still image and draws the image into a pixel buffer,
 * reporting an unusable size or buffer through an empty or false result.
 */
#include "video/movie_frame.h"

#include <cmath>

#include "platform/imageio/graphics_context.h"

namespace quorin {

std::optional<MovieFrameSize> movieFrameSize(imageio::Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 1 || size.height < 1 ||
        size.width > 1 << 15 || size.height > 1 << 15)
        return std::nullopt;
    // Halving, rounding and doubling gives an even number: 101 becomes 50.5, then 51, then 102,
    // and 1 becomes 2.
    auto even = [](double v) { return std::max(2, static_cast<int>(std::lround(v / 2)) * 2); };
    return MovieFrameSize{even(size.width), even(size.height)};
}

namespace {
double roundedUpToSixteen(int v) { return std::ceil(v / 16.0) * 16; }
}  // namespace

bool drawImageIntoPixelBuffer(const imageio::Image& image, pix::PixelBuffer& buffer, FramePlacement placement,
                              const graphics::Color& fill) {
    auto context = imageio::GraphicsContext::makeOverPixelBuffer(buffer);
    if (!context) return false;
    const int frameW = context->pixelWidth(), frameH = context->pixelHeight();
    imageio::Size drawn = image.size();
    // A picture taller than the frame is squeezed to the frame's height,
    // else one wider to its width; the other side keeps its length.
    if (frameH < static_cast<int>(drawn.height))
        drawn.height = roundedUpToSixteen(frameH);
    else if (frameW < static_cast<int>(drawn.width))
        drawn.width = roundedUpToSixteen(frameW);
    imageio::Point origin{0, 0};
    if (placement == FramePlacement::centred)
        origin = {(frameW - drawn.width) * 0.5, (frameH - drawn.height) * 0.5};
    context->clearRect({0, 0, drawn.width, drawn.height});
    context->fillRect({0, 0, static_cast<double>(frameW), static_cast<double>(frameH)}, fill);
    // An empty image leaves just the fill, and the result is still true.
    if (image) context->drawImage(image, {origin.x, origin.y, drawn.width, drawn.height});
    context->flush();
    return true;
}

}  // namespace quorin
