/*
 * Produces the cropped picture from a crop description, and holds the helpers for orientation and
 * clipping. applyCropTransform makes the picture upright, turns the crop values into one transform
 * and passes both to redrawThroughTransform, which fixes the output size and samples the source
 * through the inverse of a combined matrix. Input that cannot be drawn gives no image instead of
 * an exception raised here.
 */
#include "crop/image_cropping.h"

#include <cmath>
#include <string>

#include "crop/crop_angle.h"
#include "crop/crop_resampling.h"
#include "platform/foundation/console.h"
#include "platform/imageio/graphics_context.h"

namespace quorin {

namespace {

using imageio::AffineTransform;
using imageio::Orientation;

// Largest side and area an output may have: beyond them the bitmap cannot
// be made, and a stored crop must not ask for a huge allocation.
constexpr double maximumSide = 1 << 15;
// This is 268,435,456 pixels. A 20000 by 20000 output passes the side limit but fails this one.
constexpr double maximumPixels = double(1 << 28);

std::string number(double v) { return cropNumberText(v); }
std::string text(ui::Size s) { return "(" + number(s.width) + ", " + number(s.height) + ")"; }
std::string text(const CropInfo& i) { return description(i); }

std::string text(const AffineTransform& t) {
    return "CGAffineTransform(a: " + number(t.a) + ", b: " + number(t.b) + ", c: " + number(t.c) + ", d: " +
           number(t.d) + ", tx: " + number(t.tx) + ", ty: " + number(t.ty) + ")";
}

// Translation and rotation are checked here because the size tests in redrawThroughTransform never
// look at them, and a NaN there would spread through the whole matrix.
bool finite(const CropInfo& i) {
    for (double v : {i.translation.x, i.translation.y, i.rotation, i.scale, i.cropSize.width, i.cropSize.height,
                     i.imageViewSize.width, i.imageViewSize.height}) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The stored pixels as they lie in memory, orientation ignored.
imageio::Image storedPixels(const imageio::Image& image) { return image.withOrientation(Orientation::up).withScale(1); }

bool keepsWidthAndHeight(Orientation o) { return !imageio::swapsWidthAndHeight(o); }

}  // namespace

std::optional<imageio::Image> applyCropTransform(const imageio::Image& image, const CropInfo& info) {
    auto cg = orientationFixedCGImage(image);
    if (!cg) return std::nullopt;
    const imageio::Size size = image.size();
    foundation::debug("CropInfo : " + text(info));
    foundation::debug("self.size : " + text(ui::Size{size.width, size.height}));
    if (!finite(info) || !(info.scale > 0)) {
        foundation::warning("Crop information is not usable");
        return std::nullopt;
    }
    // Scale acts first on a point, then the turn, then the move.
    const AffineTransform t =
        AffineTransform::identity().translatedBy(info.translation.x, info.translation.y).rotatedBy(info.rotation).scaledBy(
            info.scale, info.scale);
    foundation::debug("transform : " + text(t));
    // The scale is passed a second time beside the transform that already contains it, because the
    // output size is divided by it.
    return redrawThroughTransform(*cg, t, info.scale, size, {info.cropSize.width, info.cropSize.height},
                                  {info.imageViewSize.width, info.imageViewSize.height});
}

// The output keeps the source's resolution: a 4000 by 3000 source in a 400 by 300 view, with a 200
// by 150 crop box at zoom 2, gives 1000 by 750 pixels.
std::optional<imageio::Image> redrawThroughTransform(const imageio::Image& cg, const AffineTransform& transform,
                                                     double zoom, imageio::Size sourceSize, imageio::Size cropSize,
                                                     imageio::Size imageViewSize) {
    if (!cg) return std::nullopt;
    const double vw = imageViewSize.width, vh = imageViewSize.height;
    const double cw = cropSize.width, ch = cropSize.height;
    // The tests are written as negated comparisons so that NaN, which fails every comparison, is
    // turned away too.
    if (!(vw > 0 && vh > 0 && zoom > 0 && std::isfinite(zoom))) return std::nullopt;
    // The floor comes before the division by the zoom.
    const double ow = std::floor(sourceSize.width / vw * cw) / zoom;
    const double oh = std::floor(sourceSize.height / vh * ch) / zoom;
    if (!(ow >= 1 && oh >= 1 && ow < maximumSide && oh < maximumSide && std::floor(ow) * std::floor(oh) <= maximumPixels))
        return std::nullopt;
    // The bitmap takes the whole part while the scaling below keeps the fraction. At 1000.5 the
    // picture is not squeezed into 1000 pixels; the spare half pixel is cut off at the right or
    // the top.
    const int pw = static_cast<int>(ow), ph = static_cast<int>(oh);
    const double sw = cg.pixelWidth(), sh = cg.pixelHeight();
    // A stored pixel goes onto the image view centred on the crop box (y up),
    // through the crop's transform between two flips, onto the output's
    // points and then its pixel rows (y down). Sampling runs the other way.
    const AffineTransform flip = AffineTransform::scale(1, -1);
    // Pixel (0, 0) lands on (-vw/2, vh/2) and (sw, sh) on (vw/2, -vh/2), so the picture fills the
    // view around a central origin.
    const AffineTransform onView{vw / sw, 0, 0, -vh / sh, -vw / 2, vh / 2};
    // The steps apply in the order written. The two flips belong together: they reverse the sense
    // of the turn and of the vertical move, and with only one of them the picture would come out
    // mirrored.
    const AffineTransform toOutput = onView.concatenating(flip)
                                         .concatenating(transform)
                                         .concatenating(flip)
                                         .concatenating(AffineTransform::translation(cw / 2, ch / 2))
                                         .concatenating(AffineTransform::scale(ow / cw, oh / ch))
                                         .concatenating(AffineTransform{1, 0, 0, -1, 0, static_cast<double>(ph)});
    const auto fromOutput = toOutput.invert();
    // A matrix that flattens the picture has no inverse, so there is nothing to sample from.
    if (!fromOutput) return std::nullopt;
    return resampleBilinear(storedPixels(cg), *fromOutput, pw, ph);
}

std::optional<imageio::Image> orientationFixedCGImage(const imageio::Image& image) {
    if (!image) return std::nullopt;
    const Orientation o = image.orientation();
    if (o == Orientation::up) return storedPixels(image);
    const imageio::Size size = image.size();
    const double w = size.width, h = size.height;
    AffineTransform t;
    // The turn swings the picture out of the bitmap and the move brings it back. For left with w
    // 300 and h 400, the stored corner (400, 300) turns to (-300, 400) and moves to (0, 400).
    switch (o) {
    case Orientation::down:
    case Orientation::downMirrored: t = t.translatedBy(w, h).rotatedBy(cropPi); break;
    case Orientation::left:
    case Orientation::leftMirrored: t = t.translatedBy(w, 0).rotatedBy(cropPi / 2); break;
    case Orientation::right:
    case Orientation::rightMirrored: t = t.translatedBy(0, h).rotatedBy(-cropPi / 2); break;
    default: break;
    }
    // The mirroring is added after the turn but acts on a point before it. It therefore works on
    // the stored picture, whose width is h when the sides are swapped, and so moves by h there.
    switch (o) {
    case Orientation::upMirrored:
    case Orientation::downMirrored: t = t.translatedBy(w, 0).scaledBy(-1, 1); break;
    case Orientation::leftMirrored:
    case Orientation::rightMirrored: t = t.translatedBy(h, 0).scaledBy(-1, 1); break;
    default: break;
    }
    // A side below 1 would become 0 when cast to a whole number of pixels.
    if (!(w >= 1 && h >= 1)) return std::nullopt;
    auto context = imageio::GraphicsContext::makeBitmap(static_cast<int>(w), static_cast<int>(h));
    if (!context) return std::nullopt;
    context->concat(t);
    const bool turned = !keepsWidthAndHeight(o);
    // The rectangle is given in coordinates before the turn, where a turned picture is h wide and
    // w high; the upright sides would stretch it.
    context->drawImage(storedPixels(image), turned ? imageio::Rect{0, 0, h, w} : imageio::Rect{0, 0, w, h});
    return context->takeImage();
}

std::optional<imageio::Image> renderClipped(const imageio::Image& image, const ClipPathBuilder& pathFor) {
    if (!image) return std::nullopt;
    const imageio::Size size = image.size();
    auto context = imageio::GraphicsContext::makeImageContext(size, false, image.scale());
    if (!context) return std::nullopt;
    const imageio::Rect rect{0, 0, size.width, size.height};
    // Clipping affects only what is drawn afterwards, so it has to come before drawImage.
    context->clip(pathFor(rect));
    context->drawImage(image, rect);
    return context->takeImage();
}

// Judges the stored pixels, not the picture as shown: one shown at 3000 by 4000 with orientation
// right is stored as 4000 by 3000 and counts as landscape. A square does not.
bool isLandscapeBitmap(const imageio::Image& image) {
    const imageio::Size s = image.size();
    return keepsWidthAndHeight(image.orientation()) ? s.height < s.width : s.width < s.height;
}

// Undoes the orientation's swap in the same way, giving 4000 / 3000 for that picture. The divisor
// must not be zero.
double bitmapAspectRatio(const imageio::Image& image) {
    const imageio::Size s = image.size();
    return keepsWidthAndHeight(image.orientation()) ? s.width / s.height : s.height / s.width;
}

}  // namespace quorin
