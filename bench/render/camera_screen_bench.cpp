// Time to draw the real camera screen at scale 1 with a live camera frame in
// its preview, measured in the same run against copying one 1920 x 1080 BGRA
// frame: the goal is at most 40 copies a redraw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "bench/bench_support.h"
#include "camera_screen/main_view.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"

namespace {

// Everything slow or time-driven happens before the loop: the screen is built, shown, given half a
// second of manual clock time and then stopped, so the loop times drawing alone.
void BM_CameraScreenRedrawAgainstFrameCopy(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    foundation::setDataFolder(benchsupport::processFolder("quorin_bench_camera_screen"));
    foundation::setDeviceProfile("pro");
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    dispatch::ManualClock clock;
    ui::installDrawingTextMetrics();
    quorin::registerMainView();

    auto screen = std::make_shared<quorin::MainView>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    clock.drain();
    clock.advance(0.5);  // frames reach the preview
    // Stopping the session keeps new frames from arriving during the timing. The empty block waits
    // for work already on the session queue, and the drain after it runs what that work sent on to
    // the main queue.
    screen->cameraFeedManager().stopSession();
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.drain();

    auto source = pix::PixelBuffer::create(1920, 1080, pix::PixelFormat::bgra32);
    auto target = pix::PixelBuffer::create(1920, 1080, pix::PixelFormat::bgra32);
    // Kept outside the loop so that each redraw is handed the same bitmap pointer instead of an
    // empty one.
    std::shared_ptr<imageio::Bitmap> into;
    double redraw = 0, copy = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ui::renderInto(*window, 1, into);
        auto t1 = Clock::now();
        target->copyFrom(*source);
        // Keeps the compiler from dropping a copy whose result nobody reads.
        benchmark::DoNotOptimize(target->baseAddress());
        auto t2 = Clock::now();
        redraw += std::chrono::duration<double>(t1 - t0).count();
        copy += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["redraw_ms"] = redraw / n * 1e3;
    state.counters["copy_ms"] = copy / n * 1e3;
    // A ratio of the two sums, so the iteration count cancels out: 4 s of redraws against 0.2 s of
    // copies gives 20.
    state.counters["copies_per_redraw"] = copy > 0 ? redraw / copy : 0;  // goal: at most 40
    // The references go before the last drain, so work queued by the teardown still runs while the
    // clock exists.
    window.reset();
    nav.reset();
    screen.reset();
    clock.drain();
}
BENCHMARK(BM_CameraScreenRedrawAgainstFrameCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
