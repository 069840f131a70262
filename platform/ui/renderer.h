// Drawing the view tree into pixels: what a person sees of a screen, for
// screenshots, tests and the application window.
//
// `render` draws a view and its subtree as the root of an image (its bounds
// fill the image) at a scale of pixels per point: layer decoration
// (backgrounds, borders, corner radii and masks, shadows, opacity, affine
// transforms, clipping, contents images) and replicator layers; each layer
// and view draws its own content through its `draw` (shapes, gradients,
// text, images, the controls). Running animations are drawn at their value
// on the program's clock.
//
// Cairo, Pango and librsvg do the work; none of their types appear here.
// Left out: 3D transforms, filters on layers, blend modes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/image.h"

namespace pix {
class PixelBuffer;
}

namespace ui {

class View;

// A picture in memory: rows top to bottom, four bytes a pixel in the order
// blue, green, red, alpha, colours premultiplied by alpha (what Cairo and an
// SDL ARGB8888 surface hold on a little-endian machine).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    Bitmap() = default;
    Bitmap(int width, int height);
    bool empty() const { return width <= 0 || height <= 0; }
    // The colour at a pixel, not premultiplied; clear outside the picture.
    Color colorAt(int x, int y) const;
};

// Draws `view` and its subtree; the image is the view's bounds size times
// `scale`, rounded up, transparent where nothing is drawn.
Bitmap render(const View& view, double scale);
// The same into `into`, whose memory is reused when it has the size already
// (a window redrawing); false when nothing can be drawn (an empty or
// absurdly large view), leaving `into` empty. `movesWithTime`, when given,
// tells whether the picture shows something that moves with the clock
// (running animations, drawing that read the time).
bool renderInto(const View& view, double scale, Bitmap& into, bool* movesWithTime = nullptr);

// PNG bytes of a bitmap (none when it is empty), and a PNG read back (none
// for bytes that are not a PNG).
std::optional<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap);
std::optional<Bitmap> decodePNG(const std::vector<std::uint8_t>& bytes);

// A PNG of the view, laid out first, at the main screen's scale.
std::optional<std::vector<std::uint8_t>> screenshot(View& view);
// Writes that PNG to `file`; false when it cannot be drawn or written.
bool writeScreenshot(View& view, const std::filesystem::path& file);

// An image whose pixels are a bitmap, `scale` pixels per point (camera
// frames, thumbnails, pictures drawn in code).
Image imageFromBitmap(Bitmap bitmap, double scale = 1);
// A BGRA pixel buffer's picture as an image (camera frames, movie thumbnails),
// colours premultiplied where a pixel is not opaque; none for another format
// or an empty buffer.
std::optional<Image> imageFromPixelBuffer(const pix::PixelBuffer& buffer, double scale = 1);
// An image's pixels at `scale` pixels per point (named images are drawn
// from their SVG or PNG resource); none for an image without pixels.
std::optional<Bitmap> rasterize(const Image& image, double scale);

// Makes text measurement use the fonts the renderer draws with, so that
// labels are laid out in the sizes they will be drawn in. The application
// calls it once at start; tests that check drawn text call it too.
void installDrawingTextMetrics();

}  // namespace ui
