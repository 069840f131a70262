// Drawing the view tree into pixels: what a person sees of a screen, for
// screenshots, tests and the application window.
//
// `render` draws a view and its subtree as the root of a picture (its bounds
// fill the picture) at a scale of pixels per point: layer decoration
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
#include <memory>
#include <optional>
#include <vector>

#include "platform/imageio/image.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ui {

class View;
class Label;

// Draws `view` and its subtree into a picture of the view's bounds size
// times `scale`, rounded up (an image of that scale; read a pixel with
// `colorAt`), transparent where nothing is drawn; empty when nothing can be
// drawn (an empty or absurdly large view).
imageio::Image render(const View& view, double scale);
// The same into `into`: its memory is drawn over afresh when it has the size
// already and nothing else holds it (a window redrawing allocates nothing),
// else it gets new memory. False when nothing can be drawn, leaving `into`
// null. `movesWithTime`, when given, tells whether the picture shows
// something that moves with the clock (running animations, drawing that read
// the time). `imageio::Image(into, scale)` reads the result.
bool renderInto(const View& view, double scale, std::shared_ptr<imageio::Bitmap>& into, bool* movesWithTime = nullptr);

// A PNG of the view, laid out first, at the main screen's scale.
std::optional<std::vector<std::uint8_t>> screenshot(View& view);
// Writes that PNG to `file`; false when it cannot be drawn or written.
bool writeScreenshot(View& view, const std::filesystem::path& file);

// An image's pixels at `scale` pixels per point (named images are drawn
// from their SVG or PNG resource, oriented pictures upright); none for an
// image without pixels.
std::optional<imageio::Image> rasterize(const Image& image, double scale);

// Makes text measurement use the fonts the renderer draws with, so that
// labels are laid out in the sizes they will be drawn in. The application
// calls it once at start; tests that check drawn text call it too.
void installDrawingTextMetrics();

// The lines the label's text makes when drawn in its bounds as they are now.
DrawnLines drawnLines(const Label& label);

}  // namespace ui
