// The nibs of the capture option pages: title bar, then switch rows with
// their explanations; the advanced page ends with five colour swatches,
// each a framed button with a disc of its colour.
#include <mutex>

#include "app/core/localization_tool.h"
#include "platform/ui/nib.h"
#include "screens/capture_option_pages.h"
#include "screens/page_layout.h"

namespace quorin {

namespace {

// Looks the text up while the nib is being built. The geotagging and stabilisation builders set no
// texts, because those pages fill their labels in localizeTexts.
std::string text(const char* key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// Lays the rows out from top to bottom, then hands the controls to the owner's outlets. Each
// action name must match, letter for letter, one defined in the AdvancedSettingsView constructor,
// including the spelling "overExposureSwtchValue:".
ui::NibContents buildAdvancedSettingsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<AdvancedSettingsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.title().setText(text("advancedSettingsTitle"));
    auto tilt = page.switchRow("tiltmeterSwitchValue:");
    tilt.caption->setText(text("tiltmeterTitle"));
    tilt.description->setText(text("tiltmeterDesc"));
    auto peaking = page.switchRow("focusPeakingSwitchValue:");
    peaking.caption->setText(text("focusPeakingTitle"));
    peaking.description->setText(text("focusPeakingDesc"));
    // This row gets no explanation text, so only its caption and control are used below.
    auto histogram = page.switchRow("histogramSwitchValue:", false);
    histogram.caption->setText(text("histogramTitle"));
    page.skip(8);
    auto exposure = page.switchRow("overExposureSwtchValue:");
    exposure.caption->setText(text("overexposureTitle"));
    exposure.description->setText(text("overexposureDesc"));
    auto colourText = page.description(1);
    colourText->setText(text("overexposureColorDesc"));
    // The order of the swatches is shared by three places: this row, the colours below and the
    // outlets at the end. Index 0 is red, 1 green, 2 blue, 3 orange and 4 black. A tap stores the
    // tag of the button as the overexposure colour, so reordering one list alone would show one
    // colour and store another.
    auto swatches = page.buttonRow({{"", 0}, {"", 1}, {"", 2}, {"", 3}, {"", 4}}, "selectOverexposureColorButtonAction:", 52);
    const ui::Color colours[] = {ui::Color::rgb255(230, 30, 40), ui::Color::rgb255(30, 180, 80), ui::Color::rgb255(30, 90, 240),
                                 ui::Color::rgb255(255, 140, 0), ui::Color::black()};
    // The loop runs over the buttons and indexes the colours, so a sixth button needs a sixth
    // colour, or the read goes past the end of the array.
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        auto disc = ui::make<ui::View>(ui::Rect{12, 8, 28, 28});
        disc->setBackgroundColor(colours[i]);
        // Half of the 28 point side, which turns the square into a circle.
        disc->layer().setCornerRadius(14);
        disc->layer().setBorderWidth(1);
        // The grey edge gives the black disc a visible outline even on a dark background.
        disc->layer().setBorderColor(ui::Color::rgb255(99, 99, 102));
        // The disc lies on top of its button; with interaction on, a tap in the middle would land
        // on the disc and not on the button.
        disc->setUserInteractionEnabled(false);
        swatches[i]->addSubview(disc);
    }
    // The numbers in the outlet names do not follow the order of the rows: 4 belongs to focus
    // peaking, 3 to overexposure, and descriptionLabel2 is the text above the swatches.
    owner->titleLabel = &page.title();
    owner->tiltmeterSwitch = tilt.control.get();
    owner->buttonLabel = tilt.caption.get();
    owner->descriptionLabel = tilt.description.get();
    owner->focusPeakSwtch = peaking.control.get();
    owner->buttonLabel4 = peaking.caption.get();
    owner->descriptionLabel4 = peaking.description.get();
    owner->histogramSwitch = histogram.control.get();
    owner->overExposureSwitch = exposure.control.get();
    owner->buttonLabel3 = exposure.caption.get();
    owner->descriptionLabel3 = exposure.description.get();
    owner->descriptionLabel2 = colourText.get();
    owner->redButton = swatches[0].get();
    owner->greenButton = swatches[1].get();
    owner->blueButton = swatches[2].get();
    owner->orangeButton = swatches[3].get();
    // backButton holds the black swatch, the last of the five.
    owner->backButton = swatches[4].get();
    return page.contents();
}

// Leaves the title, caption and explanation without text but gives each an outlet, because the
// page's viewDidLoad fills them through localizeTexts.
ui::NibContents buildGeoTaggingView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<GeoTaggingView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto row = page.switchRow("geoTagSwitchValue:");
    owner->titleLabel = &page.title();
    owner->buttonLabel = row.caption.get();
    owner->descriptionLabel = row.description.get();
    owner->geoTagSwitch = row.control.get();
    return page.contents();
}

ui::NibContents buildCopyrightView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<CopyrightView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.title().setText(text("copyrightTitle"));
    auto row = page.switchRow("copyrightSwitchValue:");
    row.caption->setText(text("copyrightSwitchTitle"));
    row.description->setText(text("copyrightDesc"));
    auto field = ui::make<ui::TextField>();
    field->setPlaceholder(text("copyrightPlaceholder"));
    field->setBackgroundColor(ui::Color::rgb255(28, 28, 30));
    field->textColor = ui::Color::white();
    field->layer().setCornerRadius(10);
    // The page defines this action with an empty handler. The text is stored when editing ends,
    // through the delegate that viewDidLoad sets.
    field->addTarget(owner, "copyrightTextChanged:", ui::ControlEvent::editingChanged);
    page.place(field, 44);
    // Narrows the placed frame by 20 points on each side and keeps its height: a field placed 320
    // wide becomes 280 wide. This has to follow place, which gives the field the frame being
    // narrowed.
    field->setFrame(field->frame().insetBy(20, 0));
    owner->copyrightSwitch = row.control.get();
    owner->copyRightTextField = field.get();
    return page.contents();
}

// Only the switch gets an outlet, since the texts are set here and the page's code does not touch
// them again.
ui::NibContents buildDatestampView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<DatestampView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.title().setText(text("datestampTitle"));
    auto row = page.switchRow("datestampSwitchValue:");
    row.caption->setText(text("datestampSwitchTitle"));
    row.description->setText(text("datestampDesc"));
    owner->datestampSwitch = row.control.get();
    return page.contents();
}

ui::NibContents buildStabilizationView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<StabilizationView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto row = page.switchRow("stabilizationSwitchValue:");
    owner->titleLabel = &page.title();
    owner->buttonLabel = row.caption.get();
    owner->descriptionLabel = row.description.get();
    // viewDidLoad sets this switch from the stored value, and the page's action reads the outlet
    // again to mirror the sender.
    owner->stabilizationSwitch = row.control.get();
    return page.contents();
}

}  // namespace

// Each of the five page constructors calls this, and the first call registers all five builders.
// The names must equal those the constructors pass to SettingsPage.
void registerCaptureOptionNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib("AdvancedSettingsView", buildAdvancedSettingsView);
        nibs.registerNib("GeoTaggingView", buildGeoTaggingView);
        nibs.registerNib("CopyrightView", buildCopyrightView);
        nibs.registerNib("DatestampView", buildDatestampView);
        nibs.registerNib("StabilizationView", buildStabilizationView);
    });
}

}  // namespace quorin
