// The live frame path end to end on the simulated camera, as the camera
// screen runs it while recording a look: the camera makes a frame, the
// manager runs the live look, hands the result to the preview and appends it
// to its own movie writer; a display thread draws the newest frame in the
// preview 60 times a second, as the screen's display tick would. The frames
// run as a pipeline: the camera renders frame N + 1 while the look and the
// writer take frame N.
//
// The recording waits for its encoder rather than dropping frames (the
// session's waitWhenBusy policy), so every frame made is written and the
// frames per second say what the path sustains. Per frame size and look it
// reports the frames per second, frames written and dropped, and how busy
// each stage was (its time over the wall time; stages overlap, so the shares
// need not add up to 100%):
//   camera   the camera alone: the same frames made with nobody taking them;
//   look     the look's render call;
//   writer   the manager's appends (waiting when the encoder's input is
//            full) and the movie's finish;
//   preview  the display thread's draws.
// Beside it, the encoder alone: the same camera frames, already made,
// written by a movie writer with the codec the live path chose; the ratio
// says how close the path comes to the encoder's own limit. The movie is
// probed afterwards for its codec and picture count.
//
// A sensor fills the camera's buffers at no processor cost; the simulated
// camera renders each frame on the processor. Each path therefore runs twice:
// with the camera rendering live, and "replayed": the encoder alone's own
// pictures, made before the run, copied into the camera's buffers in place of
// the rendering, everything after running as live.
//
// Wall shares follow the machine's load. A second table gives the CPU time
// per frame (the process's, all threads), which the load hardly moves: each
// stage alone (the camera's frames or the replay's copies, the look on a kept
// frame, the encoder with its 4:2:0 conversion, one preview draw) and the
// whole path; the rest of the path is the hand-over and the queues. The
// path's CPU per frame also bounds the frames per second on idle cores:
// cores x 1000 / ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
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
#include "bench/process_time.h"
#include "bench/recording_outcomes.h"
#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "filters/factory/filter_factory.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/device_discovery.h"
#include "platform/capture/frame_replay.h"
#include "platform/capture/video_data_output.h"
#include "platform/capture/writer_append.h"
#include "platform/media/asset_writer.h"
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

// With QUORIN_BENCH_PROFILE_FIFO naming a profiler's control fifo (perf
// record --control fifo:NAME -D -1), the profile covers the timed runs only.
void profiling(bool on) {
    static std::FILE* control = [] {
        const char* name = std::getenv("QUORIN_BENCH_PROFILE_FIFO");
        return name && *name ? std::fopen(name, "w") : nullptr;
    }();
    if (!control) return;
    std::fputs(on ? "enable\n" : "disable\n", control);
    std::fflush(control);
}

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

// Stands between the video data output and the manager to note the frame
// size and count the frames the output drops.
class FrameWatch : public capture::SampleBufferDelegate {
public:
    explicit FrameWatch(QuorinCameraFeedManager& manager) : manager_(manager) {}
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override {
        if (const auto& image = sample->imageBuffer()) {
            width = image->width();
            height = image->height();
            std::lock_guard lock(mutex_);
            if (keep_) newest_ = image;
        }
        manager_.didOutputSampleBuffer(output, sample, connection);
    }
    void didDropSampleBuffer(capture::Output& output, pix::MediaTime time, capture::Connection& connection,
                             capture::DropReason reason) override {
        ++drops;
        manager_.didDropSampleBuffer(output, time, connection, reason);
    }
    std::atomic<int> width{0}, height{0}, drops{0};
    // The newest frame, for timing the look alone.
    pix::PixelBufferRef newest() {
        std::lock_guard lock(mutex_);
        return newest_;
    }
    void keepNewest(bool keep) {
        std::lock_guard lock(mutex_);
        keep_ = keep;
        if (!keep) newest_ = nullptr;
    }

private:
    QuorinCameraFeedManager& manager_;
    std::mutex mutex_;
    bool keep_ = true;
    pix::PixelBufferRef newest_;
};

struct Row {
    std::string frameSize;
    std::string source;  // the frame size, with kReplayed for replayed frames
    std::string codec;
    double fps = 0;
    double camera = 0, look = 0, preview = 0, writer = 0;  // busy shares of the wall time
    std::int64_t delivered = 0, written = 0, dropped = 0;
    int draws = 0;
    double cpuPerFrame = 0, lookCpuPerFrame = 0;  // ms of process CPU time
    double drawCpu = 0;                           // ms of process CPU time per preview draw
};
std::map<std::string, Row> rows;
std::vector<std::string> rowOrder;                        // as registered
std::map<std::string, std::string> lookDescriptions;      // by the look's name in the table
std::map<std::string, double> encoderAlone;               // frames per second, by frame size
std::map<std::string, double> cameraAlone;                // seconds per frame, by frame size
std::map<std::string, double> cameraAloneCpu;             // ms of CPU per frame, by frame size
std::map<std::string, double> encoderAloneCpu;            // ms of CPU per frame, by frame size

constexpr auto kSmall = capture::SessionPreset::hd1920x1080;
constexpr auto kLarge = capture::SessionPreset::hd3840x2160;
constexpr int kLookupLook = 66;  // a pure 3D-lookup colour look
constexpr int kBeautyLook = 55;
const std::string kLookupName = "lookup (66)";

// Rows and camera figures of runs fed by the replay carry this after their name.
const std::string kReplayed = " replayed";

std::string rowKey(capture::SessionPreset preset, const std::string& look, bool replayed) {
    return capture::name(preset) + " " + look + (replayed ? kReplayed : "");
}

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

// Eight pictures of the camera's at the preset's size, made once and kept:
// the frames the encoder alone writes and a replayed path plays back.
const std::vector<pix::PixelBufferRef>& cameraPictures(capture::SessionPreset preset) {
    static std::map<capture::SessionPreset, std::vector<pix::PixelBufferRef>> made;
    if (auto found = made.find(preset); found != made.end()) return found->second;
    auto& pictures = made[preset];
    dispatch::ManualClock clock;
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    auto device = capture::defaultDevice(capture::DeviceType::builtInWideAngleCamera, std::nullopt,
                                         capture::DevicePosition::back);
    if (!device) return pictures;
    auto camera = capture::DeviceInput::create(device);
    auto output = std::make_shared<capture::VideoDataOutput>();
    if (!camera || !session.addInput(*camera) || !session.setSessionPreset(preset) || !session.addOutput(output))
        return pictures;
    // As the live path's video output delivers them.
    output->connection(capture::MediaType::video)->setVideoOrientation(capture::VideoOrientation::portrait);
    struct Keep : capture::SampleBufferDelegate {
        std::vector<pix::PixelBufferRef>* pictures;
        void didOutputSampleBuffer(capture::Output&, const pix::SampleBufferRef& s, capture::Connection&) override {
            auto copy = pix::PixelBuffer::create(s->imageBuffer()->width(), s->imageBuffer()->height(),
                                                 pix::PixelFormat::bgra32);
            copy->copyFrom(*s->imageBuffer());
            pictures->push_back(copy);
        }
    } keep;
    keep.pictures = &pictures;
    dispatch::Queue queue("camera pictures");
    output->setSampleBufferDelegate(&keep, &queue);
    session.startRunning();
    session.deliverFrames(8);
    session.stopRunning();
    output->setSampleBufferDelegate(nullptr, nullptr);
    return pictures;
}

void framePath(benchmark::State& state, capture::SessionPreset preset, int frames, std::string lookName, int lookCode,
               bool replayed) {
    std::shared_ptr<capture::FrameReplay> replay;
    if (replayed) {
        replay = std::make_shared<capture::FrameReplay>(cameraPictures(preset));
        if (replay->size() == 0) return state.SkipWithError("no frames to replay");
    }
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
        dispatch::ManualClock clock;  // frames only when the bench asks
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
        StageTime lookTime{0}, previewTime{0}, writerTime{0};
        {
            QuorinCameraFeedManager manager(preview, 1);
            manager.setDelegate(outcome);
            manager.setPhotoLibrary(library);
            manager.setUpCaptureSession();
            manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
            if (replay) manager.session().setFrameReplay(replay);
            // Every frame made is written: a busy writer is waited for.
            manager.session().setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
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
            FrameWatch stamp(manager);
            video->setSampleBufferDelegate(&stamp, &manager.dataOutputQueue());

            // Warm-up: buffer pools, the look's preparation, the preview's cache.
            manager.session().deliverFrames(3);
            preview->drawFrame();
            lookTime = 0;
            writerTime = 0;

            // The camera alone (or the replay), once per frame size: a
            // delegate that lets each frame go.
            const std::string size = std::to_string(stamp.width) + "x" + std::to_string(stamp.height);
            const std::string source = size + (replay ? kReplayed : "");
            if (!cameraAlone.count(source)) {
                struct Discard : capture::SampleBufferDelegate {
                    void didOutputSampleBuffer(capture::Output&, const pix::SampleBufferRef&,
                                               capture::Connection&) override {}
                } discard;
                video->setSampleBufferDelegate(&discard, &manager.dataOutputQueue());
                const auto from = nanosecondsNow();
                const double cpuFrom = benchsupport::processMilliseconds();
                manager.session().deliverFrames(frames);
                cameraAlone[source] = seconds(nanosecondsNow() - from) / frames;
                cameraAloneCpu[source] = (benchsupport::processMilliseconds() - cpuFrom) / frames;
                video->setSampleBufferDelegate(&stamp, &manager.dataOutputQueue());
            }

            // The look alone on the newest frame, nothing else running.
            double lookCpu = 0;
            if (auto frame = stamp.newest(); look && frame) {
                constexpr int kLookRuns = 10;
                const double cpuFrom = benchsupport::processMilliseconds();
                for (int i = 0; i < kLookRuns; ++i) benchmark::DoNotOptimize(look->renderPixelBuffer(frame));
                lookCpu = (benchsupport::processMilliseconds() - cpuFrom) / kLookRuns;
            }
            // A preview draw alone: the newest frame into the view's drawable.
            double drawCpu = 0;
            if (auto frame = stamp.newest()) {
                constexpr int kDraws = 10;
                preview->setPixelBuffer(frame);
                const double cpuFrom = benchsupport::processMilliseconds();
                for (int i = 0; i < kDraws; ++i) preview->drawFrame();
                drawCpu = (benchsupport::processMilliseconds() - cpuFrom) / kDraws;
            }
            stamp.keepNewest(false);

            S::runTimeValues.isWriterRecording = true;
            manager.startWriterRecording();
            std::int64_t delivered = 0;
            std::atomic<bool> recording{true};
            std::atomic<int> draws{0};
            std::int64_t start = 0;
            double cpuStart = 0;
            for (auto _ : state) {
                profiling(true);
                start = nanosecondsNow();
                cpuStart = benchsupport::processMilliseconds();
                // The display: on each tick of 60 a second, the newest finished
                // frame when one came since the last draw, beside the path.
                std::thread display([&] {
                    auto next = Clock::now();
                    pix::PixelBufferRef shown;
                    while (recording) {
                        if (auto newest = preview->pixelBuffer(); newest && newest != shown) {
                            ScopedTimer timer(previewTime);
                            if (preview->drawFrame()) ++draws;
                            shown = std::move(newest);
                        }
                        next += std::chrono::microseconds(16667);
                        std::this_thread::sleep_until(next);
                    }
                });
                delivered = manager.session().deliverFrames(frames);
                {
                    ScopedTimer timer(writerTime);
                    S::runTimeValues.isWriterRecording = false;
                    manager.stopWriterRecording();
                    if (!outcome->waitFor(1)) state.SkipWithError("the recording was not saved");
                }
                recording = false;
                display.join();
            }
            profiling(false);
            const double total = seconds(nanosecondsNow() - start);
            const double cpuTotal = benchsupport::processMilliseconds() - cpuStart;

            manager.stopSession();
            manager.sessionQueue().sync([] {});
            video->setSampleBufferDelegate(nullptr, nullptr);
            manager.dataOutputQueue().sync([] {});

            Row row;
            row.frameSize = size;
            row.source = source;
            row.delivered = delivered;
            row.dropped = stamp.drops;
            row.draws = draws;
            row.lookCpuPerFrame = lookCpu;
            row.drawCpu = drawCpu;
            if (auto track = writtenVideoTrack(*library)) {
                row.codec = track->codec;
                row.written = track->sampleCount;
            }
            if (delivered > 0 && total > 0) {
                row.fps = delivered / total;
                row.camera = cameraAlone[source] * delivered / total;
                row.look = seconds(lookTime) / total;
                row.preview = seconds(previewTime) / total;
                row.writer = seconds(writerTime) / total;
                row.cpuPerFrame = cpuTotal / static_cast<double>(delivered);
                state.counters["fps"] = row.fps;
                state.counters["written"] = static_cast<double>(row.written);
            }
            rows[rowKey(preset, lookName, replayed)] = row;
        }
        dispatch::drainMain();
        S::runTimeValues.isLiveFilterSelected = false;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

// The encoder alone: `frames` of the camera's pictures (eight made once,
// taken in turn), written by a live-recording writer with the codec the
// live path chose at that size, as fast as it takes them.
void encoderAloneRun(benchmark::State& state, capture::SessionPreset preset, int frames) {
    const auto& pictures = cameraPictures(preset);
    if (pictures.empty()) return state.SkipWithError("no frames");
    const auto data = fs::temp_directory_path() / ("quorin_bench_encoder_" + foundation::makeUUIDString());
    fs::create_directories(data);
    dispatch::ManualClock clock;
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    capture::Session session;
    auto device = capture::defaultDevice(capture::DeviceType::builtInWideAngleCamera, std::nullopt,
                                         capture::DevicePosition::back);
    if (!device) return state.SkipWithError("no camera");
    auto camera = capture::DeviceInput::create(device);
    auto output = std::make_shared<capture::VideoDataOutput>();
    if (!camera || !session.addInput(*camera) || !session.setSessionPreset(preset) || !session.addOutput(output))
        return state.SkipWithError("no camera session");
    output->connection(capture::MediaType::video)->setVideoOrientation(capture::VideoOrientation::portrait);
    const int width = pictures[0]->width(), height = pictures[0]->height();
    auto settings = output->recommendedVideoSettingsForAssetWriter(media::FileType::quickTimeMovie);
    double spent = 0, cpu = 0;
    for (auto _ : state) {
        auto writer = *media::AssetWriter::make(data / "alone.mov", media::FileType::quickTimeMovie);
        auto input = media::AssetWriterInput::video(settings);
        input->setExpectsMediaDataInRealTime(true);
        writer->add(input);  // one movie of `frames` pictures is the run
        profiling(true);
        const auto from = nanosecondsNow();
        const double cpuFrom = benchsupport::processMilliseconds();
        writer->startWriting();
        writer->startSession(pix::MediaTime::zero());
        for (int i = 0; i < frames; ++i) {
            auto sample = pix::SampleBuffer::video(
                pictures[i % pictures.size()],
                {pix::MediaTime::make(1, 30), pix::MediaTime::make(i, 30), pix::MediaTime::invalid()});
            capture::appendLiveSample(*writer, *input, sample, capture::LateFramePolicy::waitWhenBusy);
        }
        input->markAsFinished();
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        writer->finishWriting([&] {
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
        spent = seconds(nanosecondsNow() - from);
        cpu = benchsupport::processMilliseconds() - cpuFrom;
        profiling(false);
    }
    encoderAlone[std::to_string(width) + "x" + std::to_string(height)] = frames / spent;
    encoderAloneCpu[std::to_string(width) + "x" + std::to_string(height)] = cpu / frames;
    state.counters["fps"] = frames / spent;
    state.counters["cpu_ms"] = cpu / frames;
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
        const int frames = preset == kLarge ? 120 : 240;
        benchmark::RegisterBenchmark(("encoder_alone/" + capture::name(preset)).c_str(), encoderAloneRun, preset,
                                     frames)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // Each look with the camera rendering live, then on the encoder's
        // pictures replayed (the camera's rendering out of the path).
        for (const auto& look : looks) {
            for (bool replayed : {false, true}) {
                rowOrder.push_back(rowKey(preset, look.name, replayed));
                const std::string name =
                    "frame_path/" + capture::name(preset) + "/" + look.name + (replayed ? "/replayed" : "");
                benchmark::RegisterBenchmark(name.c_str(), framePath, preset, frames, std::string(look.name),
                                             look.code, replayed)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
}

void printTable() {
    std::printf("\nframe path on %u cores, pipelined, every frame written (the writer is waited for);\n"
                "stages: busy time over the wall time (they overlap); written: frames in the movie / frames made;\n"
                "draws: frames the display showed; replayed: the encoder's pictures, made before the run, copied\n"
                "into the camera's buffers in place of its rendering (camera: that copy)\n",
                std::thread::hardware_concurrency());
    std::printf("%-33s %-10s %-6s %6s %8s %7s %7s %8s %7s %10s %7s %8s %6s\n", "preset, look", "frame", "codec", "fps",
                "encoder", "camera", "look", "preview", "writer", "written", "dropped", "vs enc.", "draws");
    for (const auto& name : rowOrder) {
        auto found = rows.find(name);
        if (found == rows.end()) continue;
        const auto& r = found->second;
        const double alone = encoderAlone.count(r.frameSize) ? encoderAlone[r.frameSize] : 0;
        std::printf("%-33s %-10s %-6s %6.1f %8.1f %6.1f%% %6.1f%% %7.1f%% %6.1f%% %5lld/%-4lld %7lld %7.2fx %6d\n",
                    name.c_str(), r.frameSize.c_str(), r.codec.empty() ? "-" : r.codec.c_str(), r.fps, alone,
                    r.camera * 100, r.look * 100, r.preview * 100, r.writer * 100, static_cast<long long>(r.written),
                    static_cast<long long>(r.delivered), static_cast<long long>(r.dropped + r.delivered - r.written),
                    alone > 0 ? r.fps / alone : 0.0, r.draws);
    }
    for (const auto& [source, perFrame] : cameraAlone)
        std::printf("camera alone %s: %.1f fps\n", source.c_str(), perFrame > 0 ? 1 / perFrame : 0.0);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\nCPU time per frame, ms (process CPU, all threads): each stage alone (preview: one draw, its share\n"
                "of a frame in brackets, as the path drew), the path, the rest of the path (hand-over, queues);\n"
                "bound: the path's frames per second on %u idle cores (%u x 1000 / path ms)\n",
                cores, cores);
    std::printf("%-33s %8s %8s %8s %15s %8s %8s %8s\n", "preset, look", "camera", "look", "encoder", "preview", "path",
                "rest", "bound");
    for (const auto& name : rowOrder) {
        auto found = rows.find(name);
        if (found == rows.end() || found->second.cpuPerFrame <= 0) continue;
        const auto& r = found->second;
        const double camera = cameraAloneCpu.count(r.source) ? cameraAloneCpu[r.source] : 0;
        const double encoder = encoderAloneCpu.count(r.frameSize) ? encoderAloneCpu[r.frameSize] : 0;
        const double preview = r.delivered > 0 ? r.drawCpu * r.draws / static_cast<double>(r.delivered) : 0;
        const double rest = r.cpuPerFrame - camera - r.lookCpuPerFrame - encoder - preview;
        std::printf("%-33s %8.1f %8.1f %8.1f %6.1f (%6.1f) %8.1f %8.1f %8.1f\n", name.c_str(), camera,
                    r.lookCpuPerFrame, encoder, r.drawCpu, preview, r.cpuPerFrame, rest, cores * 1000.0 / r.cpuPerFrame);
    }
    for (const auto& [name, description] : lookDescriptions) std::printf("look %s: %s\n", name.c_str(), description.c_str());
    // The path against the encoder alone on the same frames, at 4K.
    for (bool replayed : {false, true}) {
        for (const char* look : {"none", kLookupName.c_str()}) {
            auto found = rows.find(rowKey(kLarge, look, replayed));
            if (found == rows.end() || !encoderAlone.count(found->second.frameSize)) continue;
            const double ratio = found->second.fps / encoderAlone[found->second.frameSize];
            std::printf("%s%s, look %s: %.2fx the encoder alone (goal 0.9x): %s\n", capture::name(kLarge).c_str(),
                        replayed ? kReplayed.c_str() : " live", look, ratio, ratio >= 0.9 ? "met" : "not met");
        }
    }
    const auto goal = rows.find(rowKey(kLarge, kLookupName, false));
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
