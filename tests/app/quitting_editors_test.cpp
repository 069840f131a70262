// Quitting while an editor saves: the save the user asked for just before
// the quit (the video editor's filtered export, the photo editor's save)
// ends first, so the library holds it when the application is gone and at
// the next launch; an export the library refuses stays whole where Recovery
// offers it. The quit runs as a script's does, on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "editor/edit_view.h"
#include "library/file_recovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/imageio/image_encoding.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"

namespace {

namespace fs = std::filesystem;

struct EditorQuitCase {
    const char* name;
    bool video;             // else a photo
    bool libraryRefuses;    // the library's access is withdrawn before Save
};

void PrintTo(const EditorQuitCase& c, std::ostream* os) { *os << c.name; }

class QuittingAnEditor : public ::testing::TestWithParam<EditorQuitCase> {
protected:
    void SetUp() override {
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
        ui::Application::shared().reset();
        ui::setPreferredLanguages({"en-US"});
        testsupport::markWhatsNewSeen();
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        capturetest::useSmallFormats();
        foundation::UserDefaults::standard().setBool(quorin::isFirstTimeKey, true);
    }
    void TearDown() override {
        clock.drain();
        EXPECT_TRUE(dispatch::settle(60));
        ui::Application::shared().reset();
        delegate.reset();
        ui::clearPreferredLanguagesOverride();
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }
    quorin::AppDelegate& launchTheApp() {
        delegate = std::make_unique<quorin::AppDelegate>();
        ui::Application::shared().setDelegate(delegate.get());
        EXPECT_TRUE(ui::Application::shared().launch(std::nullopt));
        clock.drain();
        clock.advance(1);
        return *delegate;
    }
    // The clock moves a tenth of a second at a time, the queues settled
    // after each step, until `done`; two minutes of the clock at most.
    bool stepUntilForQuit(const std::function<bool()>& done) {
        for (int round = 0; round < 1200 && !done(); ++round) {
            clock.advance(0.1);
            dispatch::settle(20);
        }
        return done();
    }
    // Taps the control named `name` as a script does; false when none can be reached.
    bool tapNamedForQuit(const char* name) {
        auto found = ui::reachableViewsNamed(*delegate->window, name);
        if (found.empty()) return false;
        ui::TouchDriver(*delegate->window).tap(found.front().centre);
        return true;
    }
    quorin::EditView* shownEditor() const {
        return dynamic_cast<quorin::EditView*>(delegate->navController->presentedViewController());
    }
    // The library's newest item: a short movie, or a small photo.
    void addTheItemToEdit(bool video) {
        auto library = photos::PhotoLibrary::shared();
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        std::optional<photos::PhotosError> error;
        if (video) {
            const fs::path movie = foundation::temporaryFolder() / "to-edit.mov";
            ASSERT_EQ(mediatest::writeMovie(movie, {}), media::WriterStatus::completed);
            error = library->performChangesAndWait(
                [&](photos::ChangeTransaction& t) { t.creationRequestForAssetFromVideo(movie); });
        } else {
            auto jpeg = imageio::encodeImage(*imageio::Image::filled(64, 48, 0.8, 0.4, 0.2), imageio::ImageFormat::jpeg);
            ASSERT_TRUE(jpeg);
            error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
                t.creationRequestForAsset().addResource(photos::ResourceType::photo, *jpeg);
            });
        }
        ASSERT_FALSE(error) << photos::describe(*error);
    }
    std::size_t videosInTheLibrary() {
        std::size_t count = 0;
        for (const auto& asset : photos::PhotoLibrary::shared()->fetchAssets())
            count += asset->mediaType == photos::MediaType::video;
        return count;
    }
    bool thePhotoIsEdited() {
        auto assets = photos::PhotoLibrary::shared()->fetchAssets();
        return assets.count() == 1 && assets.firstObject()->hasAdjustments;
    }

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::unique_ptr<quorin::AppDelegate> delegate;
};

// The editor opened on the newest item over the camera screen, a film
// chosen, Save tapped, and the application quits at once.
TEST_P(QuittingAnEditor, RightAfterSaveKeepsTheSavedEditInTheLibrary) {
    const auto& c = GetParam();
    quorin::AppDelegate& app = launchTheApp();
    ASSERT_TRUE(dynamic_cast<quorin::MainView*>(app.navController->topViewController()));
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(c.video));
    app.presentScreenNamed("EditView");
    ASSERT_TRUE(stepUntilForQuit([&] {
        auto* edit = shownEditor();
        return edit && edit->isVideoEdit == c.video && edit->adjustmentModel &&
               !ui::reachableViewsNamed(*app.window, "edit.filmsButton").empty();
    })) << "the editor shows the item";
    ASSERT_TRUE(tapNamedForQuit("edit.filmsButton"));
    ASSERT_TRUE(stepUntilForQuit([&] { return !ui::reachableViewsNamed(*app.window, "FilterCell").empty(); }));
    ASSERT_TRUE(tapNamedForQuit("FilterCell"));
    ASSERT_TRUE(stepUntilForQuit([&] { return shownEditor()->isUnsaved; })) << "the film is applied";
    const std::size_t videosBefore = videosInTheLibrary();

    if (c.libraryRefuses)
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::denied);

    ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
    ui::Application::shared().terminate();

    if (c.libraryRefuses) {
        // The finished movie stays where Recovery lists it.
        const auto leftovers = quorin::leftoverMovies(foundation::documentsFolder());
        EXPECT_NE(std::find(leftovers.begin(), leftovers.end(), quorin::EditView::exportURL()), leftovers.end());
        EXPECT_EQ(mediatest::picturesIn(quorin::EditView::exportURL()), 30) << "the whole movie";
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        EXPECT_EQ(videosInTheLibrary(), videosBefore);
        return;
    }
    if (c.video) {
        EXPECT_EQ(videosInTheLibrary(), videosBefore + 1) << "the export is in the library";
        EXPECT_FALSE(fs::exists(quorin::EditView::exportURL())) << "its file moved into the library";
    } else {
        EXPECT_TRUE(thePhotoIsEdited()) << "the edit is in the library";
    }

    // The next launch finds it there.
    ui::Application::shared().reset();
    delegate.reset();
    launchTheApp();
    if (c.video)
        EXPECT_EQ(videosInTheLibrary(), videosBefore + 1);
    else
        EXPECT_TRUE(thePhotoIsEdited());
}

INSTANTIATE_TEST_SUITE_P(Editors, QuittingAnEditor,
                         testing::Values(EditorQuitCase{"VideoExport", true, false},
                                         EditorQuitCase{"PhotoSave", false, false},
                                         EditorQuitCase{"VideoExportTheLibraryRefuses", true, true}),
                         [](const testing::TestParamInfo<EditorQuitCase>& info) { return std::string(info.param.name); });

}  // namespace
