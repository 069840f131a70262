// The nibs of the picker cells and of every ruler. A cell nib makes its cell
// as the only top-level view with the outlets bound on the cell; a ruler's
// nib (named after its class) makes the ruler one cell high.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "pickers/brightness_control_list.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/exposure_rulers.h"
#include "pickers/ruler_cells.h"
#include "pickers/white_balance_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// A value label over a tick at the bottom centre; `tickHeight` tall.
template <class Cell>
ui::NibContents buildRulerCell(double width, double tickHeight, const char* tickImage) {
    auto cell = ui::make<Cell>(ui::Rect{0, 0, width, 35});
    auto label = ui::make<ui::Label>(ui::Rect{0, 0, width, 20});
    label->setFont(ui::Font::system(11, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    auto tick = ui::make<ui::ImageView>(ui::Rect{width / 2 - 1, 35 - tickHeight, 2, tickHeight});
    tick->setImage(ui::Image::named(tickImage));
    cell->contentView().addSubview(label);
    cell->contentView().addSubview(tick);
    cell->cellLabel = label.get();
    cell->cellBar = tick.get();
    return {{cell}};
}

ui::NibContents buildWbRulerCell(ui::Object&) {
    auto cell = ui::make<WbRulerCell>(ui::Rect{0, 0, 35, 35});
    auto background = ui::make<ui::ImageView>(ui::Rect{0, 0, 35, 35});
    background->setImage(ui::Image::named("selectionButton"));
    auto icon = ui::make<ui::ImageView>(ui::Rect{5, 5, 25, 25});
    icon->setContentMode(ui::ContentMode::scaleAspectFit);
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(icon);
    cell->cellBg = background.get();
    cell->wbType = icon.get();
    return {{cell}};
}

// The strip's frame in its nib: the panel's width, one cell high.
const ui::Rect rulerFrame{0, 0, 375, 35};

template <class Picker>
void registerPicker(const char* name) {
    ui::NibRegistry::shared().registerNib(
        name, [](ui::Object&) { return ui::NibContents{{ui::make<Picker>(PickerNibKey{}, rulerFrame)}}; });
}

}  // namespace

void registerPickerNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib(RulerCell::nibName, [](ui::Object&) { return buildRulerCell<RulerCell>(45, 12, "rulerTick"); });
        nibs.registerNib(HRulerCell::nibName, [](ui::Object&) { return buildRulerCell<HRulerCell>(35, 8, "rulerTick"); });
        nibs.registerNib(WbRulerCell::nibName, buildWbRulerCell);
        registerPicker<ExposurePanelList>("ExposurePanelList");
        registerPicker<ISOPanelList>("ISOPanelList");
        registerPicker<ShutterSpeedPanelList>("ShutterSpeedPanelList");
        registerPicker<TorchLevelControlList>("TorchLevelControlList");
        registerPicker<WhiteBalanceList>("WhiteBalanceList");
        registerPicker<TiltRulerList>("TiltRulerList");
        registerPicker<WbRulerList>("WbRulerList");
        registerPicker<ZoomPanelList>("ZoomPanelList");
        registerPicker<ManualFocusList>("ManualFocusList");
        registerPicker<BrightnessControlList>("BrightnessControlList");
    });
}

void stopProgram(const std::string& message) {
    foundation::print(message);
    // The console may be captured; a stop must still be readable.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

}  // namespace quorin
