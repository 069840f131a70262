#include "capture/depth_mix_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/foundation/console.h"
#include "platform/gpu/half_float.h"

namespace quorin {

namespace {

bool matches(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    auto f = depth.format();
    if (format == DepthTextureFormat::r32Float)
        return f == pix::PixelFormat::depthFloat32 || f == pix::PixelFormat::disparityFloat32;
    return f == pix::PixelFormat::depthFloat16 || f == pix::PixelFormat::disparityFloat16;
}

float depthAt(const pix::PixelBuffer& depth, DepthTextureFormat format, int x, int y) {
    const std::uint8_t* row = depth.row(y);
    if (format == DepthTextureFormat::r32Float) {
        float v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    std::uint16_t h;
    std::memcpy(&h, row + x * 2, 2);
    return gpu::halfToFloat(h);
}

}  // namespace

std::optional<DepthTextureFormat> depthTextureFormat(pix::PixelFormat format) {
    switch (format) {
        case pix::PixelFormat::depthFloat32:
        case pix::PixelFormat::disparityFloat32: return DepthTextureFormat::r32Float;
        case pix::PixelFormat::depthFloat16:
        case pix::PixelFormat::disparityFloat16: return DepthTextureFormat::r16Float;
        default: return std::nullopt;
    }
}

std::optional<std::pair<float, float>> minMaxDepthValues(const pix::PixelBuffer& depth, DepthTextureFormat format) {
    if (!matches(depth, format)) return std::nullopt;
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (int y = 0; y < depth.height(); ++y)
        for (int x = 0; x < depth.width(); ++x) {
            float v = depthAt(depth, format, x, y);
            if (!std::isfinite(v)) continue;  // holes in the map carry no depth
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

const std::string& DepthMixFilter::description() const {
    static const std::string text = "DepthMixFilter (Metal)";
    return text;
}

void DepthMixFilter::prepare(const pix::FormatDescriptionRef& input, int retainedBufferCountHint) {
    reset();
    pool_ = makeFilterOutputPool(input, retainedBufferCountHint);
    if (!pool_.pool) return;
    inputFormat_ = input;
    prepared_ = true;
}

void DepthMixFilter::reset() {
    pool_ = {};
    inputFormat_ = nullptr;
    prepared_ = false;
}

pix::PixelBufferRef DepthMixFilter::render(const pix::PixelBuffer& camera, const pix::PixelBuffer& effect,
                                           const pix::PixelBuffer& depth, DepthTextureFormat format) {
    if (!prepared_ || !pool_.pool) return nullptr;
    if (camera.format() != pix::PixelFormat::bgra32 || effect.format() != pix::PixelFormat::bgra32 ||
        effect.width() != camera.width() || effect.height() != camera.height() || !matches(depth, format) ||
        depth.width() <= 0 || depth.height() <= 0)
        return nullptr;
    auto out = pool_.pool->createPixelBuffer();
    if (!out) {
        foundation::print("Allocation failure: Could not get pixel buffer from pool. (" + description() + ")");
        return nullptr;
    }
    const auto params = depthRenderParameters;
    const float threshold = intensity;
    const bool flip = flipValue.get() >= 0.5f;
    const int w = camera.width(), h = camera.height();
    for (int y = 0; y < h; ++y) {
        const int dy = std::min(depth.height() - 1, y * depth.height() / h);
        const std::uint8_t* c = camera.row(y);
        const std::uint8_t* e = effect.row(y);
        std::uint8_t* o = out->row(y);
        for (int x = 0; x < w; ++x) {
            const int dx = std::min(depth.width() - 1, x * depth.width() / w);
            float v = depthAt(depth, format, dx, dy);
            float n = params.range > 0 && std::isfinite(v) ? (v - params.offset) / params.range : 0.f;
            n = std::clamp(n, 0.f, 1.f);
            if (flip) n = 1.f - n;
            // A soft edge of 0.1 around the threshold keeps the boundary free of stair steps.
            float t = std::clamp((n - threshold) / 0.1f + 0.5f, 0.f, 1.f);
            for (int k = 0; k < 4; ++k)
                o[x * 4 + k] = static_cast<std::uint8_t>(std::lround(c[x * 4 + k] * (1 - t) + e[x * 4 + k] * t));
        }
    }
    return out;
}

}  // namespace quorin
