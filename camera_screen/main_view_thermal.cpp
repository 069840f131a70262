// The thermal state on the status strip: its text (shown at the next status
// refresh) and the strip's colours, red with white text when critical.
#include <optional>

#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

struct ThermalLook {
    const char* text;
    ui::Color background;
    ui::Color textColour;
};

std::optional<ThermalLook> thermalLook(foundation::ThermalState state) {
    using T = foundation::ThermalState;
    switch (state) {
        case T::nominal: return ThermalLook{"NOMINAL", ui::Color::black(), ui::Color::lightGray()};
        case T::fair: return ThermalLook{"FAIR", ui::Color::black(), ui::Color::white()};
        case T::serious: return ThermalLook{"SERIOUS", ui::Color::black(), ui::Color::lightGray()};
        case T::critical: return ThermalLook{"CRITICAL", ui::Color::redColor(), ui::Color::white()};
    }
    return std::nullopt;
}

}  // namespace

void MainView::thermalStateChanged(const dispatch::Notification& notification) {
    // Only the process information reports the thermal state.
    auto& process = ui::ProcessInfo::shared();
    if (notification.object != &process) return;
    ui::Weak<MainView> self(this);
    dispatch::Queue::main().async([self, state = process.thermalState()] {
        if (auto* screen = self.get()) screen->showThermalState(state);
    });
}

void MainView::showThermalState(foundation::ThermalState state) {
    const auto look = thermalLook(state);
    if (!look) return;
    MainSettings::runTimeValues.thermalStateText = std::string(look->text);
    if (statusViewBG) statusViewBG->setBackgroundColor(look->background);
    for (auto* label : {statusTimeLabel.get(), statusInfoLabel.get()})
        if (label) label->setTextColor(look->textColour);
}

}  // namespace quorin
