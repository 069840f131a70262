/*
 * Builds the settings page on which a strip of icons picks the application icon, and carries the
 * pick into the stored settings and the running application. The constructor registers the
 * builder, which fills the page's weak outlets; viewDidLoad then makes the page the strip's
 * delegate, viewDidAppear centres the stored theme, and didSelectTheme stores and applies a new
 * one. Stored and incoming theme numbers both pass through themeOrFirst before they are used as an
 * index.
 */
#include "screens/application_icons_view.h"

#include <mutex>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"

namespace quorin {

namespace {

// A stored theme outside the strip stands for theme 0.
int themeOrFirst(long long theme) {
    // With twelve names 11 stays 11, while 12 and -1 both become 0.
    return theme >= 0 && theme < static_cast<long long>(themeIconNames().size()) ? int(theme) : 0;
}

ui::NibContents buildApplicationIconsView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<ApplicationIconsView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto description = page.description(3);
    page.skip(20);
    auto strip = ui::make<ThemeList>(ThemeList::NibKey{}, ui::Rect{});
    page.place(strip, 65);
    // The centre line the chosen icon rests on.
    auto marker = ui::make<ui::View>(ui::Rect{page.width() / 2 - 33, strip->frame().minY() - 1, 66, 67});
    // On a page 320 wide the marker spans 127 to 193. Its top comes from the strip's frame, so the
    // strip has to be placed first.
    marker->setBackgroundColor(ui::Color::clear());
    marker->layer().setBorderWidth(2);
    marker->layer().setBorderColor(ui::Color::systemYellow());
    marker->layer().setCornerRadius(14);
    // The marker covers the middle of the strip, so touches must pass through it to reach the
    // icons.
    marker->setUserInteractionEnabled(false);
    marker->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    page.root().addSubview(marker);
    owner->titleLabel = &page.title();
    owner->descriptionLabel = description.get();
    owner->themeList = strip.get();
    return page.contents();
}

}  // namespace

ApplicationIconsView::ApplicationIconsView() : SettingsPage("ApplicationIconsView") {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("ApplicationIconsView", buildApplicationIconsView); });
}

void ApplicationIconsView::viewDidLoad() {
    if (auto* list = themeList.get()) {
        list->selectDelegate = this;
        list->setUpList();
    }
    localizeTexts();
}

void ApplicationIconsView::viewDidAppear(bool) {
    auto* list = themeList.get();
    if (!list) return;
    int theme = themeOrFirst(MainSettings::defaultSettings.selectedThemeId);
    list->scrollToItem({0, theme}, ui::ScrollPosition::centeredHorizontally, false);
    list->setNeedsLayout();
    // Set before reloadData, so that the reload already finds the new selection.
    list->filterListSelected = theme;
    list->reloadData();
}

void ApplicationIconsView::didSelectTheme(int theme) {
    theme = themeOrFirst(theme);
    MainSettings::defaultSettings.selectedThemeId = theme;
    auto& application = ui::Application::shared();
    if (application.supportsAlternateIcons()) {
        // A failed change is only printed; the theme stays stored whatever the outcome.
        application.setAlternateIconName(themeIconNames()[std::size_t(theme)], [](std::optional<std::string> error) {
            if (error) foundation::error("change icon error : " + *error);
        });
    }
    saveSettings();
}

void ApplicationIconsView::localizeTexts() {
    setLocalizedText(descriptionLabel.get(), "applicationIconsDesc");
    setLocalizedText(titleLabel.get(), "applicationIconsTitle");
}

}  // namespace quorin
