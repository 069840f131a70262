// Time per frame of every look (film stocks, film titles, named colour
// looks, black and white) on full-HD and 4K BGRA frames, each render as the
// live path runs it (bundle images read and decoded, one pass, dilation
// where the look has one), against a plain copy of the frame. The looks
// that are a pure 3D lookup also run against FFmpeg's lut3d filter applying
// the same table to the same frame with as many threads as our compute
// runtime uses, in the same run. After the runs it prints a table of the
// times and ratios and whether each look fits a 30 fps frame period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_time.h"
#include "bench/looks/ffmpeg_lut3d.h"
#include "bench/looks/stage_floors.h"
#include "filters/looks/named_colour_looks.h"
#include "filters/factory/filter_factory.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/gpu/texture_loader.h"
#include "platform/gpu/thread_pool.h"
#include "platform/pix/format_description.h"

namespace {

using namespace quorin;

using benchsupport::FrameSize;
using benchsupport::processMilliseconds;
using benchsupport::sizes;

// The looks whose kernel is the 3D lookup of their one image and nothing
// else (shaders/colour_look_kernels.cpp: lookupOnly).
struct PureLookup {
    int code;
    const char* table;
};
const PureLookup pureLookups[] = {{64, "luster_map"},  {66, "kelvinMap"},  {70, "nashvilleMap"}, {72, "inkwellMap"},
                                  {86, "lark_map"},    {87, "reyes_map"},  {88, "juno_map"},     {89, "slumber_map"},
                                  {90, "crema_map"},   {91, "ludwig_map"}, {92, "aden_map"}};

// A frame with every colour and fine detail: hue across, brightness down,
// saturation in bands, a little grain, so lookups land all over the table.
pix::PixelBufferRef makeFrame(FrameSize size, bool grainy = true) {
    auto frame = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = frame->row(y);
        float value = 1.0f - static_cast<float>(y) / static_cast<float>(size.height);
        for (int x = 0; x < size.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            float hue = 6.0f * static_cast<float>(x) / static_cast<float>(size.width);
            float saturation = 0.25f + 0.75f * static_cast<float>((x / 64 + y / 64) % 4) / 3.0f;
            auto channel = [&](float offset) {
                float h = std::fmod(hue + offset, 6.0f);
                float c = std::clamp(std::fabs(h - 3.0f) - 1.0f, 0.0f, 1.0f);
                float v = value * (1.0f - saturation + saturation * c) + (grainy ? static_cast<float>(seed >> 29) / 255.0f : 0.0f);
                return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            };
            row[x * 4 + 2] = channel(0.0f), row[x * 4 + 1] = channel(4.0f), row[x * 4 + 0] = channel(2.0f);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

pix::FormatDescriptionRef formatOf(FrameSize size) {
    return pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, size.width, size.height);
}

void copyFrame(benchmark::State& state, FrameSize size) {
    auto frame = makeFrame(size);
    double start = processMilliseconds();
    benchsupport::copyFrame(state, frame);
    state.counters["cpu_ms"] = (processMilliseconds() - start) / static_cast<double>(state.iterations());
}
void copyFrameOnWorkers(benchmark::State& state, FrameSize size) {
    auto frame = makeFrame(size);
    double start = processMilliseconds();
    benchsupport::copyFrameOnWorkers(state, frame);
    state.counters["cpu_ms"] = (processMilliseconds() - start) / static_cast<double>(state.iterations());
}

void renderLook(benchmark::State& state, FrameSize size, int code) {
    std::unique_ptr<FilterRenderer> look =
        code ? makeFilterRenderer(code) : std::unique_ptr<FilterRenderer>(new BWFilter);
    look->prepareFilter(formatOf(size), 3);
    auto frame = makeFrame(size);
    look->renderPixelBuffer(frame);  // a first frame outside the timing: steady state is what a live look costs
    double start = processMilliseconds();
    for (auto _ : state) {
        auto out = look->renderPixelBuffer(frame);
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["cpu_ms"] = (processMilliseconds() - start) / static_cast<double>(state.iterations());
}

// The look's table as a .cube file, red running fastest.
std::optional<std::filesystem::path> writeCube(const char* table, const std::filesystem::path& folder) {
    auto path = foundation::Bundle::main().pathForResource(table, "png");
    auto bytes = path ? foundation::readFile(*path) : std::nullopt;
    auto image = bytes ? gpu::decodeImage(*bytes) : foundation::Expected<gpu::DecodedImage, std::string>(
                                                         foundation::unexpected(std::string("missing")));
    if (!image || image->width != image->height * image->height) return std::nullopt;
    int n = image->height;
    auto cube = folder / (std::string(table) + ".cube");
    std::ofstream out(cube);
    out << "LUT_3D_SIZE " << n << "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(g) * image->width + b * n + r) * 4];
                out << p[0] / 255.0f << " " << p[1] / 255.0f << " " << p[2] / 255.0f << "\n";
            }
    return out ? std::optional(cube) : std::nullopt;
}

std::filesystem::path cubeFolder() {
    static const std::filesystem::path folder = benchsupport::processFolder("quorin_bench_looks");
    return folder;
}

void ffmpegLookup(benchmark::State& state, FrameSize size, const char* table) {
    auto cube = writeCube(table, cubeFolder());
    if (!cube) {
        state.SkipWithError("no table");
        return;
    }
    FfmpegLut3d peer(*cube, size.width, size.height, static_cast<int>(gpu::ThreadPool::shared().concurrency()));
    auto frame = makeFrame(size);
    if (!peer.ok() || !peer.load(*frame)) {
        state.SkipWithError(peer.error().c_str());
        return;
    }
    for (auto _ : state)
        if (!peer.run()) state.SkipWithError("lut3d failed");
}

// How far our pure lookups land from FFmpeg's with the same table, in
// 8-bit levels (both interpolate tetrahedrally).
int largestDifference(FrameSize size, const PureLookup& lookup) {
    auto cube = writeCube(lookup.table, cubeFolder());
    if (!cube) return -1;
    FfmpegLut3d peer(*cube, size.width, size.height, 1);
    auto frame = makeFrame(size);
    auto theirs = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    if (!peer.load(*frame) || !peer.run(theirs.get())) return -1;
    auto look = makeFilterRenderer(lookup.code);
    look->prepareFilter(formatOf(size), 3);
    auto ours = look->renderPixelBuffer(frame);
    if (!ours) return -1;
    int largest = 0;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width * 4; ++x)
            if (x % 4 != 3) largest = std::max(largest, std::abs(int(ours->row(y)[x]) - int(theirs->row(y)[x])));
    return largest;
}

struct Row {
    std::string name;
    int code;
    const char* table;  // for pure lookups
    const shaders::look::Recipe* recipe;
};

std::vector<Row> rows() {
    std::vector<Row> out;
    for (const auto& entry : lookCatalogue()) {
        const char* table = nullptr;
        for (const auto& p : pureLookups)
            if (p.code == entry.code) table = p.table;
        auto renderer = makeFilterRenderer(entry.code);
        out.push_back({std::string(entry.className), entry.code, table, renderer ? looksbench::recipeOf(*renderer) : nullptr});
    }
    out.push_back({"BWFilter", 0, nullptr, looksbench::recipeOf(BWFilter())});
    return out;
}

std::string benchmarkName(const std::string& what, FrameSize size) { return what + "/" + size.name(); }

// Collects each run's time per frame and prints the table with the ratios.
class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        constexpr double framePeriod = 1000.0 / 30.0;
        // "x copy": against one thread's copy; "x mt": against the faster of
        // that copy and the copy on the workers the looks run on (the honest
        // floor: at full HD handing bands to the workers costs more than it
        // saves). "cpu x mt": the look's CPU time (all threads) against the
        // cheaper copy's.
        std::printf("\n%-34s %9s %7s %7s %8s %9s %7s %7s %8s %10s %10s %s\n", "look (code)", "1080p ms", "x copy", "x mt",
                    "x lut3d", "4K ms", "x copy", "x mt", "x lut3d", "cpu x mt", "parts x mt", "4K < 33.3 ms");
        int slow = 0, behind = 0, overFloor = 0;
        std::vector<double> against;  // each look's 4K time against the faster copy
        const double m1 = floorTime(sizes[0]), m4 = floorTime(sizes[1]);
        const double copyCpu = faster(cpu(benchmarkName("copy on workers", sizes[1])), cpu(benchmarkName("copy", sizes[1])));
        for (const auto& row : rows()) {
            double t1 = time(benchmarkName(row.name, sizes[0])), t4 = time(benchmarkName(row.name, sizes[1]));
            double c1 = time(benchmarkName("copy", sizes[0])), c4 = time(benchmarkName("copy", sizes[1]));
            std::string label = row.name + " (" + std::to_string(row.code) + ")";
            auto peer = [&](FrameSize size) {
                return row.table ? time(benchmarkName(std::string("lut3d ") + row.table, size)) : 0.0;
            };
            auto peerRatio = [&](double ours, FrameSize size) {
                char text[16] = "";
                if (row.table) std::snprintf(text, sizeof text, "%.2f", ratio(ours, peer(size)));
                return std::string(text);
            };
            std::printf("%-34s %9.2f %7.2f %7.2f %8s %9.2f %7.2f %7.2f %8s %10.2f", label.c_str(), t1, ratio(t1, c1),
                        ratio(t1, m1), peerRatio(t1, sizes[0]).c_str(), t4, ratio(t4, c4), ratio(t4, m4),
                        peerRatio(t4, sizes[1]).c_str(),
                        ratio(cpu(benchmarkName(row.name, sizes[1])), copyCpu));
            std::printf(" %10.2f", ratio(partsCpu(row), copyCpu));
            if (ratio(t4, m4) > 3) ++overFloor;
            if (t4 > 0 && m4 > 0) against.push_back(ratio(t4, m4));
            if (row.table && (t1 > peer(sizes[0]) || t4 > peer(sizes[1]))) ++behind;
            bool fits = t4 > 0 && t4 < framePeriod;
            slow += fits ? 0 : 1;
            std::printf(" %s\n", fits ? "yes" : "NO");
        }
        std::printf("\n%u hardware threads, %u cores used, lut3d with %zu. Looks over a 30 fps frame period at 4K: %d. "
                    "Pure lookups slower than lut3d: %d. Looks over 3x the faster copy at 4K: %d.\n",
                    std::thread::hardware_concurrency(), benchsupport::usableCores(),
                    gpu::ThreadPool::shared().concurrency(), slow, behind, overFloor);
        printSpread(against);
        printParts(copyCpu);
        std::printf("Largest difference from lut3d with the same table (8-bit levels, 1080p):");
        for (const auto& p : pureLookups) std::printf(" %s %d", p.table, largestDifference(sizes[0], p));
        std::printf("\n");
    }

private:
    // What a look's parts cost alone at 4K (CPU ms): one read a pixel for a
    // look the engine renders by a whole-colour table; else the pass (or
    // that read, for the leading stages a table of results stands for) and
    // each further stage's own cost beyond the pass.
    double partsCpu(const Row& row) const {
        if (!row.recipe) return 0;
        if (looksbench::byColourTable(*row.recipe)) return cpu(benchmarkName("table read", sizes[1]));
        const double pass = cpu(benchmarkName("stage pass", sizes[1]));
        const int prefix = looksbench::colourPrefixOf(*row.recipe);
        double sum = prefix ? cpu(benchmarkName("table read", sizes[1])) : pass;
        for (int i = prefix; i < row.recipe->count; ++i) {
            const auto& stage = row.recipe->stages[static_cast<std::size_t>(i)];
            sum += std::max(0.0, cpu(benchmarkName("stage " + looksbench::kindOf(stage), sizes[1])) - pass);
        }
        return sum;
    }

    // The looks' 4K times against the faster copy: median, worst, and how
    // many lie within 3x and 6x of it.
    static void printSpread(std::vector<double> against) {
        if (against.empty()) return;
        std::sort(against.begin(), against.end());
        const std::size_t n = against.size();
        const double median = n % 2 ? against[n / 2] : (against[n / 2 - 1] + against[n / 2]) / 2;
        auto within = [&](double limit) { return std::upper_bound(against.begin(), against.end(), limit) - against.begin(); };
        std::printf("Looks at 4K against the faster copy (wall): median %.2fx, worst %.2fx, within 3x %td of %zu, "
                    "within 6x %td of %zu.\n",
                    median, against.back(), within(3.0), n, within(6.0), n);
    }

    void printParts(double copyCpu) const {
        std::printf("\nParts alone at 4K on the workers, CPU ms a frame and against the copy's CPU (%.2f ms); "
                    "a stage's own is beyond the pass:\n%-28s %9s %7s %9s %7s\n",
                    copyCpu, "part", "cpu ms", "x mt", "own ms", "x mt");
        const double pass = cpu(benchmarkName("stage pass", sizes[1]));
        for (const char* read : {"table read", "table read smooth", "floor gathers 1", "floor gathers 3", "floor gathers 4"}) {
            double c = cpu(benchmarkName(read, sizes[1]));
            std::printf("%-28s %9.2f %7.2f\n", read, c, ratio(c, copyCpu));
        }
        for (const auto& kind : looksbench::stageKinds()) {
            double c = cpu(benchmarkName("stage " + kind.name, sizes[1]));
            std::printf("%-28s %9.2f %7.2f %9.2f %7.2f\n", kind.name.c_str(), c, ratio(c, copyCpu), c - pass,
                        ratio(c - pass, copyCpu));
        }
    }

    // The faster copy's time per frame at `size`.
    double floorTime(FrameSize size) const {
        return faster(time(benchmarkName("copy on workers", size)), time(benchmarkName("copy", size)));
    }

    // The process's CPU time per frame of a run (all threads; the median
    // under repetitions); 0 when none.
    double cpu(const std::string& name) const { return counter(name, "cpu_ms"); }
};

void registerAll() {
    auto add = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (auto size : sizes) {
        add(benchmarkName("copy", size), [size](benchmark::State& s) { copyFrame(s, size); });
        add(benchmarkName("copy on workers", size), [size](benchmark::State& s) { copyFrameOnWorkers(s, size); });
        auto frame = [size](bool grainy) {
            static std::map<std::pair<int, bool>, pix::PixelBufferRef> made;
            auto& f = made[{size.width, grainy}];
            if (!f) f = makeFrame(size, grainy);
            return f;
        };
        add(benchmarkName("table read", size), [=](benchmark::State& s) { looksbench::readColourTable(s, frame(true)); });
        add(benchmarkName("table read smooth", size),
            [=](benchmark::State& s) { looksbench::readColourTable(s, frame(false)); });
        for (int reads : {1, 3, 4})
            add(benchmarkName("floor gathers " + std::to_string(reads), size),
                [=](benchmark::State& s) { looksbench::gatherFloor(s, frame(true), reads, 33 * 33 * 33); });
        for (const auto& kind : looksbench::stageKinds())
            add(benchmarkName("stage " + kind.name, size),
                [=, &kind](benchmark::State& s) { looksbench::runStageKind(s, kind, frame(true)); });
        for (const auto& row : rows()) {
            int code = row.code;
            add(benchmarkName(row.name, size), [size, code](benchmark::State& s) { renderLook(s, size, code); });
        }
    }
    for (auto size : sizes)
        for (const auto& p : pureLookups) {
            const char* table = p.table;
            add(benchmarkName(std::string("lut3d ") + table, size),
                [size, table](benchmark::State& s) { ffmpegLookup(s, size, table); });
        }
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);  // the looks' per-preparation and per-frame lines
    registerAll();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(cubeFolder(), ignored);
    return 0;
}
