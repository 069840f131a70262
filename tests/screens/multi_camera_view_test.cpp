// The dual-video settings page, opened from the settings menu's row as a
// user opens it, on a triple-camera phone and on a dual-camera one.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/touch_driver.h"
#include "screens/multi_camera_view.h"
#include "screens/settings_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace quorin;
using Store = DefaultSettingsStore;

// Gives a reference to the one live settings object that the page's controls write to, so a change
// by either side is seen by the other.
Store& settings() { return MainSettings::defaultSettings; }

using testscreens::storedSettings;

// The profile in force for one test, and the camera field the camera
// screen sets from its cameras.
class MultiCameraPage : public testscreens::ScreenTest {
protected:
    // Profile and camera field are set before any screen is built, because the page chooses its
    // layout from them. A test that wants other stored choices must likewise set them before
    // calling this.
    void open(const char* profile) {
        foundation::setDeviceProfile(profile);
        settings().builtInTripleCamera = foundation::deviceProfile().hasTelephotoCamera;
        menu = std::make_shared<SettingsView>();
        push(menu);
        ui::CollectionView& list = *menu->settingsMenu;
        // The row, item 3 of section 1, may lie below the visible part of the list; it is scrolled
        // in and laid out so that a cell exists to be tapped.
        list.scrollToItem({1, 3}, ui::ScrollPosition::centeredVertically, false);
        list.layoutIfNeeded();
        auto* row = list.cellForItem({1, 3});
        ASSERT_TRUE(row);
        tap(*row);
        page = dynamic_cast<MultiCameraView*>(nav->topViewController());
        // A failed assertion leaves only this helper, which is why the tests check page again
        // after calling it.
        ASSERT_TRUE(page) << "the row opens the page";
        page->view().layoutIfNeeded();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        // The device profile is shared by the process, so the triple-camera one is put back for
        // the tests that follow.
        foundation::setDeviceProfile("pro");
    }
    // A null target means window coordinates, the ones used by the touch driver and for reading
    // screenshots.
    ui::Rect inWindow(const ui::View& view) const { return view.convertRect(view.bounds(), nullptr); }

    std::shared_ptr<SettingsView> menu;
    // Not owned here: the navigation controller keeps the page alive, so the pointer must not be
    // used once the page has been popped.
    MultiCameraView* page = nullptr;
    foundation::ConsoleCapture console;
};

TEST_F(MultiCameraPage, EachControlWritesItsFieldAndSaves) {
    open("pro");
    ASSERT_TRUE(page);
    using Field = std::function<bool(Store&)>;
    // Each switch is paired with a function that reads its field from any store, so the same check
    // serves the live settings and the copy read back from storage.
    const std::vector<std::pair<ui::Switch*, Field>> cases = {
        {page->camera1Switch.get(), [](Store& s) { return bool(s.isMultiCam1CanWrite); }},
        {page->camera2Switch.get(), [](Store& s) { return bool(s.isMultiCam2CanWrite); }},
        {page->camera3Switch.get(), [](Store& s) { return bool(s.isMultiCam3CanWrite); }},
        {page->mixedSwitch.get(), [](Store& s) { return bool(s.isMultiMixedCanWrite); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto& [control, field] = cases[i];
        ASSERT_TRUE(control);
        EXPECT_TRUE(control->isOn()) << "on by default";
        // Switches start on, so the first tap must give false and the second true, which also
        // restores the default for the next switch.
        for (bool expected : {false, true}) {
            // Cleared before each tap, so the count of one below means a single save per change.
            console.clear();
            tap(*control);
            EXPECT_EQ(field(settings()), expected);
            Store stored = storedSettings();
            EXPECT_EQ(field(stored), expected);
            EXPECT_EQ(console.count("defaultSettings saved"), 1u);
        }
    }
    // The third camera: segment 1 is the telephoto camera.
    ui::SegmentedControl& choice = *page->cameraSwitch;
    EXPECT_EQ(choice.selectedSegmentIndex(), 0);
    ui::Rect r = inWindow(choice);
    // Aims at the middle of the right half. With a control 200 wide, 0.75 lands at 150 in segment
    // 1, and 0.25 further down lands at 50 in segment 0.
    ui::TouchDriver(*window).tap(ui::Point{r.minX() + r.width() * 0.75, r.midY()});
    clock.advance(1);
    EXPECT_EQ(choice.selectedSegmentIndex(), 1);
    // The field is true for segment 0 and false for segment 1; the same mapping is read the other
    // way when the page opens.
    EXPECT_FALSE(settings().isMultiIsFront);
    EXPECT_FALSE(storedSettings().isMultiIsFront);
    ui::TouchDriver(*window).tap(ui::Point{r.minX() + r.width() * 0.25, r.midY()});
    clock.advance(1);
    EXPECT_TRUE(storedSettings().isMultiIsFront);

    // Back to the menu.
    tap(*page->view().subviews().front());
    // The page's first subview acts as its back control, so this depends on subview order. The tap
    // pops the page, after which its pointer is no longer used.
    EXPECT_EQ(nav->topViewController(), menu.get());
}

TEST_F(MultiCameraPage, ShowsTheStoredChoicesWhenOpened) {
    // Two of the four switches are turned off and two left on, so a switch bound to the wrong
    // field would be noticed.
    settings().isMultiCam2CanWrite = false;
    settings().isMultiMixedCanWrite = false;
    settings().isMultiIsFront = false;
    open("pro");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->camera1Switch->isOn());
    EXPECT_FALSE(page->camera2Switch->isOn());
    EXPECT_TRUE(page->camera3Switch->isOn());
    EXPECT_FALSE(page->mixedSwitch->isOn());
    EXPECT_EQ(page->cameraSwitch->selectedSegmentIndex(), 1);
}

TEST_F(MultiCameraPage, TripleCameraPhoneShowsTheCameraChoice) {
    open("pro");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->cameraSwitch->isHidden());
    EXPECT_FALSE(page->cmeraChangeLabel->isHidden());
    EXPECT_FALSE(page->camera1Switch->isHidden());
    // With the camera choice and its label showing, the row has to be taller than its compact
    // form.
    EXPECT_GT(page->camera3ViewHeight->constant(), MultiCameraView::compactCameraChoiceHeight);
    EXPECT_EQ(page->titleLabel->text(), "Dual Video");
    EXPECT_EQ(page->buttonLabel->text(), "Record Camera 1");
    EXPECT_EQ(page->buttonLabel6->text(), "Record Picture-in-Picture");
    EXPECT_EQ(page->descriptionLabel4->text(), localizedText("mixedRecordingDesct"));
    EXPECT_EQ(page->cmeraChangeLabel->text(), localizedText("pleaseRestartMultiCamDesct"));
    EXPECT_EQ(page->cameraSwitch->titleForSegment(1), std::optional<std::string>("Telephoto"));

    imageio::Image picture = screenshot("multi-camera-page-pro");
    // Dark page; each switch on shows green at its left half.
    EXPECT_LT(picture.colorAt(200, 20).red, 0.05);
    for (ui::Switch* control : {page->camera1Switch.get(), page->camera2Switch.get(), page->camera3Switch.get(),
                                page->mixedSwitch.get()}) {
        ui::Rect r = inWindow(*control);
        ui::Color c = picture.colorAt(int(r.minX() + 10), int(r.midY()));
        EXPECT_GT(c.green, 0.6) << r.minY();
        // The limit on blue rules out white or light grey, which would pass the green check alone.
        EXPECT_LT(c.blue, 0.5) << r.minY();
    }
    // The title is drawn white in the title bar.
    ui::Rect title = inWindow(*page->titleLabel);
    int white = 0;
    for (int y = int(title.minY()); y < int(title.maxY()); ++y)
        for (int x = int(title.minX()); x < int(title.maxX()); ++x) {
            ui::Color c = picture.colorAt(x, y);
            // Adds one for each pixel whose three channels all exceed 0.8; asking for more than 30
            // in total allows for blended glyph edges.
            white += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
        }
    EXPECT_GT(white, 30);
    // The camera choice is drawn where it lies: not black.
    ui::Rect choice = inWindow(*page->cameraSwitch);
    // The dual-camera test samples the same spot, where the sum must stay under 0.05.
    ui::Color c = picture.colorAt(int(choice.midX()), int(choice.minY() + 3));
    EXPECT_GT(c.red + c.green + c.blue, 0.1);
}

TEST_F(MultiCameraPage, DualCameraPhoneHidesTheCameraChoice) {
    // Turned off although its switch will be hidden, to show that the page fills in hidden
    // controls as well.
    settings().isMultiCam1CanWrite = false;
    open("dual");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->camera3ViewHeight->constant(), 65);
    EXPECT_TRUE(page->cameraSwitch->isHidden());
    EXPECT_TRUE(page->cmeraChangeLabel->isHidden());
    EXPECT_TRUE(page->camera1Switch->isHidden());
    EXPECT_FALSE(page->camera3Switch->isHidden());
    EXPECT_FALSE(page->camera1Switch->isOn()) << "the hidden switch keeps the stored value";

    imageio::Image picture = screenshot("multi-camera-page-dual");
    // A hidden view still has a frame, so the place it would occupy can be sampled.
    ui::Rect choice = inWindow(*page->cameraSwitch);
    ui::Color c = picture.colorAt(int(choice.midX()), int(choice.minY() + 3));
    EXPECT_LT(c.red + c.green + c.blue, 0.05) << "nothing where the choice would be";
    ui::Rect r = inWindow(*page->camera2Switch);
    // A visible switch drawn in green shows that the page was rendered, so the dark sample above
    // is not just an empty picture.
    EXPECT_GT(picture.colorAt(int(r.minX() + 10), int(r.midY())).green, 0.6);
}

}  // namespace
