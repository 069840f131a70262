// The panorama controls bound to the camera screen's own outlets, as the
// screen will host them: the panel's fades, the frames and thumbnails, reset,
// the check button's hand-off to the finishing screen and the quality ruler's
// value in the settings record.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "crop/panaroma_edit_view.h"
#include "crop/panorama_capture_controls.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/data.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"

namespace {

namespace S = quorin::MainSettings;
using imageio::Image;
using quorin::PanoramaCaptureControls;

// An opaque picture of one colour, packed four bytes to a pixel with no padding between rows. The
// result is dereferenced unchecked, so the size must be one that fromPixels accepts.
Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int width = 240, int height = 160) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return *Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, pixels.data(), std::size_t(width) * 4);
}

// The real camera screen inside a navigation controller and a window, on a clock moved by hand:
// fades, transitions and queued work go on only when a test advances or drains it, so a test can
// look at the state before and after each step.
class PanoramaPanel : public ::testing::Test {
protected:
    // Settings, devices and application state are global, so they are put back to known values
    // before the screen is built, and the two screens are registered before the first is made. The
    // fade and percentage checks below count on these defaults.
    void SetUp() override {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = quorin::makeDefaultSettings();
        // No help card over the panel, which lies under the cards.
        S::defaultSettings.isHelpOn = false;
        S::runTimeValues.reset();
        ui::Application::shared().reset();
        ui::installDrawingTextMetrics();
        quorin::registerMainView();
        quorin::registerPanaromaEditView();
        testsupport::markWhatsNewSeen();
        screen = std::make_shared<quorin::MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        nav->setNavigationBarHidden(true);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Runs what showing the window queued, then lets one transition's time pass, so that every
        // test starts from a screen at rest.
        clock.drain();
        clock.advance(ui::ViewController::transitionDuration);
        // The screen's own controls, as its mode switch and buttons reach them.
        controls = screen->panoramaControls;
        ASSERT_TRUE(controls);
    }
    // Queued work runs first, while the screen it may refer to still exists. The window then goes
    // before the navigation and the screen, and the settings go back to their defaults for
    // whatever test comes next.
    void TearDown() override {
        clock.drain();
        window.reset();
        nav.reset();
        screen.reset();
        ui::Application::shared().reset();
        S::defaultSettings = quorin::makeDefaultSettings();
    }
    // Entering panorama mode as the mode switch does.
    void enterPanoramaMode() {
        // Hidden, emptied, then shown: a panel already open goes through the same steps as a
        // closed one. The clock moves only after the last call, so callers see the end of the fade
        // in and none of its middle values.
        controls->setPanoramaPanelVisible(false);
        controls->resetPanoramaCapture();
        controls->setPanoramaPanelVisible(true);
        clock.advance(PanoramaCaptureControls::fadeDuration);
    }
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        clock.advance(0);
    }
    // Reads the saved record back from user defaults, so a check on it proves a value was written
    // and not only changed in memory. With no record the test fails here and gets a null json,
    // whose fields compare unequal to the expected numbers, where parsing would have dereferenced
    // nothing.
    nlohmann::json stored() {
        auto data = foundation::UserDefaults::standard().data("defaultSettings");
        EXPECT_TRUE(data);
        return data ? nlohmann::json::parse(data->begin(), data->end()) : nlohmann::json();
    }
    // The view's bounds in window coordinates. Pictures are rendered at scale 1, so these points
    // serve directly as pixel positions.
    ui::Rect inWindow(const ui::View& v) { return v.convertRect(v.bounds(), nullptr); }

    // Members are destroyed in reverse order, so the clock and the data folder declared first
    // outlive the controls and whatever views are left.
    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::shared_ptr<quorin::MainView> screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PanoramaCaptureControls> controls;
};

// The scale falls as the percentage rises, 2 - value / 100: 95 gives 1.05 and 50 gives 1.5. Both
// the setting and the saved number are compared exactly, so a scale off in its last bit could fail
// here.
TEST_F(PanoramaPanel, QualitiesAreStoredWithTheirScaleAndSaved) {
    struct Case {
        int value;
        double scale;
    } cases[] = {{95, 1.05}, {50, 1.5}, {100, 1.0}, {75, 1.25}, {55, 1.45}};
    for (auto c : cases) {
        SCOPED_TRACE(c.value);
        controls->didSelectPanoramaQuality(c.value);
        EXPECT_EQ(S::defaultSettings.panaromaQualityValue.get(), c.value);
        EXPECT_EQ(S::defaultSettings.panaromaImageQuality.get(), c.scale);
        EXPECT_EQ(screen->nsRulerButton2->title(ui::ControlStates::normal), std::to_string(c.value) + "%");
        auto record = stored();
        EXPECT_EQ(record["panaromaQualityValue"], c.value);
        EXPECT_EQ(record["panaromaImageQuality"], c.scale);
    }
    // Outside the table the scale stays as it was.
    controls->didSelectPanoramaQuality(42);
    EXPECT_EQ(S::defaultSettings.panaromaQualityValue.get(), 42);
    // 1.45 is what the last case, 55, left behind. Reordering the cases changes the number
    // expected here.
    EXPECT_EQ(S::defaultSettings.panaromaImageQuality.get(), 1.45);
    EXPECT_EQ(stored()["panaromaQualityValue"], 42);
}

// The ruler as the tool panel hosts it: the panorama tool (1) shows it, and
// its choice reaches the screen's controls.
TEST_F(PanoramaPanel, TheToolPanelsPanoramaToolShowsTheRulerThatStoresTheQuality) {
    auto& tools = *screen->modeTools;
    auto* ruler = tools.panoramaList.get();
    ASSERT_TRUE(ruler);
    EXPECT_TRUE(ruler->isDescendantOf(tools.panoramaView.get()));
    EXPECT_EQ(tools.panoramaView->alpha(), 0);
    tools.showToolPanel(1);
    EXPECT_EQ(tools.panoramaView->alpha(), 1);
    // The tools share one panel, so showing one must leave the others invisible.
    for (auto* other : {tools.NDFrameView.get(), tools.cameraFramerateView.get(), tools.DualWindowModeView.get()})
        EXPECT_EQ(other->alpha(), 0);
    // Steps of 5 from 50 to 100 make (100 - 50) / 5 + 1 = 11 rows.
    EXPECT_EQ(ruler->numberOfItemsInSection(0), 11) << "set up by the panel: 50 ... 100";

    // Row 9 is 50 + 9 * 5 = 95. Centring the row is all the test does: the ruler itself has to
    // report the choice, which then reaches the setting, the button's title and the saved record.
    ruler->centreRow(9, false);
    EXPECT_EQ(S::defaultSettings.panaromaQualityValue.get(), 95);
    EXPECT_EQ(S::defaultSettings.panaromaImageQuality.get(), 1.05);
    EXPECT_EQ(screen->nsRulerButton2->title(ui::ControlStates::normal), "95%");
    EXPECT_EQ(stored()["panaromaQualityValue"], 95);

    // Opened to the panorama mode's height, as the ruler button opens it:
    // drawn in the panel's band, the white tick labels across the ruler.
    screen->modeToolsHeight->setConstant(47);
    // The new height reaches the frames only through a layout pass, so it comes before the band is
    // measured and drawn.
    window->layoutIfNeeded();
    clock.advance(1);
    auto picture = ui::render(*window, 1);
    ui::Rect band = inWindow(*ruler);
    EXPECT_EQ(band.height(), 47) << "the ruler follows the panel's open height";
    ASSERT_GT(band.width(), 300);
    // Counts nearly white pixels, each channel above 0.8, inside the ruler's band alone, so white
    // drawn elsewhere on the screen cannot make up for missing labels.
    int white = 0;
    for (int y = int(band.minY()); y < int(band.maxY()); ++y)
        for (int x = int(band.minX()); x < int(band.maxX()); ++x) {
            auto c = picture.colorAt(x, y);
            white += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
        }
    EXPECT_GT(white, 60);
}

TEST_F(PanoramaPanel, ShownWithTheStoredPercentageAndFadedOut) {
    // Set after the screen was built, so the 70% title below shows that the percentage is read
    // when the panel is entered and not just once at loading.
    S::defaultSettings.panaromaQualityValue = 70;
    enterPanoramaMode();
    EXPECT_EQ(screen->panoramaView->alpha(), 1);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
    EXPECT_EQ(screen->nsRulerButton1->alpha(), 0);
    EXPECT_EQ(screen->nsRulerButton2->title(ui::ControlStates::normal), "70%");
    for (auto* button : {screen->nsRulerButton1.get(), screen->nsRulerButton2.get()})
        EXPECT_EQ(button->backgroundImage(ui::ControlStates::normal)->name(), "selectionButtonBlack");
    controls->setPanoramaPanelVisible(false);
    clock.advance(PanoramaCaptureControls::fadeDuration);
    EXPECT_EQ(screen->panoramaView->alpha(), 0);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 0);
}

// The check button has two linked states: half strength and deaf to touches with no frames, full
// strength and tappable once there are some. Reset must bring back the first along with the empty
// slots.
TEST_F(PanoramaPanel, FramesFillTheThumbnailsAndResetEmptiesThem) {
    enterPanoramaMode();
    auto& check = *screen->panoramaCheckButton;
    EXPECT_EQ(check.alpha(), 0.5);
    EXPECT_FALSE(check.isUserInteractionEnabled());
    const Image frames[] = {solid(255, 0, 0), solid(0, 0, 255), solid(0, 255, 0), solid(9, 9, 9)};
    // Three frames fit. The fourth is refused with false and must not replace one already there,
    // which the comparison of the third with its own green picture proves.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(controls->addPanoramaFrame(frames[i]), i < 3) << i;
    ASSERT_EQ(controls->panaromaImages.size(), 3u);
    EXPECT_TRUE(controls->panaromaImages[2].samePixels(frames[2]));
    EXPECT_TRUE(screen->panoramaImage3->image());
    EXPECT_EQ(check.alpha(), 1);
    EXPECT_TRUE(check.isUserInteractionEnabled());
    tap(*screen->panoramaResetButton);
    EXPECT_TRUE(controls->panaromaImages.empty());
    for (auto* slot : {screen->panoramamImage1.get(), screen->panoramaImage2.get(), screen->panoramaImage3.get()})
        EXPECT_FALSE(slot->image());
    EXPECT_EQ(check.alpha(), 0.5);
    EXPECT_FALSE(check.isUserInteractionEnabled());
}

TEST_F(PanoramaPanel, CheckPresentsTheFinishingScreenWithTheFramesAndStartsOver) {
    enterPanoramaMode();
    controls->addPanoramaFrame(solid(255, 0, 0));
    controls->addPanoramaFrame(solid(0, 0, 255));
    // Tapped through the driver directly, because the fixture's tap also advances the clock and
    // could hide the moment before the screen is presented.
    ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
    EXPECT_FALSE(nav->presentedViewController()) << "presented on the next turn of the main queue";
    clock.drain();
    // Presented over the navigation that holds the camera screen.
    auto* editor = dynamic_cast<quorin::PanaromaEditView*>(nav->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->panaromaImages.size(), 2u);
    EXPECT_EQ(editor->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    // The strip is already empty while the finishing screen holds both frames, so the frames
    // handed over do not depend on the strip's list.
    EXPECT_TRUE(controls->panaromaImages.empty());
    EXPECT_FALSE(screen->panoramamImage1->image());
    EXPECT_EQ(screen->panoramaCheckButton->alpha(), 0.5);
    // Two frames are too few: the finishing screen shows its message.
    clock.advance(2);
    EXPECT_EQ(editor->loaderExitAndRetakeButton->alpha(), 1);
    // Retake leaves the finishing screen, so it is not still in use when the window is torn down.
    editor->reTakeAction();
}

// The Panorama help card shown on entering the mode covers the frame strip
// (its slots, reset and check) wherever they overlap, on every entry: the
// card drawn is the same with the strip there or not.
TEST_F(PanoramaPanel, TheHelpCardCoversTheFrameStripOnEveryEntry) {
    // SetUp turned help off for the other tests; this one needs the card.
    S::defaultSettings.isHelpOn = true;
    // Two rounds, with photo mode in between, because the second entry meets views that the first
    // has already shown and could stack them differently.
    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        screen->selectCameraMode(quorin::panoramaMode);
        clock.advance(2);
        ASSERT_EQ(screen->helperInfoView->alpha(), 1) << "the help card shows";
        ASSERT_EQ(screen->panoramaView->alpha(), 1) << "the frame strip shows";
        // A bright red frame gives the strip something that would stand out if it were drawn over
        // the card.
        controls->addPanoramaFrame(solid(230, 20, 20));
        const auto common = inWindow(*screen->helperInfoView).intersection(inWindow(*screen->panoramaView));
        // Without a real overlap the pixel comparison would pass with nothing compared, so more
        // than 1000 square points are required first.
        ASSERT_TRUE(common && common->width() * common->height() > 1000) << "the card and the strip overlap";
        const ui::Rect overlap = *common;
        window->layoutIfNeeded();
        const Image withStrip = ui::render(*window, 1);
        // The clock stands still between the two pictures, so the strip is the one thing that
        // differs. It is shown again at once for the next round.
        screen->panoramaView->setHidden(true);
        const Image withoutStrip = ui::render(*window, 1);
        screen->panoramaView->setHidden(false);
        int differing = 0;
        // Only the overlap is compared: outside the card the strip is meant to be seen, and hiding
        // it changes the picture there.
        for (int y = int(overlap.minY()); y < int(overlap.maxY()); ++y)
            for (int x = int(overlap.minX()); x < int(overlap.maxX()); ++x) {
                const auto a = withStrip.pixel(x, y), b = withoutStrip.pixel(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        EXPECT_EQ(differing, 0) << "pixels of the strip drawn over the card";
        screen->selectCameraMode(quorin::photoMode);
        clock.advance(2);
    }
}

TEST_F(PanoramaPanel, ScreenshotAfterTwoFrames) {
    enterPanoramaMode();
    controls->addPanoramaFrame(solid(230, 20, 20));
    controls->addPanoramaFrame(solid(20, 20, 230));
    window->layoutIfNeeded();
    Image shot = ui::render(*window, 1);
    // The picture is saved only when the variable names a folder. The checks below run on the one
    // in memory either way.
    if (const char* folder = std::getenv("QUORIN_TEST_SCREENSHOTS"))
        if (auto png = imageio::pngData(shot)) {
            std::filesystem::create_directories(folder);
            foundation::writeFileAtomically(std::filesystem::path(folder) / "camera_panorama_panel.png", *png);
        }
    auto centre = [&](const ui::View& v) {
        const ui::Rect r = inWindow(v);
        return shot.pixel(int(r.midX()), int(r.midY()));
    };
    auto first = centre(*screen->panoramamImage1), second = centre(*screen->panoramaImage2),
         third = centre(*screen->panoramaImage3);
    // The frames were 230 in their main channel and 20 in the others. The limits of 200 and 60
    // leave room for scaling and blending but still tell red from blue, and so the first slot from
    // the second.
    EXPECT_GT(first.r, 200);
    EXPECT_LT(first.b, 60);
    EXPECT_GT(second.b, 200);
    EXPECT_LT(second.r, 60);
    EXPECT_LT(third.r, 80);  // the empty slot on the dark card
    EXPECT_NEAR(third.r, third.b, 4);
    // The check button drawn at full strength: its icon's brightest pixel.
    const ui::Rect check = inWindow(*screen->panoramaCheckButton);
    // At half strength over a background no brighter than 80, even a white icon would reach only
    // 0.5 * 255 + 0.5 * 80 = 167.5, so a pixel above 200 means the button is not dimmed.
    int brightest = 0;
    for (int x = int(check.minX()); x < int(check.maxX()); ++x)
        for (int y = int(check.minY()); y < int(check.maxY()); ++y) brightest = std::max<int>(brightest, shot.pixel(x, y).r);
    EXPECT_GT(brightest, 200);
    // The ruler button shows the stored percentage.
    EXPECT_EQ(screen->nsRulerButton2->title(ui::ControlStates::normal), "85%");
    const ui::Rect ruler = inWindow(*screen->nsRulerButton2);
    int light = 0;
    // One row of pixels through the middle of the button is enough, since it crosses the strokes
    // of the title.
    for (int x = int(ruler.minX()); x < int(ruler.maxX()); ++x) {
        auto p = shot.pixel(x, int(ruler.midY()));
        light += p.r > 120 && p.g > 120 && p.b > 120;
    }
    EXPECT_GT(light, 3) << "title text drawn";
}

}  // namespace
