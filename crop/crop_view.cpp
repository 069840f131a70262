/*
 * Shows a picture in the crop surface and cuts pictures to the crop framed there. The size of
 * `image` gives the surface its content shape and, together with the quarter turns in the view
 * model, answers whether the picture stands upright and at what ratio. Cropping ends a running
 * turn, reads the crop description, transforms the pixels and then clips them to the crop shape.
 */
#include "crop/crop_view.h"

#include <algorithm>
#include <string>
#include <variant>

#include "crop/image_cropping.h"
#include "platform/foundation/console.h"

namespace quorin {

std::optional<ui::Image> displayableImage(const imageio::Image& image) {
    if (image.empty()) return std::nullopt;
    // The view tree shows the pixels themselves, oriented, at their density.
    return ui::Image(image);
}

CropView::CropView(imageio::Image picture, std::shared_ptr<CropViewModel> viewModel)
    : CropSurface(std::move(viewModel), ui::make<ImageContainer>()), image(std::move(picture)) {
    // Called from this body because a base constructor cannot reach this class's overrides, and
    // `image` is not set until the base is built.
    finishConstruction();
}

CropView::~CropView() { foundation::debug("CropView deinit."); }

ui::Size CropView::contentShape() const {
    const ui::Size size = image.size();
    return image.empty() ? ui::Size{} : size;
}

void CropView::prepareContent() { showImageInContainer(); }

void CropView::showImageInContainer() {
    auto& container = imageContainer();
    container.image = displayableImage(image);
    auto& shown = container.imageView();
    shown.setFrame(container.bounds());
    shown.setImage(container.image);
    shown.setUserInteractionEnabled(true);
}

void CropView::tellResetAvailability(bool canReset) {
    auto* d = delegate.get();
    if (!d) return;
    if (canReset) {
        d->cropViewCanReset(*this);
    } else {
        d->cropViewCannotReset(*this);
    }
}

bool CropView::imageIsLandscape() const {
    const ui::Size size = image.size();
    // The comparison is strict, so a square picture does not count as landscape.
    return size.height < size.width;
}

double CropView::displayedImageRatio() const {
    // The box is drawn over the picture as the view shows it, so its shape
    // is judged from that, never from the stored bitmap.
    const ui::Size size = image.size();
    // A picture of 4000 by 3000 gives 1.33, and 0.75 after one quarter turn. Without a height the
    // ratio is taken as 1.
    const double r = size.height > 0 ? size.width / size.height : 1;
    const auto type = viewModel().rotationType;
    const bool turned = type == ImageRotationType::counterclockwise90 || type == ImageRotationType::counterclockwise270;
    return turned ? 1 / r : r;
}

bool CropView::displayedImageIsPortrait(bool imageIsLandscape) const {
    const auto type = viewModel().rotationType;
    const bool turned = type == ImageRotationType::counterclockwise90 || type == ImageRotationType::counterclockwise270;
    // A quarter turn swaps the sides, so a landscape picture is portrait while turned by 90 or 270
    // degrees.
    return turned ? imageIsLandscape : !imageIsLandscape;
}

CropResult CropView::cropImage(const imageio::Image& picture) {
    // Cropped as the picture stands once a running turn is over.
    finishQuarterTurn();
    // Read once, after the turn has ended: the same description cuts the pixels and goes back to
    // the caller, so the two agree.
    const CropInfo info = currentCropInfo();
    foundation::debug("image : " + cropNumberText(picture.size().width));
    foundation::debug("crop info : " + description(info));

    return CropResult{clippedToCropShape(applyCropTransform(picture, info), cropShapeType), info};
}

std::optional<imageio::Image> clippedToCropShape(std::optional<imageio::Image> cropped, const CropShapeType& shape) {
    if (!cropped) return cropped;
    // A shape that only masks the view fails this test and the next, and the picture is returned
    // uncut.
    if (auto* ellipse = std::get_if<CropShapeType::Ellipse>(&shape.value); ellipse && !ellipse->maskOnly)
        return renderClipped(*cropped, [](const imageio::Rect& r) { return imageio::Path::oval(r); });
    if (auto* rounded = std::get_if<CropShapeType::RoundedRect>(&shape.value); rounded && !rounded->maskOnly) {
        // The radius follows the cropped picture's size: a ratio of 0.25 on 400 by 200 gives 200 *
        // 0.25 = 50.
        const double ratio = rounded->radiusToShortSide;
        return renderClipped(*cropped, [ratio](const imageio::Rect& r) {
            return imageio::Path::roundedRect(r, std::min(r.width(), r.height()) * ratio);
        });
    }
    return cropped;
}

}  // namespace quorin
