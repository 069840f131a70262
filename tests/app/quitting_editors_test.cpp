// Quitting while an editor's work runs: the export, save, save as new or
// revert the user asked for just before the quit (at once, with its frames
// or its picture still being made, or with the library's change under way)
// ends first, so the library holds it when the application is gone and at
// the next launch. A result the library refuses is kept and told; an export
// the quit's bound cuts short is kept as its video and edit, and the next
// launch offers to export it. The quit runs as a script's does, on the
// manual clock, through the application's own quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "editor/edit_view.h"
#include "editor/unfinished_exports.h"
#include "library/file_recovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/imageio/image_encoding.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/app/app_quit_fixture.h"
#include "tests/editor/queue_hold.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"

namespace {

namespace fs = std::filesystem;

enum class Work { exportVideo, save, saveAsNew, revert };
enum class Moment {
    atOnce,     // the quit right after the tap
    rendering,  // the render queue busy: the export's frames or the picture wait
    inLibrary,  // the library's change under way
};
enum class Outcome {
    saved,
    refused,
    cutShort,
    failed,    // the export itself fails
    noAccess,  // the library cannot be read at all
    hidden,    // limited access, the video not among what it shows
};

struct EditorQuitCase {
    const char* name;
    Work work;
    Moment moment;
    Outcome outcome;  // refused: access withdrawn before the tap; cutShort: the quit's bound passes at once
};

void PrintTo(const EditorQuitCase& c, std::ostream* os) { *os << c.name; }

class QuittingAnEditor : public apptest::AppQuitTest<EditorQuitCase> {
protected:
    void TearDown() override {
        held.reset();
        libraryHeld.reset();
        AppQuitTest::TearDown();
    }
    // The next launch on the same data folder, as after a quit.
    quorin::AppDelegate& launchAgain() {
        held.reset();
        libraryHeld.reset();
        return AppQuitTest::launchAgain();
    }
    quorin::EditView* shownEditor() const {
        return dynamic_cast<quorin::EditView*>(delegate->navController->presentedViewController());
    }
    ui::AlertController* alertOver(ui::ViewController* screen) const {
        return screen ? dynamic_cast<ui::AlertController*>(screen->presentedViewController()) : nullptr;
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
    // The editor shown on the newest item, a film chosen.
    void editTheNewestItem(bool video) {
        delegate->presentScreenNamed("EditView");
        ASSERT_TRUE(stepUntilForQuit([&] {
            auto* edit = shownEditor();
            return edit && edit->isVideoEdit == video && edit->adjustmentModel &&
                   !ui::reachableViewsNamed(*delegate->window, "edit.filmsButton").empty();
        })) << "the editor shows the item";
        ASSERT_TRUE(tapNamedForQuit("edit.filmsButton"));
        ASSERT_TRUE(stepUntilForQuit([&] { return !ui::reachableViewsNamed(*delegate->window, "FilterCell").empty(); }));
        ASSERT_TRUE(tapNamedForQuit("FilterCell"));
        ASSERT_TRUE(stepUntilForQuit([&] { return shownEditor()->isUnsaved; })) << "the film is applied";
    }
    // The clock stepped until `done`; while the render queue is held the
    // queues cannot settle, and each step waits a moment only.
    bool stepUntil(const std::function<bool()>& done) {
        if (!held) return stepUntilForQuit(done);
        for (int round = 0; round < 600 && !done(); ++round) {
            clock.advance(0.1);
            dispatch::settle(0.1);
        }
        return done();
    }
    // The film at `index` of the films list, opened first when it is not shown.
    void chooseFilm(std::size_t index) {
        auto films = [&] { return ui::reachableViewsNamed(*delegate->window, "FilterCell"); };
        ASSERT_TRUE(stepUntil([&] {
            return !films().empty() || !ui::reachableViewsNamed(*delegate->window, "edit.filmsButton").empty();
        })) << "the films or their button show";
        if (films().empty()) {
            ASSERT_TRUE(tapNamedForQuit("edit.filmsButton"));
        }
        ASSERT_TRUE(stepUntil([&] { return films().size() > index; }));
        ui::TouchDriver(*delegate->window).tap(films()[index].centre);
    }
    std::size_t videosInTheLibrary() {
        std::size_t count = 0;
        for (const auto& asset : photos::PhotoLibrary::shared()->fetchAssets())
            count += asset->mediaType == photos::MediaType::video;
        return count;
    }
    std::size_t photosInTheLibrary() { return photos::PhotoLibrary::shared()->fetchAssets().count() - videosInTheLibrary(); }
    std::size_t editedPhotos() {
        std::size_t count = 0;
        for (const auto& asset : photos::PhotoLibrary::shared()->fetchAssets())
            count += asset->mediaType == photos::MediaType::image && asset->hasAdjustments;
        return count;
    }

    std::optional<editortest::QueueHold> held;
    std::optional<photostest::HeldLibraryChanges> libraryHeld;
};

// The editor opened on the newest item over the camera screen, a film
// chosen, the work asked for, and the application quits.
TEST_P(QuittingAnEditor, TheWorkAskedForIsInTheLibraryOrKeptAndTold) {
    const auto& c = GetParam();
    const bool video = c.work == Work::exportVideo;
    quorin::AppDelegate& app = launchTheApp();
    ASSERT_TRUE(dynamic_cast<quorin::MainView*>(app.navController->topViewController()));
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(video));
    ASSERT_NO_FATAL_FAILURE(editTheNewestItem(video));
    auto* edit = shownEditor();
    if (c.work == Work::revert) {
        // Something to revert: the film saved first.
        ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
        ASSERT_TRUE(stepUntilForQuit([&] { return editedPhotos() == 1 && !edit->isPhotoEditRunning(); }));
    }
    const std::size_t videosBefore = videosInTheLibrary(), photosBefore = photosInTheLibrary();

    if (c.outcome == Outcome::refused)
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    if (c.outcome == Outcome::cutShort) quorin::WorkLedger::shared().setQuitBoundForTesting(0);
    if (c.moment == Moment::rendering) held.emplace(edit->renderQueue());
    if (c.moment == Moment::inLibrary) libraryHeld.emplace();

    const char* item = c.work == Work::saveAsNew ? "edit.saveNewButton"
                       : c.work == Work::revert  ? "edit.revertButton"
                                                 : "edit.saveButton";
    ASSERT_TRUE(tapNamedForQuit(item));
    if (c.moment == Moment::inLibrary) {
        // Not settled: the held change keeps its queue busy.
        for (int round = 0; round < 600 && libraryHeld->waiting() == 0; ++round) {
            clock.advance(0.1);
            dispatch::settle(0.1);
        }
        ASSERT_GT(libraryHeld->waiting(), 0) << "the library's change is under way";
    }
    // What was held goes on as the quit begins, unless the quit cuts it short.
    if (c.outcome != Outcome::cutShort) {
        dispatch::Queue::main().async([this] {
            if (held) held->release();
            if (libraryHeld) libraryHeld->release();
        });
    }
    ui::Application::shared().terminate();
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0) << "every entry ended or was kept";
    clock.drain();
    // What the quit cut short stays held until the next launch.
    if (c.outcome != Outcome::cutShort) dispatch::settle(20);

    switch (c.outcome) {
    case Outcome::saved:
        EXPECT_TRUE(quorin::keptCaptures().empty());
        if (video) {
            EXPECT_EQ(videosInTheLibrary(), videosBefore + 1) << "the export is in the library";
            EXPECT_FALSE(fs::exists(quorin::EditView::exportURL())) << "its file moved into the library";
        } else {
            EXPECT_EQ(photosInTheLibrary(), photosBefore + (c.work == Work::saveAsNew ? 1 : 0));
            EXPECT_EQ(editedPhotos(), c.work == Work::revert ? 0u : 1u);
        }
        break;
    case Outcome::refused: {
        // Kept where Recovery lists it, and the user told once, in the editor.
        const std::size_t kept = c.work == Work::revert ? 0 : 1;
        ASSERT_EQ(quorin::keptCaptures().size(), kept);
        if (kept) EXPECT_EQ(quorin::keptCaptures().front().extension(), video ? ".mov" : ".jpg");
        auto* told = alertOver(edit);
        ASSERT_TRUE(told) << "the user is told";
        const auto reason = quorin::localizedText(c.work == Work::revert ? quorin::EditView::revertFailedKey
                                                                         : quorin::EditView::saveFailedKey);
        EXPECT_EQ(told->message, kept ? quorin::keptResultMessage(reason, true) : reason);
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        EXPECT_EQ(videosInTheLibrary(), videosBefore);
        EXPECT_EQ(photosInTheLibrary(), photosBefore);
        break;
    }
    case Outcome::cutShort:
        if (video) {
            EXPECT_EQ(quorin::unfinishedExports().size(), 1u) << "its video and edit are kept";
            EXPECT_TRUE(quorin::keptCaptures().empty());
        } else {
            EXPECT_EQ(quorin::keptCaptures().size(), 1u) << "the edited picture is kept";
        }
        break;
    }

    // The next launch finds the result in the library, or kept and offered.
    launchAgain();
    auto library = photos::PhotoLibrary::shared();
    if (c.outcome == Outcome::saved) {
        EXPECT_EQ(videosInTheLibrary(), videosBefore + (video ? 1 : 0));
        EXPECT_EQ(photosInTheLibrary(), photosBefore + (c.work == Work::saveAsNew ? 1 : 0));
    } else if (c.outcome == Outcome::refused || !video) {
        // The library joins what was kept when it opens.
        if (c.work != Work::revert) {
            bool joined = false;
            quorin::joinKeptCaptures(library, [&](int count) { joined = count == 1; });
            ASSERT_TRUE(stepUntilForQuit([&] { return joined; }));
            EXPECT_EQ(videosInTheLibrary() + photosInTheLibrary(), videosBefore + photosBefore + 1);
        }
    } else {
        // The cut export is offered; Export finishes it into the library.
        ui::AlertController* offer = nullptr;
        ASSERT_TRUE(stepUntilForQuit([&] { return (offer = alertOver(delegate->navController.get())) != nullptr; }));
        EXPECT_EQ(offer->message, quorin::localizedText("unfinishedExportMessage"));
        ASSERT_TRUE(offer->tapAction(quorin::localizedText("exportNowButton")));
        ASSERT_TRUE(stepUntilForQuit([&] { return videosInTheLibrary() == videosBefore + 1; }))
            << "the export finished";
        EXPECT_TRUE(quorin::unfinishedExports().empty());
        auto* again = shownEditor();
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->isUnsaved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, QuittingAnEditor,
    testing::Values(
        EditorQuitCase{"ExportAtOnce", Work::exportVideo, Moment::atOnce, Outcome::saved},
        EditorQuitCase{"ExportWhileItsFramesWait", Work::exportVideo, Moment::rendering, Outcome::saved},
        EditorQuitCase{"ExportAsTheLibrarySavesIt", Work::exportVideo, Moment::inLibrary, Outcome::saved},
        EditorQuitCase{"SaveAtOnce", Work::save, Moment::atOnce, Outcome::saved},
        EditorQuitCase{"SaveWhileItsPictureIsMade", Work::save, Moment::rendering, Outcome::saved},
        EditorQuitCase{"SaveAsTheLibrarySavesIt", Work::save, Moment::inLibrary, Outcome::saved},
        EditorQuitCase{"SaveAsNewAtOnce", Work::saveAsNew, Moment::atOnce, Outcome::saved},
        EditorQuitCase{"SaveAsNewAsTheLibrarySavesIt", Work::saveAsNew, Moment::inLibrary, Outcome::saved},
        EditorQuitCase{"RevertAtOnce", Work::revert, Moment::atOnce, Outcome::saved},
        EditorQuitCase{"RevertAsTheLibraryChangesIt", Work::revert, Moment::inLibrary, Outcome::saved},
        EditorQuitCase{"ExportTheLibraryRefuses", Work::exportVideo, Moment::atOnce, Outcome::refused},
        EditorQuitCase{"SaveTheLibraryRefuses", Work::save, Moment::atOnce, Outcome::refused},
        EditorQuitCase{"SaveAsNewTheLibraryRefuses", Work::saveAsNew, Moment::atOnce, Outcome::refused},
        EditorQuitCase{"RevertTheLibraryRefuses", Work::revert, Moment::atOnce, Outcome::refused},
        EditorQuitCase{"ExportTheBoundCutsShort", Work::exportVideo, Moment::rendering, Outcome::cutShort},
        EditorQuitCase{"SaveTheBoundCutsShort", Work::save, Moment::inLibrary, Outcome::cutShort}),
    [](const testing::TestParamInfo<EditorQuitCase>& info) { return std::string(info.param.name); });

// An export the last quit cut short, offered at launch: "Export" exports
// its edit again, and its record goes only once the movie is in the library
// or kept. An export that fails, or a quit before it ends, leaves the
// record, offered again at the next launch.
class ExportingAgainAtLaunch : public QuittingAnEditor {};

TEST_P(ExportingAgainAtLaunch, TheRecordGoesOnlyOnceItsMovieIsInOrKept) {
    const auto& c = GetParam();
    launchTheApp();
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(true));
    photos::AssetRef video;
    for (const auto& asset : photos::PhotoLibrary::shared()->fetchAssets())
        if (asset->mediaType == photos::MediaType::video) video = asset;
    ASSERT_TRUE(video);
    auto edit = quorin::freshAdjustmentModel();
    edit.brightness = 0.3f;
    ASSERT_TRUE(quorin::keepUnfinishedExport(video->localIdentifier, edit));
    const auto record = quorin::unfinishedExports().at(0).file;
    const std::size_t videosBefore = videosInTheLibrary();

    auto offered = [&] {
        ui::AlertController* offer = nullptr;
        EXPECT_TRUE(stepUntilForQuit([&] { return (offer = alertOver(delegate->navController.get())) != nullptr; }));
        if (offer) EXPECT_EQ(offer->message, quorin::localizedText("unfinishedExportMessage"));
        return offer;
    };
    launchAgain();
    auto* offer = offered();
    ASSERT_TRUE(offer);
    // A folder with something in it stands where the movie goes.
    if (c.outcome == Outcome::failed) fs::create_directories(quorin::EditView::exportURL() / "inside");
    // Limited access reads the video but adds nothing to the library.
    if (c.outcome == Outcome::refused)
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::limited);
    if (c.outcome == Outcome::noAccess)
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    if (c.outcome == Outcome::hidden) {
        ASSERT_FALSE(photos::PhotoLibrary::shared()->performChangesAndWait(
            [&](photos::ChangeTransaction& t) { t.deleteAssets({video}); }));
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::limited);
    }
    ASSERT_TRUE(offer->tapAction(quorin::localizedText("exportNowButton")));
    if (c.outcome == Outcome::noAccess || c.outcome == Outcome::hidden) {
        ui::AlertController* told = nullptr;
        ASSERT_TRUE(stepUntilForQuit([&] { return (told = alertOver(delegate->navController.get())) != nullptr; }));
        EXPECT_EQ(told->message, quorin::localizedText("cameraRollRequest")) << "the user is told why";
        EXPECT_FALSE(shownEditor());
    } else if (c.outcome == Outcome::cutShort) {
        // The quit comes while the export is under way: the main queue runs
        // item by item until the export starts. From then on the editor's
        // render queue and the library's changes are held, so the export
        // cannot end before the quit however the machine is loaded: it is
        // cut short, or its movie is whole but not yet in the library.
        auto exporting = [&] { return shownEditor() && shownEditor()->isExporting(); };
        for (int round = 0; round < 1200 && !exporting(); ++round) {
            const auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            dispatch::runMainLoop([&] { return exporting() || std::chrono::steady_clock::now() > slice; });
            if (!exporting()) clock.advance(0.1);
        }
        ASSERT_TRUE(exporting());
        held.emplace(shownEditor()->renderQueue());
        libraryHeld.emplace();
        quorin::WorkLedger::shared().setQuitBoundForTesting(0);
        ui::Application::shared().terminate();
        EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0);
        // What the next launch finds (the held work would go on in this
        // process, as it cannot after a real quit): the record as it was,
        // or, for a movie already whole, the movie among the kept captures
        // and no record. Never both, never neither.
        const auto left = quorin::unfinishedExports();
        const auto kept = quorin::keptCaptures();
        ASSERT_EQ(left.size() + kept.size(), 1u) << "kept for the next launch, once";
        if (!left.empty()) {
            EXPECT_EQ(left[0].file, record);
            EXPECT_EQ(left[0].edit, edit);
        } else {
            EXPECT_EQ(kept[0].extension(), ".mov");
        }
        return;
    } else {
        ASSERT_TRUE(stepUntilForQuit([&] { return shownEditor() && !shownEditor()->isExporting() &&
                                                  (c.outcome == Outcome::saved ? !shownEditor()->isUnsaved
                                                                               : alertOver(shownEditor()) != nullptr); }));
    }
    clock.drain();
    dispatch::settle(20);
    std::error_code ignored;
    fs::remove_all(quorin::EditView::exportURL(), ignored);
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);

    const bool stays = c.outcome != Outcome::saved && c.outcome != Outcome::refused;
    if (stays) {
        const auto left = quorin::unfinishedExports();
        ASSERT_EQ(left.size(), 1u) << "offered again, once";
        EXPECT_EQ(left[0].file, record);
        EXPECT_EQ(left[0].edit, edit);
        EXPECT_EQ(videosInTheLibrary(), videosBefore - (c.outcome == Outcome::hidden ? 1 : 0));
        EXPECT_TRUE(quorin::keptCaptures().empty());
        launchAgain();
        EXPECT_TRUE(offered()) << "the next launch offers it again";
        return;
    }
    EXPECT_TRUE(quorin::unfinishedExports().empty()) << "its movie is in, the record goes";
    if (c.outcome == Outcome::saved) {
        EXPECT_EQ(videosInTheLibrary(), videosBefore + 1);
        EXPECT_TRUE(quorin::keptCaptures().empty());
    } else {
        // Refused: kept where Recovery lists it, and the user told so.
        ASSERT_EQ(quorin::keptCaptures().size(), 1u);
        auto* told = alertOver(shownEditor());
        ASSERT_TRUE(told);
        EXPECT_EQ(told->message, quorin::keptResultMessage(quorin::localizedText(quorin::EditView::saveFailedKey), true));
        EXPECT_EQ(videosInTheLibrary(), videosBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editors, ExportingAgainAtLaunch,
    testing::Values(EditorQuitCase{"Saved", Work::exportVideo, Moment::atOnce, Outcome::saved},
                    EditorQuitCase{"TheExportFails", Work::exportVideo, Moment::atOnce, Outcome::failed},
                    EditorQuitCase{"TheLibraryRefuses", Work::exportVideo, Moment::atOnce, Outcome::refused},
                    EditorQuitCase{"NoAccessToTheLibrary", Work::exportVideo, Moment::atOnce, Outcome::noAccess},
                    EditorQuitCase{"NotAmongTheSharedPhotos", Work::exportVideo, Moment::atOnce, Outcome::hidden},
                    EditorQuitCase{"AQuitBeforeItEnds", Work::exportVideo, Moment::atOnce, Outcome::cutShort}),
    [](const testing::TestParamInfo<EditorQuitCase>& info) { return std::string(info.param.name); });

// A Save asked for while an export runs is work of its own. Each export is
// written down as it starts: a quit that cuts both short leaves the running
// export and the queued one recorded, each once, and the next launch offers
// both, one after the other.
class SavingBehindAnExport : public QuittingAnEditor {
protected:
    std::vector<quorin::AdjustmentModelEncode> recordedEdits() {
        std::vector<quorin::AdjustmentModelEncode> edits;
        for (const auto& record : quorin::unfinishedExports()) edits.push_back(record.edit);
        return edits;
    }
    ui::AlertController* offerShown() {
        ui::AlertController* offer = nullptr;
        stepUntilForQuit([&] { return (offer = alertOver(delegate->navController.get())) != nullptr; }, 10);
        return offer && offer->message == quorin::localizedText("unfinishedExportMessage") ? offer : nullptr;
    }
};

TEST_F(SavingBehindAnExport, EachSaveIsRecordedFromItsStartAndOfferedOnce) {
    launchTheApp();
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(true));
    ASSERT_NO_FATAL_FAILURE(editTheNewestItem(true));
    auto* edit = shownEditor();
    const auto filmA = *edit->adjustmentModel;
    const std::size_t videosBefore = videosInTheLibrary();
    // Its frames wait: the export runs on until the quit.
    held.emplace(edit->renderQueue());
    ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
    ASSERT_TRUE(stepUntil([&] { return edit->isExporting(); }));
    EXPECT_EQ(recordedEdits(), std::vector{filmA}) << "written down as the export starts";

    // The progress closed, another film, Save again.
    ASSERT_TRUE(edit->exportAlert.lock()->tapAction(quorin::localizedText("cancelButton")));
    ASSERT_TRUE(stepUntil([&] { return !alertOver(edit); }));
    ASSERT_NO_FATAL_FAILURE(chooseFilm(1));
    ASSERT_TRUE(stepUntil([&] { return edit->adjustmentModel != filmA; }));
    const auto filmB = *edit->adjustmentModel;
    ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
    ASSERT_TRUE(stepUntil([&] { return recordedEdits().size() == 2; })) << "the queued Save is written down";
    EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::videoExport), 2) << "each its own entry";

    quorin::WorkLedger::shared().setQuitBoundForTesting(0);
    ui::Application::shared().terminate();
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0);
    auto edits = recordedEdits();
    ASSERT_EQ(edits.size(), 2u) << "each once";
    EXPECT_TRUE(std::count(edits.begin(), edits.end(), filmA) == 1 && std::count(edits.begin(), edits.end(), filmB) == 1);

    // The next launch offers A, then B; B exported, A is left for later.
    launchAgain();
    EXPECT_EQ(recordedEdits().size(), 2u) << "the cut exports' records stay";
    auto* offer = offerShown();
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->tapAction(quorin::localizedText("laterButton")));
    offer = offerShown();
    ASSERT_TRUE(offer) << "the queued export is offered too";
    ASSERT_TRUE(offer->tapAction(quorin::localizedText("exportNowButton")));
    ASSERT_TRUE(stepUntilForQuit([&] { return videosInTheLibrary() == videosBefore + 1; })) << "the export finished";
    ASSERT_TRUE(stepUntilForQuit([&] { return recordedEdits().size() == 1; }));
    EXPECT_EQ(recordedEdits().front(), filmA) << "the first offered, left for later";
    ASSERT_TRUE(shownEditor());
    shownEditor()->dismiss(false);
    EXPECT_FALSE(offerShown()) << "each is offered once a launch";
}

// The export the last run left unfinished fails when offered; the user
// chooses another film and saves: that export replaces it, and once its
// movie is in, nothing is offered any more.
class ExportingAnotherEditAtLaunch : public QuittingAnEditor {};

TEST_F(ExportingAnotherEditAtLaunch, TheReplacedRecordGoesWithTheNewExport) {
    launchTheApp();
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(true));
    const auto video = photos::PhotoLibrary::shared()->fetchAssets().firstObject();
    ASSERT_TRUE(video && video->mediaType == photos::MediaType::video);
    auto edit = quorin::freshAdjustmentModel();
    edit.brightness = 0.3f;
    ASSERT_TRUE(quorin::keepUnfinishedExport(video->localIdentifier, edit));
    const std::size_t videosBefore = videosInTheLibrary();

    launchAgain();
    ui::AlertController* offer = nullptr;
    ASSERT_TRUE(stepUntilForQuit([&] { return (offer = alertOver(delegate->navController.get())) != nullptr; }));
    // A folder with something in it stands where the movie goes: the export fails.
    fs::create_directories(quorin::EditView::exportURL() / "inside");
    ASSERT_TRUE(offer->tapAction(quorin::localizedText("exportNowButton")));
    ASSERT_TRUE(stepUntilForQuit([&] {
        return shownEditor() && !shownEditor()->isExporting() && alertOver(shownEditor()) != nullptr;
    })) << "the failure is told";
    ASSERT_EQ(quorin::unfinishedExports().size(), 1u) << "offered again";
    fs::remove_all(quorin::EditView::exportURL());
    alertOver(shownEditor())->dismiss(false);
    ASSERT_TRUE(stepUntilForQuit([&] { return !alertOver(shownEditor()); }));

    ASSERT_NO_FATAL_FAILURE(chooseFilm(0));
    ASSERT_TRUE(stepUntilForQuit([&] { return shownEditor()->adjustmentModel != edit; }));
    ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
    ASSERT_TRUE(stepUntilForQuit([&] { return videosInTheLibrary() == videosBefore + 1 && !shownEditor()->isExporting(); }));
    EXPECT_TRUE(quorin::unfinishedExports().empty()) << "the replaced export is offered no more";
}

// A kill after an export's movie went in and before its record went: the
// offer's Export finds the edit in the library, exports nothing and drops
// the record, offered no more.
TEST_F(ExportingAnotherEditAtLaunch, ARecordOfAnExportTheLibraryHoldsGoes) {
    launchTheApp();
    ASSERT_NO_FATAL_FAILURE(addTheItemToEdit(true));
    ASSERT_NO_FATAL_FAILURE(editTheNewestItem(true));
    const auto edit = *shownEditor()->adjustmentModel;
    const auto video = shownEditor()->assetObject;
    ASSERT_TRUE(video);
    ASSERT_TRUE(tapNamedForQuit("edit.saveButton"));
    ASSERT_TRUE(stepUntilForQuit([&] { return !shownEditor()->isExporting() && !shownEditor()->isUnsaved; }));
    const std::size_t videosBefore = videosInTheLibrary();
    ASSERT_TRUE(quorin::keepUnfinishedExport(video->localIdentifier, edit));

    launchAgain();
    ui::AlertController* offer = nullptr;
    ASSERT_TRUE(stepUntilForQuit([&] { return (offer = alertOver(delegate->navController.get())) != nullptr; }));
    ASSERT_TRUE(offer->tapAction(quorin::localizedText("exportNowButton")));
    EXPECT_TRUE(stepUntilForQuit([&] { return quorin::unfinishedExports().empty(); }, 20))
        << "its movie is in: the record goes";
    ASSERT_TRUE(shownEditor());
    EXPECT_FALSE(shownEditor()->isExporting());
    EXPECT_EQ(videosInTheLibrary(), videosBefore) << "one export per edit";
}

// The next launch on a data folder as a kill left it while the export ran
// (its record, its movie written in part) or as its record was being
// renamed into place (whole under its temporary name, or torn).
enum class KilledAt { exporting, renamingTheRecord, writingTheRecord };

struct KilledExportCase {
    const char* name;
    KilledAt at;
};

void PrintTo(const KilledExportCase& c, std::ostream* os) { *os << c.name; }

class LaunchingAfterAKill : public apptest::AppQuitTest<KilledExportCase> {};

TEST_P(LaunchingAfterAKill, TheExportIsOfferedAndNothingHalfWrittenIsLeft) {
    const auto& c = GetParam();
    launchTheApp();
    // Outside the folders Recovery looks in.
    const fs::path movie = data.path() / "to-edit.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, {}), media::WriterStatus::completed);
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    ASSERT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) { t.creationRequestForAssetFromVideo(movie); }));
    const auto video = library->fetchAssets().firstObject();
    ASSERT_TRUE(video);

    // What the kill left: the record the export wrote as it started, and
    // the first half of its movie.
    auto edit = quorin::freshAdjustmentModel();
    edit.brightness = 0.3f;
    const auto record = quorin::keepUnfinishedExport(video->localIdentifier, edit);
    ASSERT_TRUE(record);
    const auto bytes = foundation::readFile(movie);
    ASSERT_TRUE(bytes);
    if (c.at != KilledAt::writingTheRecord) {
        ASSERT_TRUE(foundation::writeFileAtomically(quorin::EditView::exportURL(),
                                                    foundation::Data(bytes->begin(), bytes->begin() + bytes->size() / 2)));
    }
    const fs::path temporary = record->file.string() + ".0c2b7a1e-5d7e-4b7a-9d4f-3f1e2a6b8c9d.tmp";
    if (c.at != KilledAt::exporting) fs::rename(record->file, temporary);
    if (c.at == KilledAt::writingTheRecord) fs::resize_file(temporary, fs::file_size(temporary) / 2);

    launchAgain();
    const auto left = quorin::unfinishedExports();
    std::error_code ignored;
    EXPECT_FALSE(fs::exists(temporary, ignored)) << "no temporary record outlives a launch";
    EXPECT_FALSE(fs::exists(quorin::EditView::exportURL(), ignored)) << "the half-written movie is removed";
    if (c.at == KilledAt::writingTheRecord) {
        EXPECT_TRUE(left.empty()) << "a torn record is no export";
    } else {
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].file, record->file);
        EXPECT_EQ(left[0].edit, edit);
        ui::AlertController* offer = nullptr;
        ASSERT_TRUE(stepUntilForQuit([&] {
            offer = dynamic_cast<ui::AlertController*>(delegate->navController->presentedViewController());
            return offer != nullptr;
        }));
        EXPECT_EQ(offer->message, quorin::localizedText("unfinishedExportMessage"));
        ASSERT_TRUE(offer->tapAction(quorin::localizedText("laterButton")));
        ASSERT_TRUE(stepUntilForQuit([&] { return !delegate->navController->presentedViewController(); }));
    }
    EXPECT_EQ(listedInRecovery(), std::vector<fs::path>{}) << "no part-written movie is listed";
}

INSTANTIATE_TEST_SUITE_P(Editors, LaunchingAfterAKill,
                         testing::Values(KilledExportCase{"WhileTheExportRan", KilledAt::exporting},
                                         KilledExportCase{"AtTheRecordsRename", KilledAt::renamingTheRecord},
                                         KilledExportCase{"WhileTheRecordWasWritten", KilledAt::writingTheRecord}),
                         [](const testing::TestParamInfo<KilledExportCase>& info) { return std::string(info.param.name); });

}  // namespace
