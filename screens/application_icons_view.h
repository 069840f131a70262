// ApplicationIconsView: chooses the application icon (the theme) on a
// centre-snapping strip. The theme that comes to rest in the middle is
// stored in `selectedThemeId` and set as the alternate icon; opening the
// page only centres the stored theme.
#pragma once

#include "platform/ui/label.h"
#include "screens/settings_page.h"
#include "screens/theme_list.h"

namespace quorin {

class ApplicationIconsView : public SettingsPage, public ThemeSelectorListDelegate {
public:
    ApplicationIconsView();

    ui::Weak<ui::Label> descriptionLabel;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ThemeList> themeList;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // A theme outside 0 ... 11 is stored and applied as theme 0.
    void didSelectTheme(int theme) override;
    void localizeTexts();
};

}  // namespace quorin
