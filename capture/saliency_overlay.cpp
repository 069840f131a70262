/*
 * Turns a saliency observation into a tinted bitmap and a path of boxes, and keeps the two layers
 * that carry them. A new result is stored under the state's mutex, picked up on the main queue,
 * converted on the content queue and set on the layers back on the main queue. The path depends on
 * the transform that layout stores, so layout has to come before the content is computed for the
 * boxes to land on the picture.
 */
#include "capture/saliency_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/foundation/console.h"
#include "platform/imageio/image.h"
#include "platform/ui/image.h"

namespace quorin {

// The heat map feeds in an alpha of 1, so blue is full in every pixel: a cell of 0 becomes pure
// blue, 0.4 becomes red 102, green 102, blue 255, and 1 becomes white.
ColorMatrix saliencyHeatMapMatrix() {
    ColorMatrix matrix;
    const float blue[4] = {0, 0, 0, 1};
    std::copy(std::begin(blue), std::end(blue), matrix.blue);
    return matrix;
}

namespace {

float mapValue(const pix::PixelBuffer& map, int x, int y) {
    const auto* row = map.row(y);
    switch (map.format()) {
        case pix::PixelFormat::oneComponentFloat32: {
            float v;
            std::memcpy(&v, row + x * sizeof(float), sizeof v);
            // Clamping would let a NaN through to the rounding, so values that are not finite
            // count as 0.
            return std::isfinite(v) ? v : 0.f;
        }
        case pix::PixelFormat::oneComponent8: return row[x] / 255.f;
        default: return 0.f;
    }
}

// Clamps before scaling so that the cast to a byte cannot wrap; 0.5 gives 127.5, which rounds to
// 128.
std::uint8_t channel(const float weights[4], float bias, const float in[4]) {
    float v = weights[0] * in[0] + weights[1] * in[1] + weights[2] * in[2] + weights[3] * in[3] + bias;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

std::optional<ui::Image> saliencyHeatMap(const SaliencyObservation& observation) {
    const auto& map = observation.heatMap;
    if (!map || (map->format() != pix::PixelFormat::oneComponentFloat32 &&
                 map->format() != pix::PixelFormat::oneComponent8))
        return std::nullopt;
    const ColorMatrix m = saliencyHeatMapMatrix();
    auto bitmap = imageio::Bitmap::create(map->width(), map->height());
    if (!bitmap) return std::nullopt;
    for (int y = 0; y < map->height(); ++y) {
        for (int x = 0; x < map->width(); ++x) {
            const float v = std::clamp(mapValue(*map, x, y), 0.f, 1.f);
            const float in[4] = {v, v, v, 1};
            // Alpha comes first because the colour bytes are multiplied by it. Adding 127 before
            // dividing rounds to nearest: 200 at alpha 128 gives 100, and at alpha 255 a colour
            // stays as it is.
            const std::uint8_t a = channel(m.alpha, m.bias[3], in);
            // Stored pixels are premultiplied B, G, R, A.
            auto premultiplied = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
            std::uint8_t* p = bitmap->row(y) + static_cast<std::size_t>(x) * 4;
            // The bias runs red, green, blue, alpha while the bytes run blue, green, red, alpha,
            // hence the crossed indices.
            p[0] = premultiplied(channel(m.blue, m.bias[2], in));
            p[1] = premultiplied(channel(m.green, m.bias[1], in));
            p[2] = premultiplied(channel(m.red, m.bias[0], in));
            p[3] = a;
        }
    }
    return ui::Image(imageio::Image(std::move(bitmap)));
}

ui::Path salientObjectsPath(const SaliencyObservation& observation, const ui::AffineTransform& transform) {
    ui::Path path;
    for (const auto& object : observation.salientObjects) {
        // A transform that flips or turns leaves a box as four corners.
        const ui::Point corners[4] = {{object.x, object.y},
                                      {object.x + object.width, object.y},
                                      {object.x + object.width, object.y + object.height},
                                      {object.x, object.y + object.height}};
        path.moveTo(transform.apply(corners[0]));
        for (int i = 1; i < 4; ++i) path.lineTo(transform.apply(corners[i]));
        path.close();
    }
    return path;
}

// Shared so that queued work can hold it weakly and drop its result once the overlay is gone. The
// layer pointers never change and are read without the mutex.
struct SaliencyOverlay::State {
    const std::shared_ptr<ui::ShapeLayer> objectsLayer = std::make_shared<ui::ShapeLayer>();
    const std::shared_ptr<ui::Layer> maskLayer = std::make_shared<ui::Layer>();
    mutable std::mutex mutex;  // the observation and the transform
    std::optional<SaliencyObservation> observation;
    ui::AffineTransform transform;
};

SaliencyOverlay::SaliencyOverlay() : state_(std::make_shared<State>()) {}

SaliencyOverlay::~SaliencyOverlay() = default;

const std::shared_ptr<ui::ShapeLayer>& SaliencyOverlay::salientObjectsLayer() const { return state_->objectsLayer; }

const std::shared_ptr<ui::Layer>& SaliencyOverlay::saliencyMaskLayer() const { return state_->maskLayer; }

ui::AffineTransform SaliencyOverlay::salientObjectsPathTransform() const {
    std::lock_guard lock(state_->mutex);
    return state_->transform;
}

std::optional<SaliencyObservation> SaliencyOverlay::observation() const {
    std::lock_guard lock(state_->mutex);
    return state_->observation;
}

void SaliencyOverlay::attachSaliencyLayers(bool sessionRunning, ui::Layer& capturePreviewLayer) {
    if (!sessionRunning) {
        foundation::error("setupThirdEye error");
        return;
    }
    foundation::debug("cameraFeedManager.session.isRunning");
    capturePreviewLayer.addSublayer(state_->maskLayer);
    state_->objectsLayer->setStrokeColor(objectsColor());
    state_->objectsLayer->setFillColor(objectsColor());
    foundation::debug("updateLayersVisibility");
    state_->maskLayer->setOpacity(kMaskOpacity);
}

// Only detaches: the stored observation, the transform and the layers' content stay as they were.
void SaliencyOverlay::removeSaliencyLayers() {
    state_->maskLayer->removeFromSuperlayer();
    state_->objectsLayer->removeFromSuperlayer();
}

void SaliencyOverlay::layoutSaliencyLayers(const capture::PreviewLayer& previewLayer) {
    foundation::debug("updateLayersGeometry");
    const ui::Rect frame = previewLayer.layerRectForMetadataOutputRect({0, 0, 1, 1});
    state_->maskLayer->setFrame(frame);
    state_->objectsLayer->setFrame(frame);
    // Read after the frame is set, since the path is drawn in the layer's own coordinates and must
    // follow its new size.
    const auto bounds = state_->objectsLayer->bounds();
    const double w = bounds.width(), h = bounds.height();
    std::lock_guard lock(state_->mutex);
    // Flips y, then shifts it back into the layer: at 300 by 400, the point (0.5, 0.25) lands on
    // (150, 300). In the other order the shift would be scaled too.
    state_->transform = ui::AffineTransform::scale(w, -h).concatenating(ui::AffineTransform::translation(0, h));
}

void SaliencyOverlay::refreshSaliencyOverlay(std::optional<SaliencyObservation> observation) {
    {
        std::lock_guard lock(state_->mutex);
        // Overwrites a result not yet shown, so refreshes that were queued behind each other all
        // work from the newest one.
        state_->observation = std::move(observation);
    }
    dispatch::Queue::main().async([weak = std::weak_ptr<State>(state_), this] {
        if (weak.lock()) refreshSaliencyLayers();
    });
}

void SaliencyOverlay::refreshSaliencyLayers() {
    foundation::debug("updateLayersContent");
    std::optional<SaliencyObservation> observation;
    {
        // Copied under the lock so that the slow conversion does not hold up a new result.
        std::lock_guard lock(state_->mutex);
        observation = state_->observation;
    }
    // A frame without a result keeps what the layers show.
    if (!observation) return;
    foundation::debug("if let observation");
    contentQueue_.async([weak = std::weak_ptr<State>(state_), observation = std::move(*observation)] {
        auto state = weak.lock();
        if (!state) return;
        ui::AffineTransform transform;
        {
            // Read when the work runs, not when it was queued, so a layout made in between still
            // counts.
            std::lock_guard lock(state->mutex);
            transform = state->transform;
        }
        auto path = salientObjectsPath(observation, transform);
        // Sent before the bitmap is built, so the path does not wait for the loop over the map's
        // cells.
        dispatch::Queue::main().async([weak, path = std::move(path)] {
            if (auto s = weak.lock()) s->objectsLayer->setPath(path);
        });
        auto image = saliencyHeatMap(observation);
        // An unreadable map gives no image, and that is passed on to the layer too, unlike a
        // missing observation, which stops earlier.
        dispatch::Queue::main().async([weak, image = std::move(image)] {
            auto s = weak.lock();
            if (!s) return;
            foundation::debug("saliencyMaskLayer");
            s->maskLayer->setContents(image);
        });
    });
}

// The empty block runs after those queued before it. A refresh still waiting on the main queue has
// not queued its content yet and is not covered. Calling this from the content queue itself would
// deadlock.
void SaliencyOverlay::waitForContent() { contentQueue_.sync([] {}); }

}  // namespace quorin
