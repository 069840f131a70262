// The status refresh of the camera screen: the battery bands (bounds in
// single precision), the shutter text, the status and camera-state lines
// from the device's readouts, the clock in the language's convention, and
// the drawn strip.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/status_texts.h"
#include "platform/capture/capture_device.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/short_time_text.h"
#include "platform/ui/renderer.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

std::string imageName(const ui::ImageView* view) {
    auto image = view ? view->image() : std::nullopt;
    return image ? image->name() : "";
}

class StatusRefresh : public testcamera::ShownCameraScreen {
protected:
    void setBattery(float level) {
        auto profile = foundation::deviceProfile();
        profile.batteryLevel = level;
        foundation::setDeviceProfile(profile);
    }
    // One refresh and the main-queue block that sets the gauge.
    void refresh() {
        screen->runMainLoop();
        clock.drain();
    }
};

TEST_F(StatusRefresh, BatteryBandsIncludeTheirLowerBoundInSinglePrecision) {
    showStill();
    struct Case {
        float level;
        double inset;
        const char* image;
    };
    const Case cases[] = {{0.0f, 30, "batteryOverRed"},     {0.0999f, 30, "batteryOverRed"},
                          {0.1f, 25, "batteryOverRed"},     {0.2999f, 20, "batteryOverRed"},
                          {0.3f, 18, "batteryOverOrange"},  {0.45f, 15, "batteryOverOrange"},
                          {0.5f, 12, "batteryOverOrange"},  {0.6f, 9, "batteryOverGreen"},
                          {0.75f, 6, "batteryOverGreen"},   {0.8999f, 3, "batteryOverGreen"},
                          {0.9f, 0, "batteryOverGreen"},    {1.0f, 0, "batteryOverGreen"}};
    for (const auto& c : cases) {
        setBattery(c.level);
        refresh();
        EXPECT_EQ(screen->batteryLevel->constant(), c.inset) << c.level;
        EXPECT_EQ(imageName(screen->batteryBackImage.get()), c.image) << c.level;
        EXPECT_EQ(imageName(screen->batteryMainImage.get()), c.image) << c.level;
    }
}

TEST_F(StatusRefresh, UnknownBatteryLevelChangesNothing) {
    showStill();
    setBattery(0.35f);
    refresh();
    for (float unknown : {-1.0f, std::nanf("")}) {
        screen->showBatteryLevel(unknown);
        EXPECT_EQ(screen->batteryLevel->constant(), 18);
        EXPECT_EQ(imageName(screen->batteryBackImage.get()), "batteryOverOrange");
    }
}

TEST(ShutterSpeedText, FractionsBelowASecondSecondsFromThere) {
    struct Case {
        std::int64_t value;
        std::int32_t timescale;
        std::optional<std::string> text;
    };
    const Case cases[] = {{1, 250, "1/250"},   {4, 1000, "1/250"}, {1, 3, "1/3"},        {99, 100, "1/1"},
                          {991, 1000, "0.9910"}, {1, 1, "1.0000"}, {2, 1, "2.0000"},     {0, 1, std::nullopt},
                          {-1, 30, std::nullopt}, {1, 0, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(quorin::shutterSpeedText(pix::MediaTime::make(c.value, c.timescale)), c.text)
            << c.value << "/" << c.timescale;
}

TEST_F(StatusRefresh, CameraStateLineReadsTheActiveDevice) {
    showStill();
    // A chosen Kelvin value stays shown.
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::sunny);
    auto* camera = screen->activeVideoDevice();
    ASSERT_NE(camera, nullptr);
    ASSERT_FALSE(camera->lockForConfiguration());
    ASSERT_FALSE(camera->setExposureModeCustom(pix::MediaTime::make(1, 250), 200.0f));
    ASSERT_FALSE(camera->setExposureTargetBias(0.5f));
    camera->unlockForConfiguration();
    clock.drain();
    refresh();
    const std::string line = screen->cameraStateLabel->text().value_or("");
    EXPECT_EQ(line.rfind("F:1/250   ETO:", 0), 0u) << line;
    EXPECT_NE(line.find("   EB:0.50   ISO:200   WB:5200"), std::string::npos) << line;
    EXPECT_EQ(screen->currentExposure, 0.5f);
    EXPECT_EQ(S::runTimeValues.isoText.get(), "200");

    // A camera that reports a zero exposure duration (an automatic exposure
    // on its way back) leaves the last shutter shown; the rest is read.
    auto format = std::make_shared<capture::DeviceFormat>();
    format->dimensions = {1920, 1080};
    format->minExposureDuration = pix::MediaTime::make(0, 1);
    capture::DeviceDescription description;
    description.formats = {format};
    capture::CaptureDevice zeroed(description);
    ASSERT_FALSE(zeroed.lockForConfiguration());
    ASSERT_FALSE(zeroed.setExposureModeCustom(pix::MediaTime::make(0, 1), 100.0f));
    zeroed.unlockForConfiguration();
    ASSERT_EQ(zeroed.exposureDuration().value, 0);
    screen->readExposureTexts(zeroed);
    screen->showStatusLines();
    const std::string kept = screen->cameraStateLabel->text().value_or("");
    EXPECT_EQ(kept.rfind("F:1/250   ETO:", 0), 0u) << kept;
    EXPECT_NE(kept.find("   ISO:100   "), std::string::npos) << kept;
}

TEST_F(StatusRefresh, StatusLineShowsOnlyTheThermalStateWhenCritical) {
    showStill();
    auto& rt = S::runTimeValues;
    rt.resolutionText = std::string("4032x3024");
    rt.diskSpaceText = std::string("97/119GB");
    rt.frameRateText = std::string("30");
    rt.thermalStateText = std::string("SERIOUS");
    refresh();
    EXPECT_EQ(screen->statusInfoLabel->text(), "4032x3024 97/119GB  30FPS TS:SERIOUS");
    rt.thermalStateText = std::string("CRITICAL");
    refresh();
    EXPECT_EQ(screen->statusInfoLabel->text(), quorin::localizedText("deviceThermalStateStatusLabel") + " :CRITICAL");
    EXPECT_EQ(screen->statusInfoLabel->text(), "Device temperature :CRITICAL");
    // No critical text to look for (a table without the key): the full line.
    EXPECT_EQ(quorin::statusLineText(rt, "", "label"), "4032x3024 97/119GB  30FPS TS:CRITICAL");
}

TEST_F(StatusRefresh, ClockFollowsTheInterfaceLanguage) {
    showStill();
    refresh();
    const std::string english = screen->statusTimeLabel->text().value_or("");
    EXPECT_TRUE(std::regex_match(english, std::regex("[0-9]{1,2}:[0-9]{2}\u202f(AM|PM)"))) << english;
    quorin::LocalizationTool().loadLanguageTable("de");
    refresh();
    const std::string german = screen->statusTimeLabel->text().value_or("");
    EXPECT_TRUE(std::regex_match(german, std::regex("[0-9]{2}:[0-9]{2}"))) << german;
    EXPECT_EQ(english.substr(english.find(':'), 3), german.substr(2, 3)) << "the same minute";
}

// Back from another screen (the settings, the albums) the clock shows the
// time at once, not a placeholder until the status timer's first run.
TEST_F(StatusRefresh, BackFromAnotherScreenTheClockShowsTheTimeAtOnce) {
    showStill();
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    settle(ui::ViewController::transitionDuration);
    screen->statusTimeLabel->setText(std::string());
    nav->popViewController(false);
    settle(ui::ViewController::transitionDuration);
    EXPECT_EQ(screen->statusTimeLabel->text().value_or(""), foundation::shortTimeText(dispatch::date(), "en"));
}

// Read right to left (Arabic), the clock keeps its place beside the gauge,
// clear of the status and camera-state lines it would cover at the left.
TEST_F(StatusRefresh, TheClockKeepsItsPlaceInEitherReadingDirection) {
    ui::installDrawingTextMetrics();
    showStill();
    refresh();
    window->layoutIfNeeded();
    auto inWindow = [](const ui::View& v) { return v.convertRect(v.bounds(), nullptr); };
    const ui::Rect leftToRight = inWindow(*screen->statusTimeLabel);
    EXPECT_LT(inWindow(*screen->statusInfoLabel).maxX(), leftToRight.minX()) << "clear of the status line";
    // The whole time fits in every interface language, twelve-hour ones with
    // their AM/PM too (not cut to "12:55 ..."): the time now, as the strip
    // shows it, and the widest hour and minute, 12:58 in the afternoon.
    const double wideTime = 1797425880;  // 2026-12-16 12:58 UTC
    for (const auto& language : quorin::interfaceLanguages) {
        quorin::LocalizationTool().loadLanguageTable(language.code);
        refresh();
        auto& clock = *screen->statusTimeLabel;
        EXPECT_LE(clock.intrinsicContentSize().width, leftToRight.width())
            << language.code << ": " << clock.text().value_or("");
        clock.setText(foundation::shortTimeText(wideTime, language.code, "UTC"));
        EXPECT_LE(clock.intrinsicContentSize().width, leftToRight.width())
            << language.code << ": " << clock.text().value_or("");
    }
    window.reset();
    screen.reset();

    ui::View::appearance().semanticContentAttribute = ui::SemanticContentAttribute::forceRightToLeft;
    quorin::LocalizationTool().loadLanguageTable("ar");
    showStill();
    ui::View::appearance() = {};
    refresh();
    window->layoutIfNeeded();
    const ui::Rect clock = inWindow(*screen->statusTimeLabel);
    EXPECT_EQ(clock.minX(), leftToRight.minX());
    EXPECT_EQ(clock.minY(), leftToRight.minY());
    EXPECT_GE(clock.minX(), inWindow(*screen->batteryBackView).minX() - 80) << "beside the gauge";
    screenshot("status-strip-arabic");
}

// ---- the drawn strip

bool greenish(ui::Color c) { return c.green > 0.6 && c.red < 0.7 && c.blue < 0.7; }
bool yellowish(ui::Color c) { return c.red > 0.8 && c.green > 0.6 && c.blue < 0.5; }
bool red(ui::Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; }

TEST_F(StatusRefresh, ScreenshotOfTheStatusStrip) {
    ui::installDrawingTextMetrics();
    showStill();
    setBattery(0.05f);
    refresh();
    window->layoutIfNeeded();
    auto picture = ui::render(*window, 1);
    auto inWindow = [](const ui::View& v) { return v.convertRect(v.bounds(), nullptr); };
    auto count = [&picture](const ui::Rect& rect, const std::function<bool(ui::Color)>& test) {
        int n = 0;
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) n += test(picture.colorAt(x, y));
        return n;
    };
    EXPECT_GT(count(inWindow(*screen->statusInfoLabel), greenish), 40) << "the status line";
    EXPECT_GT(count(inWindow(*screen->cameraStateLabel), yellowish), 40) << "the camera-state line";
    EXPECT_GT(count(inWindow(*screen->statusTimeLabel), [](ui::Color c) { return c.red > 0.8 && c.green > 0.8; }), 10)
        << "the clock";
    ui::Rect charge = inWindow(*screen->batteryMainImage);
    EXPECT_EQ(charge.width(), 3) << "nearly empty: 30 points of the gauge uncovered";
    EXPECT_GT(count(charge, red), 10) << "the red charge";
}

// The status line's size is what the next capture will be, mode after mode
// as the modes menu switches them on the running camera.
TEST_F(StatusRefresh, TheStatusLineNamesTheNextCapturesSize) {
    ui::installDrawingTextMetrics();
    S::defaultSettings.isHelpOn = false;
    showRunning(quorin::photoMode);
    settle(ui::ViewController::transitionDuration + 2.0);
    auto choose = [&](ui::Button& mode) {
        mode.sendActions(ui::ControlEvent::touchUpInside);
        settle(2.5);
        refresh();
    };
    auto sizeShown = [&] {
        const std::string line = screen->statusInfoLabel->text().value_or("");
        return line.substr(0, line.find(' '));
    };
    refresh();
    EXPECT_EQ(sizeShown(), "4032x3024") << "a photo";
    choose(*screen->videoModeButton);
    const std::string video = sizeShown();
    EXPECT_EQ(video, "1920x1080") << "the stored video preset";
    choose(*screen->photoModeButton);
    EXPECT_EQ(sizeShown(), "4032x3024") << "a photo again, not the video's size";
    screenshot("status-line-photo-after-video");
    choose(*screen->audioButton);
    EXPECT_EQ(sizeShown(), video) << "sound mode runs on the video preset, its photos too";
    // Dual video records: the line names its movies' size (camera 1 upright),
    // whether the photo or the video mode ran before.
    for (ui::Button* before : {screen->photoModeButton.get(), screen->videoModeButton.get()}) {
        choose(*before);
        choose(*screen->dualVideoButton);
        EXPECT_EQ(sizeShown(), "1080x1920") << "the upright movie, after mode " << before->tag();
    }
    const auto picture = screenshot("status-line-dual-video");
    const ui::Rect line = screen->statusInfoLabel->convertRect(screen->statusInfoLabel->bounds(), nullptr);
    int drawn = 0;
    for (int y = int(line.minY()); y < int(line.maxY()); ++y)
        for (int x = int(line.minX()); x < int(line.maxX()); ++x) drawn += greenish(picture.colorAt(x, y));
    EXPECT_GT(drawn, 40) << "the line is drawn above the dual-video windows";
    // A dual-video recording leaves nothing of its size behind for the
    // photo, and the line names the photo's size as soon as the photo mode's
    // set-up answers (within a second), with no status refresh run for it.
    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    settle(6.0);
    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    settle(2.0);
    screen->photoModeButton->sendActions(ui::ControlEvent::touchUpInside);
    settle(1.0);
    EXPECT_EQ(sizeShown(), "4032x3024") << "a photo after a dual-video recording";
    screenshot("status-line-photo-after-dual-video");
}

}  // namespace
