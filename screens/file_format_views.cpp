/*
 * Connects the controls of the two file-format pages to the shared settings record. Loading a page
 * copies the stored values into its buttons and switches and then sets the texts; after that, taps
 * arrive through actions registered by name in the constructor. A format tap stores the button's
 * tag, saves, and then redraws the marks from the record. On the photo page that redraw also
 * decides which ProRAW controls show and where the switches below them stand.
 */
#include "screens/file_format_views.h"

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

}  // namespace

// The action names must equal the strings the nib builder gives its controls. The switch handlers
// touch only the global record and so capture nothing, while the button handlers need the page.
FileFormatView::FileFormatView() : SettingsPage("FileFormatView") {
    registerFileFormatNibs();
    defineAction("selectFileFormatButtonAction:", [this](ui::Object* s) { selectFileFormatButtonAction(s); });
    defineAction("selectResolutionButtonAction:", [this](ui::Object* s) { selectResolutionButtonAction(s); });
    defineAction("filterAlternateValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveFilterOriginalImageON); });
    defineAction("ndSaveOriginalSwtchValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveNDOriginalImageON); });
    defineAction("panoramaSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveFilterOriginalPanoramaOn); });
    defineAction("panoramaUncroppedSwitchValue:",
                 [](ui::Object* s) { storeSwitch(s, settings().isSaveFilterUncroppedPanoramaOn); });
}

void FileFormatView::viewDidLoad() {
    updateFileFormatButtons();
    setSwitch(ndSaveOriginalSwtch.get(), settings().isSaveNDOriginalImageON);
    setSwitch(filterSaveAlternateSwitch.get(), settings().isSaveFilterOriginalImageON);
    setSwitch(panoramaSwitch.get(), settings().isSaveFilterOriginalPanoramaOn);
    setSwitch(panoramaUncroppedSwitch.get(), settings().isSaveFilterUncroppedPanoramaOn);
    markChosenButton({proRawButton12mp.get(), proRawButton48mp.get()}, settings().isApplePRoRawSupport48mpEnabled ? 1 : 0);
    localizeTexts();
}

// Moves the block by the difference from the last constant: going from -50 to 25 shifts it down 75
// points, and a second 25 shifts nothing. The constant is recorded even when the block is gone.
void FileFormatView::setTopConstant(double constant) {
    double moved = constant - filterLabelTopConstant;
    filterLabelTopConstant = constant;
    if (auto* block = lowerBlock.get(); block && moved != 0) {
        ui::Rect frame = block->frame();
        block->setFrame({frame.minX(), frame.minY() + moved, frame.width(), frame.height()});
    }
}

// Goes back to the plain state first, with the ProRAW controls hidden and the block up, and then
// shows what applies. Without that reset, a change from ProRAW to JPEG would leave the resolution
// row on screen. If ProRAW stays chosen, the offset goes 25, -50, 25 and the block ends where it
// was.
void FileFormatView::updateFileFormatButtons() {
    setTopConstant(-50);
    for (ui::View* view : {static_cast<ui::View*>(resolutionSelectionView.get()), static_cast<ui::View*>(resolutionLabel.get()),
                           static_cast<ui::View*>(proRawButton.get())})
        if (view) view->setHidden(true);
    // The buttons are listed in id order, 0 to 5, so the stored id is also the position to mark.
    markChosenButton({jpgButton.get(), heicButton.get(), tiffButton.get(), rawButton.get(), rawJpegButton.get(), proRawButton.get()},
                     settings().selectedFileFormatId);
    if (settings().selectedFileFormatId == 5 && settings().isApplePRoRawSupport48mp) {
        setTopConstant(25);
        if (auto* view = resolutionSelectionView.get()) view->setHidden(false);
        if (auto* label = resolutionLabel.get()) label->setHidden(false);
    }
    if (settings().isApplePRoRawSupported)
        if (auto* button = proRawButton.get()) button->setHidden(false);
}

// A null sender, or one that is not a view and so has no tag, changes nothing.
void FileFormatView::selectFileFormatButtonAction(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button) return;
    settings().selectedFileFormatId = button->tag();
    saveSettings();
    updateFileFormatButtons();
}

// Stores the user's choice of 48 MP, a different field from isApplePRoRawSupport48mp, which
// decides whether the row may show. The row's visibility does not depend on this choice, so
// marking the two buttons is enough. A tag other than 0 counts as 48 MP.
void FileFormatView::selectResolutionButtonAction(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button) return;
    bool large = button->tag() != 0;
    settings().isApplePRoRawSupport48mpEnabled = large;
    markChosenButton({proRawButton12mp.get(), proRawButton48mp.get()}, large ? 1 : 0);
    saveSettings();
}

// The filter and ND captions share one key, so only their descriptions tell the two switches
// apart.
void FileFormatView::localizeTexts() {
    setLocalizedText(buttonLabel.get(), "saveTIFFVersion");
    setLocalizedText(buttonLabel2.get(), "saveOriginalVersion");
    setLocalizedText(buttonLabel3.get(), "saveOriginalVersion");
    setLocalizedText(descriptionLabel.get(), "selectFileFormat");
    setLocalizedText(descriptionLabel2.get(), "filmsFiltersSaveOriginalPhoto");
    setLocalizedText(descriptionLabel3.get(), "ndModeSaveOriginalPhoto");
    setLocalizedText(descriptionLabel4.get(), "panoramaSaveOriginalPhoto");
    setLocalizedText(titleLabel.get(), "fileFormatTitle");
}

DepthFileFormatView::DepthFileFormatView() : SettingsPage("DepthFileFormatView") {
    registerFileFormatNibs();
    defineAction("selectFileFormatButtonAction:", [this](ui::Object* s) { selectFileFormatButtonAction(s); });
    defineAction("filteredVersionSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveDepthFilteredOn); });
    defineAction("semanticSwitchValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveDepthSemanticOn); });
    defineAction("matteSwtichValue:", [](ui::Object* s) { storeSwitch(s, settings().isSaveDepthMatteOn); });
}

void DepthFileFormatView::viewDidLoad() {
    updateFileFormatButtons();
    setSwitch(matteSwtich.get(), settings().isSaveDepthMatteOn);
    setSwitch(semanticSwitch.get(), settings().isSaveDepthSemanticOn);
    setSwitch(filteredVersionSwitch.get(), settings().isSaveDepthFilteredOn);
    localizeTexts();
}

void DepthFileFormatView::updateFileFormatButtons() {
    markChosenButton({jpegButton.get(), heifButton.get()}, settings().selectedDepthFileFormatId);
}

void DepthFileFormatView::selectFileFormatButtonAction(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button) return;
    // Kept apart from selectedFileFormatId, so a choice here leaves the photo format alone.
    settings().selectedDepthFileFormatId = button->tag();
    saveSettings();
    updateFileFormatButtons();
}

// The title and the format explanation use the same keys as the photo page, so a new wording shows
// on both.
void DepthFileFormatView::localizeTexts() {
    setLocalizedText(buttonLabel.get(), "depthSaveFilteredVersion");
    setLocalizedText(buttonLabel2.get(), "depthSaveSemanticSegments");
    setLocalizedText(buttonLabel3.get(), "depthSavePortraitEffectsMatte");
    setLocalizedText(descriptionLabel.get(), "selectFileFormat");
    setLocalizedText(descriptionLabel2.get(), "depthFilteredFile");
    setLocalizedText(descriptionLabel3.get(), "depthSemanticSegmentation");
    setLocalizedText(descriptionLabel4.get(), "depthEffectsMatte");
    setLocalizedText(titleLabel.get(), "fileFormatTitle");
}

}  // namespace quorin
