/*
 * Brings the process-wide settings, string table and screen registry to a known state, then builds
 * a visible window whose navigation controller the helpers drive. Pushing and tapping both move
 * the manual clock on, so a test looks at the result after the time has run. The settings record
 * is shared by the process, which is why it is reset before and after a test.
 */
#include "tests/screens/screen_fixture.h"

#include <cstdlib>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "platform/ui/controller_registry.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/touch_driver.h"
#include "screens/screens.h"

namespace testscreens {

void ScreenTest::SetUp() {
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::MainSettings::runTimeValues.reset();
    quorin::LocalizationTool().loadLanguageTable("en");
    quorin::registerScreens();
    ui::installDrawingTextMetrics();  // texts laid out as they are drawn
    window = ui::make<ui::Window>(ui::Screen::main().bounds());
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>("MainView"));
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    clock.drain();
}

void ScreenTest::TearDown() {
    // Lets delayed work left by the test run against the test's own settings before the defaults
    // come back.
    clock.advance(5);
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
}

void ScreenTest::push(std::shared_ptr<ui::ViewController> screen) {
    nav->pushViewController(std::move(screen), true);
    clock.advance(1);
}

void ScreenTest::tap(const ui::View& view, double seconds) {
    ui::TouchDriver(*window).tap(view);
    clock.advance(seconds);
}

imageio::Image ScreenTest::screenshot(const std::string& name) {
    window->layoutIfNeeded();
    imageio::Image picture = ui::render(*window, 1);
    if (const char* folder = std::getenv("QUORIN_TEST_SCREENSHOTS")) {
        // The file is a by-product: the picture is returned whether or not it could be encoded or
        // the file opened.
        if (auto png = imageio::pngData(picture)) {
            std::filesystem::create_directories(folder);
            std::FILE* file = std::fopen((std::filesystem::path(folder) / (name + ".png")).c_str(), "wb");
            if (file) {
                std::fwrite(png->data(), 1, png->size(), file);
                std::fclose(file);
            }
        }
    }
    return picture;
}

std::string imageName(const ui::View* view) {
    auto* imageView = dynamic_cast<const ui::ImageView*>(view);
    // A null view or a view of another class ends here too, with an empty name.
    if (!imageView || !imageView->image()) return "";
    return imageView->image()->name();
}

quorin::DefaultSettingsStore storedSettings() {
    auto& settings = quorin::MainSettings::defaultSettings;
    // Loading fills the shared record, so the live one is copied aside and replaced by defaults,
    // which keeps unsaved values out of the result.
    quorin::DefaultSettingsStore current = settings;
    settings = quorin::makeDefaultSettings();
    quorin::loadSettings();
    quorin::DefaultSettingsStore stored = settings;
    settings = current;
    return stored;
}

}  // namespace testscreens
