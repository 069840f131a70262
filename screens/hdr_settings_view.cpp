/*
 * Builds the settings page in code, wires its controls and keeps screen and settings record in
 * step. The constructor registers the builder and the named actions; the builder lays out the rows
 * and fills the page's weak outlets, which viewDidLoad then sets from the record. Handlers write
 * the record, save and redraw from it, so a refused or cancelled change falls back to the stored
 * value. Where the automatic quality is involved, applyAutoImageQuality must run before
 * showStoredQualityValues, since it may change the very values the rulers are centred on.
 */
#include "screens/hdr_settings_view.h"

#include <mutex>

#include "app/core/capture_gate.h"
#include "app/core/default_settings.h"
#include "app/core/hdr_quality_tiers.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "screens/hdr_algorithm_view.h"
#include "screens/page_layout.h"
#include "screens/picker_host.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

// Confirmation before the automatic quality goes off; deliberately not
// translated, as the action title beside it.
constexpr const char* autoQualityWarning =
    "Quorin adjusts compression based on device capacity. You can turn off auto-adjustment and set it manually. "
    "But It shuts down if the image size exceeds memory capacity. ";

std::shared_ptr<ui::Label> rulerCaption(PageLayout& page, const char* text) {
    auto label = page.description(1);
    label->setText(text);
    return label;
}

// Gives empty contents when the owner is another class, since the outlets below exist only on
// HDRSettingsView. The action names passed to the rows must match those defined in the constructor
// letter for letter.
ui::NibContents buildHDRSettingsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<HDRSettingsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto modeText = page.description(2);
    // The tags are the mode numbers that selectHdriButtonAction stores; updateModeButtons indexes
    // its array by the same numbers, so the two orders must change together.
    auto modes = page.buttonRow({{"Auto", 0}, {"Manual", 1}, {"Semi-Manual", 2}}, "selectHdriButtonAction:");
    for (auto& button : modes) {
        button->setBackgroundImage(std::nullopt, ui::ControlStates::normal);
        button->layer().setCornerRadius(6);
    }
    auto alignment = page.switchRow("useimageAlingmentSwitchValueChange:", false);
    alignment.caption->setText("Image Alignment");
    // The caption and description of this row stay unset here: viewDidLoad fills them with
    // localized text through buttonLabel and descriptionLabel2.
    auto unprocessed = page.switchRow("saveUnprocessedSwitchValue:");
    auto colour = page.switchRow("autoColorCorrectionSwitchValueChanged:", false);
    colour.caption->setText("Auto Color Correction");
    auto automatic = page.switchRow("hdrImageQulityAutoValue:");
    automatic.caption->setText("Auto Image Quality");
    // Mark and cursor are taken before the first ruler caption, so that gather below can put both
    // captions and both rulers into the one area that applyAutoImageQuality dims and locks.
    std::size_t qualityStart = page.mark();
    double qualityTop = page.cursor();
    rulerCaption(page, "Image Size");
    auto quality = makePicker<HDRImageQualityList>("HDRImageQualityList", *owner);
    // A picker that could not be made is left out of the page; its outlet stays null, and the
    // later uses of the rulers test for that.
    if (quality) page.place(quality, 45);
    rulerCaption(page, "Compression");
    auto compression = makePicker<HDRImageCompressionQualityList>("HDRImageCompressionQualityList", *owner);
    if (compression) page.place(compression, 45);
    auto qualityArea = page.gather(qualityStart, qualityTop);
    auto calibration = page.buttonRow({{"Calibration", 0}}, "openCameraCalibration:");

    // The outlets are weak and keep nothing alive: the controls must be held by the page's
    // contents once the local pointers here are gone.
    owner->titleLabel = &page.title();
    owner->descriptionLabel = modeText.get();
    owner->audoButton = modes[0].get();
    owner->manualButton = modes[1].get();
    owner->semiManualButton = modes[2].get();
    owner->useimageAlingmentSwitch = alignment.control.get();
    owner->buttonLabel = unprocessed.caption.get();
    owner->descriptionLabel2 = unprocessed.description.get();
    owner->saveUnprocessedSwitch = unprocessed.control.get();
    owner->autoColorCorrectionSwitch = colour.control.get();
    owner->hdrImageQualityAutoSwitch = automatic.control.get();
    owner->descriptionLabel3 = automatic.description.get();
    owner->imageQualityView = qualityArea.get();
    owner->hdrQualityList = quality.get();
    owner->HDRImageCompressionQualityList = compression.get();
    owner->calibrationButton = calibration.empty() ? nullptr : calibration[0].get();
    return page.contents();
}

}  // namespace

// The nib is registered once per process however many pages are made, and before the view can be
// loaded by that name. The three plain switch actions need no page, only the settings field they
// store into.
HDRSettingsView::HDRSettingsView() : SettingsPage("HDRSettingsView") {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("HDRSettingsView", buildHDRSettingsView); });
    defineAction("selectHdriButtonAction:", [this](ui::Object* s) { selectHdriButtonAction(s); });
    defineAction("useimageAlingmentSwitchValueChange:", [](ui::Object* s) { storeSwitch(s, settings().useImageAlingment); });
    defineAction("saveUnprocessedSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveHDRUnprocessed); });
    defineAction("autoColorCorrectionSwitchValueChanged:",
                 [](ui::Object* s) { storeSwitch(s, settings().isApplyAutoColorCorrection); });
    defineAction("hdrImageQulityAutoValue:", [this](ui::Object* s) { hdrImageQulityAutoValue(s); });
    defineAction("openCameraCalibration:", [this](ui::Object*) { openCameraCalibration(); });
}

// Sets the rulers up but does not centre them; viewDidAppear does that later, and by then
// applyAutoImageQuality has put the current memory tier into the record.
void HDRSettingsView::viewDidLoad() {
    setSwitch(saveUnprocessedSwitch.get(), settings().isSaveHDRUnprocessed);
    setSwitch(autoColorCorrectionSwitch.get(), settings().isApplyAutoColorCorrection);
    setSwitch(useimageAlingmentSwitch.get(), settings().useImageAlingment);
    setSwitch(hdrImageQualityAutoSwitch.get(), settings().autoCalculateHDRImageQuality);
    updateModeButtons();
    if (auto* r = hdrQualityList.get()) r->setUpRuler();
    if (auto* r = HDRImageCompressionQualityList.get()) r->setUpRuler();
    setLocalizedText(buttonLabel.get(), "saveUnprocessedFiles");
    setLocalizedText(descriptionLabel.get(), "selectHDRiFormat");
    setLocalizedText(descriptionLabel2.get(), "hdriBracketedUnprocessedFiles");
    setLocalizedText(descriptionLabel3.get(), "hdriBracketedImageQuality");
    setLocalizedText(titleLabel.get(), "hdriSettings");
    applyAutoImageQuality();
}

void HDRSettingsView::viewDidAppear(bool) { showStoredQualityValues(); }

// Blackens all three buttons before colouring one, so the previous choice never stays lit. The
// stored field is a number in spite of its name: 2 picks buttons[2], the semi-manual one.
void HDRSettingsView::updateModeButtons() {
    ui::Button* buttons[] = {audoButton.get(), manualButton.get(), semiManualButton.get()};
    for (auto* b : buttons)
        if (b) b->setBackgroundColor(ui::Color::black());
    auto mode = settings().isHDRManual.get();
    if (mode < 0 || mode > 2) return;
    if (auto* chosen = buttons[mode]) chosen->setBackgroundColor(ui::Color::greenColor());
}

// With the automatic quality off, the stored size and compression are left alone, so the last
// tier's numbers are where the manual setting starts.
void HDRSettingsView::applyAutoImageQuality() {
    bool automatic = settings().autoCalculateHDRImageQuality;
    if (automatic) applyHdrQualityTier(ui::ProcessInfo::shared().physicalMemory(), settings());
    if (auto* area = imageQualityView.get()) {
        area->setUserInteractionEnabled(!automatic);
        area->setAlpha(automatic ? 0.5 : 1.0);
    }
}

void HDRSettingsView::showStoredQualityValues() {
    if (auto* r = hdrQualityList.get()) r->positionOn(static_cast<float>(settings().hdrQualityValue.get()));
    if (auto* r = HDRImageCompressionQualityList.get()) r->positionOn(static_cast<float>(settings().hdrCompressionValue.get()));
}

void HDRSettingsView::selectHdriButtonAction(ui::Object* sender) {
    // Frames of a manual bracket already taken hold their type: the page
    // asks the camera's gate as the settings menu's HDR button does.
    if (!captureGateLets(CaptureChange::hdrType)) {
        presentMessageSheet(*this, localizedText(captureGateRefusalKey), false, false);
        // The stored mode has not changed, so this redraw keeps the highlight on it.
        updateModeButtons();
        return;
    }
    auto* button = dynamic_cast<ui::Button*>(sender);
    // A sender that is no button, or a tag outside 0 to 2, leaves the stored mode as it was.
    if (button && button->tag() >= 0 && button->tag() <= 2) settings().isHDRManual = button->tag();
    saveSettings();
    updateModeButtons();
}

// Turning on takes effect at once; turning off only opens the question. Until that is answered the
// switch shows off while the record still says on.
void HDRSettingsView::hdrImageQulityAutoValue(ui::Object* sender) {
    auto* control = dynamic_cast<ui::Switch*>(sender);
    if (!control) return;
    if (!control->isOn()) {
        askToTurnAutoQualityOff();
        return;
    }
    settings().autoCalculateHDRImageQuality = true;
    saveSettings();
    applyAutoImageQuality();
    showStoredQualityValues();
}

void HDRSettingsView::askToTurnAutoQualityOff() {
    auto alert = ui::AlertController::make(localizedText("attentionTitle"), std::string(autoQualityWarning), ui::AlertStyle::alert);
    // The handlers hold the page weakly and look it up again on the main queue, because it may be
    // gone by the time the queued block runs.
    ui::Weak<HDRSettingsView> weak(this);
    alert->addAction(ui::AlertAction::make("Turn if Off", ui::AlertActionStyle::defaultStyle, [weak](ui::AlertAction&) {
        dispatch::Queue::main().async([weak] {
            auto* page = weak.get();
            if (!page) return;
            // Stores what the switch shows at this moment, not a fixed false: the user's tap has
            // already moved it to off, and that is the value confirmed here.
            if (auto* s = page->hdrImageQualityAutoSwitch.get()) settings().autoCalculateHDRImageQuality = s->isOn();
            saveSettings();
            page->applyAutoImageQuality();
            page->showStoredQualityValues();
        });
    }));
    alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::defaultStyle,
                                           [weak](ui::AlertAction&) {
                                               dispatch::Queue::main().async([weak] {
                                                   auto* page = weak.get();
                                                   if (!page) return;
                                                   // Closing the question saves nothing. The record
                                                   // still holds true, so the switch moves back to on,
                                                   // without animation.
                                                   if (auto* s = page->hdrImageQualityAutoSwitch.get())
                                                       s->setOn(settings().autoCalculateHDRImageQuality, false);
                                               });
                                           }));
    present(alert, true);
}

// Makes a new algorithm page for each tap; outside a navigation controller the tap does nothing.
void HDRSettingsView::openCameraCalibration() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<HDRAlgoritrhmView>(), true);
}

}  // namespace quorin
