// The saliency overlay of the camera screen: a translucent heat map of where
// the eye is drawn, laid over the capture-layer preview, and the outlines of
// the salient objects. The camera screen owns one, switches it with its
// saliency switch and forwards the capture manager's analysed frames to it.
//
// The objects layer gets its frame, path and colours but is never put into
// the layer tree: its outlines are filled with an opaque colour and would
// hide the heat map beneath them. Only the mask layer is shown.
//
// Threads: results arrive from the video data queue; the layer content is
// computed on the overlay's own content queue and set on the main queue;
// attaching, removing and layout happen on the main queue. The latest
// result wins; content that arrives after the layers were removed only
// changes the detached layers.
#pragma once

#include <memory>
#include <optional>

#include "capture/quorin_camera_delegate.h"
#include "platform/capture/preview_layer.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/image.h"
#include "platform/ui/layer.h"
#include "platform/ui/layers.h"

namespace quorin {

// Each output channel as weights of the input's red, green, blue and alpha
// plus a bias; components 0 to 1.
struct ColorMatrix {
    float red[4] = {1, 0, 0, 0};
    float green[4] = {0, 1, 0, 0};
    float blue[4] = {0, 0, 1, 0};
    float alpha[4] = {0, 0, 0, 1};
    float bias[4] = {0, 0, 0, 0};
};

// The heat map's matrix: blue takes the input's alpha, the rest pass through.
ColorMatrix saliencyHeatMapMatrix();

// The observation's map (read as grey, opaque) through the heat-map matrix,
// one pixel per map cell; none without a readable map.
std::optional<ui::Image> saliencyHeatMap(const SaliencyObservation& observation);

// Each salient object's bounding box as a rectangle, transformed, in order;
// the empty path when there are none.
ui::Path salientObjectsPath(const SaliencyObservation& observation, const ui::AffineTransform& transform);

class SaliencyOverlay {
public:
    static constexpr float kMaskOpacity = 0.55f;
    // Stroke and fill of the object outlines.
    static ui::Color objectsColor() { return {1.0, 0.5781052f, 0.0, 1.0}; }

    SaliencyOverlay();
    ~SaliencyOverlay();
    SaliencyOverlay(const SaliencyOverlay&) = delete;
    SaliencyOverlay& operator=(const SaliencyOverlay&) = delete;

    const std::shared_ptr<ui::ShapeLayer>& salientObjectsLayer() const;
    const std::shared_ptr<ui::Layer>& saliencyMaskLayer() const;
    // Maps normalised coordinates (origin bottom left) into the objects layer.
    ui::AffineTransform salientObjectsPathTransform() const;
    std::optional<SaliencyObservation> observation() const;

    // Puts the mask layer on the capture preview's layer, unless the session
    // is not running (then nothing is attached).
    void attachSaliencyLayers(bool sessionRunning, ui::Layer& capturePreviewLayer);
    void removeSaliencyLayers();
    // Frames both layers over the whole picture the preview shows, and sets
    // the path transform to match.
    void layoutSaliencyLayers(const capture::PreviewLayer& previewLayer);
    // An analysed frame from the capture manager (any queue): the result is
    // kept, and the layers are refreshed from the main queue.
    void refreshSaliencyOverlay(std::optional<SaliencyObservation> observation);
    // Main queue: computes the content of the latest result off the main
    // queue, then sets it on the main queue.
    void refreshSaliencyLayers();

    // Waits until content queued so far is computed (tests drain the main
    // queue afterwards).
    void waitForContent();

private:
    struct State;
    std::shared_ptr<State> state_;
    // Layer content is computed here, off the main queue. Declared last so
    // that it finishes its work while the state still exists.
    dispatch::Queue contentQueue_{"saliency content"};
};

}  // namespace quorin
