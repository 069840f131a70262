/*
 * Builds a window with a host screen and a panel, puts one crop screen in it and takes it all down
 * again. SetUp resets the shared application, device and run-time values, saves the device profile
 * and shows an empty panel. embed then adds a new screen to that panel, and TearDown removes it
 * and puts the profile back. Time moves only when the manual clock is advanced.
 */
#include "tests/crop/crop_screen_fixture.h"

#include "app/core/run_time_values.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace croptest {

void CropScreenTest::SetUp() {
    ui::Application::shared().reset();
    ui::Device::current().reset();
    quorin::MainSettings::runTimeValues.reset();
    profile = foundation::deviceProfile();
    ui::clearAnimationLog();
    window = ui::make<ui::Window>(ui::Rect{0, 0, 430, 932});
    host = std::make_shared<ui::ViewController>("CropPanelHost");
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    panel = ui::make<ui::View>(host->view().bounds());
    host->view().addSubview(panel);
    clock.advance(1);
}

void CropScreenTest::TearDown() {
    clock.advance(2);
    // Null when the test never called embed.
    if (screen) {
        screen->willMoveToParent(nullptr);
        screen->view().removeFromSuperview();
        screen->removeFromParent();
    }
    screen.reset();
    window.reset();
    host.reset();
    foundation::setDeviceProfile(profile);
    ui::Application::shared().reset();
}

void CropScreenTest::embed(std::optional<imageio::Image> picture, quorin::Config config,
                           quorin::CropViewControllerMode mode,
                           const std::function<void(quorin::CropViewController&)>& prepare) {
    screen = std::make_shared<quorin::CropViewController>(std::move(picture), std::move(config), mode,
                                                          ui::make<quorin::CropToolbar>());
    screen->delegate = recorder.get();
    if (prepare) prepare(*screen);
    host->addChild(screen);
    screen->view().setFrame(panel->bounds());
    panel->addSubview(screen->viewPtr());
    screen->didMoveToParent(host.get());
    window->layoutIfNeeded();
    clock.advance(1);
}

void CropScreenTest::setIdiom(foundation::UserInterfaceIdiom idiom) {
    // Works on a copy of the current profile, so the fields other than the idiom keep their
    // values.
    auto p = foundation::deviceProfile();
    p.idiom = idiom;
    foundation::setDeviceProfile(p);
}

}  // namespace croptest
