/*
 * Derives the number format of the depth rulers, sets their common cell size and range rules, and
 * registers factories for the depth pickers' nibs. formatForStep is reached through entryFormat
 * with the ruler's current step, so the format follows a change of step. registerDepthPickerNibs
 * has to run before one of these nibs is loaded by name.
 */
#include "pickers/depth_rulers.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "pickers/depth_filter_list.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

std::string DepthRuler::formatForStep(float step) {
    const std::string text = shortestText(step);
    const auto point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    char format[16];
    // Step 0.001 has three decimals and gives "%.3f"; 0.5 has one and is raised to "%.2f". The
    // upper bound of 9 keeps the count to one digit, so the text fits the buffer.
    std::snprintf(format, sizeof format, "%%.%df", std::clamp(decimals, 2, 9));
    return format;
}

DepthRuler::DepthRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float stepValue)
    : RulerList(key, frame, std::make_shared<RulerFlowLayout>(),
                {.cellSize = {35, 35},
                 .setUpRule = ValueRule::aboveMinimum,
                 .rangeRule = ValueRule::fromMinimum,
                 .rangeExactOnly = true,
                 .spacing = 0},
                min, max, stepValue) {}

namespace {

const ui::Rect rulerFrame{0, 0, 375, 35};

// The icon over its label.
ui::NibContents buildDepthFilterCell(ui::Object&) {
    auto cell = ui::make<DepthFilterCell>(ui::Rect{0, 0, 50, 50});
    auto icon = ui::make<ui::ImageView>(ui::Rect{13, 2, 24, 24});
    icon->setContentMode(ui::ContentMode::scaleAspectFit);
    auto label = ui::make<ui::Label>(ui::Rect{0, 30, 50, 16});
    label->setFont(ui::Font::system(10, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    cell->contentView().addSubview(icon);
    cell->contentView().addSubview(label);
    // These references are weak; the content view's subviews keep the icon and label alive.
    cell->cellImage = icon.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

template <class Picker>
void registerPicker(const char* name, const ui::Rect& frame) {
    // The frame is captured by value because the factory can run after this function has returned.
    ui::NibRegistry::shared().registerNib(
        name, [frame](ui::Object&) { return ui::NibContents{{ui::make<Picker>(PickerNibKey{}, frame)}}; });
}

}  // namespace

void registerDepthPickerNibs() {
    static std::once_flag once;
    // Repeated or concurrent calls register the nibs a single time.
    std::call_once(once, [] {
        registerPickerNibs();
        ui::NibRegistry::shared().registerNib(DepthFilterCell::nibName, buildDepthFilterCell);
        registerPicker<DepthFilterList>("DepthFilterList", {0, 0, 375, 60});
        registerPicker<DepthRulerList>("DepthRulerList", rulerFrame);
        registerPicker<DepthFilterList1>("DepthFilterList1", rulerFrame);
        registerPicker<DepthFilterList2>("DepthFilterList2", rulerFrame);
    });
}

}  // namespace quorin
