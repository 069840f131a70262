// The photo editor's two per-change costs against a plain copy of the same
// pixels: AdjustsFilter.render on a 4032 x 3024 photo (fresh values, and
// every tool moved, as each ruler report re-renders), and EditMetalView's
// redraw of that photo into the phone's 1290 x 2796 drawable. One run
// prints each time and its ratio to its copy, made two ways: one thread's
// memcpy (the plain copy the goals name) and the same copy in bands on the
// compute workers, the threads the filter and the redraw run on. Each
// figure is the median of repetitions run interleaved, and the load
// average is printed beside them: on a shared machine the workers' passes
// lose far more to other programs than one memcpy does. A last table gives
// each tool's own CPU time (the pass with that tool alone moved, less the
// pass that only reads and writes): where the every-tool pass's time goes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editor/adjusts_filter.h"
#include "editor/edit_metal_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace {

constexpr int photoWidth = 4032, photoHeight = 3024;
constexpr double screenWidth = 430, screenHeight = 932, screenScale = 3;

gpu::TextureRef photo() {
    static gpu::TextureRef texture = [] {
        auto t = gpu::Device::systemDefault()->newTexture(
            {gpu::PixelFormat::bgra32, photoWidth, photoHeight, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        std::vector<std::uint8_t> row(static_cast<std::size_t>(photoWidth) * 4);
        for (int y = 0; y < photoHeight; ++y) {
            for (int x = 0; x < photoWidth; ++x) {
                row[x * 4 + 0] = static_cast<std::uint8_t>(x * 7 + y);
                row[x * 4 + 1] = static_cast<std::uint8_t>(x ^ y);
                row[x * 4 + 2] = static_cast<std::uint8_t>(y * 3);
                row[x * 4 + 3] = 255;
            }
            t->replaceRegion({0, y, photoWidth, 1}, row.data(), row.size());
        }
        return t;
    }();
    return texture;
}

void copyOf(benchmark::State& state, int width, int height) {
    auto source = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    benchsupport::copyFrame(state, source);
}

void copyOnWorkers(benchmark::State& state, int width, int height) {
    benchsupport::copyFrameOnWorkers(state, pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32));
}

void adjustFresh(benchmark::State& state) {
    quorin::AdjustsFilter filter;
    filter.prepareTextures();
    const auto input = photo();
    filter.render(input);  // the output texture is made once
    for (auto _ : state) benchmark::DoNotOptimize(filter.render(input));
}

// The tools as the bench moves them: every tool at once, and each alone
// over a slight brightness (the pass's reading and writing, so that each
// tool's row less that one's is the tool's own cost).
struct Tool {
    const char* name;
    void (*move)(quorin::AdjustsFilter&);
};
const Tool tools[] = {
    {"exposure", [](quorin::AdjustsFilter& f) { f.exposure = 0.3f; }},
    {"temperature", [](quorin::AdjustsFilter& f) { f.temperature = 1; }},
    {"contrast", [](quorin::AdjustsFilter& f) { f.contrast = 1.2f; }},
    {"saturation", [](quorin::AdjustsFilter& f) { f.saturation = 1.3f; }},
    {"sharpen", [](quorin::AdjustsFilter& f) { f.sharpen = 0.4f; }},
    {"fade", [](quorin::AdjustsFilter& f) { f.fade = 0.2f; }},
    {"highlight", [](quorin::AdjustsFilter& f) { f.highlight = -2; }},
    {"shadows", [](quorin::AdjustsFilter& f) { f.shadows = 3; }},
    {"gamma", [](quorin::AdjustsFilter& f) { f.gamma = 1.1f; }},
    {"hue", [](quorin::AdjustsFilter& f) { f.hue = 0.2f; }},
    {"vibrance", [](quorin::AdjustsFilter& f) { f.vibrance = 0.5f; }},
    {"whiteBalance+tint", [](quorin::AdjustsFilter& f) { f.whiteBalance = 6000, f.tint = 30; }},
    {"noiseReduction", [](quorin::AdjustsFilter& f) { f.noiceReduction = 2; }},
    {"haze+slope", [](quorin::AdjustsFilter& f) { f.haze = 0.1f, f.hazeSlope = 0.1f; }},
    {"vintage", [](quorin::AdjustsFilter& f) { f.vintage = 3; }},
    {"monochrome", [](quorin::AdjustsFilter& f) { f.monochrome = 0.2f; }},
};
constexpr float slightBrightness = 0.05f;

void renderMoved(benchmark::State& state, const std::vector<const Tool*>& moved) {
    quorin::AdjustsFilter filter;
    filter.prepareTextures();
    filter.brightness = slightBrightness;
    for (const Tool* tool : moved) tool->move(filter);
    const auto input = photo();
    filter.render(input);
    for (auto _ : state) benchmark::DoNotOptimize(filter.render(input));
}

void adjustEveryTool(benchmark::State& state) {
    std::vector<const Tool*> all;
    for (const Tool& tool : tools) all.push_back(&tool);
    renderMoved(state, all);
}

void adjustOneTool(benchmark::State& state, const Tool* tool) {
    renderMoved(state, tool ? std::vector<const Tool*>{tool} : std::vector<const Tool*>{});
}

void redraw(benchmark::State& state) {
    auto view = quorin::EditMetalView::fromInterface({0, 0, screenWidth, screenHeight});
    view->setContentScaleFactor(screenScale);
    view->setMirroring(false);
    view->setUpMetal();
    view->setMetalTexture(photo());
    dispatch::drainMain();
    for (auto _ : state) benchmark::DoNotOptimize(view->drawFrame());
}

class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        struct Row {
            const char* name;
            const char* size;
            double goal;
        };
        std::printf("\n%-26s %9s %12s %14s %12s %6s\n", "work", "ms", "x copy", "x copy on", "CPU time", "goal");
        std::printf("%-26s %9s %12s %14s %12s %6s\n", "", "", "(1 thread)", "workers", "x copy's", "");
        for (const Row& row : {Row{"AdjustsFilter/fresh", "4032x3024", 3}, Row{"AdjustsFilter/everyTool", "4032x3024", 20},
                               Row{"EditMetalView/redraw", "1290x2796", 10}}) {
            const double t = time(row.name);
            const std::string copy = std::string("copy/") + row.size;
            std::printf("%-26s %9.3f %12.2f %14.2f %12.2f %5.0fx\n", row.name, t, ratio(t, time(copy)),
                        ratio(t, time(std::string("copyOnWorkers/") + row.size)), ratio(cpuTime(row.name), cpuTime(copy)),
                        row.goal);
        }
        // Each tool's own CPU time: its row less the slight brightness alone.
        const double reading = cpuTime("AdjustsFilter/tool/brightness");
        std::printf("\n%-34s %12s %12s\n", "AdjustsFilter, one tool moved", "CPU ms", "x copy's");
        std::printf("%-34s %12.2f %12.2f\n", "brightness (reading and writing)", reading,
                    ratio(reading, cpuTime("copy/4032x3024")));
        for (const Tool& tool : tools) {
            const double own = cpuTime(std::string("AdjustsFilter/tool/") + tool.name) - reading;
            std::printf("%-34s %12.2f %12.2f\n", tool.name, own, ratio(own, cpuTime("copy/4032x3024")));
        }
        // All threads' CPU time is what the work costs the machine: on a
        // quiet machine with its threads all busy, the wall time is that
        // over the workers, whatever else runs beside it now.
        std::printf("(CPU time: of every thread of the process, against the one-thread copy's)\n");
        benchsupport::printMachineLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    dispatch::setMainThread();
    photo();  // made before any run is timed
    benchmark::RegisterBenchmark("copy/4032x3024", copyOf, photoWidth, photoHeight)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("AdjustsFilter/fresh", adjustFresh)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("AdjustsFilter/everyTool", adjustEveryTool)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("copy/1290x2796", copyOf, 1290, 2796)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("copyOnWorkers/4032x3024", copyOnWorkers, photoWidth, photoHeight)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("copyOnWorkers/1290x2796", copyOnWorkers, 1290, 2796)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("EditMetalView/redraw", redraw)->MeasureProcessCPUTime()->UseRealTime();
    benchmark::RegisterBenchmark("AdjustsFilter/tool/brightness", adjustOneTool, nullptr)->MeasureProcessCPUTime()->UseRealTime();
    for (const Tool& tool : tools)
        benchmark::RegisterBenchmark((std::string("AdjustsFilter/tool/") + tool.name).c_str(), adjustOneTool, &tool)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    RatioReporter reporter;
    return benchsupport::runBenchmarks(argc, argv, benchsupport::medianFlags, reporter);
}
