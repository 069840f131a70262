// The capture-layer preview: a plain view whose backing layer carries the
// capture session's preview layer, so the camera image shows with no
// processing. The camera screen holds one from its interface file and makes
// more in code for the multi-camera windows.
//
// The preview layer renders each new frame on the session's frame queue;
// the view then shows it on the main queue as the picture sublayer's
// contents, placed by the layer's video gravity (bars stay clear). Left
// out: anything the preview layer itself leaves out.
#pragma once

#include <atomic>
#include <memory>

#include "platform/capture/preview_layer.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

namespace quorin {

// The backing layer of a PreviewView: a view layer that owns the capture
// preview layer and draws its picture in a sublayer.
class CapturePreviewBackingLayer : public ui::Layer {
public:
    CapturePreviewBackingLayer();
    capture::PreviewLayer& previewLayer() { return preview_; }
    const std::shared_ptr<ui::Layer>& pictureLayer() const { return picture_; }

private:
    capture::PreviewLayer preview_;
    std::shared_ptr<ui::Layer> picture_;
};

class PreviewView : public ui::View {
public:
    PreviewView();
    explicit PreviewView(const ui::Rect& frame);
    ~PreviewView() override;

    // The view's layer as the capture preview layer.
    capture::PreviewLayer& previewLayer() const;
    capture::Session* session() const;
    // Binds the preview layer to `session` (null unbinds) and shows its
    // frames as they come.
    void setSession(capture::Session* session);

    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;

    // Shows the preview layer's latest frame (main thread); nothing before
    // the first frame.
    void refreshContents();

private:
    CapturePreviewBackingLayer& backing() const;
    void syncLayerBounds();

    std::shared_ptr<CapturePreviewBackingLayer> backing_;
    // One refresh waits on the main queue at most; frames that come
    // meanwhile are shown by it.
    std::shared_ptr<std::atomic<bool>> refreshPending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorin
