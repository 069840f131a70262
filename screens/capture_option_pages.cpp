/*
 * Ties the controls of five settings pages to the one shared settings object. Each constructor
 * makes sure the nibs are registered and binds the action names used by the builders to handlers.
 * viewDidLoad copies stored values into the controls, so the outlets must be filled by then; the
 * handlers carry changes back the other way.
 */
#include "screens/capture_option_pages.h"

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

// Returns a reference, so assignments through it change the shared settings and not a copy.
auto& settings() { return MainSettings::defaultSettings; }

// Sets `mirror` to the sender's state and stores that state: the date-stamp
// and stabilisation pages keep their switch in step with whatever sent.
template <class Field>
void mirrorSwitch(ui::Object* sender, ui::Switch* mirror, Field& field) {
    auto* control = dynamic_cast<ui::Switch*>(sender);
    // A null sender, or one that is not a switch, changes neither the mirror nor the setting.
    if (!control) return;
    bool on = control->isOn();
    // The outlet is weak and may be empty; the state is stored all the same.
    if (mirror) mirror->setOn(on);
    field = on;
    saveSettings();
}

}  // namespace

AdvancedSettingsView::AdvancedSettingsView() : SettingsPage("AdvancedSettingsView") {
    registerCaptureOptionNibs();
    defineAction("tiltmeterSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isTiltmeterOn); });
    defineAction("overExposureSwtchValue:", [](ui::Object* s) { storeSwitch(s, settings().isOverexposureOn); });
    defineAction("focusPeakingSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isFocusPeakOn); });
    defineAction("histogramSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isHistorgramOn); });
    // Unlike the switch actions, this one needs the page itself, because the swatches have to be
    // marked anew after the choice.
    defineAction("selectOverexposureColorButtonAction:", [this](ui::Object* s) { selectOverexposureColorButtonAction(s); });
}

void AdvancedSettingsView::viewDidLoad() {
    updateOverexposureColorButtons();
    setSwitch(overExposureSwitch.get(), settings().isOverexposureOn);
    setSwitch(focusPeakSwtch.get(), settings().isFocusPeakOn);
    setSwitch(histogramSwitch.get(), settings().isHistorgramOn);
    setSwitch(tiltmeterSwitch.get(), settings().isTiltmeterOn);
}

void AdvancedSettingsView::updateOverexposureColorButtons() {
    // The buttons are passed in the order of the builder's numbers 0 to 4, so a stored 2 stands
    // for blue.
    markChosenButton({redButton.get(), greenButton.get(), blueButton.get(), orangeButton.get(), backButton.get()},
                     settings().overexposureColor);
}

void AdvancedSettingsView::selectOverexposureColorButtonAction(ui::Object* sender) {
    auto* swatch = dynamic_cast<ui::View*>(sender);
    if (!swatch) return;
    // The tag is stored as it is, with no range check, so the swatches must carry the numbers the
    // setting expects.
    settings().overexposureColor = swatch->tag();
    saveSettings();
    // Comes after the assignment, because the marking is read back from the setting.
    updateOverexposureColorButtons();
}

GeoTaggingView::GeoTaggingView() : SettingsPage("GeoTaggingView") {
    registerCaptureOptionNibs();
    defineAction("geoTagSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isGeoTaggingOn); });
}

void GeoTaggingView::viewDidLoad() {
    setSwitch(geoTagSwitch.get(), settings().isGeoTaggingOn);
    localizeTexts();
}

void GeoTaggingView::localizeTexts() {
    setLocalizedText(buttonLabel.get(), "enableGeoTagTitle");
    setLocalizedText(descriptionLabel.get(), "geoTagState");
    setLocalizedText(titleLabel.get(), "geoTaggingTitle");
}

CopyrightView::CopyrightView() : SettingsPage("CopyrightView") {
    registerCaptureOptionNibs();
    defineAction("copyrightSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isCopyRightOn); });
    defineAction("copyrightTextChanged:", [](ui::Object*) {});  // typing stores nothing
}

void CopyrightView::viewDidLoad() {
    setSwitch(copyrightSwitch.get(), settings().isCopyRightOn);
    if (auto* field = copyRightTextField.get()) {
        std::string stored = settings().copyrightText;
        // With nothing stored the text is left unset, so the field can show its placeholder.
        if (!stored.empty()) field->setText(stored);
        // Without the delegate textFieldDidEndEditing would not be called and typed text would not
        // be stored.
        field->delegate = this;
    }
}

void CopyrightView::textFieldDidEndEditing(ui::TextField& field) {
    // A field without text stores an empty string, so clearing the field also clears the stored
    // text.
    settings().copyrightText = field.text().value_or("");
    saveSettings();
}

DatestampView::DatestampView() : SettingsPage("DatestampView") {
    registerCaptureOptionNibs();
    // Captures the page and not the switch, because the outlet is still empty during construction
    // and is read only when the action runs.
    defineAction("datestampSwitchValue:",
                 [this](ui::Object* s) { mirrorSwitch(s, datestampSwitch.get(), settings().isDatestampOn); });
}

void DatestampView::viewDidLoad() { setSwitch(datestampSwitch.get(), settings().isDatestampOn); }

StabilizationView::StabilizationView() : SettingsPage("StabilizationView") {
    registerCaptureOptionNibs();
    defineAction("stabilizationSwitchValue:",
                 [this](ui::Object* s) { mirrorSwitch(s, stabilizationSwitch.get(), settings().isAISOn); });
}

void StabilizationView::viewDidLoad() {
    setSwitch(stabilizationSwitch.get(), settings().isAISOn);
    localizeTexts();
}

void StabilizationView::localizeTexts() {
    // The caption beside the switch and the page title share one key, so they show the same words.
    setLocalizedText(buttonLabel.get(), "stabilizationTitle");
    setLocalizedText(descriptionLabel.get(), "stabilizationDescriptionTitle");
    setLocalizedText(titleLabel.get(), "stabilizationTitle");
}

}  // namespace quorin
