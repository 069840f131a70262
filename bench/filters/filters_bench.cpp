// Time per frame of the framework's filters on full-HD and 4K BGRA frames,
// against a plain copy of the frame (the memory floor). After the runs it
// prints each filter's time per frame and its ratio to the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "filters/core/crop_filter.h"
#include "filters/core/monochrome_filter.h"
#include "filters/core/resize_filter.h"
#include "filters/core/stack_image.h"
#include "platform/foundation/console.h"

namespace {

using namespace quorin;

using benchsupport::FrameSize;
using benchsupport::sizes;

// A frame with detail everywhere: gradients plus a little pseudo-random grain,
// with some near-white areas for the overlay to mark.
pix::PixelBufferRef makeFrame(FrameSize size) {
    auto frame = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < size.width; ++x) {
            // The seed starts from the same constant in every call and unsigned arithmetic wraps
            // modulo 2^32, so a given size yields the same picture for every filter and for the
            // copy.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits of the state, so the grain runs from 0 to 15.
            auto grain = static_cast<std::uint8_t>(seed >> 28);
            // At width 1920 the last column gives 1919 * 255 / 1920 = 254; with a grain of 15 that
            // is 269, which the mask wraps to 13.
            row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255 / size.width + grain) & 0xFF);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255 / size.height + grain) & 0xFF);
            // Diagonal bands 64 pixels wide, repeating every 512, hold 250; elsewhere the value
            // stays within 128 to 143.
            row[x * 4 + 2] = static_cast<std::uint8_t>(((x + y) % 512 < 64) ? 250 : 128 + grain);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

// The frame is an argument, so it is built before the timed copy begins.
void copyFrame(benchmark::State& state, FrameSize size) { benchsupport::copyFrame(state, makeFrame(size)); }

template <class Filter>
void renderFilter(benchmark::State& state, FrameSize size, std::function<void(Filter&)> configure) {
    Filter filter;
    // Calling an empty std::function would throw, so filters registered with {} skip this and keep
    // their default settings.
    if (configure) configure(filter);
    // Preparation and the making of the frame stay outside the loop, so the time per frame covers
    // rendering alone.
    filter.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, size.width, size.height), 3);
    auto frame = makeFrame(size);
    for (auto _ : state) {
        auto out = filter.renderPixelBuffer(frame);
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
}

void stackFrames(benchmark::State& state, FrameSize size) {
    StackImage stack;
    stack.intensity = 5.0f;
    stack.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, size.width, size.height), 3);
    auto frame = makeFrame(size);
    // There is no earlier result at the start, so the frame stands in for it; from then on each
    // output is the next iteration's second input.
    pix::PixelBufferRef previous = frame;
    for (auto _ : state) {
        previous = stack.renderPixelBuffer(frame, previous);
        if (!previous) state.SkipWithError("render failed");
    }
}

// Collects each run's time per frame and prints the table with the ratios.
class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %12s %10s\n", "filter/frame", "ms/frame", "x copy");
        for (const auto& name : order()) {
            auto slash = name.find('/');
            // Takes the part between the first and second slash: "copy/F/rest" gives "F". Without
            // a second slash the count is huge and substr stops at the end of the name.
            std::string frame = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            // The baseline is looked up by the name registered for the copy at the same frame
            // size, so renaming "copy" or changing the separator there must be matched here.
            std::printf("%-36s %12.3f %10.2f\n", name.c_str(), time(name), ratio(time(name), time("copy/" + frame)));
        }
        std::printf("(%u hardware threads, %u cores used; goal: per-pixel filters within 3x of the copy)\n",
                    std::thread::hardware_concurrency(), benchsupport::usableCores());
    }
};

void registerAll() {
    for (auto size : sizes) {
        auto add = [&](const std::string& name, auto fn) {
            // Real time is wall-clock time, which also covers work a filter waits for on other
            // threads.
            benchmark::RegisterBenchmark((name + "/" + size.name()).c_str(), fn)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        // The size is captured by value because these functions run after registerAll has
        // returned.
        add("copy", [size](benchmark::State& s) { copyFrame(s, size); });
        add("MonochromeFilter", [size](benchmark::State& s) {
            renderFilter<MonochromeFilter>(s, size, [](MonochromeFilter& f) { f.intensity = 1.0f; });
        });
        add("ColorInversionFilter", [size](benchmark::State& s) { renderFilter<ColorInversionFilter>(s, size, {}); });
        add("CropFilter", [size](benchmark::State& s) {
            // The rectangle follows the frame size: 1920 x 1080 gives 100, 50, 1720, 980.
            renderFilter<CropFilter>(s, size, [size](CropFilter& f) {
                f.rect = QuorinMetalRect{100, 50, float(size.width - 200), float(size.height - 100)};
            });
        });
        add("ResizeFilter", [size](benchmark::State& s) {
            renderFilter<ResizeFilter>(s, size, [](ResizeFilter& f) { f.size = QuorinMetalSize{0.5f, 0.5f}; });
        });
        add("ChromaKeyBlendFilter", [size](benchmark::State& s) { renderFilter<ChromaKeyBlendFilter>(s, size, {}); });
        add("StackImage", [size](benchmark::State& s) { stackFrames(s, size); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);  // the filters' per-preparation lines
    registerAll();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Finalize is called at the end of this run, so the ratio table follows the library's own
    // rows. A --benchmark_filter should keep the copy rows, as the ratios are taken against them.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
