/*
 * Turns changes of texture, orientation, size or drawing state into single draws on the main
 * queue, each of which renders one quad into a bitmap and hands that bitmap to the layer. Setters
 * write under the sync queue and then call requestDraw, which folds a burst of changes into one
 * drawFrame. drawFrame takes a snapshot of the drawing twins, rebuilds the geometry only when its
 * inputs differ, and alternates between two bitmaps. setUpMetal has to run first, because without
 * its command queue no frame is presented.
 */
#include "editor/edit_metal_view.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/foundation/console.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// The view alone, filling the screen, as the editors' nibs place it.
const ui::NibRegistration editMetalViewNib("EditMetalView", [](ui::Object&) {
    // The screen's bounds are read when the nib is built, not when it is registered during static
    // initialisation.
    return ui::NibContents{{EditMetalView::fromInterface(ui::Screen::main().bounds())}};
});

}  // namespace

std::shared_ptr<EditMetalView> EditMetalView::fromInterface(const ui::Rect& frame) {
    // The constructor is private, which rules out make_shared. The view must be owned by a
    // shared_ptr because requestDraw takes a weak reference to it.
    return std::shared_ptr<EditMetalView>(new EditMetalView(frame));
}

EditMetalView::EditMetalView(const ui::Rect& frame) : ui::View(frame), contentScaleFactor_(ui::Screen::main().scale()) {}

EditMetalView::~EditMetalView() = default;

void EditMetalView::setMetalTexture(gpu::TextureRef texture) {
    syncQueue_.sync([&] {
        // Both twins change in one block, so a draw cannot see one without the other. The copy has
        // to come before the move, which empties the parameter.
        requested_.texture = texture;
        internal_.texture = std::move(texture);
    });
    requestDraw();
}

gpu::TextureRef EditMetalView::metalTexture() const {
    gpu::TextureRef out;
    syncQueue_.sync([&] { out = requested_.texture; });
    return out;
}

void EditMetalView::setMirroring(bool mirroring) {
    syncQueue_.sync([&] { requested_.mirroring = internal_.mirroring = mirroring; });
    requestDraw();
}

bool EditMetalView::mirroring() const {
    bool out = true;
    syncQueue_.sync([&] { out = requested_.mirroring; });
    return out;
}

void EditMetalView::setRotation(Rotation rotation) {
    syncQueue_.sync([&] { requested_.rotation = internal_.rotation = rotation; });
    requestDraw();
}

EditMetalView::Rotation EditMetalView::rotation() const {
    Rotation out = Rotation::rotate0Degrees;
    syncQueue_.sync([&] { out = requested_.rotation; });
    return out;
}

void EditMetalView::setDrawing(bool drawing) {
    // Only a real change schedules a draw. Switching off schedules one too, but drawFrame returns
    // at once and the layer keeps its last contents.
    if (isDrawing_.exchange(drawing) != drawing) requestDraw();
}

void EditMetalView::setContentScaleFactor(double scale) {
    // Zero, negative, infinite and NaN scales become 1, so the drawable size computed from the
    // scale stays meaningful.
    contentScaleFactor_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    requestDraw();
}

void EditMetalView::setFrame(const ui::Rect& frame) {
    const auto before = bounds();
    ui::View::setFrame(frame);
    // A frame change that only moves the view leaves the bounds alone and needs no new picture.
    if (!(bounds() == before)) requestDraw();
}

void EditMetalView::setBounds(const ui::Rect& newBounds) {
    const auto before = bounds();
    ui::View::setBounds(newBounds);
    if (!(bounds() == before)) requestDraw();
}

void EditMetalView::requestDraw() {
    // The exchange lets just the first of several callers queue a draw. Three setters called
    // before the main queue gets round to it cost one frame, which shows all three changes.
    if (drawPending_.exchange(true)) return;
    // A weak reference keeps a queued draw from prolonging the view's life.
    std::weak_ptr<ui::View> weak = weak_from_this();
    dispatch::Queue::main().async([weak] {
        auto view = std::static_pointer_cast<EditMetalView>(weak.lock());
        if (!view) return;
        // Cleared before drawing, so a change that arrives during the draw queues another one.
        // Cleared afterwards, that change could stay off the screen.
        view->drawPending_ = false;
        view->drawFrame();
    });
}

void EditMetalView::setUpMetal() {
    if (isViewReady_) return;
    // The device comes first because configureMetal makes the command queue from it. Drawing is
    // switched on last, once everything a frame needs is in place. A cache that cannot be made is
    // no failure here, as drawFrame tries again.
    device_ = gpu::Device::systemDefault();
    configureMetal();
    if (auto cache = gpu::TextureCache::create(device_)) textureCache_ = std::move(cache);
    colorPixelFormat_ = gpu::PixelFormat::bgra32;
    isViewReady_ = true;
    setDrawing(true);
}

void EditMetalView::configureMetal() {
    auto pipeline = makeQuadPassPipeline();
    if (!pipeline) {
        // The stages are part of the program; without them it cannot show a photo.
        foundation::error("Unable to create preview Metal view pipeline state. (" + pipeline.error() + ")");
        std::abort();
    }
    renderPipelineState_ = *pipeline;
    sampler_ = std::make_shared<gpu::SamplerDescriptor>(
        gpu::SamplerDescriptor{gpu::SamplerMinMagFilter::linear, gpu::SamplerMinMagFilter::linear});
    commandQueue_ = device_->newCommandQueue();
}

bool EditMetalView::fail(const char* message) {
    foundation::debug(message);
    if (textureCache_) textureCache_->flush();
    return false;
}

// Records its inputs next to the results, which is how drawFrame knows when they are out of date.
void EditMetalView::setupTransform(int width, int height, bool mirroring, Rotation rotation) {
    const auto b = bounds();
    internalBounds_ = b;
    textureWidth_ = width;
    textureHeight_ = height;
    textureMirroring_ = mirroring;
    textureRotation_ = rotation;
    geometry_ = previewGeometry(width, height, b.width(), b.height(), mirroring, rotation);
    ++geometryBuilds_;

    // Texture to view: mirror, turn, scale to fit, then centre.
    const double w = width, h = height;
    ui::AffineTransform t;
    // Each flip or turn is about the origin and throws the picture into negative coordinates, so a
    // translation follows to bring it back. With a 400 x 300 texture, a quarter turn puts x in
    // -300 to 0, and moving by the height, 300, returns it to 0 to 300.
    if (mirroring) t = t.concatenating(ui::AffineTransform::scale(-1, 1)).concatenating(ui::AffineTransform::translation(w, 0));
    switch (rotation) {
        case Rotation::rotate0Degrees: t = t.concatenating(ui::AffineTransform::rotation(0)); break;
        case Rotation::rotate90Degrees:
            t = t.concatenating(ui::AffineTransform::rotation(std::numbers::pi / 2)).concatenating(ui::AffineTransform::translation(h, 0));
            break;
        case Rotation::rotate180Degrees:
            t = t.concatenating(ui::AffineTransform::rotation(std::numbers::pi)).concatenating(ui::AffineTransform::translation(w, h));
            break;
        case Rotation::rotate270Degrees:
            t = t.concatenating(ui::AffineTransform::rotation(3 * std::numbers::pi / 2)).concatenating(ui::AffineTransform::translation(0, w));
            break;
    }
    t = t.concatenating(ui::AffineTransform::scale(geometry_.resizeAspect, geometry_.resizeAspect));
    // The mapped rectangle already has its sides swapped by a quarter turn, so centring works for
    // every rotation. A 400 x 300 texture, unturned, in a 200 x 200 view at scale 0.5 maps to 200
    // x 150 and moves down by 25.
    const auto mapped = ui::Rect(0, 0, w, h).applying(t);
    t = t.concatenating(ui::AffineTransform::translation((b.width() - mapped.width()) / 2, (b.height() - mapped.height()) / 2));
    // Inverted to lead from view points to texture points: in that example, unmirrored, (100, 100)
    // in the view gives (200, 150) in the texture.
    textureTranform_ = t.inverted();
}

bool EditMetalView::drawFrame() {
    if (!isDrawing_) return false;
    Twins taken;
    // The copy holds its own reference to the texture, so a setter running on another thread
    // cannot change this frame halfway.
    syncQueue_.sync([&] { taken = internal_; });

    // The drawable follows the bounds; an empty view has none.
    const auto b = bounds();
    const double w = b.width() * contentScaleFactor_, h = b.height() * contentScaleFactor_;
    // Written as a negated test so that NaN is refused along with sizes under one pixel or over
    // 16384.
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return false;
    // Rounded up so a fractional size is fully covered: 33.5 points at scale 3 is 100.5, giving
    // 101 pixels.
    const int drawableWidth = static_cast<int>(std::ceil(w)), drawableHeight = static_cast<int>(std::ceil(h));

    if (!textureCache_) textureCache_ = gpu::TextureCache::create(device_ ? device_ : gpu::Device::systemDefault());
    if (!taken.texture) return fail("Failed to create preview texture");

    const auto& texture = taken.texture;
    // The content scale is not compared, because the geometry is computed from the bounds in
    // points.
    if (texture->width() != textureWidth_ || texture->height() != textureHeight_ || !internalBounds_ ||
        !(*internalBounds_ == b) || taken.mirroring != textureMirroring_ || taken.rotation != textureRotation_)
        setupTransform(texture->width(), texture->height(), taken.mirroring, taken.rotation);

    if (!commandQueue_) return fail("Failed to create Metal command queue");
    auto commandBuffer = commandQueue_->commandBuffer();
    if (!commandBuffer) return fail("Failed to create Metal command buffer");
    // Every pixel of the drawable is drawn (the bars too), so an image shown
    // before can be drawn over once only this view holds it.
    std::swap(drawable_, spareDrawable_);
    // After the swap this is the older bitmap, or null in the first frames. A use count of 1 means
    // this member alone holds it; drawing over a bitmap held elsewhere would change an image still
    // in use.
    if (!drawable_ || drawable_.use_count() != 1 || drawable_->width() != drawableWidth ||
        drawable_->height() != drawableHeight)
        drawable_ = imageio::Bitmap::create(drawableWidth, drawableHeight);
    if (!drawable_) return false;
    auto target = gpu::Texture::wrap(drawable_, drawable_->data(), drawable_->bytesPerRow(), gpu::PixelFormat::bgra32,
                                     drawableWidth, drawableHeight,
                                     gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite);
    if (!encodeQuadDraw(commandBuffer, "Preview display", renderPipelineState_, sampler_, geometry_, texture, target)) {
        std::swap(drawable_, spareDrawable_);  // the last drawn stays the current one
        return fail("Failed to create Metal command encoder");
    }
    commandBuffer->commit();

    // Present: the drawable becomes what the view shows (its pixels are
    // the image's; nothing is copied).
    layer().setContents(ui::Image(imageio::Image(drawable_, contentScaleFactor_)));
    return true;
}

}  // namespace quorin
