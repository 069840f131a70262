// Dual video, measured where it costs:
//   mix     PiPVideoMixer.mix at the session's size (1080 x 1920, two
//           windows) beside a plain copy of the frame (goal: within 3x);
//   record  one second of dual video (30 pre-rendered frames per camera and
//           the microphone's sound) routed, mixed and written by four
//           writers, up to the four movies in the photo library, beside
//           encoding the same frames four times straight through libavcodec
//           with the same settings (goal: within 1.5x).
// Frames are handed to the manager on its data output queue as the session
// would; the simulated cameras do not render, so the camera's own cost stays
// out of both sides.
#include <benchmark/benchmark.h>


#include "app/core/main_settings.h"
#include "bench/bench_support.h"
#include "bench/recording_outcomes.h"
#include "bench/multicam/direct_encode.h"
#include "multicam/pip_video_mixer.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"

namespace {

using namespace quorin;
constexpr int kWidth = 1080, kHeight = 1920;

// A frame with detail for the encoder to work on, different per camera.
pix::PixelBufferRef patternFrame(int seed, int index) {
    auto frame = pix::PixelBuffer::create(kWidth, kHeight, pix::PixelFormat::bgra32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = frame->row(y);
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>((x + index * 4) ^ (y * seed));
            row[x * 4 + 1] = static_cast<std::uint8_t>((y + index * 2) * 3 + seed * 40);
            row[x * 4 + 2] = static_cast<std::uint8_t>((x * y) >> (4 + seed));
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

void BM_PiPMix(benchmark::State& state) {
    PiPVideoMixer mixer;
    mixer.prepare(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, kWidth, kHeight), 3);
    mixer.pipFrame = {0.6, 0.1, 0.3, 0.25};
    mixer.pip2Frame = {0.1, 0.1, 0.3, 0.25};
    auto full = patternFrame(1, 0), pip = patternFrame(2, 0), pip2 = patternFrame(3, 0);
    for (auto _ : state) {
        auto out = mixer.mix(full, pip, pip2);
        benchmark::DoNotOptimize(out);
    }
}

void BM_FrameCopy(benchmark::State& state) { benchsupport::copyFrame(state, patternFrame(1, 0)); }

struct Frames {
    std::vector<pix::PixelBufferRef> cameras[3];
    Frames() {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 30; ++i) cameras[c].push_back(patternFrame(c + 1, i));
    }
};

const Frames& frames() {
    static const Frames f;
    return f;
}

void BM_DualVideoSecond(benchmark::State& state) {
    foundation::setDataFolder(benchsupport::processFolder("quorin_bench_multicam"));
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    auto back = std::make_shared<PreviewView>(ui::Rect(0, 0, 390, 844));
    auto front = std::make_shared<PreviewView>(ui::Rect(234, 84, 117, 211));
    auto ultra = std::make_shared<PreviewView>(ui::Rect(39, 84, 117, 211));
    auto screen = std::make_shared<ui::View>(ui::Rect(0, 0, 390, 844));
    for (const auto& view : {back, front, ultra}) screen->addSubview(view);
    auto outcomes = std::make_shared<benchsupport::RecordingOutcomes>();
    QuorinMultiCameraFeedManager manager(back, front, ultra);
    manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    manager.session().setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
    manager.setDelegate(outcomes);
    manager.sessionQueue().sync([] {});
    dispatch::drainMain();
    manager.sessionQueue().sync([] {});

    auto& values = MainSettings::runTimeValues;
    capture::Output* videoOutputs[3] = {&manager.backCameraVideoDataOutput(), &manager.backUltraCameraVideoDataOutput(),
                                        &manager.frontCameraVideoDataOutput()};
    capture::Output* audioOutputs[2] = {&manager.backMicrophoneAudioDataOutput(),
                                        &manager.frontMicrophoneAudioDataOutput()};
    auto connection = manager.backCameraVideoDataOutput().connection(capture::MediaType::video);
    const auto& cameras = frames().cameras;  // made before the clock runs
    int expected = 0;
    for (auto _ : state) {
        values.isMultiCam1Recording = values.isMultiCam2Recording = values.isMultiCam3Recording = true;
        for (int camera = 1; camera <= 3; ++camera) manager.startRecording(camera);
        manager.toggleMixedRecording(true);
        for (int i = 0; i < 30; ++i) {
            const auto time = pix::MediaTime::make(i, 30), period = pix::MediaTime::make(1, 30);
            for (int c = 0; c < 3; ++c) {
                auto sample = pix::SampleBuffer::video(cameras[c][static_cast<std::size_t>(i)],
                                                       {period, time, pix::MediaTime::invalid()});
                manager.dataOutputQueue().async([&manager, &connection, output = videoOutputs[c], sample] {
                    manager.didOutputSampleBuffer(*output, sample, *connection);
                });
            }
            for (int side = 0; side < 2; ++side) {
                auto sound = capture::AudioDataOutput::samplesFor(
                    side == 0 ? capture::DevicePosition::back : capture::DevicePosition::front, time, period);
                manager.dataOutputQueue().async([&manager, &connection, output = audioOutputs[side], sound] {
                    manager.didOutputSampleBuffer(*output, sound, *connection);
                });
            }
        }
        // The streams' flags are read as each sample is routed: the second's samples first.
        manager.dataOutputQueue().sync([] {});
        values.isMultiCam1Recording = values.isMultiCam2Recording = values.isMultiCam3Recording = false;
        for (int camera = 1; camera <= 3; ++camera) manager.stopRecording(camera);
        manager.toggleMixedRecording(false);
        manager.dataOutputQueue().sync([] {});
        expected += 4;
        if (!outcomes->waitFor(expected)) state.SkipWithError("the movies were not saved");
    }
}

void BM_DirectEncodeSecond(benchmark::State& state) {
    auto settings = media::recommendedVideoSettings(media::VideoCodec::h264, kWidth, kHeight,
                                                    media::FileType::quickTimeMovie, 30);
    if (!settings) {
        state.SkipWithError("no settings");
        return;
    }
    // The three cameras' frames, and the mix's, whose first frame only opens it.
    const auto& cameras = frames().cameras;
    const std::vector<std::vector<pix::PixelBufferRef>> streams = {
        cameras[0], cameras[1], cameras[2], {cameras[0].begin() + 1, cameras[0].end()}};
    for (auto _ : state) benchmark::DoNotOptimize(benchmulticam::encodeStreams(streams, *settings));
}

}  // namespace

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PiPMix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectEncodeSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DualVideoSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    dispatch::setMainThread();
    foundation::setConsoleQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
