// The live frame path end to end on the simulated camera, as the camera
// screen runs it while recording a look: the camera makes a frame, the
// manager runs the live look, hands the result to the preview and appends it
// to its own movie writer; the preview then draws the frame as the display
// would. Per frame size and look it reports the sustained frames per second
// and the share of each stage, each one timed where it runs:
//   camera   from asking the session for a frame to the frame reaching the
//            manager (the scene render, format conversion, queue hand-off);
//   look     the look's render call;
//   preview  the view's draw of the frame (texture, fitted quad, drawable);
//   writer   the manager's append of the frame to its recording, waiting for
//            the encoder when its input is full, plus finishing the movie
//            (the encoder's tail and the move into the photo library);
//   rest     what remains of the wall time (the manager's bookkeeping, the
//            buffer hand-off to the preview, queue waits).
// The stages run one after another on one frame at a time, so the shares add
// up to the wall time; on the device the preview draws alongside.
//
// The writer is honest about its cost: the run uses a manual clock, under
// which the recording waits for the encoder instead of dropping frames that
// arrive while it is busy (a real-time camera would drop them). The movie is
// probed afterwards: the table names the codec the recording chose (the
// video data output's recommendation for the frame size) and the frames the
// movie holds beside the frames delivered. The fps counts the movie's finish.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/core/default_settings_store.h"
#include "bench/recording_outcomes.h"
#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "filters/factory/filter_factory.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/uuid.h"
#include "platform/media/asset.h"
#include "platform/photos/photo_library.h"

namespace {

using namespace quorin;
namespace S = MainSettings;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
double seconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) * 1e-9; }

// Nanoseconds spent in one stage; added to from the manager's queues.
using StageTime = std::atomic<std::int64_t>;

class ScopedTimer {
public:
    explicit ScopedTimer(StageTime& stage) : stage_(stage), start_(nanosecondsNow()) {}
    ~ScopedTimer() { stage_ += nanosecondsNow() - start_; }

private:
    StageTime& stage_;
    std::int64_t start_;
};

// Times the look it wraps.
class TimedLook : public FilterRenderer {
public:
    TimedLook(std::shared_ptr<FilterRenderer> inner, StageTime& spent)
        : FilterRenderer(1, 0, 0), inner_(std::move(inner)), spent_(spent) {}
    const std::string& description() const override { return inner_->description(); }
    bool isPrepared() const override { return inner_->isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& f, int hint) override { inner_->prepareFilter(f, hint); }
    void resetFilter() override { inner_->resetFilter(); }
    pix::FormatDescriptionRef outputFormatDescription() const override { return inner_->outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return inner_->inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override {
        ScopedTimer timer(spent_);
        return inner_->renderPixelBuffer(input);
    }

private:
    std::shared_ptr<FilterRenderer> inner_;
    StageTime& spent_;
};

// Stands between the video data output and the manager to note when each
// frame arrives: the end of the camera's stage.
class ArrivalStamp : public capture::SampleBufferDelegate {
public:
    explicit ArrivalStamp(QuorinCameraFeedManager& manager) : manager_(manager) {}
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override {
        arrivedAt = nanosecondsNow();
        if (const auto& image = sample->imageBuffer()) {
            width = image->width();
            height = image->height();
        }
        manager_.didOutputSampleBuffer(output, sample, connection);
    }
    void didDropSampleBuffer(capture::Output& output, pix::MediaTime time, capture::Connection& connection,
                             capture::DropReason reason) override {
        ++drops;
        manager_.didDropSampleBuffer(output, time, connection, reason);
    }
    std::atomic<std::int64_t> arrivedAt{0};
    std::atomic<int> width{0}, height{0}, drops{0};

private:
    QuorinCameraFeedManager& manager_;
};

struct Row {
    std::string frameSize;
    std::string codec;
    double fps = 0;
    double camera = 0, look = 0, preview = 0, writer = 0, rest = 0;  // shares of the wall time
    std::int64_t delivered = 0, written = 0;
};
std::map<std::string, Row> rows;
std::vector<std::string> rowOrder;                        // as registered
std::map<std::string, std::string> lookDescriptions;      // by the look's name in the table

constexpr auto kSmall = capture::SessionPreset::hd1920x1080;
constexpr auto kLarge = capture::SessionPreset::hd3840x2160;
constexpr int kLookupLook = 66;  // a pure 3D-lookup colour look
constexpr int kBeautyLook = 55;
const std::string kLookupName = "lookup (66)";

std::string rowKey(capture::SessionPreset preset, const std::string& look) { return capture::name(preset) + " " + look; }

// The newest movie in the library and its video track.
std::optional<media::AssetTrack> writtenVideoTrack(photos::PhotoLibrary& library) {
    auto assets = library.fetchAssets().objects();
    if (assets.empty()) return std::nullopt;
    auto file = library.resourceFile(assets.back(), photos::ResourceType::video);
    if (!file) return std::nullopt;
    for (const auto& track : media::probeFile(file->path).tracks)
        if (track->mediaType == media::MediaType::video) return *track;
    return std::nullopt;
}

void framePath(benchmark::State& state, capture::SessionPreset preset, std::string lookName, int lookCode) {
    std::shared_ptr<FilterRenderer> look;
    if (lookCode) {
        look = makeFilterRenderer(lookCode);
        if (!look) return state.SkipWithError("no look with that code");
        lookDescriptions[lookName] = look->description();
    }
    // A fresh library per run: the newest movie is this run's.
    const auto data = fs::temp_directory_path() / ("quorin_bench_frame_path_" + foundation::makeUUIDString());
    foundation::setDataFolder(data);
    {
        dispatch::ManualClock clock;  // the recording waits for its encoder
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = makeDefaultSettings();
        S::defaultSettings.quorinModeTag = 5;  // video through the writer
        S::defaultSettings.selectedVideoPresetId = preset == kLarge ? 0 : 1;
        S::runTimeValues.selectedFrameRate = 30.0;
        S::runTimeValues.isLiveFilterSelected = true;  // with no renderer, the frame itself goes on
        S::runTimeValues.isWriterRecording = false;

        auto preview = std::make_shared<PreviewMetalView>();
        const auto& profile = foundation::deviceProfile();
        preview->setFrame(ui::Rect(0, 0, profile.screenWidth, profile.screenHeight));
        preview->setContentScaleFactor(profile.screenScale);
        preview->prepareDrawing();
        preview->setDrawing(true);

        auto outcome = std::make_shared<benchsupport::RecordingOutcomes>();
        auto library = photos::PhotoLibrary::shared();  // the one in the fresh data folder
        library->setAuthorizationAnswer(photos::AuthorizationStatus::authorized);
        StageTime cameraTime{0}, lookTime{0}, previewTime{0}, writerTime{0};
        {
            QuorinCameraFeedManager manager(preview, 1);
            manager.setDelegate(outcome);
            manager.setPhotoLibrary(library);
            manager.setUpCaptureSession();
            manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
            // The real recording, timed for the frames on the path (sound has its own queue).
            auto* video = manager.videoDataOutput().get();
            manager.setWriterAppend([&manager, &writerTime, video](const pix::SampleBufferRef& s, capture::Output* by,
                                                                   capture::Output& as, const pix::PixelBufferRef& b) {
                if (by == video || &as == video) {
                    ScopedTimer timer(writerTime);
                    manager.appendSampleToWriter(s, by, as, b);
                } else {
                    manager.appendSampleToWriter(s, by, as, b);
                }
            });
            if (look) manager.setVideoFilter(std::make_shared<TimedLook>(look, lookTime));
            manager.setPhotoFilter(nullptr);
            manager.startSession();
            manager.sessionQueue().sync([] {});
            ArrivalStamp stamp(manager);
            video->setSampleBufferDelegate(&stamp, &manager.dataOutputQueue());

            // Warm-up: buffer pools, the look's preparation, the preview's cache.
            manager.session().deliverFrames(3);
            preview->drawFrame();
            cameraTime = 0;
            lookTime = 0;
            previewTime = 0;
            writerTime = 0;

            S::runTimeValues.isWriterRecording = true;
            manager.startWriterRecording();
            std::int64_t delivered = 0;
            const auto start = nanosecondsNow();
            for (auto _ : state) {
                const auto asked = nanosecondsNow();
                if (manager.session().deliverFrames(1) == 1) {
                    ++delivered;
                    cameraTime += stamp.arrivedAt - asked;
                }
                ScopedTimer timer(previewTime);
                benchmark::DoNotOptimize(preview->drawFrame());
            }
            {
                ScopedTimer timer(writerTime);
                S::runTimeValues.isWriterRecording = false;
                manager.stopWriterRecording();
                if (!outcome->waitFor(1)) state.SkipWithError("the recording was not saved");
            }
            const double total = seconds(nanosecondsNow() - start);

            manager.stopSession();
            manager.sessionQueue().sync([] {});
            video->setSampleBufferDelegate(nullptr, nullptr);
            manager.dataOutputQueue().sync([] {});

            Row row;
            row.frameSize = std::to_string(stamp.width) + "x" + std::to_string(stamp.height);
            row.delivered = delivered;
            if (auto track = writtenVideoTrack(*library)) {
                row.codec = track->codec;
                row.written = track->sampleCount;
            }
            if (delivered > 0 && total > 0) {
                row.fps = delivered / total;
                row.camera = seconds(cameraTime) / total;
                row.look = seconds(lookTime) / total;
                row.preview = seconds(previewTime) / total;
                row.writer = seconds(writerTime) / total;
                row.rest = std::max(0.0, 1 - row.camera - row.look - row.preview - row.writer);
                state.counters["fps"] = row.fps;
                state.counters["written"] = static_cast<double>(row.written);
            }
            rows[rowKey(preset, lookName)] = row;
        }
        dispatch::drainMain();
        S::runTimeValues.isLiveFilterSelected = false;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

void registerAll() {
    struct Look {
        const char* name;
        int code;
    };
    const Look looks[] = {{"none", 0}, {kLookupName.c_str(), kLookupLook}, {"beauty (55)", kBeautyLook}};
    for (auto preset : {kSmall, kLarge}) {
        // Enough frames for a steady figure; the large frames are slower.
        const int frames = preset == kLarge ? 45 : 90;
        for (const auto& look : looks) {
            rowOrder.push_back(rowKey(preset, look.name));
            benchmark::RegisterBenchmark(("frame_path/" + capture::name(preset) + "/" + look.name).c_str(), framePath,
                                         preset, std::string(look.name), look.code)
                ->Iterations(frames)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

void printTable() {
    std::printf("\nframe path on %u cores; shares of the wall time; written: frames in the movie / frames delivered\n",
                std::thread::hardware_concurrency());
    std::printf("%-26s %-10s %-6s %6s %7s %7s %8s %7s %7s %10s\n", "preset, look", "frame", "codec", "fps",
                "camera", "look", "preview", "writer", "rest", "written");
    for (const auto& name : rowOrder) {
        auto found = rows.find(name);
        if (found == rows.end()) continue;
        const auto& r = found->second;
        std::printf("%-26s %-10s %-6s %6.1f %6.1f%% %6.1f%% %7.1f%% %6.1f%% %6.1f%% %5lld/%-4lld\n", name.c_str(),
                    r.frameSize.c_str(), r.codec.empty() ? "-" : r.codec.c_str(), r.fps, r.camera * 100, r.look * 100,
                    r.preview * 100, r.writer * 100, r.rest * 100, static_cast<long long>(r.written),
                    static_cast<long long>(r.delivered));
    }
    for (const auto& [name, description] : lookDescriptions) std::printf("look %s: %s\n", name.c_str(), description.c_str());
    const auto goal = rows.find(rowKey(kLarge, kLookupName));
    if (goal == rows.end()) {
        std::printf("\ngoal (%s at 30 fps with the lookup look): not measured\n", capture::name(kLarge).c_str());
        return;
    }
    const bool met = goal->second.fps >= 30 && goal->second.written == goal->second.delivered;
    std::printf("\ngoal (%s at 30 fps with the lookup look, every frame written): %s (%.1f fps)\n",
                capture::name(kLarge).c_str(), met ? "met" : "not met", goal->second.fps);
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printTable();
    benchmark::Shutdown();
    return 0;
}
