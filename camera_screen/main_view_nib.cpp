// The camera screen's layout, dark: the status strip at the top; the flash,
// torch, timer, ratio and depth-of-field row over the framed preview (both
// previews, grids, histogram, blur, record clock); the exposure rulers, the
// look strip and the mode tools above a control deck on the theme's leather
// (gallery thumbnail, the 72-point shutter in the middle, camera switch,
// mode and menu buttons, look slot, ruler buttons); the mode and settings
// menus parked below the screen until opened.
#include "camera_screen/main_view_nib.h"

#include <mutex>

#include "camera_screen/main_view_nib_builder.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using namespace main_view_nib;

ui::NibContents buildMainView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<MainView*>(&ownerObject);
    if (!owner) return {};  // only the camera screen owns this nib
    Rect screen = ui::Screen::main().bounds();
    double width = screen.width(), height = screen.height();
    auto root = ui::make<ui::View>(Rect{0, 0, width, height});
    root->setBackgroundColor(ui::Color::black());
    Builder b(*owner);
    buildPreview(b, *root, *owner, width, height);
    buildStatusStrip(b, *root, width);
    buildTopRow(b, *root, width);
    buildDeck(b, *root, width, height);
    buildModesMenu(b, *root, width, height);
    buildSettingsMenu(b, *owner, *root, width, height);
    buildParked(b, *owner, *root);
    buildMessageCards(*owner);
    buildNDSelectionMenu(*owner);
    wireSettingsMenu(*owner);
    buildProgramAddView(*owner);
    auto* submenu = owner->settingsSubmenuView.get();
    submenu->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(submenu, LayoutAttribute::top, owner->settingsMenuView.get(), LayoutAttribute::top, -96);
    b.constrain(submenu, LayoutAttribute::leading, owner->settingsMenuView.get(), LayoutAttribute::leading, 0);
    b.constrain(owner->settingsMenuView.get(), LayoutAttribute::trailing, submenu, LayoutAttribute::trailing, 0);
    b.size(submenu, LayoutAttribute::height, 0, "settingsSubmenuHeight");
    // Inactive constraints live with the screen, active ones with their views.
    owner->inactiveConstraints = std::move(b.kept_);
    return {{root}};
}

}  // namespace

void registerMainViewNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("MainView", buildMainView); });
}

}  // namespace quorin
