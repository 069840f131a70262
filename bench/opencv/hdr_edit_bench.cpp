// The HDR editing screen on one bracket, each beside OpenCV
// doing the core of it directly in the same run: opening to the first
// preview (fusion, the JPEG round trip, the texture, the automatic colour
// step) against the fusion alone (goal: at most 1.1x), and Apply with
// Drago to the preview against createTonemapDrago on the kept result
// (goal: at most 1.25x). The goals are for a 4032 x 3024 bracket (the
// argument 4032); the 1008 x 756 bracket (1008) runs in a moment for a
// first look on a busy machine.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <map>

#include "app/core/main_settings.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace {

const std::vector<float> times = {1.0f / 250, 1.0f / 60, 1.0f / 15};

// Smooth light with fine detail, exposed and gamma-curved to 8 bits; four
// by three, `frameWidth` wide.
const std::vector<cv::Mat>& bracketMats(int frameWidth) {
    static std::map<int, std::vector<cv::Mat>> made;
    auto& frames = made[frameWidth];
    if (frames.empty()) {
        const int frameHeight = frameWidth * 3 / 4;
        cv::Mat noise(frameHeight / 16, frameWidth / 16, CV_32FC3), light, detail(frameHeight, frameWidth, CV_32FC3);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::UNIFORM, 0.0, 6.0);
        cv::resize(noise, light, cv::Size(frameWidth, frameHeight), 0, 0, cv::INTER_CUBIC);
        rng.fill(detail, cv::RNG::UNIFORM, -0.3, 0.3);
        cv::Mat radiance;
        cv::exp(light + detail, radiance);
        for (float t : times) {
            cv::Mat curved, eight;
            cv::pow(radiance * (0.5 * t), 1.0 / 2.2, curved);
            curved.convertTo(eight, CV_8U, 255.0);
            frames.push_back(eight);
        }
    }
    return frames;
}

std::vector<imageio::Image> bracketImages(int frameWidth) {
    std::vector<imageio::Image> images;
    for (const auto& m : bracketMats(frameWidth))
        images.push_back(*imageio::Image::fromPixels(m.cols, m.rows, imageio::PixelLayout::rgbOpaque, m.data, m.step));
    return images;
}

cv::Mat directFusion(int frameWidth) {
    auto merger = cv::createMergeMertens(1.0f, 1.0f, 0.0f);
    cv::Mat result;
    for (const auto& frame : bracketMats(frameWidth)) {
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
    return result;
}

// Waits for the screen's queue, then runs what it handed the main queue.
void finish(quorin::HDREditView& screen) {
    screen.hdrprocessSessionQueue().sync([] {});
    dispatch::drainMain();
}

std::shared_ptr<quorin::HDREditView> openedScreen(int frameWidth) {
    quorin::registerHDREditView();
    auto screen = std::make_shared<quorin::HDREditView>();
    screen->receiveBracket(bracketImages(frameWidth), times, {});
    screen->loadViewIfNeeded();
    return screen;
}

void OpenToFirstPreview(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    quorin::MainSettings::defaultSettings.isApplyAutoColorCorrection = true;
    auto screen = openedScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen->startMerge();
        finish(*screen);
    }
    screen->imghdr.cleanMemory();
}

void FusionDirect(benchmark::State& state) {
    const int frameWidth = static_cast<int>(state.range(0));
    bracketMats(frameWidth);
    for (auto _ : state) {
        cv::Mat out;
        directFusion(frameWidth).convertTo(out, CV_8U, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}

void ApplyDragoToPreview(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    auto screen = openedScreen(static_cast<int>(state.range(0)));
    screen->startMerge();
    finish(*screen);
    screen->toneSelectionSegment->setSelectedSegmentIndex(2);
    for (auto _ : state) {
        screen->applyButtonAction();
        finish(*screen);
    }
    screen->imghdr.cleanMemory();
}

void DragoDirect(benchmark::State& state) {
    const cv::Mat kept = directFusion(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cv::Mat mapped, out;
        cv::createTonemapDrago(1.0f, 1.0f, 0.85f)->process(kept, mapped);
        mapped.convertTo(out, CV_8U, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}

// Wall time, and beside it the CPU time of every thread of the process,
// which other programs on a shared machine move far less.
void timedOnce(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Arg(1008)->Arg(4032);
    b->MeasureProcessCPUTime()->UseRealTime();
}

}  // namespace

BENCHMARK(OpenToFirstPreview)->Apply(timedOnce);
BENCHMARK(FusionDirect)->Apply(timedOnce);
BENCHMARK(ApplyDragoToPreview)->Apply(timedOnce);
BENCHMARK(DragoDirect)->Apply(timedOnce);

int main(int argc, char** argv) {
    dispatch::setMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
