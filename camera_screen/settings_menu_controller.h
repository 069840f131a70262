// The camera settings menu: the menu button slides it up with the modes menu
// beside it; its entries flip a setting at once, open one submenu in the
// shared 90-point row, or push the settings screens. Each stored choice is
// saved at once and its icon repainted from the settings record (icons are
// never bound to it). Ids read from the settings file are checked against
// their tables: an id outside one leaves the icon as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/object.h"

namespace ui {
class View;
}  // namespace ui

namespace quorin {

class MainView;
enum class SettingsMenuTag : int;

class SettingsMenuController final : public ui::Object {
public:
    using Action = std::function<void(ui::Object*)>;

    // `screen` owns the controller and outlives it.
    explicit SettingsMenuController(MainView& screen);

    // The nib's selectors of the menu and its submenus with what each does;
    // the screen defines them.
    std::vector<std::pair<std::string, Action>> actions();

    // ---- the menu and its entries
    // The menu button: both menus open, the tool panels and ND menu close,
    // 10-bit video left.
    void open();
    void closeMenus();
    void closeToolPanels();
    // The entry with tag `tag` was touched.
    void chooseEntry(SettingsMenuTag tag);
    void pushSettingsScreen(bool openMultiCam);
    void togglePreviewFraming();
    void toggleCameraManual();
    void toggleDepthOfFieldAdapter();

    // ---- submenus
    // Opens the submenu of entry `tag`, or closes it when it is open.
    void toggleSubmenu(SettingsMenuTag tag);
    void closeSettingsSubmenus();
    ui::View* submenu(SettingsMenuTag tag) const;
    std::vector<ui::View*> submenus() const;
    void placeBrightnessRulerOnScreenBrightness();
    // The file-format field of the current mode.
    void storeFileFormatForMode(int id);
    void selectAspectRatio(int id);
    // The ratio entry's title and the frame over the preview for ratio `id`
    // (4:3 and no frame outside the table).
    void showAspectRatio(std::int64_t id);

    // ---- icons repainted from the settings record
    void updateGridOverlay();
    void updateFileFormatIcon();
    void updateTimerTypeIcons();
    void updateMicTypeButton();
    void updateHDRModeIcon();
    // The stereo recorder of the chosen microphone (types 1 and 2) made anew.
    void setupStereoRecorderForMicType();

private:
    // The menu's haptic tick.
    void tick();

    MainView& screen_;
};

}  // namespace quorin
