// The live frame path end to end on the simulated camera: the camera makes a
// frame, the manager runs the look, hands the result to the preview and to
// the recording seam. Per frame size and look it reports the sustained frames
// per second and the share of each stage: the camera's frame, the look, and
// the rest of the path (preview hand-off, recording, bookkeeping).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/default_settings.h"
#include "capture/capture_values.h"
#include "capture/quorin_camera_feed_manager.h"
#include "filters/core/monochrome_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"

namespace {

using namespace quorin;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the look it wraps.
class TimedRenderer : public FilterRenderer {
public:
    explicit TimedRenderer(std::shared_ptr<FilterRenderer> inner) : FilterRenderer(1, 0, 0), inner_(std::move(inner)) {}
    const std::string& description() const override { return inner_->description(); }
    bool isPrepared() const override { return inner_->isPrepared(); }
    void prepareFilter(const pix::FormatDescriptionRef& f, int hint) override { inner_->prepareFilter(f, hint); }
    void resetFilter() override { inner_->resetFilter(); }
    pix::FormatDescriptionRef outputFormatDescription() const override { return inner_->outputFormatDescription(); }
    pix::FormatDescriptionRef inputFormatDescription() const override { return inner_->inputFormatDescription(); }
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override {
        auto start = Clock::now();
        auto out = inner_->renderPixelBuffer(input);
        spent += Clock::now() - start;
        return out;
    }
    Clock::duration spent{};

private:
    std::shared_ptr<FilterRenderer> inner_;
};

struct Figures {
    double fps = 0, camera = 0, look = 0, rest = 0;
};
std::map<std::string, Figures> figures;

void framePath(benchmark::State& state, capture::SessionPreset preset, std::string lookName,
               std::function<std::shared_ptr<FilterRenderer>()> makeLook) {
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    MainSettings::defaultSettings.quorinModeTag = 5;
    MainSettings::defaultSettings.selectedVideoPresetId = preset == capture::SessionPreset::hd3840x2160 ? 0 : 1;
    MainSettings::isWriterRecording = true;
    // With the look selected but no renderer, the frame itself goes to the preview.
    MainSettings::isLiveFilterSelected = true;
    auto preview = std::make_shared<PreviewMetalView>();
    QuorinCameraFeedManager manager(preview, 1);
    manager.setUpCaptureSession();
    manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    manager.setWriterAppend([](const pix::SampleBufferRef& s, capture::Output*, capture::Output&,
                               const pix::PixelBufferRef& b) { benchmark::DoNotOptimize(s.get() && b.get()); });
    std::shared_ptr<TimedRenderer> look;
    if (auto inner = makeLook()) look = std::make_shared<TimedRenderer>(inner);
    manager.setVideoFilter(look);
    manager.setPhotoFilter(nullptr);
    manager.startSession();
    manager.sessionQueue().sync([] {});
    manager.session().deliverFrames(3);  // warm-up: pools and preparation
    if (look) look->spent = {};
    std::int64_t frames = 0;
    auto start = Clock::now();
    for (auto _ : state) frames += manager.session().deliverFrames(1);
    const double total = seconds(Clock::now() - start);
    manager.stopSession();
    manager.sessionQueue().sync([] {});
    MainSettings::isLiveFilterSelected = false;
    MainSettings::isWriterRecording = false;
    if (frames == 0) return;
    state.counters["fps"] = frames / total;
    // The camera's share comes from its own run (cameraOnly); the look's from its wrapper.
    Figures f;
    f.fps = frames / total;
    f.look = look ? seconds(look->spent) / total : 0;
    figures[capture::name(preset) + " " + lookName] = f;
}

// The simulated camera alone: frames to an output without a delegate.
void cameraOnly(benchmark::State& state, capture::SessionPreset preset) {
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    capture::Session session;
    auto input = capture::DeviceInput::create(
        capture::defaultDevice(capture::DeviceType::builtInWideAngleCamera, capture::MediaType::video,
                               capture::DevicePosition::back));
    session.addInput(*input);
    session.setSessionPreset(preset);
    auto output = std::make_shared<capture::VideoDataOutput>();
    session.addOutput(output);
    class Sink : public capture::SampleBufferDelegate {
        void didOutputSampleBuffer(capture::Output&, const pix::SampleBufferRef&, capture::Connection&) override {}
    } sink;
    dispatch::Queue queue("bench camera");
    output->setSampleBufferDelegate(&sink, &queue);
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    session.startRunning();
    session.deliverFrames(3);
    std::int64_t frames = 0;
    auto start = Clock::now();
    for (auto _ : state) frames += session.deliverFrames(1);
    const double total = seconds(Clock::now() - start);
    session.stopRunning();
    output->setSampleBufferDelegate(nullptr, nullptr);
    if (frames) figures[capture::name(preset) + " camera"].fps = frames / total;
}

const capture::SessionPreset presets[] = {capture::SessionPreset::hd1920x1080, capture::SessionPreset::hd3840x2160};

void registerAll() {
    for (auto preset : presets) {
        const auto size = capture::name(preset);
        benchmark::RegisterBenchmark(("camera/" + size).c_str(), cameraOnly, preset)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("path/" + size + "/none").c_str(), framePath, preset, "none",
                                     [] { return std::shared_ptr<FilterRenderer>(); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("path/" + size + "/monochrome").c_str(), framePath, preset, "monochrome",
                                     [] { return std::shared_ptr<FilterRenderer>(std::make_shared<MonochromeFilter>()); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("path/" + size + "/inversion").c_str(), framePath, preset, "inversion",
                                     [] { return std::shared_ptr<FilterRenderer>(std::make_shared<ColorInversionFilter>()); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-28s %8s %8s %8s %8s\n", "frame path", "fps", "camera", "look", "rest");
    for (const auto& [name, f] : figures) {
        if (name.find(" camera") != std::string::npos) continue;
        const auto size = name.substr(0, name.find(' '));
        const double cameraFps = figures[size + " camera"].fps;
        const double camera = cameraFps > 0 ? std::min(1.0, f.fps / cameraFps) : 0;
        std::printf("%-28s %8.1f %7.0f%% %7.0f%% %7.0f%%\n", name.c_str(), f.fps, camera * 100, f.look * 100,
                    std::max(0.0, 1 - camera - f.look) * 100);
    }
    benchmark::Shutdown();
    return 0;
}
