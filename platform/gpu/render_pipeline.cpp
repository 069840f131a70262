/*
 * Turns a draw of four vertices into a host pass that fills a BGRA target with a textured quad on
 * a clear colour. The encoder gathers pipeline, vertex bytes, texture and sampler;
 * drawTriangleStrip runs the vertex stage at once and hands the command buffer a closure holding
 * copies of what it needs. Each part of that pass colours its own band of rows through
 * rasteriseQuad, which finds the covered pixels of a row and gives them to the fragment stage as
 * one span. State must be set before the draw that uses it, and draws after endEncoding do
 * nothing.
 */
#include "platform/gpu/render_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpu/faults.h"

namespace gpu {

foundation::Expected<RenderPipelineRef, std::string> makeRenderPipelineState(RenderPipelineDescriptor descriptor) {
    // Draws call both stages without testing them for null, so a pipeline must not come into being
    // without them.
    if (!descriptor.vertexFunction) return foundation::unexpected(std::string("no vertex function"));
    if (!descriptor.fragmentFunction) return foundation::unexpected(std::string("no fragment function"));
    if (descriptor.colorAttachmentPixelFormat != PixelFormat::bgra32)
        return foundation::unexpected(std::string("the colour attachment must be BGRA 8-bit normalised"));
    return RenderPipelineRef(std::make_shared<RenderPipelineState>(std::move(descriptor)));
}

RenderCommandEncoder::RenderCommandEncoder(CommandBufferRef owner, RenderPassDescriptor pass)
    : owner_(std::move(owner)), pass_(std::move(pass)) {}

void RenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length, int index) {
    if (index < 0 || index >= static_cast<int>(vertexBytes_.size())) return;
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    // The bytes are copied, so the caller may reuse its memory at once. A null pointer empties the
    // slot, which the vertex stage then sees as unbound.
    vertexBytes_[static_cast<std::size_t>(index)].assign(begin, bytes ? begin + length : begin);
}

void RenderCommandEncoder::setFragmentTexture(TextureRef texture, int index) {
    if (index == 0) texture_ = std::move(texture);
}

void RenderCommandEncoder::setFragmentSamplerState(SamplerStateRef sampler, int index) {
    if (index == 0) sampler_ = std::move(sampler);
}

void RenderCommandEncoder::drawTriangleStrip(int start, int count) {
    if (ended_ || !owner_) return;
    const auto target = pass_.colorAttachment;
    const auto clear = pass_.clearColor;
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // Blue goes in the lowest byte, so on a little-endian machine memory reads B, G, R, A. Opaque
    // black gives 0xFF000000; a red of 0.5 is 127.5, rounded to 128, in bits 16 to 23.
    const std::uint32_t clearBGRA = channel(clear[2]) | channel(clear[1]) << 8 | channel(clear[0]) << 16 | channel(clear[3]) << 24;

    // The vertices are placed now, from the bytes bound now.
    std::array<QuadVertex, 4> vertices{};
    const bool drawable = pipeline_ && texture_ && start == 0 && count == 4 && texture_->width() > 0 && texture_->height() > 0;
    if (drawable) {
        // These arguments only point into vertexBytes_, which a later setVertexBytes may
        // reallocate. They are used within this call alone; the pass keeps the finished vertices
        // instead.
        KernelArguments arguments;
        for (std::size_t i = 0; i < vertexBytes_.size(); ++i) {
            arguments.buffers[i] = vertexBytes_[i].empty() ? nullptr : vertexBytes_[i].data();
            arguments.bufferLengths[i] = vertexBytes_[i].size();
        }
        for (int i = 0; i < 4; ++i) vertices[static_cast<std::size_t>(i)] = pipeline_->descriptor().vertexFunction(arguments, i);
    }
    HostPass pass;
    pass.label = label_;
    pass.name = pipeline_ ? pipeline_->descriptor().vertexFunctionName + " " + pipeline_->descriptor().fragmentFunctionName
                          : std::string("clear");
    pass.textures = {{0, target}};
    if (texture_) pass.textures.push_back({1, texture_});
    // Bands of rows drawn side by side on the compute threads.
    pass.parts = static_cast<std::size_t>(std::max(1, target->height() / 64));
    // A null fragment tells the pass to clear only; it is set only when a texture is bound, so the
    // closure can dereference the texture whenever it has a fragment.
    const FragmentFunction fragment = drawable ? pipeline_->descriptor().fragmentFunction : nullptr;
    const SamplerDescriptor sampler = sampler_ ? *sampler_ : SamplerDescriptor{};
    // Everything is captured by value: the pass may run after the encoder has changed or gone, and
    // the shared references keep target and texture alive until then.
    pass.part = [vertices, fragment, sampler, target, texture = texture_, clearBGRA](std::size_t part, std::size_t parts) {
        const int h = target->height();
        // Multiplying before dividing makes neighbouring bands meet without gap or overlap. For
        // 1080 rows in 16 parts, part 0 takes rows 0 to 66, part 1 takes 67 to 134, and the last
        // ends at 1080.
        const int begin = static_cast<int>(part * static_cast<std::size_t>(h) / parts);
        const int end = static_cast<int>((part + 1) * static_cast<std::size_t>(h) / parts);
        if (!fragment) {
            for (int y = begin; y < end; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(target->contents() + static_cast<std::size_t>(y) * target->bytesPerRow());
                std::fill(row, row + target->width(), clearBGRA);
            }
            return;
        }
        rasteriseQuad(vertices, fragment, *texture, sampler, target->contents(), target->width(), h,
                      target->bytesPerRow(), clearBGRA, begin, end);
    };
    owner_->encodeHostPass(std::move(pass));
}

void RenderCommandEncoder::endEncoding() {
    ended_ = true;
    owner_.reset();
}

RenderCommandEncoderRef makeRenderCommandEncoder(const CommandBufferRef& buffer, RenderPassDescriptor pass) {
    if (!buffer || isFaultInjected(Fault::renderEncoder) || buffer->status() != CommandBuffer::Status::notEnqueued)
        return nullptr;
    if (!pass.colorAttachment || pass.colorAttachment->pixelFormat() != PixelFormat::bgra32) return nullptr;
    return std::make_shared<RenderCommandEncoder>(buffer, std::move(pass));
}

namespace {

// The integer range lo ... hi of pixel columns whose centres have t = t0 +
// px * dt within 0 ... 1 (inclusive), narrowed from [lo, hi].
void narrowTo01(double t0, double dt, int& lo, int& hi) {
    if (dt == 0) {
        // t is the same along the whole row, so the row is all in or all out. The negated test
        // also empties the range when t0 is NaN.
        if (!(t0 >= 0 && t0 <= 1)) hi = lo - 1;
        return;
    }
    // The columns where t reaches 0 and 1, swapped below when t falls along the row. With t0 =
    // -0.25 and dt = 0.1 they are 2.5 and 12.5, so columns 3 to 12 remain.
    double a = (0 - t0) / dt, b = (1 - t0) / dt;
    if (a > b) std::swap(a, b);
    // The small tolerance keeps a centre lying exactly on the quad's edge from being lost to
    // rounding.
    lo = std::max(lo, static_cast<int>(std::max(std::ceil(a - 1e-9), -1.0e9)));
    hi = std::min(hi, static_cast<int>(std::min(std::floor(b + 1e-9), 1.0e9)));
}

}  // namespace

void rasteriseQuad(const std::array<QuadVertex, 4>& v, FragmentFunction fragment, const Texture& texture,
                   const SamplerDescriptor& sampler, std::uint8_t* target, int width, int height,
                   std::size_t bytesPerRow, std::uint32_t clear, int rowBegin, int rowEnd) {
    // Position in the quad: a along vertex 0 -> 1, b along 0 -> 2; the inverse
    // of that frame maps a pixel centre back to (a, b).
    const double ax = v[1].position[0] - v[0].position[0], ay = v[1].position[1] - v[0].position[1];
    const double bx = v[2].position[0] - v[0].position[0], by = v[2].position[1] - v[0].position[1];
    const double det = ax * by - ay * bx;
    const auto* t = &v[0].textureCoordinate;
    // How far the texture coordinate moves over the full length of each side; vertex 3 is not
    // read, since the parallelogram follows from the other three.
    const double ua = v[1].textureCoordinate[0] - t[0][0], va = v[1].textureCoordinate[1] - t[0][1];
    const double ub = v[2].textureCoordinate[0] - t[0][0], vb = v[2].textureCoordinate[1] - t[0][1];
    const double stepX = 2.0 / width;
    for (int py = std::max(rowBegin, 0); py < std::min(rowEnd, height); ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(target + static_cast<std::size_t>(py) * bytesPerRow);
        int lo = 0, hi = width - 1;
        double a0 = 0, b0 = 0, da = 0, db = 0;
        // A zero determinant means the sides are parallel or have no length, so there is no
        // inverse and the row is only cleared.
        if (det != 0 && std::isfinite(det)) {
            // Clip space has y up while rows count down: with a height of 4, row 0 has its centre
            // at 0.75 and row 3 at -0.75.
            const double ny = 1.0 - 2.0 * (py + 0.5) / height;
            const double dx = -1.0 + 0.5 * stepX - v[0].position[0], dy = ny - v[0].position[1];  // at px = 0
            a0 = (dx * by - dy * bx) / det, b0 = (ax * dy - ay * dx) / det;
            // Only x changes along a row, so a and b move by constant steps. For a quad filling a
            // target 4 wide, from top left, a0 is 0.125 and da 0.25, which covers columns 0 to 3.
            da = stepX * by / det, db = -stepX * ay / det;
            narrowTo01(a0, da, lo, hi);
            narrowTo01(b0, db, lo, hi);
        } else {
            hi = lo - 1;
        }
        if (hi < lo) {
            std::fill(row, row + width, clear);
            continue;
        }
        // Narrowing only shrinks the range, so lo and hi are still inside the row and both fills
        // stay within it.
        std::fill(row, row + lo, clear);
        std::fill(row + hi + 1, row + width, clear);
        const double a = a0 + lo * da, b = b0 + lo * db;
        const FragmentSpan span{static_cast<float>(t[0][0] + a * ua + b * ub), static_cast<float>(t[0][1] + a * va + b * vb),
                                static_cast<float>(da * ua + db * ub), static_cast<float>(da * va + db * vb),
                                hi - lo + 1, reinterpret_cast<std::uint8_t*>(row + lo)};
        fragment(texture, sampler, span);
    }
}

}  // namespace gpu
