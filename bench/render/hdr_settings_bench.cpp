// 100 steps of the HDR image quality ruler (each writes two settings
// fields and asks for a save; the saves of a burst land as one) measured in the same run against 100
// redraws of the HDR settings page at scale 1: the goal is at most 0.5.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/settings_save_request.h"
#include "bench/bench_support.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "screens/hdr_settings_view.h"

namespace {

void BM_HdrQualityRulerStepsAgainstPageRedraws(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    foundation::setDataFolder(benchsupport::processFolder("quorin_bench_hdr_settings"));
    foundation::setDeviceProfile("pro");
    foundation::setConsoleQuiet(true);
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::MainSettings::defaultSettings.autoCalculateHDRImageQuality = false;  // the ruler takes touches
    dispatch::ManualClock clock;
    ui::installDrawingTextMetrics();

    auto page = std::make_shared<quorin::HDRSettingsView>();
    auto nav = std::make_shared<ui::NavigationController>(page);
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    clock.drain();
    clock.advance(1);
    auto& ruler = *page->hdrQualityList;

    std::shared_ptr<imageio::Bitmap> into;
    double steps = 0, redraws = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < 100; ++i) ruler.setContentOffset({10.0 + 9.9 * (i % 100), 0});
        clock.advance(quorin::settingsSaveWindow);  // the save of the burst lands
        auto t1 = Clock::now();
        for (int i = 0; i < 100; ++i) ui::renderInto(*window, 1, into);
        auto t2 = Clock::now();
        steps += std::chrono::duration<double>(t1 - t0).count();
        redraws += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["steps_ms"] = steps / n * 1e3;
    state.counters["redraws_ms"] = redraws / n * 1e3;
    state.counters["steps_per_redraws"] = redraws > 0 ? steps / redraws : 0;  // goal: at most 0.5
    window.reset();
    nav.reset();
    page.reset();
    clock.drain();
    foundation::setConsoleQuiet(false);
}
BENCHMARK(BM_HdrQualityRulerStepsAgainstPageRedraws)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
