// The live frame path end to end on the simulated camera, as the camera
// screen runs it while recording a look: the camera makes a frame, the
// manager runs the live look, hands the result to the preview and appends it
// to its own movie writer; a display thread draws the newest frame in the
// preview on the view's display clock (PreviewMetalView's refresh rate), as
// the screen's display tick would. The frames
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
// says how close the path comes to the encoder's own limit. The encoder's
// rate swings with the machine, so each path row runs in rounds, each an
// encoder-alone recording then the path's own: the table gives the medians
// and the median of the rounds' ratios with their range. Each movie is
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
// path's CPU per frame also bounds the frames per second on the idle cores
// the process may run on (its affinity): cores x 1000 / ms. Beside it, the path's CPU beyond the encoder's against
// the CPU a frame that the cores the encoder alone leaves idle give at 0.9x
// its rate: where it is more, no scheduling reaches 0.9x. "All busy" is the
// encoder's CPU over the path's: the ratio the path comes to when no core is
// idle, as on a machine shared with other work, where every stage's CPU
// comes out of the time the encoder alone had. The machine's load average
// at the end of each round says which of the two a row's ratio reflects.
//
// preview_draw rows time one preview draw alone (CPU per draw and per pixel
// of the drawable).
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
#include <utility>
#include <vector>

#include "app/core/default_settings_store.h"
#include "bench/process_time.h"
#include "bench/recording_outcomes.h"
#include "bench/usable_cores.h"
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

// One recording of the encoder alone.
struct EncoderRound {
    double fps = 0, cpuPerFrame = 0;  // ms of process CPU
};
struct Row {
    std::string frameSize;
    std::string source;  // the frame size, with kReplayed for replayed frames
    std::string codec;
    double fps = 0;                         // the median round's
    std::vector<double> roundFps, encoderFps;  // each round: the path, the encoder alone just before it
    std::vector<double> loads;                 // each round: the machine's load average as it ended
    double camera = 0, look = 0, preview = 0, writer = 0;  // busy shares of the wall time
    std::int64_t delivered = 0, written = 0, dropped = 0;
    int draws = 0;
    double cpuPerFrame = 0, lookCpuPerFrame = 0;  // ms of process CPU time
    double drawCpu = 0;                           // ms of process CPU time per preview draw
};
std::map<std::string, Row> rows;
std::vector<std::string> rowOrder;                        // as registered
std::map<std::string, std::string> lookDescriptions;      // by the look's name in the table
std::map<std::string, std::vector<EncoderRound>> encoderRounds;  // every round, by frame size
std::map<std::string, double> cameraAlone;                // seconds per frame, by frame size
std::map<std::string, double> cameraAloneCpu;             // ms of CPU per frame, by frame size
std::map<std::string, double> previewDrawCpu;             // ms of CPU per draw alone, by preset

// The machine's load average over the last minute: runnable threads of
// every process, this one's included.
double machineLoad() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : 0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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

// The back camera at the preset's size in `session`, with a video output
// turned as the live path's delivers its frames; none when the session
// refuses them.
std::shared_ptr<capture::VideoDataOutput> liveVideoOutput(capture::Session& session, capture::SessionPreset preset) {
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    auto device = capture::defaultDevice(capture::DeviceType::builtInWideAngleCamera, std::nullopt,
                                         capture::DevicePosition::back);
    if (!device) return nullptr;
    auto camera = capture::DeviceInput::create(device);
    auto output = std::make_shared<capture::VideoDataOutput>();
    if (!camera || !session.addInput(*camera) || !session.setSessionPreset(preset) || !session.addOutput(output))
        return nullptr;
    output->connection(capture::MediaType::video)->setVideoOrientation(capture::VideoOrientation::portrait);
    return output;
}

// Eight pictures of the camera's at the preset's size, made once and kept:
// the frames the encoder alone writes and a replayed path plays back.
const std::vector<pix::PixelBufferRef>& cameraPictures(capture::SessionPreset preset) {
    static std::map<capture::SessionPreset, std::vector<pix::PixelBufferRef>> made;
    if (auto found = made.find(preset); found != made.end()) return found->second;
    auto& pictures = made[preset];
    dispatch::ManualClock clock;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    const auto output = liveVideoOutput(session, preset);
    if (!output) return pictures;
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

// The writer settings the live path chooses at the preset's size (with the
// camera's frame rate), made once before any manager runs.
const std::optional<media::VideoSettings>& liveWriterSettings(capture::SessionPreset preset) {
    static std::map<capture::SessionPreset, std::optional<media::VideoSettings>> made;
    if (auto found = made.find(preset); found != made.end()) return found->second;
    auto& settings = made[preset];
    dispatch::ManualClock clock;
    capture::Session session;
    const auto output = liveVideoOutput(session, preset);
    if (!output) return settings;
    settings = output->recommendedVideoSettingsForAssetWriter(media::FileType::quickTimeMovie);
    return settings;
}

// One round of the encoder alone: `frames` of the camera's pictures (eight
// made once, taken in turn) written into `file` by a live-recording writer
// with the live path's settings, as fast as it takes them.
std::optional<EncoderRound> encodeAlone(capture::SessionPreset preset, int frames, const fs::path& file) {
    const auto& pictures = cameraPictures(preset);
    const auto& settings = liveWriterSettings(preset);
    if (pictures.empty() || !settings) return std::nullopt;
    auto writer = media::AssetWriter::make(file, media::FileType::quickTimeMovie);
    if (!writer) return std::nullopt;
    auto input = media::AssetWriterInput::video(*settings);
    input->setExpectsMediaDataInRealTime(true);
    (*writer)->add(input);
    const auto from = nanosecondsNow();
    const double cpuFrom = benchsupport::processMilliseconds();
    (*writer)->startWriting();
    (*writer)->startSession(pix::MediaTime::zero());
    for (int i = 0; i < frames; ++i) {
        auto sample = pix::SampleBuffer::video(
            pictures[static_cast<std::size_t>(i) % pictures.size()],
            {pix::MediaTime::make(1, 30), pix::MediaTime::make(i, 30), pix::MediaTime::invalid()});
        capture::appendLiveSample(**writer, *input, sample, capture::LateFramePolicy::waitWhenBusy);
    }
    input->markAsFinished();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    (*writer)->finishWriting([&] {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    const double spent = seconds(nanosecondsNow() - from);
    const double cpu = benchsupport::processMilliseconds() - cpuFrom;
    std::error_code ec;
    fs::remove(file, ec);
    return EncoderRound{frames / spent, cpu / frames};
}

// The encoder alone, one round on its own.
void encoderAloneRun(benchmark::State& state, capture::SessionPreset preset, int frames) {
    if (cameraPictures(preset).empty() || !liveWriterSettings(preset)) return state.SkipWithError("no camera");
    const auto data = fs::temp_directory_path() / ("quorin_bench_encoder_" + foundation::makeUUIDString());
    fs::create_directories(data);
    std::optional<EncoderRound> round;
    for (auto _ : state) {
        profiling(true);
        round = encodeAlone(preset, frames, data / "alone.mov");
        profiling(false);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    if (!round) return state.SkipWithError("no camera pictures or writer");
    const auto& picture = cameraPictures(preset).front();
    encoderRounds[std::to_string(picture->width()) + "x" + std::to_string(picture->height())].push_back(*round);
    state.counters["fps"] = round->fps;
    state.counters["cpu_ms"] = round->cpuPerFrame;
}

void framePath(benchmark::State& state, capture::SessionPreset preset, int frames, int rounds, std::string lookName,
               int lookCode, bool replayed) {
    // Made before the manager's session, which they would disturb.
    if (cameraPictures(preset).empty() || !liveWriterSettings(preset)) return state.SkipWithError("no camera");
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

            // Rounds: the encoder alone on the camera's pictures, then the
            // path's own recording of as many frames; each ratio is a path
            // round over the encoder round just before it, so both sides
            // see the same load.
            Row row;
            std::int64_t spent = 0;  // ns, the path's rounds
            double cpuTotal = 0;
            std::atomic<int> draws{0};
            for (auto _ : state) {
                for (int round = 0; round < rounds; ++round) {
                    const auto alone = encodeAlone(preset, frames, data / "alone.mov");
                    if (!alone) return state.SkipWithError("the encoder alone did not run");
                    encoderRounds[size].push_back(*alone);

                    S::runTimeValues.isWriterRecording = true;
                    manager.startWriterRecording();
                    std::atomic<bool> recording{true};
                    profiling(true);
                    const auto start = nanosecondsNow();
                    const double cpuStart = benchsupport::processMilliseconds();
                    // The display: on each tick of the view's display clock,
                    // the newest finished frame when one came since the last
                    // draw, beside the path.
                    std::thread display([&] {
                        const auto tick = std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(1.0 / PreviewMetalView::preferredFramesPerSecond));
                        auto next = Clock::now();
                        pix::PixelBufferRef shown;
                        while (recording) {
                            if (auto newest = preview->pixelBuffer(); newest && newest != shown) {
                                ScopedTimer timer(previewTime);
                                if (preview->drawFrame()) ++draws;
                                shown = std::move(newest);
                            }
                            next += tick;
                            std::this_thread::sleep_until(next);
                        }
                    });
                    const std::int64_t delivered = manager.session().deliverFrames(frames);
                    {
                        ScopedTimer timer(writerTime);
                        S::runTimeValues.isWriterRecording = false;
                        manager.stopWriterRecording();
                        if (!outcome->waitFor(round + 1)) state.SkipWithError("the recording was not saved");
                    }
                    recording = false;
                    display.join();
                    const std::int64_t wall = nanosecondsNow() - start;
                    cpuTotal += benchsupport::processMilliseconds() - cpuStart;
                    profiling(false);
                    spent += wall;
                    row.delivered += delivered;
                    if (auto track = writtenVideoTrack(*library)) {
                        row.codec = track->codec;
                        row.written += track->sampleCount;
                    }
                    if (wall > 0) {
                        row.roundFps.push_back(delivered / seconds(wall));
                        row.encoderFps.push_back(alone->fps);
                        row.loads.push_back(machineLoad());
                    }
                }
            }
            const double total = seconds(spent);

            manager.stopSession();
            manager.sessionQueue().sync([] {});
            video->setSampleBufferDelegate(nullptr, nullptr);
            manager.dataOutputQueue().sync([] {});

            row.frameSize = size;
            row.source = source;
            row.dropped = stamp.drops;
            row.draws = draws;
            row.lookCpuPerFrame = lookCpu;
            row.drawCpu = drawCpu;
            if (row.delivered > 0 && total > 0) {
                row.fps = median(row.roundFps);
                row.camera = cameraAlone[source] * row.delivered / total;
                row.look = seconds(lookTime) / total;
                row.preview = seconds(previewTime) / total;
                row.writer = seconds(writerTime) / total;
                row.cpuPerFrame = cpuTotal / static_cast<double>(row.delivered);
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

// One preview draw alone: a camera picture fitted into the preview of the
// phone's screen, as the display draws it, nothing else running. Counters:
// process CPU per draw and per pixel of the drawable.
void previewDraw(benchmark::State& state, capture::SessionPreset preset) {
    const auto& pictures = cameraPictures(preset);
    if (pictures.empty()) return state.SkipWithError("no frames");
    foundation::setDeviceProfile("pro");
    const auto& profile = foundation::deviceProfile();
    auto preview = std::make_shared<PreviewMetalView>();
    preview->setFrame(ui::Rect(0, 0, profile.screenWidth, profile.screenHeight));
    preview->setContentScaleFactor(profile.screenScale);
    preview->prepareDrawing();
    preview->setDrawing(true);
    preview->setPixelBuffer(pictures[0]);
    preview->drawFrame();  // the drawables and the geometry
    std::int64_t draws = 0;
    const double cpuFrom = benchsupport::processMilliseconds();
    profiling(true);
    for (auto _ : state) {
        preview->setPixelBuffer(pictures[static_cast<std::size_t>(draws) % pictures.size()]);
        benchmark::DoNotOptimize(preview->drawFrame());
        ++draws;
    }
    profiling(false);
    const double cpu = (benchsupport::processMilliseconds() - cpuFrom) / static_cast<double>(std::max<std::int64_t>(1, draws));
    const auto& drawable = preview->currentDrawable();
    const double pixels = drawable ? static_cast<double>(drawable->width()) * drawable->height() : 1;
    state.counters["cpu_ms"] = cpu;
    state.counters["cpu_ns_px"] = cpu * 1e6 / pixels;
    previewDrawCpu[capture::name(preset)] = cpu;
}

void registerAll() {
    struct Look {
        const char* name;
        int code;
    };
    const Look looks[] = {{"none", 0}, {kLookupName.c_str(), kLookupLook}, {"beauty (55)", kBeautyLook}};
    for (auto preset : {kSmall, kLarge}) {
        // Each movie as long as the rate must hold for (300 frames, 10 s at
        // 30 fps); rounds per path row, each beside its own encoder-alone round.
        const int frames = 300, rounds = 3;
        benchmark::RegisterBenchmark(("encoder_alone/" + capture::name(preset)).c_str(), encoderAloneRun, preset,
                                     frames)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("preview_draw/" + capture::name(preset)).c_str(), previewDraw, preset)
            ->Iterations(preset == kLarge ? 60 : 120)
            ->Unit(benchmark::kMillisecond);
        // Each look with the camera rendering live, then on the encoder's
        // pictures replayed (the camera's rendering out of the path).
        for (const auto& look : looks) {
            for (bool replayed : {false, true}) {
                rowOrder.push_back(rowKey(preset, look.name, replayed));
                const std::string name =
                    "frame_path/" + capture::name(preset) + "/" + look.name + (replayed ? "/replayed" : "");
                benchmark::RegisterBenchmark(name.c_str(), framePath, preset, frames, rounds, std::string(look.name),
                                             look.code, replayed)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
}

// Each round's path over its encoder-alone round: the median and the range.
struct Ratios {
    double median = 0, low = 0, high = 0;
};
Ratios roundRatios(const Row& row) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < row.roundFps.size() && i < row.encoderFps.size(); ++i)
        if (row.encoderFps[i] > 0) ratios.push_back(row.roundFps[i] / row.encoderFps[i]);
    if (ratios.empty()) return {};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {median(ratios), *low, *high};
}

// The encoder alone's CPU per frame: the median of every round at that size.
double encoderCpu(const std::string& frameSize) {
    auto found = encoderRounds.find(frameSize);
    if (found == encoderRounds.end()) return 0;
    std::vector<double> cpu;
    for (const auto& round : found->second) cpu.push_back(round.cpuPerFrame);
    return median(cpu);
}

void printTable() {
    std::printf("\nframe path on %u cores (the process's affinity, of %u hardware threads), pipelined,\n"
                "every frame written (the writer is waited for);\n"
                "stages: busy time over the wall time (they overlap); written: frames in the movie / frames made;\n"
                "draws: frames the display showed; replayed: the encoder's pictures, made before the run, copied\n"
                "into the camera's buffers in place of its rendering (camera: that copy)\n",
                benchsupport::usableCores(), std::thread::hardware_concurrency());
    std::printf("fps, encoder: medians of the rounds; vs enc.: the median of each round's path over the encoder\n"
                "alone just before it, and its range; load: the machine's load average (runnable threads, every\n"
                "process) as the rounds ended, their median: above the machine's %u hardware threads, every core\n"
                "is shared with other work and the ratios follow CPU time per frame (see 'all busy' below)\n",
                std::thread::hardware_concurrency());
    std::printf("%-33s %-10s %-6s %6s %8s %7s %7s %8s %7s %10s %7s %8s %11s %6s %6s\n", "preset, look", "frame",
                "codec", "fps", "encoder", "camera", "look", "preview", "writer", "written", "dropped", "vs enc.", "range",
                "draws", "load");
    for (const auto& name : rowOrder) {
        auto found = rows.find(name);
        if (found == rows.end()) continue;
        const auto& r = found->second;
        const auto ratio = roundRatios(r);
        std::printf("%-33s %-10s %-6s %6.1f %8.1f %6.1f%% %6.1f%% %7.1f%% %6.1f%% %5lld/%-4lld %7lld %7.2fx %4.2f-%4.2fx "
                    "%6d %6.1f\n",
                    name.c_str(), r.frameSize.c_str(), r.codec.empty() ? "-" : r.codec.c_str(), r.fps,
                    median(r.encoderFps), r.camera * 100, r.look * 100, r.preview * 100, r.writer * 100,
                    static_cast<long long>(r.written), static_cast<long long>(r.delivered),
                    static_cast<long long>(r.dropped + r.delivered - r.written), ratio.median, ratio.low, ratio.high,
                    r.draws, median(r.loads));
    }
    for (const auto& [source, perFrame] : cameraAlone)
        std::printf("camera alone %s: %.1f fps\n", source.c_str(), perFrame > 0 ? 1 / perFrame : 0.0);

    const unsigned cores = benchsupport::usableCores();
    std::printf("\nCPU time per frame, ms (process CPU, all threads): each stage alone (encoder: median of every\n"
                "round at that size; preview: one draw, its share of a frame in brackets, as the path drew), the path,\n"
                "the rest of the path (hand-over, queues); bound: the path's frames per second on %u idle cores\n"
                "(%u x 1000 / path ms); beyond: the path's CPU beyond the encoder's; room: what the cores the encoder\n"
                "alone leaves idle give a frame at 0.9x its median rate (beyond <= room, or 0.9x cannot be met);\n"
                "all busy: encoder / path, the ratio to the encoder alone when no core is idle (every stage's CPU\n"
                "then comes out of the time the encoder alone had for itself, as on a loaded machine)\n",
                cores, cores);
    std::printf("%-33s %8s %8s %8s %15s %8s %8s %8s %8s %8s %9s\n", "preset, look", "camera", "look", "encoder",
                "preview", "path", "rest", "bound", "beyond", "room", "all busy");
    for (const auto& name : rowOrder) {
        auto found = rows.find(name);
        if (found == rows.end() || found->second.cpuPerFrame <= 0) continue;
        const auto& r = found->second;
        const double camera = cameraAloneCpu.count(r.source) ? cameraAloneCpu[r.source] : 0;
        const double encoder = encoderCpu(r.frameSize);
        const double preview = r.delivered > 0 ? r.drawCpu * r.draws / static_cast<double>(r.delivered) : 0;
        const double rest = r.cpuPerFrame - camera - r.lookCpuPerFrame - encoder - preview;
        // Cores the encoder alone keeps busy at its median rate; the rest,
        // shared among 0.9x as many frames a second.
        const double encoderRate = median(r.encoderFps);
        const double room = encoderRate > 0 ? (cores - encoder * encoderRate / 1000) * 1000 / (0.9 * encoderRate) : 0;
        std::printf("%-33s %8.1f %8.1f %8.1f %6.1f (%6.1f) %8.1f %8.1f %8.1f %8.1f %8.1f %8.2fx\n", name.c_str(),
                    camera, r.lookCpuPerFrame, encoder, r.drawCpu, preview, r.cpuPerFrame, rest,
                    cores * 1000.0 / r.cpuPerFrame, r.cpuPerFrame - encoder, room, encoder / r.cpuPerFrame);
    }
    for (const auto& [size, draw] : previewDrawCpu) std::printf("preview draw alone %s: %.2f ms\n", size.c_str(), draw);
    for (const auto& [name, description] : lookDescriptions) std::printf("look %s: %s\n", name.c_str(), description.c_str());
    // The path against the encoder alone on the same frames: at 4K, and
    // with beauty at 1080p; with the machine's load, which tells whether the
    // path had idle cores to overlap its stages on.
    const std::pair<capture::SessionPreset, std::string> against[] = {
        {kLarge, "none"}, {kLarge, kLookupName}, {kSmall, "beauty (55)"}};
    for (bool replayed : {false, true}) {
        for (const auto& [preset, look] : against) {
            auto found = rows.find(rowKey(preset, look, replayed));
            if (found == rows.end() || found->second.roundFps.empty()) continue;
            const auto ratio = roundRatios(found->second);
            std::printf("%s%s, look %s: %.2fx the encoder alone (median of %zu rounds, %.2f-%.2fx; goal 0.9x): %s "
                        "(machine load %.1f on %u hardware threads)\n",
                        capture::name(preset).c_str(), replayed ? kReplayed.c_str() : " live", look.c_str(),
                        ratio.median, found->second.roundFps.size(), ratio.low, ratio.high,
                        ratio.median >= 0.9 ? "met" : "not met", median(found->second.loads),
                        std::thread::hardware_concurrency());
        }
    }
    // The rate goals, held by every round's movie (each `frames` long), live.
    auto goal = [&](capture::SessionPreset preset, const std::string& look, double fps) {
        const auto found = rows.find(rowKey(preset, look, false));
        if (found == rows.end() || found->second.roundFps.empty()) {
            std::printf("goal (%s at %.0f fps with the look %s): not measured\n", capture::name(preset).c_str(), fps,
                        look.c_str());
            return;
        }
        const Row& r = found->second;
        const double slowest = *std::min_element(r.roundFps.begin(), r.roundFps.end());
        const bool met = slowest >= fps && r.written == r.delivered;
        std::printf("goal (%s at %.0f fps with the look %s, every frame written): %s (slowest of %zu movies %.1f fps, "
                    "%lld/%lld written)\n",
                    capture::name(preset).c_str(), fps, look.c_str(), met ? "met" : "not met", r.roundFps.size(), slowest,
                    static_cast<long long>(r.written), static_cast<long long>(r.delivered));
    };
    std::printf("\n");
    goal(kLarge, kLookupName, 30);
    goal(kSmall, "beauty (55)", 60);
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
