// The preview of processed frames: the frame path hands it each finished
// buffer; drawing takes the latest one. Setters copy the value to the drawing
// state synchronously on the view's own "Preview View Sync Queue", so a
// draw never sees a half-changed state.
//
// Drawing stands where a GPU view's render pass would be: once per display
// refresh while the view is in a window (and whenever drawFrame is called),
// the latest frame is read through the texture cache, fitted into the view's
// drawable by the quad geometry below, and the drawable becomes the layer's
// contents, which the view tree's renderer shows. The quad pass (pipeline,
// geometry and draw) is shared with the editor's view; this view samples
// the nearest texel. Two drawables are kept and drawn into in turn.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/render_pipeline.h"
#include "platform/gpu/texture_cache.h"
#include "platform/imageio/image.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/view.h"

namespace quorin {

enum class PreviewRotation { rotate0Degrees = 0, rotate90Degrees = 1, rotate180Degrees = 2, rotate270Degrees = 3 };

// The rotation with that raw value; none for 4 or more (or below 0).
std::optional<PreviewRotation> previewRotation(int rawValue);

// The quad a frame is drawn on: four vertices (x, y, z, w) in triangle-strip
// order and their texture coordinates (u, v). The frame is fitted whole into
// the view, centred, and letter-boxed along the other axis.
struct PreviewGeometry {
    float vertices[4][4];
    float textureCoordinates[4][2];
    float x = 1, y = 1;  // half extents of the image in view coordinates (-1 ... 1)
    float resizeAspect = 1;  // view points per texel of the fitted image
};
// Scales are worked out in single precision: bounds over texture size per
// axis (sides swapped for quarter turns), the smaller one fitting.
PreviewGeometry previewGeometry(int width, int height, double boundsWidth, double boundsHeight, bool mirroring,
                                PreviewRotation rotation);

// The quad's corners as the pass's vertex stage hands them on.
std::array<gpu::QuadVertex, 4> quadVertices(const PreviewGeometry& geometry);

// The pipeline of the views' quad pass: the default library's
// "vertexPassThrough" and "fragmentPassThrough", into BGRA. The error names
// the missing stage.
foundation::Expected<gpu::RenderPipelineRef, std::string> makeQuadPassPipeline();

// Encodes one draw of `texture` on the quad of `geometry` into `drawable`
// (BGRA; black around the quad): vertex bytes 0 the positions, 1 the
// texture coordinates, fragment texture and sampler 0. False, with nothing
// encoded, when the buffer gives no render encoder.
bool encodeQuadDraw(const gpu::CommandBufferRef& buffer, const std::string& label, const gpu::RenderPipelineRef& pipeline,
                    const gpu::SamplerStateRef& sampler, const PreviewGeometry& geometry, const gpu::TextureRef& texture,
                    const gpu::TextureRef& drawable);

class PreviewMetalView : public ui::View {
public:
    using Rotation = PreviewRotation;

    // As the interface file makes it: not drawing, not ready.
    PreviewMetalView();
    ~PreviewMetalView() override;

    // From any queue (the frame path sets the buffer on "VideoDataQueue").
    void setPixelBuffer(pix::PixelBufferRef buffer);
    pix::PixelBufferRef pixelBuffer() const;
    void setMirroring(bool mirroring);
    bool mirroring() const;
    void setRotation(Rotation rotation);
    Rotation rotation() const;

    // Drops the buffer (the capture-layer preview is shown instead).
    void clear();

    // The one-time preparation: device, command queue and texture cache;
    // then drawing is on. A second call does nothing.
    void prepareDrawing();
    bool isViewReady() const { return isViewReady_; }
    bool isDrawing() const { return isDrawing_; }
    void setDrawing(bool drawing) { isDrawing_ = drawing; }
    // The cache that turns buffers into textures; callers only ever drop it
    // (set none), the next draw makes it again.
    gpu::TextureCacheRef textureCache() const;
    void setTextureCache(gpu::TextureCacheRef cache);

    // One display refresh (main thread): draws the latest frame into the
    // drawable and shows it. Draws nothing, silently, while not drawing,
    // without a frame or with an empty view; a missing texture or command
    // queue prints its failure, flushes the cache and draws nothing. True
    // when a frame was drawn.
    bool drawFrame();
    // The drawable as the last refresh left it: BGRA, the view's bounds
    // times contentScaleFactor; the pixels of the image the layer shows.
    // None before the first refresh.
    const std::shared_ptr<imageio::Bitmap>& currentDrawable() const { return drawable_; }
    double contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(double scale) { contentScaleFactor_ = scale > 0 ? scale : 1; }
    // Refreshes per second while in a window.
    static constexpr double preferredFramesPerSecond = 30;

    // Draws the latest buffer into `target` (BGRA, the view's pixels): black
    // around the fitted image. False when there is nothing to draw.
    bool draw(pix::PixelBuffer& target) const;
    dispatch::Queue& syncQueue() { return syncQueue_; }

    // What the current geometry was built for (the cached quad is reused
    // until one of these changes).
    struct GeometryInputs {
        int textureWidth = 0;
        int textureHeight = 0;
        bool textureMirroring = true;
        Rotation textureRotation = Rotation::rotate0Degrees;
        std::optional<ui::Rect> internalBounds;
    };
    const GeometryInputs& geometryInputs() const { return geometryInputs_; }
    // How often the quad was rebuilt.
    int geometryBuilds() const { return geometryBuilds_; }

    void didMoveToWindow() override;

private:
    // The copies drawing reads, written only on the sync queue.
    struct State {
        pix::PixelBufferRef internalPixelBuffer;
        bool internalMirroring = true;
        Rotation internalRotation = Rotation::rotate0Degrees;
    };
    State snapshot() const;
    // Rebuilds the quad for these inputs (the view's bounds included).
    void updateGeometry(int width, int height, bool mirroring, Rotation rotation);
    bool fail(const char* message);

    mutable dispatch::Queue syncQueue_{"Preview View Sync Queue"};
    State state_;

    // Drawing state: main thread.
    std::atomic<bool> isDrawing_{false};
    std::atomic<bool> isViewReady_{false};
    gpu::DeviceRef device_;
    gpu::CommandQueueRef commandQueue_;
    gpu::RenderPipelineRef renderPipelineState_;
    gpu::SamplerStateRef sampler_ = std::make_shared<gpu::SamplerDescriptor>();  // nearest
    gpu::TextureCacheRef textureCache_;
    mutable std::mutex cacheMutex_;  // the cache may be dropped from another queue
    GeometryInputs geometryInputs_;
    PreviewGeometry geometry_{};
    int geometryBuilds_ = 0;
    // Drawn into in turn; a spare still shown elsewhere is not reused.
    std::shared_ptr<imageio::Bitmap> drawable_, spareDrawable_;
    double contentScaleFactor_ = 1;
    std::shared_ptr<dispatch::Timer> displayLink_;
};

}  // namespace quorin
