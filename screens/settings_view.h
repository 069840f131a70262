// SettingsView: the settings menu. Three collapsible sections of rows
// (photo, video, other settings); each row opens a settings page, a help
// page or the what's-new pop-up, made by class name through the controller
// registry and pushed (the pop-up is presented). The menu changes no setting
// itself; the pages edit their own fields of the settings record.
//
// Four rows show literal English texts in every language; every other text
// comes from the string table each time the menu appears.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings_screen_hand_off.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class AudioHaptic;

// One row of the menu: its text (a key, or a literal shown as it stands),
// its icon and the class name of the screen it opens.
struct SettingsRow {
    const char* text;
    bool literal;
    const char* icon;
    const char* screen;
    bool presented = false;  // shown modally over the menu instead of pushed
};

// The menu's sections, in order: photo, video, other.
const std::vector<std::vector<SettingsRow>>& settingsMenuRows();

// "Quorin V<short version>.<build>", or empty when either is missing.
std::string versionText(const std::function<std::optional<std::string>(const std::string&)>& info);

class SettingsView : public ui::ViewController,
                     public SettingsScreenHandOff,
                     public ui::CollectionViewDataSource,
                     public ui::CollectionViewDelegateFlowLayout {
public:
    // Its view comes from the nib "SettingsView".
    SettingsView();

    ui::Weak<ui::Label> settingsLabel;
    ui::Weak<ui::Label> quorinVersionLabel;
    ui::Weak<ui::CollectionView> settingsMenu;
    ui::Weak<ui::Button> backButton;
    std::vector<bool> isExpanded;
    // The camera screen's haptic engine, handed on to the haptics page.
    std::shared_ptr<AudioHaptic> audioHaptic;
    // Set before the push: the first appearance opens the multi-camera page.
    bool openMultiCam = false;
    // The camera screen's hand-off before it pushes this screen.
    void receiveCameraHandOff(std::shared_ptr<AudioHaptic> engine, bool openMultiCamPage) override {
        audioHaptic = std::move(engine);
        openMultiCam = openMultiCamPage;
    }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void backButtonAction();
    // The header button of section `sender->tag()`: collapses or expands it.
    void expandAction(ui::Object* sender);
    // Opens the screen of a row.
    void openRow(ui::IndexPath indexPath);

    // ---- collection view
    int numberOfSectionsIn(ui::CollectionView&) override;
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(ui::CollectionView&, const std::string& kind,
                                                                           ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

private:
    void setUpSettingsMenu();
};

// The nibs "SettingsView", "GenericSettingsCell" and
// "GenericSettingsHeaderCell" (once).
void registerSettingsViewNibs();

}  // namespace quorin
