// The bridges' cost over OpenCV: each case runs once through the bridge and
// once as the same OpenCV calls on matrices over the same pixels. The ratio
// of the two times is the bridge's overhead; the table after the runs gives
// it in wall time and in the CPU time of every thread of the process
// (medians of repetitions; goal for the panorama: at most 1.1). The panorama
// runs both sides back to back in each round, and its ratios are the
// medians of the rounds' ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/stitching.hpp>

#include "bench/bench_support.h"
#include "bench/process_time.h"
#include "crop/cv_wrapper.h"
#include "hdr/opencv_wrapper.h"
#include "platform/foundation/console.h"

namespace {

using imageio::Image;

constexpr int frameWidth = 4000, frameHeight = 3000;  // 12 megapixels
const std::vector<double> times = {1.0 / 250, 1.0 / 60, 1.0 / 15};

// A scene of smooth light and sharp detail, radiance roughly 0.5 to 400.
cv::Mat sceneRadiance(int width, int height) {
    cv::Mat noise(height / 16, width / 16, CV_32FC3);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::UNIFORM, 0.0, 6.0);
    cv::Mat light;
    cv::resize(noise, light, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
    cv::Mat detail(height, width, CV_32FC3);
    rng.fill(detail, cv::RNG::UNIFORM, -0.3, 0.3);
    cv::Mat logRadiance = light + detail;
    cv::Mat radiance;
    cv::exp(logRadiance, radiance);
    return radiance * 0.5;
}

Image imageOf(const cv::Mat& rgb8) {
    return *Image::fromPixels(rgb8.cols, rgb8.rows, imageio::PixelLayout::rgbOpaque, rgb8.data, rgb8.step);
}

// The bracket as the camera would give it: exposure, a gamma curve, 8 bits.
const std::vector<Image>& bracket() {
    static const std::vector<Image> frames = [] {
        const cv::Mat radiance = sceneRadiance(frameWidth, frameHeight);
        std::vector<Image> out;
        for (double t : times) {
            cv::Mat exposed = radiance * t, curved, eight;
            cv::pow(exposed, 1.0 / 2.2, curved);
            curved.convertTo(eight, CV_8U, 255.0);
            out.push_back(imageOf(eight));
        }
        return out;
    }();
    return frames;
}

// The direct side starts from the same pixels: a matrix over each image.
std::vector<cv::Mat> directFrames(const std::vector<Image>& images) {
    std::vector<cv::Mat> frames;
    for (const auto& image : images) {
        cv::Mat stored(image.pixelHeight(), image.pixelWidth(), CV_8UC4, const_cast<std::uint8_t*>(image.row(0)),
                       image.bytesPerRow());
        cv::Mat rgb;
        cv::cvtColor(stored, rgb, cv::COLOR_BGRA2RGB);
        frames.push_back(rgb);
    }
    return frames;
}

void FusionThroughBridge(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    bracket();  // made once, outside the timing
    quorin::OpencvWrapper wrapper;
    for (auto _ : state) benchmark::DoNotOptimize(wrapper.hdrFusion(bracket(), times, {}));
    wrapper.cleanMemory();
}

void FusionDirect(benchmark::State& state) {
    bracket();
    for (auto _ : state) {
        auto merger = cv::createMergeMertens(1.0f, 1.0f, 0.0f);
        cv::Mat result;
        for (const auto& frame : directFrames(bracket())) {
            std::vector<cv::Mat> list{frame};
            if (!result.empty()) {
                cv::Mat previous;
                result.convertTo(previous, CV_8U, 255.0);
                list.push_back(previous);
            }
            cv::Mat next;
            merger->process(list, next);
            result = next;
        }
        cv::Mat out;
        result.convertTo(out, CV_8U, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}

void TraditionalReinhardThroughBridge(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    bracket();
    quorin::OpencvWrapper wrapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.hdrTraditional(bracket(), times, {}));
        benchmark::DoNotOptimize(wrapper.hdrApplyReinHard(1.0f, 0.0f, 1.0f, 0.0f, false));
    }
    wrapper.cleanMemory();
}

void TraditionalReinhardDirect(benchmark::State& state) {
    std::vector<float> t(times.begin(), times.end());
    cv::Mat timesMat(3, 1, CV_32F, t.data());
    bracket();
    for (auto _ : state) {
        auto frames = directFrames(bracket());
        cv::Mat response, radiance, mapped, merged8, toned8;
        cv::createCalibrateDebevec(70, 10.0f, false)->process(frames, response, timesMat);
        cv::createMergeDebevec()->process(frames, radiance, timesMat, response);
        radiance.convertTo(merged8, CV_8U);
        cv::createTonemapReinhard(1.0f, 0.0f, 1.0f, 0.0f)->process(radiance, mapped);
        mapped.convertTo(toned8, CV_8U, 255.0);
        benchmark::DoNotOptimize(toned8.data);
    }
}

// Three views, half overlapping, cut from one wide scene.
const std::vector<Image>& panoramaViews() {
    static const std::vector<Image> views = [] {
        constexpr int viewWidth = 2000, viewHeight = 1500;
        cv::Mat radiance = sceneRadiance(2 * viewWidth, viewHeight), eight;
        cv::Mat scaled = radiance * (1.0 / 400);
        scaled.convertTo(eight, CV_8U, 255.0);
        std::vector<Image> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(imageOf(eight(cv::Rect(i * viewWidth / 2, 0, viewWidth, viewHeight))));
        return out;
    }();
    return views;
}

void stitchDirectly() {
    auto frames = directFrames(panoramaViews());
    cv::Mat panorama;
    cv::Stitcher::create(cv::Stitcher::PANORAMA)->stitch(frames, panorama);
    benchmark::DoNotOptimize(panorama.data);
}

// One stitch before any is timed: the first stitch of the process sets up
// OpenCV's workers and buffers, a once-only cost that would fall on
// whichever side ran first.
void warmStitcher() {
    static const bool warm = (stitchDirectly(), true);
    (void)warm;
}

// Wall and CPU milliseconds of one call.
struct Spent {
    double wall = 0, cpu = 0;
};
template <class Work>
Spent spentOn(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = benchsupport::processMilliseconds();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            benchsupport::processMilliseconds() - cpu};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Rounds of the panorama: enough that a burst of load moves the median little.
constexpr benchmark::IterationCount panoramaRounds = 9;

// Each iteration is a round: the panorama stitched through the bridge and
// directly, back to back (which goes first alternates), so that both meet
// the same load on the shared machine. The counters hold each side's median
// and the median, least and most of the rounds' ratios, wall and CPU.
void PanoramaRounds(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    warmStitcher();
    std::vector<double> bridgeWall, bridgeCpu, directWall, directCpu, wallRatios, cpuRatios;
    for (auto _ : state) {
        auto bridgeRun = [] { benchmark::DoNotOptimize(quorin::CVWrapper::processWithArray(panoramaViews())); };
        Spent bridge, direct;
        if (bridgeWall.size() % 2) direct = spentOn(stitchDirectly), bridge = spentOn(bridgeRun);
        else bridge = spentOn(bridgeRun), direct = spentOn(stitchDirectly);
        bridgeWall.push_back(bridge.wall), bridgeCpu.push_back(bridge.cpu);
        directWall.push_back(direct.wall), directCpu.push_back(direct.cpu);
        wallRatios.push_back(bridge.wall / direct.wall), cpuRatios.push_back(bridge.cpu / direct.cpu);
    }
    if (wallRatios.empty()) return;
    state.counters["bridge ms"] = median(bridgeWall), state.counters["bridge cpu"] = median(bridgeCpu);
    state.counters["direct ms"] = median(directWall), state.counters["direct cpu"] = median(directCpu);
    state.counters["x"] = median(wallRatios), state.counters["cpu x"] = median(cpuRatios);
    state.counters["x least"] = *std::min_element(wallRatios.begin(), wallRatios.end());
    state.counters["x most"] = *std::max_element(wallRatios.begin(), wallRatios.end());
    state.counters["cpu x least"] = *std::min_element(cpuRatios.begin(), cpuRatios.end());
    state.counters["cpu x most"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
}

// Each bridge's time over the direct calls'.
class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        struct Row {
            const char* bridge;
            const char* direct;
            double goal;  // 0: none set
        };
        std::printf("\n%-34s %10s %10s %10s %10s %6s\n", "bridge", "ms", "x direct", "CPU ms", "CPU x", "goal");
        for (const Row& row : {Row{"FusionThroughBridge", "FusionDirect", 0},
                               Row{"TraditionalReinhardThroughBridge", "TraditionalReinhardDirect", 0}}) {
            const double t = time(row.bridge), cpu = cpuTime(row.bridge);
            if (t <= 0 || time(row.direct) <= 0) continue;  // filtered out
            std::printf("%-34s %10.1f %10.3f %10.1f %10.3f", row.bridge, t, ratio(t, time(row.direct)), cpu,
                        ratio(cpu, cpuTime(row.direct)));
            if (row.goal > 0) std::printf(" %5.2fx", row.goal);
            std::printf("\n");
        }
        const std::string rounds = "PanoramaRounds";
        if (counter(rounds, "x") > 0) {
            std::printf("%-34s %10.1f %10.3f %10.1f %10.3f %5.2fx\n", "PanoramaThroughBridge", counter(rounds, "bridge ms"),
                        counter(rounds, "x"), counter(rounds, "bridge cpu"), counter(rounds, "cpu x"), 1.1);
            std::printf("  direct %.1f ms, CPU %.1f ms; over %lld rounds the ratio ran %.3f-%.3f, CPU %.3f-%.3f\n",
                        counter(rounds, "direct ms"), counter(rounds, "direct cpu"), static_cast<long long>(panoramaRounds),
                        counter(rounds, "x least"), counter(rounds, "x most"), counter(rounds, "cpu x least"),
                        counter(rounds, "cpu x most"));
        }
        benchsupport::printMachineLoad();
    }

protected:
    // A case's name without its iterations, repeats and timing.
    std::string key(const std::string& benchmarkName) const override {
        return benchmarkName.substr(0, benchmarkName.find('/'));
    }
};

}  // namespace

// The machine is shared: each case runs a few times, interleaved, and the
// median run stands for it.
void timedOnce(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
        ->MeasureProcessCPUTime();
}

BENCHMARK(FusionThroughBridge)->Apply(timedOnce);
BENCHMARK(FusionDirect)->Apply(timedOnce);
BENCHMARK(TraditionalReinhardThroughBridge)->Apply(timedOnce);
BENCHMARK(TraditionalReinhardDirect)->Apply(timedOnce);
BENCHMARK(PanoramaRounds)->Unit(benchmark::kMillisecond)->Iterations(panoramaRounds)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    auto args = benchsupport::withDefaultFlags(argc, argv, {"--benchmark_enable_random_interleaving=true"});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
