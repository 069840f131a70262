// The two previews (the plain capture-layer picture and the Metal preview of
// filtered frames; one shows at a time) and the full-screen preview switch.
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

void MainView::setCapturePreviewVisible(bool visible) {
    auto& manager = cameraFeedManager();
    if (visible) {
        previewView->setAlpha(1);
        previewMetalView->setAlpha(0);
        if (!previewView->session()) previewView->setSession(&manager.session());
        previewMetalView->setDrawing(false);
        previewMetalView->clear();
        previewMetalView->setTextureCache(nullptr);
        foundation::print("currentPixelBuffer nil 1 hide preview");
        return;
    }
    previewView->setAlpha(0);
    previewMetalView->setAlpha(1);
    auto tag = MainSettings::defaultSettings.quorinModeTag.get();
    if (tag == 3 || tag == 10) previewView->setSession(nullptr);
    foundation::print("currentPixelBuffer nil 2");
    previewMetalView->setTextureCache(nullptr);
    previewMetalView->prepareDrawing();
    previewMetalView->setDrawing(true);
    previewMetalView->setTextureCache(nullptr);
}

void MainView::setPreviewFullScreen(bool full) {
    ui::animate(0.5, [this, full] {
        previewViewContainerTop->setConstant(full ? 0 : previewContainerTop);
        previewViewContainerBottom->setConstant(full ? 0 : previewContainerBottom);
        PreviewContainerTrailing->setConstant(full ? 0 : 5);
        PreviewContainerLeading->setConstant(full ? 0 : 5);
        view().layoutIfNeeded();
    });
}

}  // namespace quorin
