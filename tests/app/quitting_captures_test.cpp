// Quitting while the camera captures: a photo on its way, an ND exposure's
// stack and the manual HDR frames collected are each one piece of work the
// quit ends or keeps, whichever moment it comes at. Through the real
// application: the press, the quit, then a next launch on the same data
// folder finds each result in the library or among the kept captures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app_delegate.h"
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/kept_captures.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/application.h"
#include "platform/ui/touch_driver.h"
#include "tests/app/app_quit_fixture.h"

namespace {

namespace S = quorin::MainSettings;

// hdrFramesThenAnotherType: two single HDR frames, the HDR type asked to
// change (the settings menu's type button at moment 0, the automatic camera
// at 1), which the open frames refuse, then a press that takes the third.
enum class Capture { photo, ndStack, hdrFrames, hdrFramesThenAnotherType };

struct CaptureQuitCase {
    const char* name;
    Capture capture;
    // How far the work has come when the quit comes: 0 at once after the
    // press, 1 in its middle, 2 near its end, 3 exactly as its first photo
    // is taken (see `bringTo`).
    int moment;
    std::size_t expected;  // photos in the library or kept at the next launch
    double wait = 0;       // seconds between the HDR type's change and the press
};

void PrintTo(const CaptureQuitCase& c, std::ostream* os) { *os << c.name; }

// The ND shutter-type menu's button of `tag` (0 bulb, 1 5 s).
ui::Button* ndMenuButton(ui::View& menu, int tag) {
    for (const auto& child : menu.subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(child.get()); button && button->tag() == tag) return button;
        if (auto* found = ndMenuButton(*child, tag)) return found;
    }
    return nullptr;
}

// The settings menu's entry of `tag` (3 the automatic camera, 11 the HDR
// type), outside its submenus and info card, whose buttons carry other tags.
ui::Button* settingsEntry(quorin::MainView& camera, ui::View& view, int tag) {
    if (&view == camera.settingsSubmenuView.get() || &view == camera.settingsInfoView.get()) return nullptr;
    if (auto* button = dynamic_cast<ui::Button*>(&view); button && button->tag() == tag) return button;
    for (const auto& child : view.subviews())
        if (auto* found = settingsEntry(camera, *child, tag)) return found;
    return nullptr;
}

class QuittingDuringACapture : public apptest::AppQuitTest<CaptureQuitCase> {
protected:
    // The application launched onto the camera in `mode` (HDR as single
    // frames, their unprocessed pictures saved as `saveHDRUnprocessed`
    // says), its session set up.
    quorin::MainView* launchTheCamera(std::int64_t mode, bool saveHDRUnprocessed = false) {
        S::defaultSettings.quorinModeTag = mode;
        S::defaultSettings.isHDRManual = 1;
        S::defaultSettings.isSaveHDRUnprocessed = saveHDRUnprocessed;
        S::defaultSettings.isHelpOn = false;
        quorin::saveSettings();
        launchTheApp();
        auto* camera = dynamic_cast<quorin::MainView*>(delegate->navController->topViewController());
        // The session's set-up answers on the main queue.
        for (int i = 0; camera && i < 6; ++i) {
            camera->cameraFeedManager().sessionQueue().sync([] {});
            clock.advance(0.5);
            dispatch::settle(20);
        }
        return camera;
    }
    bool stepUntil(const std::function<bool()>& done) { return stepUntilForQuit(done, 60); }
    void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock.advance(0.1);
            dispatch::settle(20);
        }
    }
    void press(quorin::MainView& camera) { ui::TouchDriver(*delegate->window).tap(*camera.shutterButton); }
    static std::size_t inTheLibrary() { return photos::PhotoLibrary::shared()->fetchAssets().count(); }

    // The capture begun by the user's presses and taken to the case's moment.
    void bringTo(quorin::MainView& camera, const CaptureQuitCase& c) {
        auto& manager = camera.cameraFeedManager();
        switch (c.capture) {
            case Capture::photo:
                press(camera);
                if (c.moment >= 1) {
                    ASSERT_TRUE(stepUntil([&] { return manager.photoCapturesInProgress() > 0; })) << "the camera takes it";
                }
                break;
            case Capture::ndStack: {
                press(camera);
                pass(0.6);
                auto* fiveSeconds = ndMenuButton(*camera.NDSelectionMenu, 1);
                ASSERT_TRUE(fiveSeconds);
                ui::TouchDriver(*delegate->window).tap(*fiveSeconds);
                ASSERT_TRUE(camera.ndExposure().holdsStackInLedger()) << "the exposure runs";
                // At once, at 0.5 s, and at 3 s with the countdown at "2".
                if (c.moment == 1) pass(0.5);
                auto countdown = [&] { return camera.progressLoaderLabel->text().value_or(""); };
                if (c.moment == 2) {
                    ASSERT_TRUE(stepUntil([&] { return countdown() == "2"; }));
                }
                // The first cycle's end, and not a step further: its photo
                // is still in the camera when the quit comes.
                if (c.moment == 3) {
                    ASSERT_TRUE(stepUntil([&] { return countdown() == "1"; }));
                    for (int step = 0; step < 200 && countdown() != "5"; ++step) clock.advance(0.01);
                    ASSERT_EQ(countdown(), "5") << "the cycle ended";
                }
                break;
            }
            case Capture::hdrFramesThenAnotherType: {
                for (std::size_t frame = 1; frame <= 2; ++frame) {
                    press(camera);
                    ASSERT_TRUE(stepUntil([&] { return camera.hdrBracket().frames().size() == frame; }));
                    pass(1.0);
                }
                const auto typeBefore = S::defaultSettings.isHDRManual.get();
                auto* change = settingsEntry(camera, *camera.settingsMenuView, c.moment == 0 ? 11 : 3);
                ASSERT_TRUE(change);
                change->sendActions(ui::ControlEvent::touchUpInside);
                ASSERT_EQ(S::defaultSettings.isHDRManual.get(), typeBefore) << "the open frames hold the HDR type";
                pass(c.wait);
                press(camera);
                ASSERT_TRUE(stepUntil([&] { return camera.hdrBracket().frames().size() == 3; }))
                    << "the press takes the bracket's third frame";
                break;
            }
            case Capture::hdrFrames:
                for (int frame = 1; frame <= c.moment + 1; ++frame) {
                    press(camera);
                    ASSERT_TRUE(stepUntil([&] { return camera.hdrBracket().frames().size() == std::size_t(frame); }))
                        << "frame " << frame;
                    pass(1.0);
                }
                ASSERT_TRUE(camera.hdrBracket().holdsFramesInLedger());
                break;
        }
    }

    foundation::ConsoleCapture console;
};

TEST_P(QuittingDuringACapture, TheNextLaunchFindsItsResultInTheLibraryOrKept) {
    const auto& c = GetParam();
    auto* camera = launchTheCamera(c.capture == Capture::photo     ? quorin::photoMode
                                   : c.capture == Capture::ndStack ? quorin::ndPhotoMode
                                                                   : quorin::hdrMode);
    ASSERT_TRUE(camera);
    const std::size_t before = inTheLibrary();
    ASSERT_NO_FATAL_FAILURE(bringTo(*camera, c));

    ui::Application::shared().terminate();
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0) << "every entry ended or kept";
    EXPECT_FALSE(console.contains("could not be kept"));

    // The next launch on the same data folder.
    launchAgain();
    EXPECT_EQ(inTheLibrary() + quorin::keptCaptures().size(), before + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, QuittingDuringACapture,
    testing::Values(CaptureQuitCase{"PhotoAtThePress", Capture::photo, 0, 1},
                    CaptureQuitCase{"PhotoInTheCamera", Capture::photo, 1, 1},
                    CaptureQuitCase{"NDStackAtOnce", Capture::ndStack, 0, 1},
                    CaptureQuitCase{"NDStackAtHalfASecond", Capture::ndStack, 1, 1},
                    CaptureQuitCase{"NDStackAtTwo", Capture::ndStack, 2, 1},
                    CaptureQuitCase{"NDStackAsACycleEnds", Capture::ndStack, 3, 1},
                    CaptureQuitCase{"HDROneFrame", Capture::hdrFrames, 0, 1},
                    CaptureQuitCase{"HDRTwoFrames", Capture::hdrFrames, 1, 2},
                    CaptureQuitCase{"HDRThreeFramesBeforeFinish", Capture::hdrFrames, 2, 3},
                    // The two frames before the refused change and the third after it.
                    CaptureQuitCase{"HDRTypeButtonThenAPress", Capture::hdrFramesThenAnotherType, 0, 3},
                    CaptureQuitCase{"HDRTypeButtonThenAPressHalfASecondLater", Capture::hdrFramesThenAnotherType, 0, 3, 0.5},
                    CaptureQuitCase{"AutomaticCameraThenAPressATenthLater", Capture::hdrFramesThenAnotherType, 1, 3, 0.1},
                    CaptureQuitCase{"AutomaticCameraThenAPressThreeSecondsLater", Capture::hdrFramesThenAnotherType, 1, 3, 3}),
    [](const testing::TestParamInfo<CaptureQuitCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The library refusing manual HDR frames (access taken away in the system
// settings, then given back) while the unprocessed frames are saved: a
// refused frame is kept at once and the user told so; one that cannot be
// kept then (the kept captures cannot be written) stays with the bracket,
// whose keeping at the quit keeps it. None is lost, none kept twice.
class RefusedHDRFrames : public QuittingDuringACapture {
protected:
    void shoot(quorin::MainView& camera, std::size_t frame) {
        press(camera);
        ASSERT_TRUE(stepUntil([&] { return camera.hdrBracket().frames().size() == frame; })) << "frame " << frame;
        pass(1.0);
    }
    static std::string card(const quorin::MainView& camera) {
        return camera.helperLabel->attributedText().value_or(ui::AttributedString{}).string();
    }
};

TEST_P(RefusedHDRFrames, ARefusedFrameIsKeptOnceAndTold) {
    auto* camera = launchTheCamera(quorin::hdrMode, true);
    ASSERT_TRUE(camera);
    auto library = photos::PhotoLibrary::shared();
    const std::size_t before = inTheLibrary();
    const std::string keptText = "It is kept in Recovery.";

    ASSERT_NO_FATAL_FAILURE(shoot(*camera, 1));
    EXPECT_EQ(inTheLibrary(), before + 1) << "the first frame saved";

    library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    ASSERT_NO_FATAL_FAILURE(shoot(*camera, 2));
    EXPECT_EQ(quorin::keptCaptures().size(), 1u) << "the refused frame kept at once";
    EXPECT_NE(card(*camera).find("access denied. " + keptText), std::string::npos) << card(*camera);

    // The kept captures cannot be written: a file stands where they go.
    const auto kept = quorin::keptCapturesFolder();
    const auto aside = kept.parent_path() / "aside";
    std::filesystem::rename(kept, aside);
    ASSERT_TRUE(foundation::writeFileAtomically(kept, foundation::dataFromString("not a folder")));
    ASSERT_NO_FATAL_FAILURE(shoot(*camera, 3));
    EXPECT_NE(card(*camera).find("access denied."), std::string::npos) << card(*camera);
    EXPECT_EQ(card(*camera).find(keptText), std::string::npos) << "not said to be kept: " << card(*camera);
    std::filesystem::remove(kept);
    std::filesystem::rename(aside, kept);
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

    ui::Application::shared().terminate();
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0);
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 1 of its 1 frames kept as photos"))
        << "only the frame neither saved nor kept";

    launchAgain();
    EXPECT_EQ(inTheLibrary() + quorin::keptCaptures().size(), before + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Captures, RefusedHDRFrames,
                         testing::Values(CaptureQuitCase{"ThreeFramesTwoRefused", Capture::hdrFrames, 2, 3}),
                         [](const testing::TestParamInfo<CaptureQuitCase>& info) { return std::string(info.param.name); });

}  // namespace
