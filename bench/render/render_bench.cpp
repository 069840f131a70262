// Time to draw a camera-screen-like view tree (a dozen labels, icon buttons,
// a shadowed panel with a blurred backdrop) at window and screenshot scales,
// and what a window's tick costs when nothing changed against one that
// draws the whole screen again: the window ticks up to 60 times a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_display.h"

namespace {

std::shared_ptr<ui::View> makeScreen() {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 430, 932});
    root->setBackgroundColor(ui::Color::black());
    const char* icons[] = {"flashAuto", "timerIcon", "grid1", "wbAuto", "jpegIcon", "settingsIcon"};
    for (int i = 0; i < 6; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{15.0 + i * 70, 60, 44, 44});
        button->setImage(ui::Image::named(icons[i]), ui::ControlStates::normal);
        root->addSubview(button);
    }
    for (int i = 0; i < 12; ++i) {
        auto label = ui::make<ui::Label>(ui::Rect{20, 140.0 + i * 40, 390, 30});
        label->setText("ISO " + std::to_string(100 * (i + 1)) + "  \xC2\xB7  1/" + std::to_string(60 * (i + 1)) + " s");
        root->addSubview(label);
    }
    auto panel = ui::make<ui::VisualEffectView>(ui::BlurStyle::dark);
    panel->setFrame({20, 700, 390, 120});
    panel->layer().setCornerRadius(16);
    panel->layer().setShadowOpacity(0.5);
    panel->layer().setShadowRadius(10);
    root->addSubview(panel);
    auto shutter = ui::make<ui::Button>(ui::Rect{179, 840, 72, 72});
    shutter->setImage(ui::Image::named("shutterButton"), ui::ControlStates::normal);
    root->addSubview(shutter);
    root->layoutIfNeeded();
    return root;
}

void BM_RenderScreen(benchmark::State& state) {
    ui::installDrawingTextMetrics();
    auto screen = makeScreen();
    double scale = double(state.range(0)) / 2;
    for (auto _ : state) benchmark::DoNotOptimize(ui::render(*screen, scale));
    state.SetLabel("scale " + std::to_string(scale));
}
BENCHMARK(BM_RenderScreen)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

// Each iteration: one tick after the screen was marked (a full redraw), then
// a batch of idle ticks (nothing changed). The counters give the time of
// each and the idle tick's share of a full redraw, measured side by side.
void BM_WindowTickIdleAgainstFullRedraw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int idleTicks = 100;
    ui::installDrawingTextMetrics();
    auto window = ui::make<ui::Window>(ui::Rect{0, 0, 430, 932});
    auto screen = makeScreen();
    window->addSubview(screen);
    window->makeKeyAndVisible();
    ui::WindowDisplay display(double(state.range(0)) / 2);
    display.tick(*window);
    double full = 0, idle = 0;
    for (auto _ : state) {
        screen->setNeedsDisplay();
        auto t0 = Clock::now();
        bool drawn = display.tick(*window);
        auto t1 = Clock::now();
        for (int i = 0; i < idleTicks; ++i) drawn = display.tick(*window) || drawn;
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(drawn);
        full += std::chrono::duration<double>(t1 - t0).count();
        idle += std::chrono::duration<double>(t2 - t1).count() / idleTicks;
    }
    double n = double(state.iterations());
    state.counters["full_redraw_ms"] = full / n * 1e3;
    state.counters["idle_tick_us"] = idle / n * 1e6;
    state.counters["idle_to_full"] = full > 0 ? idle / full : 0;
    state.SetLabel("scale " + std::to_string(display.scale()));
}
BENCHMARK(BM_WindowTickIdleAgainstFullRedraw)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
