// The HDR editing screen on one 4032 x 3024 bracket, each beside OpenCV
// doing the core of it directly in the same run: opening to the first
// preview (fusion, the JPEG round trip, the texture, the automatic colour
// step) against the fusion alone (goal: at most 1.1x), and Apply with
// Drago to the preview against createTonemapDrago on the kept result
// (goal: at most 1.25x).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "app/core/main_settings.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace {

constexpr int frameWidth = 4032, frameHeight = 3024;
const std::vector<float> times = {1.0f / 250, 1.0f / 60, 1.0f / 15};

// Smooth light with fine detail, exposed and gamma-curved to 8 bits.
const std::vector<cv::Mat>& bracketMats() {
    static const std::vector<cv::Mat> frames = [] {
        cv::Mat noise(frameHeight / 16, frameWidth / 16, CV_32FC3), light, detail(frameHeight, frameWidth, CV_32FC3);
        cv::RNG rng(7);
        rng.fill(noise, cv::RNG::UNIFORM, 0.0, 6.0);
        cv::resize(noise, light, cv::Size(frameWidth, frameHeight), 0, 0, cv::INTER_CUBIC);
        rng.fill(detail, cv::RNG::UNIFORM, -0.3, 0.3);
        cv::Mat radiance;
        cv::exp(light + detail, radiance);
        std::vector<cv::Mat> out;
        for (float t : times) {
            cv::Mat curved, eight;
            cv::pow(radiance * (0.5 * t), 1.0 / 2.2, curved);
            curved.convertTo(eight, CV_8U, 255.0);
            out.push_back(eight);
        }
        return out;
    }();
    return frames;
}

std::vector<imageio::Image> bracketImages() {
    std::vector<imageio::Image> images;
    for (const auto& m : bracketMats())
        images.push_back(*imageio::Image::fromPixels(m.cols, m.rows, imageio::PixelLayout::rgbOpaque, m.data, m.step));
    return images;
}

cv::Mat directFusion() {
    auto merger = cv::createMergeMertens(1.0f, 1.0f, 0.0f);
    cv::Mat result;
    for (const auto& frame : bracketMats()) {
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

std::shared_ptr<quorin::HDREditView> openedScreen() {
    quorin::registerHDREditView();
    auto screen = std::make_shared<quorin::HDREditView>();
    screen->receiveBracket(bracketImages(), times, {});
    screen->loadViewIfNeeded();
    return screen;
}

void OpenToFirstPreview(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    quorin::MainSettings::defaultSettings.isApplyAutoColorCorrection = true;
    auto screen = openedScreen();
    for (auto _ : state) {
        screen->startMerge();
        finish(*screen);
    }
    screen->imghdr.cleanMemory();
}

void FusionDirect(benchmark::State& state) {
    bracketMats();
    for (auto _ : state) {
        cv::Mat out;
        directFusion().convertTo(out, CV_8U, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}

void ApplyDragoToPreview(benchmark::State& state) {
    foundation::setConsoleQuiet(true);
    auto screen = openedScreen();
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
    const cv::Mat kept = directFusion();
    for (auto _ : state) {
        cv::Mat mapped, out;
        cv::createTonemapDrago(1.0f, 1.0f, 0.85f)->process(kept, mapped);
        mapped.convertTo(out, CV_8U, 255.0);
        benchmark::DoNotOptimize(out.data);
    }
}

void timedOnce(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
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
