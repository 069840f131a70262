/*
 * Lets the user turn haptics and sound effects on or off and tune the tick on two picker rulers.
 * The switches and texts are filled when the page loads, while the rulers are given their range
 * and stored value when it appears. A ruler reports back through its delegate method, which puts
 * the value in the settings record and asks for a preview; the preview is built from both stored
 * values, not just the one that moved.
 */
#include "screens/haptics_and_sounds_view.h"

#include <mutex>

#include "app/core/audio_haptic.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"
#include "screens/picker_host.h"
#include "screens/switch_fields.h"
#include "screens/video_settings_pages.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

// A ruler that cannot be made is left out of the layout and its outlet stays empty, which
// setUpRuler accepts; its description is still placed.
ui::NibContents buildHapticsAndSoundsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<HapticsAndSoundsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto haptics = page.switchRow("hapticSwitchValue:");
    auto intensityText = page.description(1);
    // The ruler classes are named after other controls: the torch one serves for intensity and the
    // shutter one for sharpness. The delegate methods below are paired the same way.
    auto intensity = makePicker<TorchLevelControlList>("TorchLevelControlList", *owner);
    if (intensity) page.place(intensity, 60);
    auto sharpnessText = page.description(1);
    auto sharpness = makePicker<ShutterSpeedPanelList>("ShutterSpeedPanelList", *owner);
    if (sharpness) page.place(sharpness, 60);
    page.skip(10);
    auto sound = page.switchRow("soundFxSwitchValue:");
    owner->titleLabel = &page.title();
    owner->buttonLabel = haptics.caption.get();
    owner->descriptionLabel = haptics.description.get();
    owner->hapticsSwitch = haptics.control.get();
    owner->descriptionLabel2 = intensityText.get();
    owner->hapticIntencityList = intensity.get();
    owner->descriptionLabel3 = sharpnessText.get();
    owner->hapticSharpnessList = sharpness.get();
    owner->buttonLabel2 = sound.caption.get();
    owner->descriptionLabel4 = sound.description.get();
    owner->soundFxSwitch = sound.control.get();
    return page.contents();
}

// Sets a ruler up for 0 ... 1 in steps of 0.05 and marks `value` on it,
// now and again once the ruler's own deferred re-ranging (queued on the
// main queue by its set-up) has run, which would otherwise mark its first
// row instead.
template <class Ruler>
void setUpRuler(Ruler* ruler, HapticsAndSoundsView* host, float value) {
    if (!ruler) return;
    // The delegate, range and step are in place before the ruler's own set-up runs. From 0 to 1 in
    // steps of 0.05 there are 21 values, counting both ends.
    ruler->selectDelegate = host;
    ruler->pcMinValue = 0;
    ruler->pcMaxValue = 1;
    ruler->step = 0.05f;
    ruler->setUpRuler();
    selectRulerValue(*ruler, value);
    // The queued block may run after the page is gone, so it holds the ruler weakly and carries
    // its own copy of the value.
    ui::Weak<Ruler> weak(ruler);
    dispatch::Queue::main().async([weak, value] {
        if (auto* r = weak.get()) selectRulerValue(*r, value);
    });
}

}  // namespace

HapticsAndSoundsView::HapticsAndSoundsView() : SettingsPage("HapticsAndSoundsView") {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("HapticsAndSoundsView", buildHapticsAndSoundsView); });
    defineAction("hapticSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isHapticsOn); });
    defineAction("soundFxSwitchValue:", [this](ui::Object* s) {
        // Stored before the pattern players are made again, so the record already has the new
        // state by then.
        storeSwitch(s, settings().isSoundFXOn);
        if (audioHaptic) audioHaptic->createPatternPlayers();
    });
}

void HapticsAndSoundsView::viewDidLoad() {
    setSwitch(hapticsSwitch.get(), settings().isHapticsOn);
    setSwitch(soundFxSwitch.get(), settings().isSoundFXOn);
    localizeTexts();
}

void HapticsAndSoundsView::viewDidAppear(bool) { setUpRulers(); }

void HapticsAndSoundsView::setUpRulers() {
    setUpRuler(hapticSharpnessList.get(), this, settings().initialSharpness);
    setUpRuler(hapticIntencityList.get(), this, settings().initialIntensity);
}

void HapticsAndSoundsView::localizeTexts() {
    setLocalizedText(buttonLabel.get(), "hapticsButtonTitle");
    setLocalizedText(buttonLabel2.get(), "soundFxButtonTitle");
    setLocalizedText(descriptionLabel.get(), "hapticStateDesc");
    setLocalizedText(descriptionLabel2.get(), "hapticIntencityDesc");
    setLocalizedText(descriptionLabel3.get(), "hapticSharpness");
    setLocalizedText(descriptionLabel4.get(), "soundFxState");
    setLocalizedText(titleLabel.get(), "hapticsAndSoundsTitle");
}

// Called by the sharpness ruler: the value is a sharpness on the 0 to 1 scale, not a shutter
// speed.
void HapticsAndSoundsView::didSelectShutterSpeedValue(float value) {
    settings().initialSharpness = value;
    playPreview();
}

// Called by the intensity ruler, with a value on the same scale.
void HapticsAndSoundsView::didSelectTorchLevel(float value) {
    settings().initialIntensity = value;
    playPreview();
}

// Saving comes first, so the choice is kept even with no engine. The parameters are set before the
// player is created and started. Intensity is passed before sharpness, and swapping the two would
// play the wrong tick.
void HapticsAndSoundsView::playPreview() {
    saveSettings();
    if (!audioHaptic) return;
    audioHaptic->setContinuousParameters(settings().initialIntensity, settings().initialSharpness);
    audioHaptic->createContinuousPlayer();
    audioHaptic->startContinuousPlayer();
}

}  // namespace quorin
