// SelfTimerView: the settings page of the camera screen's timed shutter. It
// chooses self timer or continuous shooting (two cards, the chosen one
// bright), the delay on the 1 to 60 s bar and the torch blink during the
// countdown; each change is stored in the settings record and saved at once.
#pragma once

#include "pickers/timer_bars.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class SelfTimerView : public SettingsPage, public ShutterTimerDelegate {
public:
    SelfTimerView();

    ui::Weak<ui::Label> buttonLabel, buttonLabel2, buttonLabel3;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, descriptionLabel3;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ShutterTimerSelector> shutterTimerSelector;
    ui::Weak<ui::View> timerCont, timerContinuousCont;
    ui::Weak<ui::Button> continuousButton, timerButton;
    ui::Weak<ui::Switch> ledSwitch;

    void viewDidLoad() override;
    // The bar shows the stored delay each time the page appears.
    void viewDidAppear(bool animated) override;

    // The type buttons' action: the sender's tag is the type (0 self timer,
    // 1 continuous shooting).
    void timerSwitchButtonAction(ui::Object* sender);
    void ledSwitchValueChanged(ui::Object* sender);
    void didSelectTimerValue(float seconds) override;

private:
    // The chosen type's card bright, the other dimmed.
    void showTimerType(long long type);
};

}  // namespace quorin
