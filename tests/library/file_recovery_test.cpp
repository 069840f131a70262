// FileRecovery: which leftover files are listed, and the screen reached from
// the grid's recovery button: tiles, previews and confirmed deletions.
#include <gtest/gtest.h>

#include <fstream>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "library/file_recovery.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_albums.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/touch_driver.h"
#include "platform/media/asset.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace fs = std::filesystem;
using quorin::FileRecovery;

using librarytest::text;

void touchMovie(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "movie";
}

class Recovery : public librarytest::LibraryScreens {
protected:
    FileRecovery* openRecovery() {
        auto* grid = openLibrary();
        if (!grid) return nullptr;
        tap(*buttonSending(*grid, "fileRecoveryAction:"));
        return dynamic_cast<FileRecovery*>(nav->topViewController());
    }
    std::vector<std::string> names(const FileRecovery& screen) { return screen.audioFileNames; }
    // What shows on top (the pushed screen presents through the navigation).
    ui::AlertController* alertOnTop() { return dynamic_cast<ui::AlertController*>(window->topViewController()); }
};

TEST_F(Recovery, ListsOnlyRegularMovieFilesDocumentsFirst) {
    const auto documents = foundation::documentsFolder(), temporary = foundation::temporaryFolder();
    touchMovie(temporary / "a.mp4");
    touchMovie(documents / "remove-me.txt");       // "mov" in the name, not a movie
    touchMovie(documents / "CLIP.MOV");            // any case
    touchMovie(documents / "take.m4v");
    touchMovie(documents / "inner" / "deep.mov");  // subfolders are not entered
    fs::create_directories(documents / "x.mov");
    fs::create_symlink(temporary / "a.mp4", documents / "link.mov");  // links are never followed
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    auto listed = names(*screen);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back(), "a.mp4");
    std::sort(listed.begin(), listed.end() - 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"CLIP.MOV", "take.m4v", "a.mp4"}));
    EXPECT_EQ(screen->audioList->numberOfItemsInSection(0), 3);
}

TEST_F(Recovery, TilesShowTheIconAndNameAndDeleteAllKeepsOtherFiles) {
    const auto documents = foundation::documentsFolder();
    touchMovie(documents / "one.mov");
    touchMovie(documents / "two.mp4");
    touchMovie(documents / "remove-me.txt");
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    clock.advance(1);
    auto* tile = dynamic_cast<quorin::AlbumsCell*>(screen->audioList->cellForItem({0, 0}));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(testscreens::imageName(tile->albumThumbImage.get()), "albumsIconLarge");
    EXPECT_EQ(tile->albumNameLabel->text(), screen->audioFileNames.front());
    const double side = quorin::albumTileSide(window->bounds().width());
    EXPECT_DOUBLE_EQ(tile->frame().width(), side);
    auto shot = screenshot("library_file_recovery");
    // The tile's picture is drawn: its centre is not the black backdrop.
    auto centre = ui::TouchDriver::centreInWindow(*tile->albumThumbImage);
    auto p = shot.pixel(int(centre.x), int(centre.y));
    EXPECT_GT(int(p.r) + p.g + p.b, 60);

    tap(*buttonSending(*screen, "deleteAll:"));
    auto* alert = alertOnTop();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), text("attentionTitle"));
    EXPECT_EQ(alert->message,
              "Leftover movies to delete from this device: 2. Captures not yet in your photo library are kept.");
    ASSERT_TRUE(alert->tapAction(text("cancelButton")));
    clock.advance(1);
    EXPECT_EQ(screen->audioFiles.size(), 2u);

    tap(*buttonSending(*screen, "deleteAll:"));
    ASSERT_NE(alertOnTop(), nullptr);
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); }));
    EXPECT_FALSE(fs::exists(documents / "one.mov"));
    EXPECT_TRUE(fs::exists(documents / "remove-me.txt"));
    EXPECT_EQ(screen->audioList->numberOfItemsInSection(0), 0);
}

// Captures the library could not take are kept for it, listed after the
// leftover movies and marked as not in the library yet. Delete all says how
// many leftover movies it removes and that the kept captures stay, and keeps
// them; one is deleted only from its own preview, whose warning names it.
TEST_F(Recovery, DeleteAllLeavesTheKeptCapturesAndSaysSo) {
    const auto documents = foundation::documentsFolder();
    touchMovie(documents / "left.mov");
    // Kept while the grid is up (an open library takes them in when the grid
    // appears), as when the library refused them.
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    quorin::KeptCapture first, second;
    auto picture = imageio::encodeImage(*imageio::Image::filled(64, 48, 1, 0, 0), imageio::ImageFormat::jpeg);
    auto kept = first.keep(*picture);
    ASSERT_TRUE(kept && second.keep(*picture));
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    clock.advance(1);
    ASSERT_EQ(names(*screen).size(), 3u);
    EXPECT_EQ(names(*screen).front(), "left.mov");
    for (int item = 0; item < 3; ++item) {
        auto* tile = dynamic_cast<quorin::AlbumsCell*>(screen->audioList->cellForItem({0, item}));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->albumItemCountLabel->text().value_or(""), item == 0 ? "" : text("keptCaptureLabel")) << item;
    }
    auto shot = screenshot("library_file_recovery_kept");
    // The note is drawn under each kept capture's name, none under the movie's.
    auto drawn = [&](int item) {
        auto* tile = dynamic_cast<quorin::AlbumsCell*>(screen->audioList->cellForItem({0, item}));
        const auto c = ui::TouchDriver::centreInWindow(*tile->albumItemCountLabel);
        const double half = tile->albumItemCountLabel->bounds().width() / 2;
        for (double dx = -half; dx < half; dx += 1) {
            const auto p = shot.pixel(int(c.x + dx), int(c.y));
            if (int(p.r) + p.g + p.b > 300) return true;
        }
        return false;
    };
    EXPECT_FALSE(drawn(0));
    EXPECT_TRUE(drawn(1));
    EXPECT_TRUE(drawn(2));

    tap(*buttonSending(*screen, "deleteAll:"));
    ASSERT_NE(alertOnTop(), nullptr);
    EXPECT_EQ(alertOnTop()->message,
              "Leftover movies to delete from this device: 1. Captures not yet in your photo library are kept.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.size() == 2; })) << ::testing::PrintToString(names(*screen));
    EXPECT_FALSE(fs::exists(documents / "left.mov"));
    EXPECT_TRUE(fs::exists(*kept));
    EXPECT_EQ(quorin::keptCaptures().size(), 2u);

    // From its preview a kept capture can go, after a warning that names it.
    tap(*screen->audioList->cellForItem({0, 0}));
    ASSERT_NE(dynamic_cast<quorin::QLSPreviewController*>(window->topViewController()), nullptr);
    const auto shown = screen->audioFiles[0];
    screen->deleteTapped();
    ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
    EXPECT_EQ(alertOnTop()->message,
              shown.filename().string() + " will be deleted from this device for good. It is not in your photo library.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.size() == 1; }));
    EXPECT_FALSE(fs::exists(shown));
}

// Three files in two columns: the third, alone on the second row, lies in
// the first column.
TEST_F(Recovery, ALoneLastTileLiesInTheFirstColumn) {
    const auto documents = foundation::documentsFolder();
    for (const char* name : {"a.mov", "b.mov", "c.mov"}) touch(documents / name);
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    clock.advance(1);
    expectTheLoneThirdTileInTheFirstColumn(*screen->audioList, "library_file_recovery_lone_last");
}

TEST_F(Recovery, TheTrashInThePreviewDeletesTheFileShownWhenConfirmed) {
    const auto documents = foundation::documentsFolder();
    touchMovie(documents / "a.mov");
    touchMovie(documents / "b.mov");
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    clock.advance(1);
    tap(*screen->audioList->cellForItem({0, 0}));
    auto* preview = dynamic_cast<quorin::QLSPreviewController*>(window->topViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview, screen->quickLookPreviewController.get());
    EXPECT_EQ(preview->currentPreviewItem().filePath, screen->audioFiles[0]);
    EXPECT_EQ(screen->currentPreviewItemIndex(), 0);
    // The user pages to the other file, then deletes.
    preview->setCurrentPreviewItemIndex(1);
    preview->reloadData();
    const auto shown = screen->audioFiles[1];
    screen->deleteTapped();
    ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.size() == 1; }));
    EXPECT_FALSE(fs::exists(shown));
    EXPECT_TRUE(fs::exists(screen->audioFiles.front()));
    EXPECT_TRUE(waitFor([&] { return presented() == nullptr; }));
}

// A recording cut short (the copy of a movie taken while it was written, as
// a crash leaves it) previews as the movie it is: its first picture, and a
// length to play.
TEST_F(Recovery, ARecordingCutShortPreviewsAsAMovie) {
    const auto documents = foundation::documentsFolder();
    fs::create_directories(documents);
    const auto cut = documents / "1700000000000.mov";
    mediatest::MovieRecipe recipe;
    recipe.frames = 120;
    recipe.fragmentInterval = 1;
    recipe.appended = [&](int index) {
        if (index == 100) fs::copy_file(documents / "recording.mov.part", cut);
    };
    ASSERT_EQ(mediatest::writeMovie(documents / "recording.mov.part", recipe), media::WriterStatus::completed);
    fs::remove(documents / "recording.mov.part");

    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(names(*screen), std::vector<std::string>{"1700000000000.mov"});
    clock.advance(1);
    tap(*screen->audioList->cellForItem({0, 0}));
    auto* preview = dynamic_cast<quorin::QLSPreviewController*>(window->topViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->currentKind(), quorin::FilePreviewController::ItemKind::movie);
    ASSERT_TRUE(preview->previewImageView().image());
    EXPECT_EQ(preview->previewImageView().image()->size().width, 64);
    EXPECT_GE(media::Asset::make(cut)->duration().seconds(), 1.0);
}

}  // namespace
