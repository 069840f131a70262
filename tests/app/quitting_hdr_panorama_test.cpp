// The application quits while the HDR editor or the panorama's finishing
// screen holds the user's capture: the real quit (the window closed) asks
// the work ledger, and whatever the screen held is in the library or among
// the kept captures when the application is gone, where the next launch
// offers it; frames the user chose to keep as the editor closed are kept
// before the application is gone. The quit runs as a script's does, on the
// manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "crop/panaroma_edit_view.h"
#include "crop/panorama_capture_controls.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/touch_driver.h"
#include "tests/app/app_quit_fixture.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/hang_guard.h"
#include "tests/support/temp_folder.h"

namespace {

enum class Held { hdrMerge, hdrSaveRefused, hdrFramesKept, hdrFramesRefused, panoramaStitch };

struct HeldCase {
    const char* name;
    Held held;
    std::size_t inLibrary, kept;  // after the quit
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class QuittingWithACapture : public apptest::AppQuitTest<HeldCase> {
protected:
    void SetUp() override {
        AppQuitTest::SetUp();
        quorin::MainSettings::defaultSettings.isHelpOn = false;
    }
    ui::ViewController* shown() const { return delegate->navController->presentedViewController(); }
    std::optional<photostest::HeldLibraryChanges> libraryHeld;
};

std::vector<imageio::Image> frames() {
    std::vector<imageio::Image> made;
    for (double level : {0.2, 0.5, 0.8}) made.push_back(*imageio::Image::filled(64, 48, level, level * 0.9, level * 0.8));
    return made;
}

TEST_P(QuittingWithACapture, WhatTheScreenHeldIsInTheLibraryOrKeptWhenTheApplicationIsGone) {
    const auto& c = this->GetParam();
    quorin::AppDelegate& app = launchTheApp();
    auto* camera = dynamic_cast<quorin::MainView*>(app.navController->topViewController());
    ASSERT_TRUE(camera);
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    const std::size_t before = library->fetchAssets().count();
    foundation::ConsoleCapture console;

    switch (c.held) {
    case Held::hdrMerge:
        // Handed over by the camera, and the application quits at once.
        camera->presentHDREditor(frames(), {0.125f, 0.5f, 2.0f}, {}, false);
        break;
    case Held::hdrSaveRefused: {
        camera->presentHDREditor(frames(), {0.125f, 0.5f, 2.0f}, {}, false);
        const auto editor = [&] { return dynamic_cast<quorin::HDREditView*>(shown()); };
        ASSERT_TRUE(stepUntilForQuit([&] { return editor() && editor()->saveButton->isEnabled(); })) << "the merge shows";
        library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        ui::TouchDriver(*app.window).tap(*editor()->saveButton);
        break;
    }
    case Held::hdrFramesKept:
    case Held::hdrFramesRefused: {
        // × and Keep the Frames, and the application quits at once: the
        // frames are kept behind the closed editor, and the quit waits for them.
        camera->presentHDREditor(frames(), {0.125f, 0.5f, 2.0f}, {}, false);
        const auto editor = [&] { return dynamic_cast<quorin::HDREditView*>(shown()); };
        ASSERT_TRUE(stepUntilForQuit([&] { return editor() && editor()->saveButton->isEnabled(); })) << "the merge shows";
        if (c.held == Held::hdrFramesRefused) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        ui::TouchDriver(*app.window).tap(*editor()->cancelButton);
        ASSERT_TRUE(stepUntilForQuit([&] { return ui::presentedAlert(*app.window) != nullptr; })) << "× asks";
        // The library answers slowly: the editor closes meanwhile, and the
        // quit comes before the frames are in.
        if (c.held == Held::hdrFramesKept) libraryHeld.emplace();
        ASSERT_TRUE(ui::presentedAlert(*app.window)->tapAction(quorin::localizedText(quorin::HDREditView::keepFramesKey)));
        for (int step = 0; step < 50 && editor(); ++step) clock.advance(0.1);
        ASSERT_FALSE(editor()) << "closed at once";
        if (libraryHeld) {
            ASSERT_TRUE(testsupport::stepUntil([&] { return libraryHeld->waiting() == 1; }, [&] { clock.advance(0.1); }));
            dispatch::Queue::main().async([&] { libraryHeld->release(); });
        }
        break;
    }
    case Held::panoramaStitch: {
        auto& controls = *camera->panoramaControls;
        for (const auto& frame : frames()) controls.addPanoramaFrame(frame);
        controls.presentPanoramaEditor();
        ASSERT_TRUE(dynamic_cast<quorin::PanaromaEditView*>(shown())) << "the finishing screen stitches";
        break;
    }
    }
    ui::Application::shared().terminate();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    if (c.held == Held::hdrFramesKept || c.held == Held::hdrFramesRefused)
        EXPECT_TRUE(console.contains(std::string("The HDR editor closed before its merge was saved: 3 of its 3 frames "
                                                 "kept as photos") +
                                     (c.kept ? " among the kept captures" : "")))
            << "kept behind the closed editor, not by the quit";

    EXPECT_EQ(library->fetchAssets().count(), before + c.inLibrary);
    EXPECT_EQ(quorin::keptCaptures().size(), c.kept);

    // The next launch offers what was kept, and takes it into the library.
    launchAgain();
    EXPECT_EQ(quorin::keptCaptures().size(), c.kept);
    std::optional<int> joined;
    quorin::joinKeptCaptures(photos::PhotoLibrary::shared(), [&](int n) { joined = n; });
    ASSERT_TRUE(stepUntilForQuit([&] { return joined.has_value(); }));
    EXPECT_EQ(*joined, static_cast<int>(c.kept));
    EXPECT_EQ(photos::PhotoLibrary::shared()->fetchAssets().count(), before + c.inLibrary + c.kept);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuittingWithACapture,
                         testing::Values(HeldCase{"HdrMerge", Held::hdrMerge, 3, 0},
                                         HeldCase{"HdrSaveRefused", Held::hdrSaveRefused, 0, 1},
                                         HeldCase{"HdrFramesKept", Held::hdrFramesKept, 3, 0},
                                         HeldCase{"HdrFramesRefused", Held::hdrFramesRefused, 0, 3},
                                         HeldCase{"PanoramaStitch", Held::panoramaStitch, 0, 3}),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace
