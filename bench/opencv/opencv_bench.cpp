// The bridges' cost over OpenCV: each case runs once through the bridge and
// once as the same OpenCV calls on matrices over the same pixels. The ratio
// of the two times is the bridge's overhead; the table after the runs gives
// it in wall time and in the CPU time of every thread of the process
// (medians of repetitions; goal for the panorama: at most 1.1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/stitching.hpp>

#include "bench/bench_support.h"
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

void PanoramaThroughBridge(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    panoramaViews();
    for (auto _ : state) benchmark::DoNotOptimize(quorin::CVWrapper::processWithArray(panoramaViews()));
}

void PanoramaDirect(benchmark::State& state) {
    panoramaViews();
    for (auto _ : state) {
        auto frames = directFrames(panoramaViews());
        cv::Mat panorama;
        cv::Stitcher::create(cv::Stitcher::PANORAMA)->stitch(frames, panorama);
        benchmark::DoNotOptimize(panorama.data);
    }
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
                               Row{"TraditionalReinhardThroughBridge", "TraditionalReinhardDirect", 0},
                               Row{"PanoramaThroughBridge", "PanoramaDirect", 1.1}}) {
            const double t = time(row.bridge), cpu = cpuTime(row.bridge);
            if (t <= 0 || time(row.direct) <= 0) continue;  // filtered out
            std::printf("%-34s %10.1f %10.3f %10.1f %10.3f", row.bridge, t, ratio(t, time(row.direct)), cpu,
                        ratio(cpu, cpuTime(row.direct)));
            if (row.goal > 0) std::printf(" %5.2fx", row.goal);
            std::printf("\n");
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
BENCHMARK(PanoramaThroughBridge)->Apply(timedOnce);
BENCHMARK(PanoramaDirect)->Apply(timedOnce);

int main(int argc, char** argv) {
    auto args = benchsupport::withDefaultFlags(argc, argv, {"--benchmark_enable_random_interleaving=true"});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
