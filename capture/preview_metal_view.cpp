/*
 * Fits the most recent frame handed in onto a letter-boxed quad and draws it into a bitmap that
 * becomes the layer's contents. Setters write the drawing state on one sync queue and each draw
 * works from a single copy of it, so a frame that arrives before the last one was drawn replaces
 * it instead of queuing. A repeating timer calls drawFrame while the view is in a window, but
 * nothing is drawn until drawing is switched on, as prepareDrawing does. The quad is cached
 * between draws and rebuilt when one of its inputs changes. The draw method goes round all this:
 * it builds its own quad and rasterises straight into the caller's buffer, without timer, texture
 * cache or pipeline.
 */
#include "capture/preview_metal_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/console.h"
#include "platform/imageio/image.h"
#include "platform/ui/device.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// The drawable's texture: the image's pixels, drawn into in place.
gpu::TextureRef targetTexture(const std::shared_ptr<imageio::Bitmap>& bitmap) {
    // The bitmap is dereferenced here, so drawFrame checks that it exists before calling.
    return gpu::Texture::wrap(bitmap, bitmap->data(), bitmap->bytesPerRow(), gpu::PixelFormat::bgra32,
                              bitmap->width(), bitmap->height(),
                              gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite);
}

}  // namespace

// The range check comes before the cast because the result later indexes the four-row texture
// coordinate table in previewGeometry: 3 is the last valid row, 4 would read past it.
std::optional<PreviewRotation> previewRotation(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<PreviewRotation>(rawValue);
}

PreviewMetalView::PreviewMetalView() : contentScaleFactor_(ui::Screen::main().scale()) {}

PreviewMetalView::~PreviewMetalView() {
    if (displayLink_) displayLink_->invalidate();
}

// One copy under the queue keeps buffer, mirroring and rotation from the same moment; reading them
// through the separate getters could mix two states. The copy also holds its own reference to the
// buffer, so a setter can replace the frame during a draw.
PreviewMetalView::State PreviewMetalView::snapshot() const {
    State out;
    syncQueue_.sync([&] { out = state_; });
    return out;
}

void PreviewMetalView::setPixelBuffer(pix::PixelBufferRef buffer) {
    syncQueue_.sync([&] { state_.internalPixelBuffer = std::move(buffer); });
}

pix::PixelBufferRef PreviewMetalView::pixelBuffer() const { return snapshot().internalPixelBuffer; }

void PreviewMetalView::setMirroring(bool mirroring) {
    syncQueue_.sync([&] { state_.internalMirroring = mirroring; });
}

bool PreviewMetalView::mirroring() const { return snapshot().internalMirroring; }

void PreviewMetalView::setRotation(Rotation rotation) {
    syncQueue_.sync([&] { state_.internalRotation = rotation; });
}

PreviewMetalView::Rotation PreviewMetalView::rotation() const { return snapshot().internalRotation; }

// With no buffer drawFrame returns early and leaves the layer alone, so the last drawn picture
// stays in the layer's contents until something else replaces it.
void PreviewMetalView::clear() { setPixelBuffer(nullptr); }

// Returns a reference of the caller's own, so the lock is held just for the copy and another queue
// may drop the cache while a draw is still using it.
gpu::TextureCacheRef PreviewMetalView::textureCache() const {
    std::lock_guard lock(cacheMutex_);
    return textureCache_;
}

void PreviewMetalView::setTextureCache(gpu::TextureCacheRef cache) {
    std::lock_guard lock(cacheMutex_);
    textureCache_ = std::move(cache);
}

void PreviewMetalView::prepareDrawing() {
    if (isViewReady_) return;
    device_ = gpu::Device::systemDefault();
    commandQueue_ = device_->newCommandQueue();
    // Without the pass's stages the view has nothing to draw with.
    auto pipeline = makeQuadPassPipeline();
    if (pipeline) renderPipelineState_ = *pipeline;
    else foundation::error("Unable to create preview Metal view pipeline state. (" + pipeline.error() + ")");
    // A cache that cannot be made now is made by the first draw that needs it.
    if (auto cache = gpu::TextureCache::create(device_)) setTextureCache(std::move(cache));
    // Set last, once the queue and pipeline have been tried, because drawFrame checks nothing but
    // this flag before it starts.
    isDrawing_ = true;
    isViewReady_ = true;
}

// Called for both entering and leaving a window. Leaving stops the timer and forgets it, so a
// later return starts a new one; moving straight from one window to another keeps the running
// timer.
void PreviewMetalView::didMoveToWindow() {
    if (!window()) {
        if (displayLink_) displayLink_->invalidate();
        displayLink_.reset();
        return;
    }
    if (displayLink_) return;
    // The timer holds the view weakly, so it doesn't keep it alive, and stops itself once the view
    // is gone. The view must be owned by a shared_ptr: otherwise this pointer is empty and the
    // first tick ends the timer.
    std::weak_ptr<ui::View> weak = weak_from_this();
    displayLink_ = dispatch::Timer::scheduled(1.0 / preferredFramesPerSecond, true, [weak](dispatch::Timer& timer) {
        auto view = std::static_pointer_cast<PreviewMetalView>(weak.lock());
        if (!view) return timer.invalidate();
        view->drawFrame();
    });
}

// Returns false so that a failing step in drawFrame can log, flush and leave in one statement.
bool PreviewMetalView::fail(const char* message) {
    foundation::debug(message);
    if (auto cache = textureCache()) cache->flush();
    return false;
}

// Records the inputs together with the quad built from them; if the two were updated apart,
// drawFrame would go on using a stale quad.
void PreviewMetalView::updateGeometry(int width, int height, bool mirroring, Rotation rotation) {
    const auto b = bounds();
    geometryInputs_ = {width, height, mirroring, rotation, b};
    geometry_ = previewGeometry(width, height, b.width(), b.height(), mirroring, rotation);
    ++geometryBuilds_;
}

bool PreviewMetalView::drawFrame() {
    if (!isDrawing_) return false;
    const State frame = snapshot();
    const auto b = bounds();
    // Rounded up so that a fraction of a pixel still gets a whole one: 100.25 points at scale 3
    // are 300.75 pixels, so the drawable is 301 wide.
    const int drawableWidth = static_cast<int>(std::ceil(b.width() * contentScaleFactor_));
    const int drawableHeight = static_cast<int>(std::ceil(b.height() * contentScaleFactor_));
    // An empty view has no drawable.
    if (drawableWidth <= 0 || drawableHeight <= 0 || !frame.internalPixelBuffer) return false;

    const int width = frame.internalPixelBuffer->width(), height = frame.internalPixelBuffer->height();
    auto cache = textureCache();
    // Reached when the cache was dropped or could not be made earlier. The local reference serves
    // this draw even if the stored one is dropped again meanwhile.
    if (!cache) {
        cache = gpu::TextureCache::create(device_ ? device_ : gpu::Device::systemDefault());
        if (!cache) return false;
        setTextureCache(cache);
    }
    auto texture = cache->createTexture(frame.internalPixelBuffer, gpu::PixelFormat::bgra32, width, height);
    if (!texture) return fail("Failed to create preview texture");

    // The recorded bounds start out empty, so the first frame builds the quad whatever its size.
    // The content scale is no input: the quad is in relative coordinates, and a new scale changes
    // just the drawable's size.
    const auto& in = geometryInputs_;
    if (in.textureWidth != width || in.textureHeight != height || !in.internalBounds || !(*in.internalBounds == b) ||
        in.textureMirroring != frame.internalMirroring || in.textureRotation != frame.internalRotation)
        updateGeometry(width, height, frame.internalMirroring, frame.internalRotation);

    if (!commandQueue_) return fail("Failed to create Metal command queue");
    auto commandBuffer = commandQueue_->commandBuffer();
    if (!commandBuffer) return fail("Failed to create Metal command buffer");
    // Every pixel of the drawable is drawn (the bars too), so of the two
    // kept, one shown before is drawn over once only this view holds it.
    std::swap(drawable_, spareDrawable_);
    // After the swap this is the older of the two bitmaps. A new one is made on the first draws,
    // after a size change, or while something else, such as an image still being shown, holds a
    // reference.
    if (!drawable_ || drawable_.use_count() != 1 || drawable_->width() != drawableWidth ||
        drawable_->height() != drawableHeight)
        drawable_ = imageio::Bitmap::create(drawableWidth, drawableHeight);
    if (!drawable_) return fail("Failed to make the preview's drawable");
    if (!encodeQuadDraw(commandBuffer, "Preview display", renderPipelineState_, sampler_, geometry_, texture,
                        targetTexture(drawable_))) {
        std::swap(drawable_, spareDrawable_);  // the last drawn stays the current one
        return fail("Failed to create Metal command encoder");
    }
    commandBuffer->commit();

    // Present: the drawable becomes what the view shows (its pixels are the
    // image's; nothing is copied).
    layer().setContents(ui::Image(imageio::Image(drawable_, contentScaleFactor_)));
    return true;
}

// The axis with the smaller scale fills the view and the other shrinks by the ratio of the scales.
// A 1920 x 1080 frame in 960 x 960 gives sx 0.5 and sy about 0.889, so y is 0.5625 and the picture
// is 540 high. A texture side below 1 leaves the quad covering the whole view.
PreviewGeometry previewGeometry(int width, int height, double boundsWidth, double boundsHeight, bool mirroring,
                                PreviewRotation rotation) {
    PreviewGeometry g{};
    float x = 1, y = 1;
    if (width >= 1 && height >= 1) {
        const bool quarter = rotation == PreviewRotation::rotate90Degrees || rotation == PreviewRotation::rotate270Degrees;
        const float sx = static_cast<float>(boundsWidth) / static_cast<float>(quarter ? height : width);
        const float sy = static_cast<float>(boundsHeight) / static_cast<float>(quarter ? width : height);
        g.resizeAspect = std::min(sx, sy);
        if (sx < sy) {
            y = sx / sy;
        } else {
            x = sy / sx;
        }
    }
    g.x = x;
    g.y = y;
    // Mirroring swaps the left and right corners and leaves the texture coordinates alone, so it
    // flips the picture as seen in the view, after rotation.
    const float m = mirroring ? -x : x;
    const float positions[4][2] = {{-m, -y}, {m, -y}, {-m, y}, {m, y}};
    for (int i = 0; i < 4; ++i) {
        g.vertices[i][0] = positions[i][0];
        g.vertices[i][1] = positions[i][1];
        g.vertices[i][2] = 0;
        g.vertices[i][3] = 1;
    }
    // One row per rotation, with corners in the order of positions: bottom left, bottom right, top
    // left, top right. Unrotated, v is 1 at the bottom because texture rows run downwards. In the
    // second row the texture's top left (0, 0) lands at the top right, a quarter turn clockwise.
    static const float coordinates[4][4][2] = {
        {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
        {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
        {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    };
    const auto& uv = coordinates[static_cast<int>(rotation)];
    for (int i = 0; i < 4; ++i) {
        g.textureCoordinates[i][0] = uv[i][0];
        g.textureCoordinates[i][1] = uv[i][1];
    }
    return g;
}

bool PreviewMetalView::draw(pix::PixelBuffer& target) const {
    const State frame = snapshot();
    const auto& buffer = frame.internalPixelBuffer;
    if (!buffer || buffer->format() != pix::PixelFormat::bgra32 || target.format() != pix::PixelFormat::bgra32)
        return false;
    // Looked up once per process, so a failed lookup makes later calls return false too.
    static const auto fragment = gpu::Device::systemDefault()->newDefaultLibrary()->newFragmentFunction("fragmentPassThrough");
    auto texture = gpu::Texture::wrap(buffer, 0, gpu::PixelFormat::bgra32, buffer->width(), buffer->height(),
                                      gpu::TextureUsage::shaderRead);
    if (!fragment || !texture) return false;
    // Fitted to the target's pixels instead of the view's bounds, so the cached quad can't be used
    // here.
    const auto g = previewGeometry(buffer->width(), buffer->height(), target.width(), target.height(),
                                   frame.internalMirroring, frame.internalRotation);
    gpu::rasteriseQuad(quadVertices(g), *fragment, *texture, *sampler_, target.row(0), target.width(), target.height(),
                       target.bytesPerRow(), 0xff000000u, 0, target.height());
    return true;
}

// Joins the two parallel arrays into one record per corner, keeping the strip order.
std::array<gpu::QuadVertex, 4> quadVertices(const PreviewGeometry& g) {
    std::array<gpu::QuadVertex, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::copy(std::begin(g.vertices[i]), std::end(g.vertices[i]), out[i].position);
        std::copy(std::begin(g.textureCoordinates[i]), std::end(g.textureCoordinates[i]), out[i].textureCoordinate);
    }
    return out;
}

foundation::Expected<gpu::RenderPipelineRef, std::string> makeQuadPassPipeline() {
    auto library = gpu::Device::systemDefault()->newDefaultLibrary();
    gpu::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunctionName = "vertexPassThrough";
    descriptor.fragmentFunctionName = "fragmentPassThrough";
    // A missing library is reported as a missing vertex function, and that early return is what
    // lets the fragment lookup below use the library unchecked.
    if (auto vertex = library ? library->newVertexFunction(descriptor.vertexFunctionName) : std::nullopt)
        descriptor.vertexFunction = *vertex;
    else
        return foundation::unexpected("no vertex function named \"" + descriptor.vertexFunctionName + "\" in the default library");
    if (auto fragment = library->newFragmentFunction(descriptor.fragmentFunctionName))
        descriptor.fragmentFunction = *fragment;
    else
        return foundation::unexpected("no fragment function named \"" + descriptor.fragmentFunctionName + "\" in the default library");
    // Has to match the pixel format targetTexture gives the drawable.
    descriptor.colorAttachmentPixelFormat = gpu::PixelFormat::bgra32;
    return gpu::makeRenderPipelineState(std::move(descriptor));
}

bool encodeQuadDraw(const gpu::CommandBufferRef& buffer, const std::string& label, const gpu::RenderPipelineRef& pipeline,
                    const gpu::SamplerStateRef& sampler, const PreviewGeometry& geometry, const gpu::TextureRef& texture,
                    const gpu::TextureRef& drawable) {
    auto encoder = gpu::makeRenderCommandEncoder(buffer, {drawable});
    if (!encoder) return false;
    encoder->setLabel(label);
    encoder->setRenderPipelineState(pipeline);
    encoder->setVertexBytes(geometry.vertices, sizeof geometry.vertices, 0);
    encoder->setVertexBytes(geometry.textureCoordinates, sizeof geometry.textureCoordinates, 1);
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentSamplerState(sampler, 0);
    // Four strip vertices make two triangles, 0-1-2 and 1-2-3, which together cover the quad.
    encoder->drawTriangleStrip(0, 4);
    // Encoding must end before the caller commits the command buffer.
    encoder->endEncoding();
    return true;
}

}  // namespace quorin
