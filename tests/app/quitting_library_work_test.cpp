// Quitting while the library's own work runs: the pager's slow-motion save,
// a Recovery save and a sound photo, each quit at its start, in its middle
// (the sound photo: after its save too), each refused by the library, and
// the saves cut short by the quit's bound. The real application quits (its
// ledger ends or keeps every piece of work) and launches again on the same
// data folder; then the library holds the result, or it is kept where the
// next launch offers it (Recovery, Sounds, the unfinished slowed copies)
// and the user was told, and no copy of it is left behind as a leftover.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "library/file_recovery.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/unfinished_slow_motion.h"
#include "library/velmora_lite_detail.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/imageio/image_encoding.h"
#include "platform/media/asset.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "screens/first_run.h"
#include "tests/app/app_quit_fixture.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"
#include "video/create_photo_audio.h"

namespace {

namespace fs = std::filesystem;

enum class LibraryWorkKind { slowMotionSave, recoverySave, soundPhoto };
enum class QuitAt { start, middle, save };

struct LibraryQuitCase {
    const char* name;
    LibraryWorkKind work;
    QuitAt at;
    bool refused;  // the library's access is withdrawn before the work starts
    bool cutShort = false;  // the quit's bound passes at once: the work's own keep runs
};

void PrintTo(const LibraryQuitCase& c, std::ostream* os) { *os << c.name; }

std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

bool anyFileStartingWith(const fs::path& folder, const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

std::vector<fs::path> filesEndingWith(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == extension) found.push_back(entry.path());
    return found;
}

class QuittingLibraryWork : public apptest::AppQuitTest<LibraryQuitCase> {
protected:
    void SetUp() override {
        AppQuitTest::SetUp();
        quorin::MainSettings::defaultSettings.isGeoTaggingOn = false;
    }
    // The quit; what shows on top then is kept in `told`.
    void quit() {
        ui::Application::shared().terminate();
        told = toldOnTop();
    }
    // The next launch, the library's access granted again.
    void launchAgainWithAccess() {
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        launchAgain();
    }
    bool stepUntil(const std::function<bool()>& done) { return stepUntilForQuit(done, 180); }
    bool tapNamed(const char* name) { return tapNamedForQuit(name); }
    bool tapWhenShown(const char* name) {
        return stepUntil([&] { return !ui::reachableViewsNamed(*delegate->window, name).empty(); }) && tapNamed(name);
    }
    ui::ViewController* top() const { return delegate->window->topViewController(); }
    // What an alert or a sheet on top says; empty when none shows.
    std::string toldOnTop() const {
        auto* alert = dynamic_cast<ui::AlertController*>(top());
        return alert ? alert->message.value_or("") : std::string();
    }
    std::vector<photos::AssetRef> videosInTheLibrary() {
        std::vector<photos::AssetRef> videos;
        for (const auto& asset : photos::PhotoLibrary::shared()->fetchAssets())
            if (asset->mediaType == photos::MediaType::video) videos.push_back(asset);
        return videos;
    }
    double longestVideo() {
        double longest = 0;
        for (const auto& video : videosInTheLibrary()) longest = std::max(longest, video->duration);
        return longest;
    }
    void addToTheLibrary(const std::function<void(photos::ChangeTransaction&)>& change) {
        auto error = photos::PhotoLibrary::shared()->performChangesAndWait(change);
        ASSERT_FALSE(error) << photos::describe(*error);
    }
    // ---- the pager's slow-motion save of a half-second clip at 240 frames a second
    void startTheSlowMotionSave(const std::function<void()>& beforeTheSave) {
        mediatest::MovieRecipe recipe;
        recipe.fps = 240;
        recipe.frames = 120;
        recipe.keyFrameInterval = 240;
        recipe.toneSeconds = 0.5;
        const fs::path movie = data.path() / "fast.mov";
        ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
        ASSERT_NO_FATAL_FAILURE(addToTheLibrary([&](photos::ChangeTransaction& t) { t.creationRequestForAssetFromVideo(movie); }));
        ASSERT_TRUE(tapWhenShown("galleryButtonView"));
        ASSERT_TRUE(tapWhenShown("AssetCell"));
        beforeTheSave();
        ASSERT_TRUE(tapWhenShown("saveSlowMotionButton"));
    }
    // ---- a Recovery save of a recording that never reached the library
    fs::path startTheRecoverySave() {
        const fs::path leftover = foundation::documentsFolder() / "1700000000000.mov";
        fs::create_directories(leftover.parent_path());
        mediatest::MovieRecipe recipe;
        recipe.frames = 60;
        EXPECT_EQ(mediatest::writeMovie(leftover, recipe), media::WriterStatus::completed);
        EXPECT_TRUE(tapWhenShown("galleryButtonView"));
        EXPECT_TRUE(tapWhenShown("fileRecovery"));
        quorin::FileRecovery* recovery = nullptr;
        EXPECT_TRUE(stepUntil([&] {
            recovery = dynamic_cast<quorin::FileRecovery*>(delegate->navController->topViewController());
            return recovery && recovery->audioList->cellForItem({0, 0});
        }));
        if (!recovery) return leftover;
        ui::TouchDriver(*delegate->window).tap(*recovery->audioList->cellForItem({0, 0}));
        EXPECT_TRUE(tapWhenShown("saveButton"));
        return leftover;
    }
    // ---- a sound photo from the pager of a photo
    quorin::CreatePhotoAudio* startTheSoundPhoto() {
        auto jpeg = imageio::encodeImage(*imageio::Image::filled(320, 240, 0.2, 0.6, 0.3), imageio::ImageFormat::jpeg);
        EXPECT_TRUE(jpeg);
        addToTheLibrary([&](photos::ChangeTransaction& t) {
            t.creationRequestForAsset().addResource(photos::ResourceType::photo, *jpeg);
        });
        EXPECT_TRUE(tapWhenShown("galleryButtonView"));
        EXPECT_TRUE(tapWhenShown("AssetCell"));
        EXPECT_TRUE(tapWhenShown("recordAudioButton"));
        quorin::CreatePhotoAudio* screen = nullptr;
        EXPECT_TRUE(stepUntil([&] { return (screen = dynamic_cast<quorin::CreatePhotoAudio*>(top())) != nullptr; }));
        return screen;
    }

    std::string told;  // what showed on top when the quit ended
};

TEST_P(QuittingLibraryWork, TheResultIsInTheLibraryOrKeptAndTold) {
    const auto& c = GetParam();
    launchTheApp();
    auto library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    const auto deny = [&] {
        if (c.refused) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    };
    const fs::path temporary = foundation::temporaryFolder(), documents = foundation::documentsFolder();

    switch (c.work) {
        case LibraryWorkKind::slowMotionSave: {
            ASSERT_NO_FATAL_FAILURE(startTheSlowMotionSave(deny));
            // Refused, the save ends with its message before the quit.
            if (c.refused) {
                ASSERT_TRUE(stepUntil([&] { return !toldOnTop().empty(); }));
            }
            // In its middle: the clip is copied out, not yet slowed.
            if (c.at == QuitAt::middle) {
                ASSERT_TRUE(stepUntil([&] { return anyFileStartingWith(temporary, "VID_"); }));
            }
            ASSERT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::slowMotionSave), c.refused ? 0 : 1);
            if (c.cutShort) quorin::WorkLedger::shared().setQuitBoundForTesting(0);
            quit();
            if (c.cutShort) {
                EXPECT_EQ(quorin::unfinishedSlowMotionSaves().size(), 1u) << "its movie is kept to slow again";
            }
            launchAgainWithAccess();
            EXPECT_FALSE(anyFileStartingWith(temporary, "VID_") || anyFileStartingWith(temporary, "mergeVideo_"))
                << "no copy is left behind";
            if (c.cutShort) {
                // Offered; "Save" finishes it into the library.
                EXPECT_EQ(videosInTheLibrary().size(), 1u);
                ASSERT_TRUE(stepUntil([&] { return toldOnTop() == text("unfinishedSlowMotionMessage"); }));
                ASSERT_TRUE(dynamic_cast<ui::AlertController*>(top())->tapAction(text("saveButton")));
                ASSERT_TRUE(stepUntil([&] { return videosInTheLibrary().size() == 2; })) << "the slowed copy is saved";
                EXPECT_NEAR(longestVideo(), 4, 0.2);
                EXPECT_TRUE(stepUntil([&] { return quorin::unfinishedSlowMotionSaves().empty(); })) << "its record goes";
                EXPECT_TRUE(stepUntil([&] { return !dynamic_cast<quorin::VelmoraLiteDetail*>(top()); }));
                EXPECT_TRUE(listedInRecovery().empty());
                return;
            }
            if (c.refused) {
                EXPECT_EQ(told, quorin::keptResultMessage(text("couldntsavethemovietoyourphotolibrary"), true));
                ASSERT_EQ(quorin::keptCaptures().size(), 1u) << "the slowed movie is kept";
                EXPECT_NEAR(media::Asset::make(quorin::keptCaptures().front())->duration().seconds(), 4, 0.2);
                // The library, open again, takes it in.
                ASSERT_TRUE(tapWhenShown("galleryButtonView"));
                EXPECT_TRUE(stepUntil([&] { return videosInTheLibrary().size() == 2; }));
                EXPECT_NEAR(longestVideo(), 4, 0.2);
                EXPECT_TRUE(listedInRecovery().empty());
                return;
            }
            ASSERT_EQ(videosInTheLibrary().size(), 2u) << "the slowed copy is in the library";
            EXPECT_NEAR(longestVideo(), 4, 0.2) << "eight times as long as the clip";
            EXPECT_TRUE(listedInRecovery().empty());
            return;
        }
        case LibraryWorkKind::recoverySave: {
            deny();
            const auto leftover = startTheRecoverySave();
            ASSERT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::recoverySave), 1);
            if (c.cutShort) quorin::WorkLedger::shared().setQuitBoundForTesting(0);
            quit();
            launchAgainWithAccess();
            EXPECT_FALSE(anyFileStartingWith(temporary, "recovered")) << "no copy is left behind";
            if (c.cutShort) {
                // The save's own copy goes and the leftover stays where
                // Recovery lists it; the save, going on in this process as it
                // cannot after a real quit, may have put it in the library
                // since. Never both, never neither.
                const auto listed = listedInRecovery();
                EXPECT_EQ(videosInTheLibrary().size() + listed.size(), 1u);
                if (!listed.empty()) {
                    EXPECT_EQ(listed.front(), leftover);
                }
                return;
            }
            if (c.refused) {
                EXPECT_NE(told.find(text("recoverySaveNoAccess")), std::string::npos) << told;
                EXPECT_TRUE(videosInTheLibrary().empty());
                EXPECT_EQ(listedInRecovery(), std::vector<fs::path>{leftover}) << "the leftover stays";
                return;
            }
            ASSERT_EQ(videosInTheLibrary().size(), 1u) << "the movie is in the library";
            EXPECT_NEAR(videosInTheLibrary().front()->duration, 2, 0.05);
            EXPECT_TRUE(listedInRecovery().empty());
            return;
        }
        case LibraryWorkKind::soundPhoto: {
            auto* screen = startTheSoundPhoto();
            ASSERT_NE(screen, nullptr);
            deny();
            const auto generating = text("generatingVideoFile");
            if (c.at == QuitAt::start) clock.advance(10);
            // Refused, the movie is made and its save fails at once: the quit comes after the minute.
            if (c.refused) {
                ASSERT_TRUE(stepUntil([&] { return screen->seconds == 0; }));
            }
            if (c.at == QuitAt::middle && !c.refused) {
                ASSERT_TRUE(stepUntil([&] { return screen->infoLabel->text() == generating; }));
            }
            if (c.at == QuitAt::save) {
                ASSERT_TRUE(stepUntil([&] { return screen->movieSavedToLibrary; }));
            }
            if (!c.refused) {
                ASSERT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::soundPhoto), 1);
            }
            quit();
            const std::string pill = screen->infoLabel->text().value_or("");
            launchAgainWithAccess();
            if (c.at == QuitAt::start) {
                // The minute cut short: its sound is kept among the Sounds.
                const auto sounds = filesEndingWith(documents, ".m4a");
                ASSERT_EQ(sounds.size(), 1u);
                EXPECT_GE(media::Asset::make(sounds.front())->duration().seconds(), 9);
                EXPECT_TRUE(videosInTheLibrary().empty());
                EXPECT_TRUE(listedInRecovery().empty());
                return;
            }
            if (c.refused) {
                // The movie is kept, and the screen said why and that; the
                // library, open again, takes it in.
                EXPECT_NE(pill.find(text("recoverySaveNoAccess")), std::string::npos) << pill;
                EXPECT_NE(pill.find(text("captureKeptInRecovery")), std::string::npos) << pill;
                EXPECT_TRUE(videosInTheLibrary().empty());
                EXPECT_EQ(quorin::keptCaptures().size(), 1u);
                EXPECT_TRUE(filesEndingWith(documents, ".mp4").empty());
                ASSERT_TRUE(tapWhenShown("galleryButtonView"));
                EXPECT_TRUE(stepUntil([&] { return videosInTheLibrary().size() == 1; }));
                EXPECT_NEAR(longestVideo(), 60, 0.5);
                EXPECT_TRUE(listedInRecovery().empty());
                return;
            }
            ASSERT_EQ(videosInTheLibrary().size(), 1u) << "the movie is in the library";
            EXPECT_NEAR(longestVideo(), 60, 0.5);
            EXPECT_TRUE(filesEndingWith(documents, ".mp4").empty());
            EXPECT_TRUE(filesEndingWith(documents, ".m4a").empty()) << "the movie holds the sound";
            EXPECT_TRUE(listedInRecovery().empty()) << "no leftover of the movie";
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    LibraryWork, QuittingLibraryWork,
    testing::Values(LibraryQuitCase{"SlowMotionSaveAtItsStart", LibraryWorkKind::slowMotionSave, QuitAt::start, false},
                    LibraryQuitCase{"SlowMotionSaveInItsMiddle", LibraryWorkKind::slowMotionSave, QuitAt::middle, false},
                    LibraryQuitCase{"SlowMotionSaveRefused", LibraryWorkKind::slowMotionSave, QuitAt::start, true},
                    LibraryQuitCase{"SlowMotionSaveCutShortAtItsStart", LibraryWorkKind::slowMotionSave, QuitAt::start,
                                    false, true},
                    LibraryQuitCase{"SlowMotionSaveCutShortInItsMiddle", LibraryWorkKind::slowMotionSave, QuitAt::middle,
                                    false, true},
                    LibraryQuitCase{"RecoverySaveAtItsStart", LibraryWorkKind::recoverySave, QuitAt::start, false},
                    LibraryQuitCase{"RecoverySaveRefused", LibraryWorkKind::recoverySave, QuitAt::start, true},
                    LibraryQuitCase{"RecoverySaveCutShort", LibraryWorkKind::recoverySave, QuitAt::start, false, true},
                    LibraryQuitCase{"SoundPhotoDuringTheMinute", LibraryWorkKind::soundPhoto, QuitAt::start, false},
                    LibraryQuitCase{"SoundPhotoWhileTheMovieIsMade", LibraryWorkKind::soundPhoto, QuitAt::middle, false},
                    LibraryQuitCase{"SoundPhotoAfterItsSave", LibraryWorkKind::soundPhoto, QuitAt::save, false},
                    LibraryQuitCase{"SoundPhotoRefused", LibraryWorkKind::soundPhoto, QuitAt::middle, true}),
    [](const testing::TestParamInfo<LibraryQuitCase>& info) { return std::string(info.param.name); });

}  // namespace
