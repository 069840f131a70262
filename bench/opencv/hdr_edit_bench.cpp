// The HDR editing screen on one bracket, each beside OpenCV
// doing the core of it directly in the same run: opening to the first
// preview (fusion, the JPEG round trip, the texture, the automatic colour
// step) against the fusion alone (goal: at most 1.1x), and Apply with
// Drago to the preview against createTonemapDrago on the kept result
// (goal: at most 1.25x), the two in alternating rounds. The goals are for
// a 4032 x 3024 bracket (the argument 4032); the 1008 x 756 bracket (1008)
// runs in a moment for a first look on a busy machine. The program ends
// with the goal ratios, in wall and in CPU time (every thread of the
// process), of the runs made.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <chrono>
#include <cstdio>
#include <map>

#include "app/core/main_settings.h"
#include "bench/bench_support.h"
#include "bench/process_time.h"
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

cv::Mat dragoDirect(const cv::Mat& kept) {
    cv::Mat mapped, out;
    cv::createTonemapDrago(1.0f, 1.0f, 0.85f)->process(kept, mapped);
    mapped.convertTo(out, CV_8U, 255.0);
    return out;
}

double wallMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Each round applies Drago on the screen, to its preview, and then runs
// createTonemapDrago on the same kept result directly, so that a change of
// the machine's load falls on both alike. The counters hold each side's
// wall and CPU time per round (milliseconds) and their ratios.
void ApplyDragoAgainstDirect(benchmark::State& state) {
    const int frameWidth = static_cast<int>(state.range(0));
    foundation::setConsoleQuiet(true);
    auto screen = openedScreen(frameWidth);
    screen->startMerge();
    finish(*screen);
    screen->toneSelectionSegment->setSelectedSegmentIndex(2);
    const cv::Mat kept = directFusion(frameWidth);
    double applyWall = 0, applyCpu = 0, directWall = 0, directCpu = 0;
    for (auto _ : state) {
        const double wall0 = wallMilliseconds(), cpu0 = benchsupport::processMilliseconds();
        screen->applyButtonAction();
        finish(*screen);
        const double wall1 = wallMilliseconds(), cpu1 = benchsupport::processMilliseconds();
        benchmark::DoNotOptimize(dragoDirect(kept).data);
        const double wall2 = wallMilliseconds(), cpu2 = benchsupport::processMilliseconds();
        applyWall += wall1 - wall0;
        applyCpu += cpu1 - cpu0;
        directWall += wall2 - wall1;
        directCpu += cpu2 - cpu1;
        state.SetIterationTime((wall2 - wall0) / 1e3);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["apply_ms"] = applyWall / rounds;
    state.counters["apply_cpu_ms"] = applyCpu / rounds;
    state.counters["drago_ms"] = directWall / rounds;
    state.counters["drago_cpu_ms"] = directCpu / rounds;
    state.counters["wall_ratio"] = directWall > 0 ? applyWall / directWall : 0;
    state.counters["cpu_ratio"] = directCpu > 0 ? applyCpu / directCpu : 0;
    screen->imghdr.cleanMemory();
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
BENCHMARK(ApplyDragoAgainstDirect)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime()->MeasureProcessCPUTime()->Arg(1008)->Arg(4032);

// Prints each goal's ratios under the table.
class GoalReporter : public benchsupport::TimingReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        TimingReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_name.function_name == "ApplyDragoAgainstDirect")
                apply_[run.run_name.args] = {run.counters.at("wall_ratio").value, run.counters.at("cpu_ratio").value};
    }
    void Finalize() override {
        TimingReporter::Finalize();
        for (const char* width : {"1008", "4032"}) {
            const std::string open = std::string("OpenToFirstPreview/") + width + "/iterations:1/repeats:3";
            const std::string fusion = std::string("FusionDirect/") + width + "/iterations:1/repeats:3";
            if (time(open) > 0 && time(fusion) > 0)
                std::printf("%s: open to first preview / direct fusion (medians): wall %.2fx, CPU %.2fx (goal <= 1.1x at 4032)\n",
                            width, ratio(time(open), time(fusion)), ratio(cpuTime(open), cpuTime(fusion)));
            if (auto it = apply_.find(width); it != apply_.end())
                std::printf("%s: Apply Drago to the preview / createTonemapDrago (alternating rounds): wall %.2fx, CPU %.2fx (goal <= 1.25x at 4032)\n",
                            width, it->second.first, it->second.second);
        }
        benchsupport::printMachineLoad();
    }

private:
    std::map<std::string, std::pair<double, double>> apply_;
};

int main(int argc, char** argv) {
    dispatch::setMainThread();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
