// The photo editor's view of the texture being edited: drawn aspect-fitted
// into the view's drawable, optionally mirrored and turned by quarter
// turns, on the views' shared quad pass with linear clamp-to-edge
// sampling. It does no image processing of its own.
//
// The owner sets the texture, the mirroring and the rotation from any
// thread: each setter copies the value into its drawing twin synchronously
// on "Preview View Sync Queue", and a draw takes the three twins together.
// Drawing happens on the main thread on demand: a change of texture,
// mirroring, rotation, bounds or the drawing flag schedules one draw; an
// idle editor draws nothing.
//
// Made only by nib builders (the edit screen's and the HDR editor's),
// through fromInterface(); the nib "EditMetalView" builds one alone at the
// screen's size.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "capture/preview_metal_view.h"
#include "platform/dispatch/queue.h"
#include "platform/gpu/device.h"
#include "platform/gpu/render_pipeline.h"
#include "platform/gpu/texture_cache.h"
#include "platform/imageio/image.h"
#include "platform/ui/view.h"

namespace quorin {

class EditMetalView : public ui::View {
public:
    using Rotation = PreviewRotation;

    // As the interface file makes it: mirroring on, no rotation, no
    // texture, drawing off, not ready.
    static std::shared_ptr<EditMetalView> fromInterface(const ui::Rect& frame);
    ~EditMetalView() override;

    void setMetalTexture(gpu::TextureRef texture);
    gpu::TextureRef metalTexture() const;
    void setMirroring(bool mirroring);
    bool mirroring() const;
    void setRotation(Rotation rotation);
    Rotation rotation() const;

    // Cleared by the owner while it swaps the texture; draw shows nothing
    // while it is off.
    bool isDrawing() const { return isDrawing_; }
    void setDrawing(bool drawing);
    bool isViewReady() const { return isViewReady_; }

    // Once per view: device, pipeline, sampler, command queue and texture
    // cache; then drawing is on. A second call does nothing.
    void setUpMetal();

    // One draw (main thread): the texture the twins hold into the drawable,
    // presented as the layer's contents. True when a frame was presented.
    bool drawFrame();
    // Rebuilds the quad and the view-to-texture transform for these inputs
    // and the current bounds.
    void setupTransform(int textureWidth, int textureHeight, bool mirroring, Rotation rotation);

    double contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(double scale);
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;

    // What draw works with; for the owners and the tests.
    const gpu::DeviceRef& device() const { return device_; }
    const gpu::RenderPipelineRef& renderPipelineState() const { return renderPipelineState_; }
    const gpu::SamplerStateRef& sampler() const { return sampler_; }
    const gpu::CommandQueueRef& commandQueue() const { return commandQueue_; }
    gpu::PixelFormat colorPixelFormat() const { return colorPixelFormat_; }
    // The owners drop the cache (none); the next draw makes a new one.
    const gpu::TextureCacheRef& textureCache() const { return textureCache_; }
    void setTextureCache(gpu::TextureCacheRef cache) { textureCache_ = std::move(cache); }

    // The current geometry and what it was computed for.
    const PreviewGeometry& geometry() const { return geometry_; }  // vertexCoordBuffer, textCoordBuffer
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    bool textureMirroring() const { return textureMirroring_; }
    Rotation textureRotation() const { return textureRotation_; }
    const std::optional<ui::Rect>& internalBounds() const { return internalBounds_; }
    const std::optional<ui::AffineTransform>& textureTranform() const { return textureTranform_; }
    int geometryBuilds() const { return geometryBuilds_; }
    // The drawable as the last draw left it (BGRA, bounds x scale): the
    // pixels the view shows.
    const std::shared_ptr<imageio::Bitmap>& currentDrawable() const { return drawable_; }

private:
    explicit EditMetalView(const ui::Rect& frame);
    void configureMetal();
    // Schedules one draw on the main queue, unless one is pending.
    void requestDraw();
    bool fail(const char* message);

    struct Twins {
        gpu::TextureRef texture;
        bool mirroring = true;
        Rotation rotation = Rotation::rotate0Degrees;
    };
    mutable dispatch::Queue syncQueue_{"Preview View Sync Queue"};
    Twins requested_;  // what the owner set
    Twins internal_;   // the copies draw takes

    std::atomic<bool> isDrawing_{false};
    std::atomic<bool> drawPending_{false};
    bool isViewReady_ = false;
    double contentScaleFactor_;

    // Main thread.
    gpu::DeviceRef device_;
    gpu::RenderPipelineRef renderPipelineState_;
    gpu::SamplerStateRef sampler_;
    gpu::CommandQueueRef commandQueue_;
    gpu::TextureCacheRef textureCache_;
    gpu::PixelFormat colorPixelFormat_ = gpu::PixelFormat::invalid;
    PreviewGeometry geometry_{};
    int textureWidth_ = 0, textureHeight_ = 0;
    bool textureMirroring_ = true;
    Rotation textureRotation_ = Rotation::rotate0Degrees;
    std::optional<ui::Rect> internalBounds_;
    std::optional<ui::AffineTransform> textureTranform_;
    int geometryBuilds_ = 0;
    // The pass draws straight into the shown image's pixels. Two of them
    // take turns: the layer holds the one shown, and the other is drawn
    // over again once nothing else holds it (else a new one is made).
    std::shared_ptr<imageio::Bitmap> drawable_, spareDrawable_;
};

}  // namespace quorin
