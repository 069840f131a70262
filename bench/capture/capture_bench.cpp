// How fast the simulated camera makes frames. A 1920 x 1080 frame must come
// well within a frame's time at 30 frames per second (33 ms). Beside the
// wall time, each run reports the process's CPU time per frame (cpu_ms, all
// render threads), which a shared machine's load does not move.
#include <benchmark/benchmark.h>

#include "bench/process_time.h"

#include "platform/capture/capture_session.h"
#include "platform/capture/device_discovery.h"
#include "platform/capture/render_pool.h"
#include "platform/capture/scene_renderer.h"
#include "platform/capture/video_data_output.h"
#include "platform/capture/white_balance.h"

namespace {

capture::CameraView view(capture::VideoOrientation orientation) {
    capture::CameraView v;
    v.held = capture::VideoOrientation::portrait;
    v.orientation = orientation;
    v.gains = capture::gainsForTemperatureAndTint(capture::scene::illuminant());
    v.exposureDuration = 1.0 / 60;
    v.iso = 100;
    v.lensPosition = capture::scene::lensPositionForDepth(1.0);
    return v;
}

// One frame of the scene, landscape or portrait, at 1920 x 1080.
void BM_RenderFrame1080p(benchmark::State& state) {
    const bool portrait = state.range(0) != 0;
    auto v = view(portrait ? capture::VideoOrientation::portrait : capture::VideoOrientation::landscapeRight);
    auto buffer = pix::PixelBuffer::create(portrait ? 1080 : 1920, portrait ? 1920 : 1080, pix::PixelFormat::bgra32);
    capture::renderFrame(v, *buffer);  // builds the scene's textures once
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        v.frameNumber++;
        v.time += 1.0 / 30;
        capture::renderFrame(v, *buffer);
        benchmark::DoNotOptimize(buffer->baseAddress());
    }
    state.counters["cpu_ms"] = (benchsupport::processMilliseconds() - start) / double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = capture::renderThreadCount();
}
BENCHMARK(BM_RenderFrame1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 3840 x 2160 frame (4K recording).
void BM_RenderFrame2160p(benchmark::State& state) {
    auto v = view(capture::VideoOrientation::landscapeRight);
    auto buffer = pix::PixelBuffer::create(3840, 2160, pix::PixelFormat::bgra32);
    capture::renderFrame(v, *buffer);
    const double start = benchsupport::processMilliseconds();
    for (auto _ : state) {
        v.frameNumber++;
        capture::renderFrame(v, *buffer);
        benchmark::DoNotOptimize(buffer->baseAddress());
    }
    state.counters["cpu_ms"] = (benchsupport::processMilliseconds() - start) / double(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame2160p)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of a running session, device state and sample buffers included.
class NullDelegate : public capture::SampleBufferDelegate {
public:
    void didOutputSampleBuffer(capture::Output&, const pix::SampleBufferRef&, capture::Connection&) override {}
};

void BM_SessionFrame1080p(benchmark::State& state) {
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    session.addInput(*capture::DeviceInput::create(capture::defaultDevice(capture::MediaType::video)));
    session.setSessionPreset(capture::SessionPreset::hd1920x1080);
    auto output = std::make_shared<capture::VideoDataOutput>();
    session.addOutput(output);
    dispatch::Queue queue("VideoDataQueue");
    NullDelegate delegate;
    output->setSampleBufferDelegate(&delegate, &queue);
    session.startRunning();
    session.deliverFrames(1);
    for (auto _ : state) session.deliverFrames(1);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    session.stopRunning();
}
BENCHMARK(BM_SessionFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
