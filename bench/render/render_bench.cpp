// Time to draw a camera-screen-like view tree (a dozen labels, icon buttons,
// a shadowed panel with a blurred backdrop) at window and screenshot scales:
// the window redraws the key window up to 60 times a second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/renderer.h"
#include "platform/ui/visual_effect_view.h"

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

}  // namespace

BENCHMARK_MAIN();
