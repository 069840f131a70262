// Time per 1920 x 1080 frame of every effect filter. The Gaussian blur
// (sigma 33) and the 25 x 65 box blur also run as OpenCV's GaussianBlur and
// blur on the same frame in the same run; after the runs a table gives each
// effect's time and, for the blurs, the ratio to OpenCV (goal: at most 1),
// and the skin smoothing's share of one 30 fps frame period (goal: below 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "bench/process_time.h"
#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "platform/foundation/console.h"

namespace {

using namespace quorin;

constexpr int frameWidth = 1920, frameHeight = 1080;

// Skin-like tones with a little grain, a few sharp features and some
// strong gradients: every effect has something to do.
const pix::PixelBufferRef& frame() {
    static const pix::PixelBufferRef buffer = [] {
        auto f = pix::PixelBuffer::create(frameWidth, frameHeight, pix::PixelFormat::bgra32);
        std::uint32_t seed = 2024;
        for (int y = 0; y < frameHeight; ++y) {
            std::uint8_t* row = f->row(y);
            for (int x = 0; x < frameWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                int grain = static_cast<int>(seed >> 29);
                bool feature = (x / 120 + y / 90) % 7 == 0;
                row[4 * x + 0] = static_cast<std::uint8_t>(feature ? 30 : 110 + x * 60 / frameWidth + grain);
                row[4 * x + 1] = static_cast<std::uint8_t>(feature ? 25 : 140 + y * 40 / frameHeight + grain);
                row[4 * x + 2] = static_cast<std::uint8_t>(feature ? 40 : 200 + grain);
                row[4 * x + 3] = 255;
            }
        }
        return f;
    }();
    return buffer;
}

cv::Mat matOf(const pix::PixelBufferRef& buffer) {
    return cv::Mat(buffer->height(), buffer->width(), CV_8UC4, buffer->baseAddress(), buffer->bytesPerRow());
}

template <class Filter>
void renderEffect(benchmark::State& state, std::function<void(Filter&)> configure) {
    Filter filter;
    if (configure) configure(filter);
    filter.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, frameWidth, frameHeight), 3);
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        auto out = filter.renderPixelBuffer(frame());
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
    // CPU time of every thread per frame: what a shared machine's load does not move.
    state.counters["cpu_ms"] = (benchsupport::processMilliseconds() - start) / static_cast<double>(state.iterations());
}

void openCVGaussian(benchmark::State& state) {
    cv::Mat source = matOf(frame()), result;
    for (auto _ : state) {
        cv::GaussianBlur(source, result, cv::Size(0, 0), 33.0, 33.0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

void openCVBox(benchmark::State& state) {
    cv::Mat source = matOf(frame()), result;
    for (auto _ : state) {
        cv::blur(source, result, cv::Size(BoxBlurFilter::kernelWidth, BoxBlurFilter::kernelHeight), cv::Point(-1, -1),
                 cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

// Pairs of (effect, the OpenCV call it is held against).
const std::map<std::string, std::string> counterparts{{"GaussianBlurFilter", "cv::GaussianBlur"},
                                                      {"BoxBlurFilter", "cv::blur"}};

class EffectReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %10s   %s\n", "effect (1920x1080)", "ms/frame", "against");
        for (const auto& name : order()) {
            if (name.rfind("cv::", 0) == 0) continue;
            std::printf("%-28s %10.3f", name.c_str(), time(name));
            if (auto pair = counterparts.find(name); pair != counterparts.end() && time(pair->second) > 0) {
                double theirs = time(pair->second);
                std::printf("   %s %.3f ms, ratio %.2f (goal <= 1)", pair->second.c_str(), theirs, ratio(time(name), theirs));
            }
            if (name == "BeautyFilter") {
                std::printf("   %.2f of a 30 fps frame period (goal < 1)", time(name) / (1000.0 / 30.0));
            }
            std::printf("\n");
        }
        std::printf("(%u hardware threads)\n", std::thread::hardware_concurrency());
    }

protected:
    // Effects are named by their class alone.
    std::string key(const std::string& benchmarkName) const override {
        return benchmarkName.substr(0, benchmarkName.find('/'));
    }
};

template <class Filter>
void addEffect(const std::string& name, std::function<void(Filter&)> configure = {}) {
    benchmark::RegisterBenchmark(name.c_str(), [configure](benchmark::State& s) { renderEffect<Filter>(s, configure); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerAll() {
    // Each effect at the strength its ruler starts from.
    addEffect<ToonFilter>("ToonFilter", [](ToonFilter& f) { f.intensity = 0.2f; });
    addEffect<PixellateFilter>("PixellateFilter", [](PixellateFilter& f) { f.intensity = 0.02f; });
    addEffect<PosterizeFilter>("PosterizeFilter", [](PosterizeFilter& f) { f.intensity = 10.0f; });
    addEffect<SketchFilter>("SketchFilter", [](SketchFilter& f) { f.intensity = 1.3f; });
    addEffect<ZoomBlurFilter>("ZoomBlurFilter", [](ZoomBlurFilter& f) { f.intensity = 1.3f; });
    addEffect<MotionBlurFilter>("MotionBlurFilter", [](MotionBlurFilter& f) {
        f.intensity = 10.0f;
        f.threshold = 90.0f;
    });
    addEffect<SharpenFilter>("SharpenFilter", [](SharpenFilter& f) { f.intensity = 1.3f; });
    addEffect<SwirlFilter>("SwirlFilter", [](SwirlFilter& f) { f.threshold = 0.5f; });
    addEffect<SobelEdgeDetectionFilter>("SobelEdgeDetectionFilter");
    addEffect<PolarPixellateFilter>("PolarPixellateFilter", [](PolarPixellateFilter& f) { f.intensity = 0.02f; });
    addEffect<PolkaDotFilter>("PolkaDotFilter", [](PolkaDotFilter& f) { f.intensity = 0.02f; });
    addEffect<HalftoneFilter>("HalftoneFilter", [](HalftoneFilter& f) { f.intensity = 0.01f; });
    addEffect<CrosshatchFilter>("CrosshatchFilter");
    addEffect<GaussianBlurFilter>("GaussianBlurFilter");  // sigma 33
    benchmark::RegisterBenchmark("cv::GaussianBlur", openCVGaussian)->Unit(benchmark::kMillisecond)->UseRealTime();
    addEffect<BoxBlurFilter>("BoxBlurFilter");
    benchmark::RegisterBenchmark("cv::blur", openCVBox)->Unit(benchmark::kMillisecond)->UseRealTime();
    addEffect<BilateralBlurFilter>("BilateralBlurFilter");
    addEffect<BeautyFilter>("BeautyFilter");
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);  // the preparations' format lines
    registerAll();
    benchmark::Initialize(&argc, argv);
    EffectReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
