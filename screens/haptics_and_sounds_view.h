// HapticsAndSoundsView: the haptics and sound-effects switches and the two
// rulers (intensity, sharpness) of the short tick the camera screen plays.
// Each ruler report stores its value, saves, and with an engine rebuilds
// and plays the tick at once; without one it only stores and saves.
#pragma once

#include <memory>

#include "pickers/exposure_rulers.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "screens/settings_page.h"

namespace quorin {

class AudioHaptic;

class HapticsAndSoundsView : public SettingsPage,
                             public ShutterSpeedPanelListDelegate,
                             public TorchLevelControlListDelegate {
public:
    HapticsAndSoundsView();

    ui::Weak<ui::Label> buttonLabel, buttonLabel2;
    ui::Weak<ui::Label> descriptionLabel, descriptionLabel2, descriptionLabel3, descriptionLabel4;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ShutterSpeedPanelList> hapticSharpnessList;
    ui::Weak<TorchLevelControlList> hapticIntencityList;
    ui::Weak<ui::Switch> hapticsSwitch, soundFxSwitch;
    // The camera screen's engine, set by the menu before the push; may be none.
    std::shared_ptr<AudioHaptic> audioHaptic;

    void viewDidLoad() override;
    // The rulers are set up on every appearance.
    void viewDidAppear(bool animated) override;
    void setUpRulers();
    void localizeTexts();
    void didSelectShutterSpeedValue(float value) override;
    void didSelectTorchLevel(float value) override;

private:
    void playPreview();
};

}  // namespace quorin
