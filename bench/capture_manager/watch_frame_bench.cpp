// The frame path's watch branch while the watch shows the live preview: a
// stream of 1920 x 1080 BGRA camera frames, each scaled down to the watch's
// preview and encoded as JPEG at quality 0.1 by the branch's stream encoder
// (tables refitted every 30 frames, as the branch runs) and sent as the
// session's application context, against OpenCV's area resize to the same
// size followed by libjpeg-turbo compressing it at quality 10 (default
// settings, one thread, as the branch runs). Prints the ratio of the two;
// the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "bench/libjpeg_baseline.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/foundation/device_profile.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/watch/watch_session.h"

namespace {

// A camera-like frame: smooth light with fine texture, so the encoder has
// real detail to code (a flat frame would flatter both sides).
pix::PixelBufferRef makeFrame() {
    auto frame = pix::PixelBuffer::create(1920, 1080, pix::PixelFormat::bgra32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < frame->height(); ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < frame->width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28) - 8;
            auto clampByte = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[4 * x + 0] = clampByte(x * 255 / 1920 + grain);
            row[4 * x + 1] = clampByte(y * 255 / 1080 + grain);
            row[4 * x + 2] = clampByte(((x / 40 + y / 40) % 2) * 120 + 60 + grain);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

const pix::PixelBufferRef& frame() {
    static const pix::PixelBufferRef made = makeFrame();
    return made;
}

void WatchBranch(benchmark::State& state) {
    foundation::setDeviceProfile("pro");  // a phone with a paired watch
    auto& session = watch::Session::defaultSession();
    session.activate();
    const auto& source = frame();  // made before the clock starts
    auto encoder = quorin::makeWatchFrameEncoder();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = encoder.encode(*source);
        if (!jpeg) return state.SkipWithError("no JPEG");
        if (auto error = session.updateApplicationContext({{"frame", *jpeg}})) return state.SkipWithError(error->message.c_str());
        bytes = jpeg->size();
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

void AreaResizeThenLibjpegTurboQuality10(benchmark::State& state) {
    cv::setNumThreads(1);
    const auto& source = *frame();
    const cv::Mat rows(source.height(), source.width(), CV_8UC4, const_cast<std::uint8_t*>(source.row(0)),
                       source.bytesPerRow());
    // The watch's preview holds the frame's width.
    const cv::Size size(watch::kPreviewPixelWidth,
                        static_cast<int>(std::lround(double(source.height()) * watch::kPreviewPixelWidth / source.width())));
    cv::Mat scaled;
    std::size_t bytes = 0;
    for (auto _ : state) {
        cv::resize(rows, scaled, size, 0, 0, cv::INTER_AREA);
        bytes = benchsupport::libjpegCompress(scaled.data, scaled.cols, scaled.rows, scaled.step, 4, JCS_EXT_BGRA, 10);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(WatchBranch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AreaResizeThenLibjpegTurboQuality10)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchsupport::TimingReporter {
public:
    void Finalize() override {
        TimingReporter::Finalize();
        const double branch = time("WatchBranch"), baseline = time("AreaResizeThenLibjpegTurboQuality10");
        const double branchCPU = cpuTime("WatchBranch"), baselineCPU = cpuTime("AreaResizeThenLibjpegTurboQuality10");
        std::printf("\nwatch branch %.2f ms, area resize + libjpeg-turbo q10 %.2f ms: %.2fx (goal <= 1.3x)\n", branch,
                    baseline, ratio(branch, baseline));
        std::printf("CPU time: watch branch %.2f ms, area resize + libjpeg-turbo q10 %.2f ms: %.2fx\n", branchCPU,
                    baselineCPU, ratio(branchCPU, baselineCPU));
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
