// Time per full-HD and 4K frame of every effect filter, against a plain
// copy of the frame, the faster of one thread's and the compute workers'
// (the memory floor; goal: at most 6 times it at 4K), in wall time and in
// the CPU time of every thread of the process. The Gaussian blur (sigma 33)
// and the 25 x 65 box blur also run as OpenCV's GaussianBlur and blur on
// the same full-HD frame in the same run, and the table shows how far the
// two Gaussian pictures lie apart. After the runs a table gives each effect's
// times and ratios, for the blurs the ratio to OpenCV (goal: at most 1), and
// the skin smoothing's share of one 30 fps frame period at full HD (goal:
// below 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "bench/effects/smoothing_floors.h"
#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "platform/foundation/console.h"

namespace {

using namespace quorin;

using benchsupport::FrameSize;
using benchsupport::sizes;

// Skin-like tones with a little grain, a few sharp features and some
// strong gradients: every effect has something to do. Features scale with
// the frame, so both sizes show the same picture.
pix::PixelBufferRef makeFrame(FrameSize size) {
    auto f = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    std::uint32_t seed = 2024;
    const int cellX = size.width / 16, cellY = size.height / 12;
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = f->row(y);
        for (int x = 0; x < size.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 29);
            bool feature = (x / cellX + y / cellY) % 7 == 0;
            row[4 * x + 0] = static_cast<std::uint8_t>(feature ? 30 : 110 + x * 60 / size.width + grain);
            row[4 * x + 1] = static_cast<std::uint8_t>(feature ? 25 : 140 + y * 40 / size.height + grain);
            row[4 * x + 2] = static_cast<std::uint8_t>(feature ? 40 : 200 + grain);
            row[4 * x + 3] = 255;
        }
    }
    return f;
}

// Each size's frame, made once.
const pix::PixelBufferRef& frame(FrameSize size) {
    static const pix::PixelBufferRef frames[] = {makeFrame(sizes[0]), makeFrame(sizes[1])};
    return frames[size.width == sizes[0].width ? 0 : 1];
}

std::string benchmarkName(const std::string& what, FrameSize size) { return what + "/" + size.name(); }

cv::Mat matOf(const pix::PixelBufferRef& buffer) {
    return cv::Mat(buffer->height(), buffer->width(), CV_8UC4, buffer->baseAddress(), buffer->bytesPerRow());
}

template <class Filter>
void renderEffect(benchmark::State& state, FrameSize size, std::function<void(Filter&)> configure) {
    Filter filter;
    if (configure) configure(filter);
    filter.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, size.width, size.height), 3);
    filter.renderPixelBuffer(frame(size));  // a first frame outside the timing: steady state is what a live effect costs
    for (auto _ : state) {
        auto out = filter.renderPixelBuffer(frame(size));
        if (!out) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out);
    }
}

void openCVGaussian(benchmark::State& state) {
    cv::Mat source = matOf(frame(sizes[0])), result;
    for (auto _ : state) {
        cv::GaussianBlur(source, result, cv::Size(0, 0), 33.0, 33.0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

void openCVBox(benchmark::State& state) {
    cv::Mat source = matOf(frame(sizes[0])), result;
    for (auto _ : state) {
        cv::blur(source, result, cv::Size(BoxBlurFilter::kernelWidth, BoxBlurFilter::kernelHeight), cv::Point(-1, -1),
                 cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

// How far our Gaussian blur's full-HD frame lies from OpenCV's
// GaussianBlur at the same sigma on the same frame, in 8-bit levels
// (colour channels): the largest difference and the mean. Ours runs three
// box blurs of the Gaussian's variance; this shows the two ratios compare
// the same picture.
struct Difference {
    int largest = -1;
    double mean = 0;
};
Difference gaussianDifference() {
    GaussianBlurFilter filter;
    const auto& source = frame(sizes[0]);
    filter.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, source->width(), source->height()), 3);
    auto ours = filter.renderPixelBuffer(source);
    if (!ours) return {};
    cv::Mat theirs;
    const double sigma = filter.intensity.get();
    cv::GaussianBlur(matOf(source), theirs, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    Difference d{0, 0};
    double sum = 0;
    for (int y = 0; y < source->height(); ++y)
        for (int x = 0; x < source->width() * 4; ++x)
            if (x % 4 != 3) {
                const int step = std::abs(int(ours->row(y)[x]) - int(theirs.ptr<std::uint8_t>(y)[x]));
                d.largest = std::max(d.largest, step);
                sum += step;
            }
    d.mean = sum / (3.0 * source->width() * source->height());
    return d;
}

// The skin smoothing's smoothing passes, benchmarked apart: name, and
// whether the pass runs along the rows (else along the columns).
const std::pair<const char*, bool> beautyPasses[] = {{"BeautyFilter pass along rows", true},
                                                     {"BeautyFilter pass along columns", false}};

// Pairs of (effect, the OpenCV call it is held against at full HD).
const std::map<std::string, std::string> counterparts{{"GaussianBlurFilter", "cv::GaussianBlur"},
                                                      {"BoxBlurFilter", "cv::blur"}};

class EffectReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        // "x mt": against the faster of the copy on the workers and one
        // thread's copy (at full HD the bands cost the workers more than they
        // save), in wall time and in CPU time.
        std::printf("\n%-26s %8s %6s %8s %6s %8s %6s %8s %6s   %s\n", "effect", "1080p ms", "x mt", "cpu ms", "x mt",
                    "4K ms", "x mt", "cpu ms", "x mt", "against");
        const std::string copy = "copy on workers";
        int over = 0;
        for (const auto& effect : effects_) {
            std::printf("%-26s", effect.c_str());
            for (auto size : sizes) {
                const std::string name = benchmarkName(effect, size);
                std::printf(" %8.2f %6.1f %8.2f %6.1f", time(name), ratio(time(name), floorTime(size)), cpuTime(name),
                            ratio(cpuTime(name), floorCpu(size)));
            }
            if (ratio(time(benchmarkName(effect, sizes[1])), floorTime(sizes[1])) > 6) ++over;
            const double ours = time(benchmarkName(effect, sizes[0]));
            if (auto pair = counterparts.find(effect); pair != counterparts.end() && time(pair->second) > 0) {
                double theirs = time(pair->second);
                std::printf("   %s %.3f ms at 1080p, ratio %.2f (goal <= 1)", pair->second.c_str(), theirs,
                            ratio(ours, theirs));
                if (effect == "GaussianBlurFilter") {
                    const Difference d = gaussianDifference();
                    std::printf("; same sigma, same frame: largest difference %d, mean %.2f (8-bit levels)", d.largest,
                                d.mean);
                }
            }
            if (effect == "BeautyFilter")
                std::printf("   %.2f of a 30 fps frame period at 1080p (goal < 1)", ours / (1000.0 / 30.0));
            std::printf("\n");
        }
        for (auto size : sizes)
            std::printf("%-26s %s: %.3f ms wall, %.3f ms cpu; one thread's copy %.3f ms\n", copy.c_str(),
                        size.name().c_str(), time(benchmarkName(copy, size)), cpuTime(benchmarkName(copy, size)),
                        time(benchmarkName("copy", size)));
        std::printf("Effects over 6x the faster copy at 4K (wall): %d of %zu.\n", over, effects_.size());
        for (const auto& [pass, alongRows] : beautyPasses) {
            const std::string name = benchmarkName(pass, sizes[1]);
            if (time(name) > 0)
                std::printf("%-32s 4K %7.2f ms %5.1f x mt, cpu %7.2f ms %5.1f x mt\n", pass, time(name),
                            ratio(time(name), floorTime(sizes[1])), cpuTime(name), ratio(cpuTime(name), floorCpu(sizes[1])));
        }
        printFloors();
        benchsupport::printMachineLoad();
    }

    static void addEffect(const std::string& name) { effects_.push_back(name); }

private:
    double floorTime(FrameSize size) const {
        return faster(time(benchmarkName("copy on workers", size)), time(benchmarkName("copy", size)));
    }
    double floorCpu(FrameSize size) const {
        return faster(cpuTime(benchmarkName("copy on workers", size)), cpuTime(benchmarkName("copy", size)));
    }

    // Each floor against the copy on the workers at 4K; with the frames its
    // passes must move, it adds those copies' times.
    void printFloors() const {
        const std::string copy = benchmarkName("copy on workers", sizes[1]);
        for (const auto& floor : smoothingfloors::floors()) {
            const std::string name = benchmarkName(floor.name, sizes[1]);
            if (time(name) <= 0) continue;
            const double wall = time(name) + floor.copies * time(copy), cpu = cpuTime(name) + floor.copies * cpuTime(copy);
            std::printf("%-40s 4K %7.2f ms %5.1f x mt, cpu %7.2f ms %5.1f x mt (with %d copies: %.1f, cpu %.1f)  %s\n",
                        floor.name.c_str(), time(name), ratio(time(name), time(copy)), cpuTime(name),
                        ratio(cpuTime(name), cpuTime(copy)), floor.copies, ratio(wall, time(copy)),
                        ratio(cpu, cpuTime(copy)), floor.why.c_str());
        }
    }

    static inline std::vector<std::string> effects_;
};

void add(const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

template <class Filter>
void addEffect(const std::string& name, std::function<void(Filter&)> configure = {}) {
    EffectReporter::addEffect(name);
    for (auto size : sizes)
        add(benchmarkName(name, size), [configure, size](benchmark::State& s) { renderEffect<Filter>(s, size, configure); });
}

void registerAll() {
    for (auto size : sizes) {
        add(benchmarkName("copy", size), [size](benchmark::State& s) { benchsupport::copyFrame(s, frame(size)); });
        add(benchmarkName("copy on workers", size),
            [size](benchmark::State& s) { benchsupport::copyFrameOnWorkers(s, frame(size)); });
    }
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
    add("cv::GaussianBlur", openCVGaussian);
    addEffect<BoxBlurFilter>("BoxBlurFilter");
    add("cv::blur", openCVBox);
    addEffect<BilateralBlurFilter>("BilateralBlurFilter");
    addEffect<BeautyFilter>("BeautyFilter");
    // The skin smoothing's two smoothing passes alone (its edge pass is the
    // Sobel filter's row), to tell where its time goes.
    for (const auto& [name, alongRows] : beautyPasses)
        for (auto size : sizes)
            add(benchmarkName(name, size), [alongRows, size](benchmark::State& s) {
                renderEffect<BilateralBlurFilter>(s, size, [alongRows](BilateralBlurFilter& f) {
                    (alongRows ? f.stepOffsetY : f.stepOffsetX) = 0.0f;
                });
            });
    for (const auto& floor : smoothingfloors::floors())
        add(benchmarkName(floor.name, sizes[1]), [&floor](benchmark::State& s) { smoothingfloors::runFloor(s, floor); });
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
