// The scrubber's two costs a user feels, each beside its yardstick in the
// same run:
// - the thumbnail batch a 430-point strip asks for at rest, on a 10-s
//   1080p H.264 movie (a key frame a second), from the request to the
//   images set on the main queue, against FFmpeg opening the movie once and
//   seeking and decoding the same times to the same size;
// - one user scroll step (knob layout, strip placement, the ruler drawn
//   again) against one full render of the timeline view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "bench/bench_support.h"
#include "bench/video/ffmpeg_thumbnails.h"
#include "bench/video/moving_movie.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "video/frame_images_view.h"
#include "video/timeline_measure.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

std::filesystem::path benchFolder() {
    static const std::filesystem::path folder = benchsupport::processFolder("quorin_bench_video");
    return folder;
}

// 10 s of 1920 x 1080 H.264 at 30 frames a second, written once.
const std::filesystem::path& movie() {
    static const std::filesystem::path path = benchvideo::writeMovingMovie(benchFolder() / "ten_1080p.mov", 300);
    return path;
}

// The scrubber as the editor lays it out on the 430 x 932 profile, in a
// window, on a manual clock, its first thumbnails in.
struct Scrubber {
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<quorin::VideoTimelineView> view;

    Scrubber() {
        ui::Application::shared().reset();
        ui::installDrawingTextMetrics();
        window = ui::make<ui::Window>(ui::Rect{0, 0, 430, 932});
        window->makeKeyAndVisible();
        view = ui::make<quorin::VideoTimelineView>(ui::Rect{0, 400, 430, 50});
        view->loadAsset(media::Asset::make(movie()));
        window->addSubview(view);
        view->timelineView->scrollToTime(0, true);
        settle();
    }
    ~Scrubber() {
        view->stop();
        settle();
        view.reset();
        window.reset();
        ui::Application::shared().reset();
    }
    quorin::TimelineScroller& scroller() { return *view->timelineView->scroller; }
    quorin::FrameImagesView& strip() { return *scroller().frameImagesView; }

    // Runs main-queue work until every asked thumbnail has come back.
    void settle() {
        for (;;) {
            clock.drain();
            if (strip().requesting.empty()) return;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
    // Forgets every thumbnail, as a strip that has none yet.
    void forgetThumbnails() {
        for (auto& slot : strip().frameImagesArray) {
            slot->setImage(std::nullopt);
            slot->tolerance.reset();
        }
    }
};

// The scrubber over the movie; none (the run skipped) when the movie could
// not be written.
std::unique_ptr<Scrubber> makeScrubber(benchmark::State& state) {
    if (!movie().empty()) return std::make_unique<Scrubber>();
    state.SkipWithError("cannot write the movie");
    return nullptr;
}

// The mean times of the measured part and of its yardstick per iteration,
// in milliseconds, and their ratio.
void reportPair(benchmark::State& state, const char* measured, double measuredSeconds, const char* yardstick,
                double yardstickSeconds, const char* ratio) {
    double n = double(state.iterations());
    state.counters[measured] = measuredSeconds / n * 1e3;
    state.counters[yardstick] = yardstickSeconds / n * 1e3;
    state.counters[ratio] = yardstickSeconds > 0 ? measuredSeconds / yardstickSeconds : 0;
}

void BM_ThumbnailBatchAgainstFfmpeg(benchmark::State& state) {
    auto made = makeScrubber(state);
    if (!made) return;
    Scrubber& scrubber = *made;
    auto& strip = scrubber.strip();
    // The batch at rest: what the strip asks for once scrolling stops.
    scrubber.forgetThumbnails();
    strip.requestThumbnails(0, 0, 0);
    std::vector<double> times;
    for (int slot : strip.requesting)
        times.push_back(pix::MediaTime::makeWithSeconds(strip.timeForIndex(slot), strip.preferredTimescale).seconds());
    scrubber.settle();
    const double tolerance = strip.timeTolerance.seconds();
    const int maxWidth = static_cast<int>(1.5 * strip.thumbnailFrameSize.width);
    const int maxHeight = static_cast<int>(1.5 * strip.thumbnailFrameSize.height);
    const int decoderThreads = 2;  // what the media layer's decoder uses

    double ours = 0, peer = 0;
    for (auto _ : state) {
        scrubber.forgetThumbnails();
        auto t0 = Clock::now();
        strip.requestThumbnails(0, 0, 0);
        scrubber.settle();
        auto t1 = Clock::now();
        FfmpegThumbnails ffmpeg(movie(), decoderThreads);
        for (double t : times) benchmark::DoNotOptimize(ffmpeg.picture(t, tolerance, maxWidth, maxHeight));
        auto t2 = Clock::now();
        if (!ffmpeg.ok()) state.SkipWithError(ffmpeg.error().c_str());
        ours += seconds(t0, t1);
        peer += seconds(t1, t2);
    }
    reportPair(state, "strip_ms", ours, "ffmpeg_ms", peer, "strip_to_ffmpeg");
    state.SetLabel(std::to_string(times.size()) + " thumbnails, tolerance " + std::to_string(tolerance) + " s");
}
BENCHMARK(BM_ThumbnailBatchAgainstFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration: the finger moves the content by a point (the scroll
// callback lays out the knobs, places the strip's slots, moves the centre
// line's time) and the ruler is drawn again; then the whole timeline view
// is rendered, at the screen's scale.
void BM_ScrollStepAgainstFullRender(benchmark::State& state) {
    auto made = makeScrubber(state);
    if (!made) return;
    Scrubber& scrubber = *made;
    auto& scroller = scrubber.scroller();
    auto& ruler = *scroller.measure;
    const double scale = ui::Screen::main().scale();
    const double width = scrubber.strip().frame().width();
    std::shared_ptr<imageio::Bitmap> rulerPicture, viewPicture;
    double x = 0, step = 0, full = 0;
    for (auto _ : state) {
        x = x + 1 > width ? 0 : x + 1;
        auto t0 = Clock::now();
        scroller.setContentOffset({x, scroller.contentOffset().y});
        ui::renderInto(ruler, scale, rulerPicture);
        auto t1 = Clock::now();
        ui::renderInto(*scrubber.view, scale, viewPicture);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(rulerPicture.get());
        benchmark::DoNotOptimize(viewPicture.get());
        step += seconds(t0, t1);
        full += seconds(t1, t2);
    }
    reportPair(state, "step_ms", step, "full_render_ms", full, "step_to_full");
    state.SetLabel("scale " + std::to_string(scale));
}
BENCHMARK(BM_ScrollStepAgainstFullRender)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    foundation::setConsoleQuiet(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
    return 0;
}
