// EditView: the embedded crop screen. The crop item makes it once, over the
// picture as loaded, inside the crop container; a finished crop comes back
// as the new picture being edited.
#include "app/core/image_helpers.h"
#include "editor/edit_view.h"
#include "platform/foundation/console.h"

namespace quorin {

void EditView::prepareCropView() {
    // Before the picture has come there is nothing to crop: the flag stays
    // off, so the next tap of the crop item makes the screen.
    if (!uiImageForCrop) {
        foundation::debug("prepareCropView: no picture to crop yet");
        return;
    }
    if (!cropView) return;
    isCropViewPrepared = true;
    auto toolbar = std::make_shared<CropToolbar>();
    toolbar->setFrame({0, 0, 0, 0});
    auto screen = std::make_shared<CropViewController>(*uiImageForCrop, Config{}, CropViewControllerMode::normal,
                                                       std::move(toolbar));
    cropViewControllersImage = screen;
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    screen->delegate = this;
    embedChildController(screen, *cropView);
}

void EditView::dropCropView() {
    if (cropViewControllersImage) cropViewControllersImage->setImage(std::nullopt);
    if (cropView) {
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(cropView->subviews())) sub->removeFromSuperview();
    }
    if (cropViewControllersImage) cropViewControllersImage->removeFromParent();
    cropViewControllersImage.reset();
    isCropViewPrepared = false;
}

void EditView::takeCropPicture(const imageio::Image& picture) {
    uiImageForCrop = picture;
    // A Revert's picture replaces the one the crop screen holds, which a
    // crop would otherwise bring back.
    if (!isCropViewPrepared) return;
    dropCropView();
    prepareCropView();
}

void EditView::embedChildController(const std::shared_ptr<ui::ViewController>& child, ui::View& container) {
    child->view().setFrame(container.bounds());
    container.addSubview(child->viewPtr());
    addChild(child);
}

void EditView::applyCroppedImage(const imageio::Image& cropped) {
    isAdjusted = true;
    isUnsaved = true;
    renderQueue_.async([this, cropped, model = adjustmentModel] {
        auto texture = makeTexture(cropped, gpu::PixelFormat::rgba32);
        if (!texture) {
            foundation::error("applyCroppedImage: the cropped picture cannot be made a texture");
            return;
        }
        display_->setMetalTexture(texture);
        display_->setDrawing(true);
        editMetalTexture = texture;
        renderChain(model);
    });
}

}  // namespace quorin
