// The live frame path at 3840 x 2160 with a film-stock look, as the camera
// runs it while the look panel is open: each frame the camera makes goes
// through the installed video renderer to the preview. Two ways, in one run:
//   still      the look's rulers do not move;
//   reporting  the strength ruler reports on every frame, and each report
//              does what the screen's value answer does: it sets the two
//              renderers' intensity and threshold and installs them again
//              (the reinstall lands on the data queue between two frames).
// The two take turns in rounds of frames, so a change of the machine's load
// falls on both alike. Goal: the reporting rate at least 0.9 of the still one.
// Each way is timed by the wall clock and by the process's CPU time (every
// thread's), which a loaded machine disturbs less.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/core/default_settings_store.h"
#include "app/core/main_settings.h"
#include "bench/process_time.h"
#include "bench/usable_cores.h"
#include "capture/quorin_camera_feed_manager.h"
#include "filters/factory/filter_factory.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/device_discovery.h"
#include "platform/capture/video_data_output.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/uuid.h"

namespace {

using namespace quorin;
namespace S = MainSettings;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFilmStock = 2;  // "Kodak Portra 400": a look with a strength
constexpr int kRounds = 4, kFramesPerRound = 24;

// Between the video data output and the manager: in reporting rounds, each
// frame first gets the ruler's report, as the screen would answer it.
class Ruler : public capture::SampleBufferDelegate {
public:
    Ruler(QuorinCameraFeedManager& manager, std::shared_ptr<FilterRenderer> video,
          std::shared_ptr<FilterRenderer> photo)
        : manager_(manager), video_(std::move(video)), photo_(std::move(photo)) {}
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override {
        if (reporting) {
            // The strength sweeps its ruler (0 ... 10 by 0.05), one entry a frame.
            value_ = value_ >= 10 ? 0 : value_ + 0.05f;
            for (const auto& renderer : {video_, photo_}) {
                renderer->intensity = value_;
                renderer->threshold = 0;
            }
            manager_.installFilters(video_, photo_);
            ++reports;
        }
        manager_.didOutputSampleBuffer(output, sample, connection);
    }
    void didDropSampleBuffer(capture::Output& output, pix::MediaTime time, capture::Connection& connection,
                             capture::DropReason reason) override {
        ++drops;
        manager_.didDropSampleBuffer(output, time, connection, reason);
    }
    std::atomic<bool> reporting{false};
    std::atomic<int> reports{0}, drops{0};

private:
    QuorinCameraFeedManager& manager_;
    std::shared_ptr<FilterRenderer> video_, photo_;
    float value_ = 1.3f;
};

struct Result {
    double stillSeconds = 0, reportingSeconds = 0;
    double stillCPUSeconds = 0, reportingCPUSeconds = 0;
    int stillFrames = 0, reportingFrames = 0, reports = 0, drops = 0;
    std::string size, look;
};
Result result;

double secondsSince(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double processCPUSeconds() { return benchsupport::processMilliseconds() * 1e-3; }

void livePath(benchmark::State& state) {
    const auto data = fs::temp_directory_path() / ("quorin_bench_live_look_" + foundation::makeUUIDString());
    foundation::setDataFolder(data);
    {
        dispatch::ManualClock clock;  // frames only when the bench asks
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = makeDefaultSettings();
        S::defaultSettings.quorinModeTag = 5;
        S::defaultSettings.selectedVideoPresetId = 0;  // 3840 x 2160
        S::runTimeValues.selectedFrameRate = 30.0;
        S::runTimeValues.isLiveFilterSelected = true;

        std::shared_ptr<FilterRenderer> video = makeFilterRenderer(kFilmStock);
        std::shared_ptr<FilterRenderer> photo = makeFilterRenderer(kFilmStock);
        if (!video || !photo) return state.SkipWithError("no look with that code");
        result.look = video->description();

        auto preview = std::make_shared<PreviewMetalView>();
        const auto& profile = foundation::deviceProfile();
        preview->setFrame(ui::Rect(0, 0, profile.screenWidth, profile.screenHeight));
        preview->setContentScaleFactor(profile.screenScale);
        preview->prepareDrawing();
        preview->setDrawing(true);
        {
            QuorinCameraFeedManager manager(preview, 1);
            manager.setUpCaptureSession();
            manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
            manager.session().setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
            manager.installFilters(video, photo);
            manager.startSession();
            manager.sessionQueue().sync([] {});
            auto* output = manager.videoDataOutput().get();
            Ruler ruler(manager, video, photo);
            output->setSampleBufferDelegate(&ruler, &manager.dataOutputQueue());

            // Warm-up: buffer pools and the look's preparation.
            manager.session().deliverFrames(3);
            manager.dataOutputQueue().sync([] {});
            if (auto frame = preview->pixelBuffer())
                result.size = std::to_string(frame->width()) + "x" + std::to_string(frame->height());

            for (auto _ : state) {
                for (int round = 0; round < kRounds; ++round) {
                    for (bool reporting : {false, true}) {
                        ruler.reporting = reporting;
                        const auto from = Clock::now();
                        const double cpuFrom = processCPUSeconds();
                        const int made = manager.session().deliverFrames(kFramesPerRound);
                        manager.dataOutputQueue().sync([] {});
                        const double spent = secondsSince(from);
                        (reporting ? result.reportingSeconds : result.stillSeconds) += spent;
                        (reporting ? result.reportingCPUSeconds : result.stillCPUSeconds) += processCPUSeconds() - cpuFrom;
                        (reporting ? result.reportingFrames : result.stillFrames) += made;
                    }
                }
            }
            result.reports = ruler.reports;
            result.drops = ruler.drops;
            if (result.stillSeconds > 0 && result.reportingSeconds > 0) {
                state.counters["still fps"] = result.stillFrames / result.stillSeconds;
                state.counters["reporting fps"] = result.reportingFrames / result.reportingSeconds;
            }
            manager.stopSession();
            manager.sessionQueue().sync([] {});
            output->setSampleBufferDelegate(nullptr, nullptr);
            manager.dataOutputQueue().sync([] {});
        }
        dispatch::drainMain();
        S::runTimeValues.isLiveFilterSelected = false;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(livePath)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void printTable() {
    if (result.stillSeconds <= 0 || result.reportingSeconds <= 0) {
        std::printf("\nlive look path: not measured\n");
        return;
    }
    const double still = result.stillFrames / result.stillSeconds;
    const double reporting = result.reportingFrames / result.reportingSeconds;
    const double ratio = reporting / still;
    std::printf("\nlive frame path, %s, look %s, %u cores, %d rounds of %d frames each way\n", result.size.c_str(),
                result.look.c_str(), benchsupport::usableCores(), kRounds, kFramesPerRound);
    const double stillCPU = 1e3 * result.stillCPUSeconds / result.stillFrames;
    const double reportingCPU = 1e3 * result.reportingCPUSeconds / result.reportingFrames;
    const double cpuRatio = stillCPU / reportingCPU;
    std::printf("%-10s %8s %8s %14s\n", "ruler", "frames", "fps", "CPU ms/frame");
    std::printf("%-10s %8d %8.1f %14.1f\n", "still", result.stillFrames, still, stillCPU);
    std::printf("%-10s %8d %8.1f %14.1f   (%d reports, %d frames dropped)\n", "reporting", result.reportingFrames,
                reporting, reportingCPU, result.reports, result.drops);
    std::printf("\ngoal (reporting at least 0.9 of still): wall clock %s (%.2f), CPU time %s (%.2f)\n",
                ratio >= 0.9 ? "met" : "not met", ratio, cpuRatio >= 0.9 ? "met" : "not met", cpuRatio);
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
