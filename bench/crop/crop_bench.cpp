// applyCropTransform of a 12 MP and a 48 MP photo, at zoom 1 and at zoom 2
// with a 10° turn, each beside OpenCV's warpAffine of the same picture to
// the same output size with the same affine map. The user waits on this
// when confirming a crop, and the editor re-applies stored crops at load.
// The table after the runs gives each crop's time over warpAffine's, in
// wall time and in the CPU time of every thread of the process (medians of
// repetitions; goal: at most 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "crop/crop_angle.h"
#include "crop/image_cropping.h"
#include "platform/foundation/console.h"

namespace {

struct Photo {
    int width, height;
};
const Photo photos[] = {{4000, 3000}, {8000, 6000}};

struct Crop {
    double zoom, degrees;
};
const Crop crops[] = {{1, 0}, {2, 10}};

cv::Mat picture(const Photo& p) {
    cv::Mat bgra(p.height, p.width, CV_8UC4);
    cv::RNG rng(3);
    rng.fill(bgra, cv::RNG::UNIFORM, 0, 256);
    bgra.forEach<cv::Vec4b>([](cv::Vec4b& px, const int*) { px[3] = 255; });
    return bgra;
}

// Shown as 1000 points wide; the crop box covers the whole view.
quorin::CropInfo cropInfo(const Photo& p, const Crop& c) {
    const double vw = 1000, vh = 1000.0 * p.height / p.width;
    return {{0, 0}, c.degrees * quorin::cropPi / 180, c.zoom, {vw, vh}, {vw, vh}};
}

void BM_ApplyCropTransform(benchmark::State& state) {
    const Photo& p = photos[state.range(0)];
    const Crop& c = crops[state.range(1)];
    const cv::Mat source = picture(p);
    const auto image = *imageio::Image::fromPixels(p.width, p.height, imageio::PixelLayout::bgraPremultiplied,
                                                   source.data, source.step);
    const auto info = cropInfo(p, c);
    foundation::setConsoleQuiet(true);
    for (auto _ : state) {
        auto out = quorin::applyCropTransform(image, info);
        benchmark::DoNotOptimize(out);
    }
    foundation::setConsoleQuiet(false);
}

void BM_WarpAffine(benchmark::State& state) {
    const Photo& p = photos[state.range(0)];
    const Crop& c = crops[state.range(1)];
    const cv::Mat source = picture(p);
    const int ow = int(std::floor(p.width / c.zoom)), oh = int(std::floor(p.height / c.zoom));
    // Output pixel centre = turn and zoom about the picture's centre.
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(p.width / 2.0f, p.height / 2.0f), -c.degrees, c.zoom);
    cv::Mat shifted = m.clone();
    shifted.at<double>(0, 2) -= (p.width - ow) / 2.0;
    shifted.at<double>(1, 2) -= (p.height - oh) / 2.0;
    cv::Mat out;
    for (auto _ : state) {
        cv::warpAffine(source, out, shifted, cv::Size(ow, oh), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(BM_ApplyCropTransform)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WarpAffine)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        std::printf("\n%-22s %10s %10s %10s %10s %6s\n", "photo, crop", "ms", "x warp", "CPU ms", "CPU x", "goal");
        for (int p = 0; p < 2; ++p)
            for (int c = 0; c < 2; ++c) {
                const std::string args = "/" + std::to_string(p) + "/" + std::to_string(c);
                const std::string ours = "BM_ApplyCropTransform" + args, theirs = "BM_WarpAffine" + args;
                char label[32];
                std::snprintf(label, sizeof label, "%d MP, zoom %g%s", photos[p].width * photos[p].height / 1000000,
                              crops[c].zoom, crops[c].degrees != 0 ? " turned" : "");
                std::printf("%-22s %10.2f %10.2f %10.2f %10.2f %6s\n", label, time(ours), ratio(time(ours), time(theirs)),
                            cpuTime(ours), ratio(cpuTime(ours), cpuTime(theirs)), p == 1 && c == 0 ? "1x" : "");
            }
        benchsupport::printMachineLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return benchsupport::runBenchmarks(argc, argv, benchsupport::medianFlags, reporter);
}
