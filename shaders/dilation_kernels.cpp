// Dilation: each channel becomes the brightest value along a short line
// through the pixel, so bright detail grows and glows into its
// surroundings. Texture 1: the input; buffer 0: the radius in pixels
// (8-byte signed integer), buffer 1: the direction (1 byte, non-zero for
// vertical). A radius of 0 or less takes one of about a pixel per 540
// pixels of the input's shorter side, so the glow keeps its size on the
// picture at any resolution. The structuring element is a dome: values
// further out count for a little less, which keeps the grown edges soft.
// Alpha is the pixel's own.
//
// Frames of one 8-bit format and one size take a path over whole rows of
// bytes, which the compiler vectorises; anything else is worked pixel by
// pixel through the checked texture view. Reads past the input's edges take
// the edge.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// Radii past this add cost without changing the look.
constexpr std::int64_t maxRadius = 64;

struct DilationSettings {
    int radius;
    bool vertical;
    std::array<float, maxRadius + 1> weight{};  // by distance from the pixel

    DilationSettings(const Pass& pass, const Texture2D& in) {
        std::int64_t asked = pass.value<std::int64_t>(0);
        vertical = pass.value<std::uint8_t>(1) != 0;
        int side = std::min(in.width(), in.height());
        radius = asked > 0 ? static_cast<int>(std::min(asked, maxRadius)) : std::max(1, (side + 270) / 540);
        float falloff = 0.35f / static_cast<float>(radius * radius);
        for (int k = 0; k <= radius; ++k) weight[static_cast<std::size_t>(k)] = 1.0f - falloff * static_cast<float>(k * k);
    }
};

// Any formats and sizes, pixel by pixel.
struct Dilation {
    Texture2D in;
    DilationSettings settings;
    explicit Dilation(const Pass& pass) : in(pass.texture(1)), settings(pass, in) {}
    float4 operator()(int x, int y) const {
        float4 centre = in.readClamped(x, y);
        float3 brightest = centre.rgb();
        for (int k = 1; k <= settings.radius; ++k) {
            float w = settings.weight[static_cast<std::size_t>(k)];
            float4 before = settings.vertical ? in.readClamped(x, y - k) : in.readClamped(x - k, y);
            float4 after = settings.vertical ? in.readClamped(x, y + k) : in.readClamped(x + k, y);
            brightest = max(brightest, max(before.rgb(), after.rgb()) * w);
        }
        return {brightest, centre.a};
    }
};

// One output row from input rows of bytes: `rows[k]` is the row (or the row
// shifted by k columns) at distance k before and after. Weights are in
// 1/256ths so the work stays in 16-bit lanes.
QUORIN_KERNEL_LOOP void dilateRow(const std::uint8_t* const* before, const std::uint8_t* const* after,
                                  const std::uint8_t* centre, const std::uint16_t* weights, int radius, int bytes,
                                  int alphaOffset, std::uint8_t* out) {
    for (int i = 0; i < bytes; ++i) out[i] = centre[i];
    for (int k = 1; k <= radius; ++k) {
        const std::uint8_t *b = before[k], *a = after[k];
        const std::uint16_t w = weights[k];
        for (int i = 0; i < bytes; ++i) {
            std::uint16_t v = std::max(b[i], a[i]);
            auto weighted = static_cast<std::uint8_t>((v * w) >> 8);
            out[i] = std::max(out[i], weighted);
        }
    }
    for (int i = alphaOffset; i < bytes; i += 4) out[i] = centre[i];
}

void dilationKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!out.bound()) return;
    const bool bytes8 = out.format() == in.format() &&
                        (in.format() == gpu::PixelFormat::bgra8Unorm || in.format() == gpu::PixelFormat::rgba8Unorm);
    if (!bytes8 || out.width() != in.width() || out.height() != in.height()) {
        pixelKernel<Dilation>(arguments, region);
        return;
    }
    const DilationSettings settings(pass, in);
    const int width = in.width(), height = in.height(), r = settings.radius;
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, width);
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, height);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<std::uint16_t> weights(static_cast<std::size_t>(r) + 1);
    for (int k = 0; k <= r; ++k)
        weights[static_cast<std::size_t>(k)] =
            static_cast<std::uint16_t>(settings.weight[static_cast<std::size_t>(k)] * 256.0f + 0.5f);
    std::vector<const std::uint8_t*> before(static_cast<std::size_t>(r) + 1), after(static_cast<std::size_t>(r) + 1);
    // A horizontal pass reads each row with `r` pixels of its edge repeated
    // on both sides.
    std::vector<std::uint8_t> padded;
    if (!settings.vertical) padded.resize((static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(r)) * 4);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* centre;
        if (settings.vertical) {
            centre = in.row(y) + static_cast<std::size_t>(x0) * 4;
            for (int k = 1; k <= r; ++k) {
                before[static_cast<std::size_t>(k)] = in.row(std::max(y - k, 0)) + static_cast<std::size_t>(x0) * 4;
                after[static_cast<std::size_t>(k)] =
                    in.row(std::min(y + k, height - 1)) + static_cast<std::size_t>(x0) * 4;
            }
        } else {
            const std::uint8_t* row = in.row(y);
            std::memcpy(padded.data() + static_cast<std::size_t>(r) * 4, row, static_cast<std::size_t>(width) * 4);
            for (int k = 0; k < r; ++k) {
                std::memcpy(padded.data() + static_cast<std::size_t>(k) * 4, row, 4);
                std::memcpy(padded.data() + (static_cast<std::size_t>(r + width + k)) * 4, row + (width - 1) * 4, 4);
            }
            const std::uint8_t* start = padded.data() + static_cast<std::size_t>(r + x0) * 4;
            centre = start;
            for (int k = 1; k <= r; ++k) {
                before[static_cast<std::size_t>(k)] = start - static_cast<std::ptrdiff_t>(k) * 4;
                after[static_cast<std::size_t>(k)] = start + static_cast<std::ptrdiff_t>(k) * 4;
            }
        }
        const int alpha = 3;  // alpha is the last byte in both 8-bit orders
        dilateRow(before.data(), after.data(), centre, weights.data(), r, (x1 - x0) * 4, alpha,
                  out.row(y) + static_cast<std::size_t>(x0) * 4);
    }
}

}  // namespace

void addDilationKernels(gpu::KernelRegistry& registry) { registry.add("dilationKernel", dilationKernel, onFrame({{0, arg::int64}, {1, arg::boolean}})); }

}  // namespace shaders
