/*
 * Times small synthetic workloads over a frame and reports process CPU time per iteration beside
 * the usual figures. stageKinds reduces the catalogue's recipes to distinct one-stage recipes,
 * which runStageKind binds to made-up images and fixed buffers. readColourTable and gatherFloor
 * read a table directly instead. All three benchmarks finish their setup before reading the
 * process clock, share out the rows among workers inside the loop, and end with countCpu.
 */
#include "bench/looks/stage_floors.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "bench/bench_support.h"
#include "bench/process_time.h"
#include "filters/factory/filter_factory.h"
#include "filters/looks/look_filter.h"
#include "platform/gpu/device.h"
#include "shaders/look_colour_table.h"
#include "shaders/texture_access.h"
#include "shaders/vector_intrinsics.h"

namespace looksbench {

namespace {

using namespace shaders;
using namespace shaders::look;
using gpu::PixelFormat;

constexpr std::uint32_t readWrite = 3;

// The enumerator's value is the index, so the names must stay in the order of Op and cover all of
// its values.
const char* opName(Op op) {
    static const char* const names[] = {"lut3d",    "curves",      "radialCurves", "gradientMap", "layer",
                                        "tile",     "exposure",    "contrast",     "sCurve",      "saturation",
                                        "vibrance", "temperature", "splitTone",    "fade",        "wash",
                                        "mono",     "vignette",    "grain",        "hueRotate",   "bleach",
                                        "baseTone"};
    return names[static_cast<int>(op)];
}

const char* blendName(Blend blend) {
    static const char* const names[] = {"normal",    "multiply",  "screen",     "overlay", "softLight",
                                        "hardLight", "linearBurn", "colorBurn", "colorDodge", "darken",
                                        "lighten",   "add",        "color",      "luminosity"};
    return names[static_cast<int>(blend)];
}

// Only for these operations does the blend separate one kind from another; kindOf ignores it
// elsewhere, so two curves stages count as one kind whatever their blend.
bool blends(Op op) { return op == Op::layer || op == Op::tile || op == Op::gradientMap || op == Op::wash; }

gpu::TextureRef image(int w, int h, const std::function<float4(int, int)>& pixel) {
    auto t = gpu::Device::systemDefault()->newTexture({PixelFormat::rgba32, w, h, readWrite});
    Texture2D view(t.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) view.write(x, y, pixel(x, y));
    return t;
}

// An image of the kind the stage reads, shaped as the looks' own are: a 3D
// lookup of 33 levels in a strip, a table of 256 entries (16 rows for
// radial curves), a 256-pixel layer with varying alpha or tile.
gpu::TextureRef imageFor(Op op) {
    // Repeats a ramp from 0 to 1 inclusive: with a period of 33, 32 gives 1.0 and 33 falls back to
    // 0.
    auto wave = [](int v, int period) { return static_cast<float>(v % period) / static_cast<float>(period - 1); };
    switch (op) {
    case Op::lut3d:
        // The strip holds 33 tiles side by side, each 33 pixels square: x = 40 is column 7 of tile
        // 1, so with y = 5 the pixel is (5/32, 1/32, 7/32).
        return image(33 * 33, 33, [&](int x, int y) { return float4(wave(y, 33), wave(x / 33, 33), wave(x, 33), 1.0f); });
    case Op::curves:
    case Op::gradientMap:
        return image(256, 1, [&](int x, int) { return float4(wave(x, 256), wave(255 - x, 256), wave(x * 3, 256), 1); });
    case Op::radialCurves:
        return image(256, 16, [&](int x, int y) { return float4(wave(x, 256), wave(x + y * 9, 256), wave(x, 256), 1); });
    case Op::layer:
        return image(256, 256, [&](int x, int y) { return float4(wave(x, 97), wave(y, 89), wave(x + y, 101), wave(x * y, 83)); });
    case Op::tile:
        return image(256, 256, [&](int x, int y) { return float4(wave(x * 7 + y, 256), wave(y * 5, 256), wave(x, 256), 1); });
    default: return nullptr;
    }
}

const float strength = 1.0f;
// What a stage with a buffer of its own reads there (a tone; a float stage
// takes its first value).
const float toneBuffer[4] = {0.7f, 0.6f, 0.5f, 1.0f};

void countCpu(benchmark::State& state, double start) {
    state.counters["cpu_ms"] = (benchsupport::processMilliseconds() - start) / static_cast<double>(state.iterations());
}

}  // namespace

std::string kindOf(const Stage& stage) {
    std::string name = opName(stage.op);
    if (blends(stage.op)) name += std::string(" ") + blendName(stage.blend);
    return name;
}

const Recipe* recipeOf(const quorin::FilterRenderer& renderer) {
    const auto* look = dynamic_cast<const quorin::LookFilter*>(&renderer);
    return look ? recipeNamed(look->lookDescription().filter.kernel) : nullptr;
}

namespace {
// The plan is asked for from the operations and their order alone, so blends, textures and buffers
// do not change it. recipe.count must not exceed maxStages, the size of the copy.
RenderingPlan planOf(const Recipe& recipe) {
    std::array<Op, maxStages> ops{};
    for (int i = 0; i < recipe.count; ++i) ops[static_cast<std::size_t>(i)] = recipe.stages[static_cast<std::size_t>(i)].op;
    return renderingPlan(ops.data(), recipe.count);
}
}  // namespace

bool byColourTable(const Recipe& recipe) { return planOf(recipe).colourTable; }

int colourPrefixOf(const Recipe& recipe) { return planOf(recipe).colourPrefix; }

const std::vector<StageKind>& stageKinds() {
    static const std::vector<StageKind> kinds = [] {
        std::vector<StageKind> all{{"pass", recipe({})}};
        for (const auto& entry : quorin::lookCatalogue()) {
            auto renderer = quorin::makeFilterRenderer(entry.code);
            const Recipe* r = renderer ? recipeOf(*renderer) : nullptr;
            for (int i = 0; r && i < r->count; ++i) {
                Stage stage = r->stages[static_cast<std::size_t>(i)];
                const std::string name = kindOf(stage);
                // The first look to use a kind supplies its stage parameters and strength; later
                // stages of the same name are dropped, even where their parameters differ.
                if (std::any_of(all.begin(), all.end(), [&](const StageKind& k) { return k.name == name; })) continue;
                // Slots are renumbered to those runStageKind fills: an image at slot 5 moves to 2,
                // and a buffer other than 0, the strength, moves to 1.
                if (stage.texture != noTexture) stage.texture = 2;
                if (stage.buffer != noBuffer && stage.buffer != 0) stage.buffer = 1;
                all.push_back({name, recipe({stage}, r->strength)});
            }
        }
        return all;
    }();
    return kinds;
}

void runStageKind(benchmark::State& state, const StageKind& kind, const pix::PixelBufferRef& frame) {
    const int w = frame->width(), h = frame->height();
    auto in = gpu::Texture::wrap(frame, 0, PixelFormat::bgra32, w, h, readWrite);
    auto out = gpu::Device::systemDefault()->newTexture({PixelFormat::bgra32, w, h, readWrite});
    const Stage& stage = kind.recipe.stages[0];
    // Held here for the whole run, since the arguments keep only a raw pointer. The bare pass has
    // a count of 0 and gets no image.
    auto bound = kind.recipe.count ? imageFor(stage.op) : nullptr;
    gpu::KernelArguments arguments;
    arguments.textures[0] = out.get();
    arguments.textures[1] = in.get();
    arguments.textures[2] = bound.get();
    arguments.buffers[0] = reinterpret_cast<const std::uint8_t*>(&strength);
    arguments.bufferLengths[0] = sizeof strength;
    arguments.buffers[1] = reinterpret_cast<const std::uint8_t*>(toneBuffer);
    arguments.bufferLengths[1] = sizeof toneBuffer;
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        // Called in every iteration, ahead of the run, so the stage itself is measured and not a
        // table read. Widening w first keeps the product from overflowing an int.
        noColourTable(static_cast<std::int64_t>(w) * h);
        benchsupport::onWorkers(h, [&](int y0, int y1) { runLook(kind.recipe, arguments, {0, w, y0, y1}); });
        benchmark::DoNotOptimize(out->contents());
    }
    countCpu(state, start);
}

void readColourTable(benchmark::State& state, const pix::PixelBufferRef& frame) {
    // Static, so the address given in the table request stays valid and is the same on every call.
    static const Recipe owner = recipe({});
    constexpr std::int64_t colours = 1 << 24;
    auto table = colourTableFor({&owner, PixelFormat::bgra32, PixelFormat::bgra32, {}, {}}, colours, colours,
                                [](std::uint32_t first, int count, std::uint32_t* entries) {
                                    // The XOR gives each colour a distinct result that differs
                                    // from its input: colour 0 becomes 0x5a3c96 and colour 1
                                    // becomes 0x5a3c97.
                                    for (int i = 0; i < count; ++i) entries[i] = (first + static_cast<std::uint32_t>(i)) ^ 0x5a3c96u;
                                });
    if (!table) return state.SkipWithError("no table");
    auto out = pix::PixelBuffer::create(frame->width(), frame->height(), pix::PixelFormat::bgra32);
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        benchsupport::onWorkers(frame->height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                lookUpColours(*table, reinterpret_cast<const std::uint32_t*>(frame->row(y)), frame->width(),
                              reinterpret_cast<std::uint32_t*>(out->row(y)));
        });
        benchmark::DoNotOptimize(out->baseAddress());
    }
    countCpu(state, start);
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// Row `in` to `out`: each pixel's cell in a 33-level cube (its colour's top
// five bits a channel), `reads` of its corners gathered and summed.
__attribute__((target("avx512f"))) void gatherRow(const std::uint32_t* in, int n, const std::uint32_t* table,
                                                   int reads, int entries, std::uint32_t* out) {
    // The furthest corner lies 1123 past the cell's base, so the base may be at most entries -
    // 1124. A full cube of 35,937 entries allows 34,813, exactly the highest cell (31, 31, 31);
    // smaller tables pull high cells down to fit.
    const __m512i five = _mm512_set1_epi32(0x1f), limit = _mm512_set1_epi32(entries - 1124);
    // Offsets after stepping one level along the first axis, then also the second, then also the
    // third: 1, 1 + 33, 1 + 33 + 1089.
    const int corner[4] = {0, 1, 34, 1123};
    for (int i = 0; i + 16 <= n; i += 16) {
        const __m512i t = _mm512_loadu_si512(in + i);
        // Shifts of 3, 11 and 19 take the top five bits of the three low bytes; the fourth byte is
        // ignored. Pixel 0x00FF8010 gives levels 2, 16 and 31, so the base is 2 + 16 * 33 + 31 *
        // 1089 = 34,289.
        __m512i at = _mm512_and_si512(_mm512_srli_epi32(t, 3), five);
        at = _mm512_add_epi32(at, _mm512_mullo_epi32(_mm512_and_si512(_mm512_srli_epi32(t, 11), five), _mm512_set1_epi32(33)));
        at = _mm512_add_epi32(at, _mm512_mullo_epi32(_mm512_and_si512(_mm512_srli_epi32(t, 19), five), _mm512_set1_epi32(1089)));
        at = _mm512_min_epi32(at, limit);
        __m512i sum = _mm512_setzero_si512();
        for (int k = 0; k < reads; ++k)
            sum = _mm512_add_epi32(sum, _mm512_i32gather_epi32(_mm512_add_epi32(at, _mm512_set1_epi32(corner[k])), table, 4));
        _mm512_storeu_si512(out + i, sum);
    }
}
// The target attribute lets gatherRow compile without AVX-512 enabled for the whole build, so the
// processor must be checked at run time before it is called.
const bool avx512 = __builtin_cpu_supports("avx512f");
}  // namespace
#else
namespace {
void gatherRow(const std::uint32_t*, int, const std::uint32_t*, int, int, std::uint32_t*) {}
const bool avx512 = false;
}  // namespace
#endif

void gatherFloor(benchmark::State& state, const pix::PixelBufferRef& frame, int reads, int entries) {
    if (!avx512) return state.SkipWithError("no AVX-512 gathers");
    // Keeps gatherRow in bounds: 1125 entries leave a base limit of 1, and its corner array has
    // only four offsets.
    if (entries < 1124 + 1 || reads > 4) return state.SkipWithError("table too small");
    std::vector<std::uint32_t> table(static_cast<std::size_t>(entries));
    // The product is cut to 32 bits, and the odd multiplier keeps the entries distinct: entry 2
    // holds 1,013,904,226.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(i * 2654435761u);
    auto out = pix::PixelBuffer::create(frame->width(), frame->height(), pix::PixelFormat::bgra32);
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        benchsupport::onWorkers(frame->height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                gatherRow(reinterpret_cast<const std::uint32_t*>(frame->row(y)), frame->width(), table.data(), reads,
                          entries, reinterpret_cast<std::uint32_t*>(out->row(y)));
        });
        benchmark::DoNotOptimize(out->baseAddress());
    }
    countCpu(state, start);
}

}  // namespace looksbench
