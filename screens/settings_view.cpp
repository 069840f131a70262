/*
 * Shows the settings menu as a collection view driven by a constant table of sections and rows.
 * The table supplies the counts, the cell texts and icons, and the class name that openRow turns
 * into a screen. isExpanded holds one flag per section; a header button flips it, and the reload
 * that follows asks for the sizes again, which is where a section folds. The camera's hand-off has
 * to come before the screen appears, because viewDidAppear uses up openMultiCam and openRow passes
 * the haptic engine on.
 */
#include "screens/settings_view.h"

#include "app/core/audio_haptic.h"
#include "app/core/localization_tool.h"
#include "app/core/pop_up_loader.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "screens/generic_settings_cells.h"
#include "screens/haptics_and_sounds_view.h"

namespace quorin {

namespace {

// These heights are repeated as plain numbers in the nib builders for the header and the cell, so
// a change here needs the same change there.
constexpr double headerHeight = 55;
constexpr double rowHeight = 60;
// Indexed by section, so the order has to follow the sections of settingsMenuRows.
const char* const sectionTitles[] = {"photoSettings", "videoSettings", "otherSettings"};

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The order of rows is the order on screen, and the position in the table is what an index
// path refers to. A row's last string must match a name in the controller registry, or openRow
// finds no screen to open. Rows that leave out the fifth value are pushed; only the what's-new row
// sets it.
const std::vector<std::vector<SettingsRow>>& settingsMenuRows() {
    static const std::vector<std::vector<SettingsRow>> rows = {
        {
            {"selfTimerButton", false, "timerOff", "SelfTimerView"},
            {"fileFormatSavingOptions", false, "fileFormat", "FileFormatView"},
            {"depthFileFormatSavingOptions", false, "depthPhotoModeOff", "DepthFileFormatView"},
            {"hdriSettings", false, "hdrModeOff", "HDRSettingsView"},
        },
        {
            {"videoZoom", false, "zoomUnSelected", "VideoZoomView"},
            {"videoQuality", false, "videoQuality", "VideoQualityView"},
            {"videoStabilization", false, "stabilizationIcon", "VideoStabilizationView"},
            {"multiCamera", false, "dualVideoModeOff", "MultiCameraView"},
        },
        {
            {"Advanced Settings", true, "settingsIcon", "AdvancedSettingsView"},
            {"volumeButtons", false, "volumeButtonsIcon", "VolumeButtonsView"},
            {"geoTagging", false, "locationIconOFF", "GeoTaggingView"},
            {"applicationIcons", false, "appIcon", "ApplicationIconsView"},
            {"language", false, "languageIcon", "LanguageView"},
            {"hapticsAndSounds", false, "hapticsIcon", "HapticsAndSoundsView"},
            {"User Manual (English)", true, "userManualSettingsIcon", "UserManualView"},
            {"Support (English)", true, "supportIcon", "TutorialView"},
            {"What's New?", true, "checkDoneIcon", "PopUPView", true},
        },
    };
    return rows;
}

// The lookup is passed in, so the text does not depend on the main bundle. An empty result stays
// empty instead of becoming a bare "Quorin ", while "V2.1.7" becomes "Quorin V2.1.7".
std::string versionText(const std::function<std::optional<std::string>(const std::string&)>& info) {
    std::string version = popUpVersionText(info);
    return version.empty() ? version : "Quorin " + version;
}

SettingsView::SettingsView() : ui::ViewController("SettingsView") {
    // Comes before any loading of the view, which needs the nib "SettingsView".
    registerSettingsViewNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
    defineAction("expandActionWithSender:", [this](ui::Object* sender) { expandAction(sender); });
}

void SettingsView::viewDidLoad() {
    setUpSettingsMenu();
    if (auto* label = quorinVersionLabel.get())
        label->setText(versionText([](const std::string& key) { return foundation::Bundle::main().infoValue(key); }));
}

void SettingsView::setUpSettingsMenu() {
    // Filled before the reload below, since sizeForItemAt treats a section without a flag as
    // folded and would give its rows no size. All sections start open.
    isExpanded.assign(settingsMenuRows().size(), true);
    auto* menu = settingsMenu.get();
    if (!menu) return;
    if (auto* flow = dynamic_cast<ui::FlowLayout*>(&menu->collectionViewLayout())) {
        flow->sectionHeadersPinToVisibleBounds = true;
        flow->setMinimumInteritemSpacing(0);
        flow->setMinimumLineSpacing(0);
        flow->setSectionInset({5, 15, 5, 15});
        flow->setScrollDirection(ui::ScrollDirection::vertical);
    }
    menu->setDataSource(this);
    menu->setDelegate(this);
    // The nib name doubles as the reuse identifier, and cellForItemAt and
    // viewForSupplementaryElement dequeue with the same names.
    menu->registerNib(GenericSettingsCell::nibName, GenericSettingsCell::nibName);
    menu->registerSupplementaryNib(GenericSettingsHeaderCell::nibName, ui::elementKindSectionHeader,
                                   GenericSettingsHeaderCell::nibName);
    menu->reloadData();
}

void SettingsView::viewDidAppear(bool) {
    if (openMultiCam) {
        // Cleared before the push, so coming back from the multi-camera page shows the menu
        // instead of opening that page again.
        openMultiCam = false;
        if (auto* nav = navigationController())
            nav->pushViewController(ui::ViewControllerRegistry::shared().make("MultiCameraView"), false);
    }
    if (auto* label = settingsLabel.get()) label->setText(LocalizationTool::shared().lookupLocalizedString("settings"));
    if (auto* menu = settingsMenu.get()) menu->reloadData();
}

void SettingsView::backButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// The tag was set to the section number when the header was configured. It is checked against
// isExpanded before use, so a sender with a stray tag changes nothing.
void SettingsView::expandAction(ui::Object* sender) {
    auto* button = dynamic_cast<ui::View*>(sender);
    if (!button) return;
    int section = button->tag();
    if (section < 0 || std::size_t(section) >= isExpanded.size()) return;
    isExpanded[std::size_t(section)] = !isExpanded[std::size_t(section)];
    // The animation block holds the menu weakly, so it neither keeps the view alive nor touches it
    // once it is gone.
    ui::Weak<ui::CollectionView> menu = settingsMenu;
    ui::animateWithSpring(
        1.8, 0, 1.9, 1.9, ui::AnimationOptions::none,
        [menu] {
            if (auto* m = menu.get()) m->reloadData();
        },
        [](bool) { foundation::debug("success"); });
}

// Turns an index path into a screen in three steps: look up the row, make the screen by name, then
// present or push it. A path outside the table or a name the registry cannot make ends the call
// with nothing shown.
void SettingsView::openRow(ui::IndexPath indexPath) {
    const auto& sections = settingsMenuRows();
    if (indexPath.section < 0 || std::size_t(indexPath.section) >= sections.size()) return;
    const auto& rows = sections[std::size_t(indexPath.section)];
    if (indexPath.item < 0 || std::size_t(indexPath.item) >= rows.size()) return;
    const SettingsRow& row = rows[std::size_t(indexPath.item)];
    auto screen = ui::ViewControllerRegistry::shared().make(row.screen);
    if (!screen) return;
    // Only the haptics page takes the engine, and it gets it before it is shown.
    if (auto* haptics = dynamic_cast<HapticsAndSoundsView*>(screen.get())) haptics->audioHaptic = audioHaptic;
    if (row.presented) {
        present(std::move(screen), true);
        return;
    }
    if (auto* nav = navigationController()) nav->pushViewController(std::move(screen), true);
}

// ---- collection view

int SettingsView::numberOfSectionsIn(ui::CollectionView&) { return int(settingsMenuRows().size()); }

// Gives the full count even for a folded section; folding works through the sizes, not the number
// of rows.
int SettingsView::numberOfItemsIn(ui::CollectionView&, int section) {
    const auto& sections = settingsMenuRows();
    return section >= 0 && std::size_t(section) < sections.size() ? int(sections[std::size_t(section)].size()) : 0;
}

// Cells are reused, so the text, icon and identifier are set again on each call. If the dequeued
// cell is not a GenericSettingsCell, a plain one is returned, because the collection view still
// needs a cell. The table is read with at(), which throws for a path outside it.
std::shared_ptr<ui::CollectionViewCell> SettingsView::cellForItemAt(ui::CollectionView& collection, ui::IndexPath indexPath) {
    auto cell = collection.dequeueReusableCell<GenericSettingsCell>(GenericSettingsCell::nibName, indexPath);
    if (!cell) return collection.dequeueReusableCell(GenericSettingsCell::nibName, indexPath);
    const SettingsRow& row = settingsMenuRows().at(std::size_t(indexPath.section)).at(std::size_t(indexPath.item));
    if (auto* label = cell->cellLabel.get())
        label->setText(row.literal ? std::string(row.text) : LocalizationTool::shared().lookupLocalizedString(row.text));
    if (auto* image = cell->cellImage.get()) image->setImage(ui::Image::named(row.icon));
    // Named after the screen it opens (its title is translated).
    ui::setAccessibilityIdentifier(*cell, row.screen);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> SettingsView::viewForSupplementaryElement(ui::CollectionView& collection,
                                                                                     const std::string& kind,
                                                                                     ui::IndexPath indexPath) {
    auto view = collection.dequeueReusableSupplementaryView(kind, GenericSettingsHeaderCell::nibName, indexPath);
    auto* header = dynamic_cast<GenericSettingsHeaderCell*>(view.get());
    if (!header) return view;
    if (auto* button = header->expandButton.get()) {
        // A reused header may still carry the target from its last use. Removing it first keeps
        // one tap from reaching expandAction twice, which would fold the section and open it again
        // at once.
        button->removeTarget(this);
        button->addTarget(this, "expandActionWithSender:", ui::ControlEvent::touchUpInside);
        // Set on each use, since a reused header may now stand over another section.
        button->setTag(indexPath.section);
    }
    // The limit of 3 is the length of sectionTitles; a fourth section needs a title there and a
    // higher limit here.
    if (auto* label = header->cellLabel.get(); label && indexPath.section >= 0 && indexPath.section < 3)
        label->setText(LocalizationTool::shared().lookupLocalizedString(sectionTitles[indexPath.section]));
    return view;
}

// This is what folds a section: its rows stay in the list but measure 0 by 0. On a screen 390
// points wide an open row is 380 by 60.
std::optional<ui::Size> SettingsView::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath indexPath) {
    bool expanded = indexPath.section >= 0 && std::size_t(indexPath.section) < isExpanded.size() &&
                    isExpanded[std::size_t(indexPath.section)];
    if (!expanded) return ui::Size{0, 0};
    return ui::Size{ui::Screen::main().bounds().width() - 10, rowHeight};
}

// The section is ignored, so a folded section keeps its full header and can be opened again.
std::optional<ui::Size> SettingsView::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{ui::Screen::main().bounds().width() - 10, headerHeight};
}

// Matches the zero spacing set on the flow layout in setUpSettingsMenu; change both together.
std::optional<double> SettingsView::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0.0;
}

std::optional<double> SettingsView::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0.0;
}

void SettingsView::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) { openRow(indexPath); }

}  // namespace quorin
