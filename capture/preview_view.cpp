/*
 * Carries frames from a capture session to the screen in two steps: a frame handler posts a
 * refresh to the main queue, and the refresh converts the preview layer's newest pixel buffer into
 * an image for the picture sublayer. Size changes of the view are passed on to the preview layer,
 * whose bounds decide where that image is placed.
 */
#include "capture/preview_view.h"


#include "platform/dispatch/queue.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/image.h"

namespace quorin {

CapturePreviewBackingLayer::CapturePreviewBackingLayer() : picture_(std::make_shared<ui::Layer>()) {
    // Stays hidden until refreshContents has a first picture with a frame and contents to show.
    picture_->setHidden(true);
    addSublayer(picture_);
}

PreviewView::PreviewView() : PreviewView(ui::Rect{}) {}

PreviewView::PreviewView(const ui::Rect& frame) : ui::View(frame), backing_(std::make_shared<CapturePreviewBackingLayer>()) {
    setBackingLayer(backing_);
    syncLayerBounds();
}

PreviewView::~PreviewView() {
    // No frame handler may reach the view once it is gone.
    backing_->previewLayer().setFrameHandler(nullptr);
}

CapturePreviewBackingLayer& PreviewView::backing() const { return *backing_; }

capture::PreviewLayer& PreviewView::previewLayer() const { return backing().previewLayer(); }

capture::Session* PreviewView::session() const { return previewLayer().session(); }

void PreviewView::setSession(capture::Session* session) {
    auto& layer = previewLayer();
    layer.setSession(session);
    if (!session) {
        layer.setFrameHandler(nullptr);
        return;
    }
    // The handler holds the view weakly and the flag by its own share, so a queued refresh that
    // outlives the view finds an expired pointer and does nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    layer.setFrameHandler([weak, pending = refreshPending_] {
        if (pending->exchange(true)) return;
        dispatch::Queue::main().async([weak, pending] {
            // Lowered before the refresh: a frame arriving during it can queue another, where
            // lowering it afterwards could leave that frame unshown until the next.
            pending->store(false);
            if (auto view = std::static_pointer_cast<PreviewView>(weak.lock())) view->refreshContents();
        });
    });
}

void PreviewView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    syncLayerBounds();
}

void PreviewView::setBounds(const ui::Rect& bounds) {
    ui::View::setBounds(bounds);
    syncLayerBounds();
}

void PreviewView::syncLayerBounds() {
    const auto b = bounds();
    previewLayer().setBounds({b.width(), b.height()});
}

void PreviewView::refreshContents() {
    auto frame = previewLayer().currentFrame();
    const auto& picture = backing().pictureLayer();
    auto image = frame ? imageio::imageFromPixelBuffer(*frame) : std::nullopt;
    if (!image) return;
    // Where the whole sensor picture lies in the layer, for the gravity in force.
    const auto area = previewLayer().layerRectForMetadataOutputRect({0, 0, 1, 1});
    // A live picture follows the camera at once, never by an implicit animation.
    ui::Transaction transaction;
    transaction.setDisableActions(true);
    picture->setFrame(area);
    picture->setContents(ui::Image(std::move(*image)));
    picture->setHidden(false);
}

}  // namespace quorin
