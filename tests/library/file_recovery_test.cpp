// FileRecovery: which leftover files are listed, and the screen reached from
// the grid's recovery button: tiles, previews and confirmed deletions.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "library/download_progress_alert.h"
#include "library/file_recovery.h"
#include "library/library_nib_parts.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_albums.h"
#include "library/velmora_lite.h"
#include "library/velmora_lite_detail.h"
#include "platform/foundation/data_folder.h"
#include "platform/dispatch/clock.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_format.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/raw_image.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/touch_driver.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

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
    EXPECT_EQ(alert->message, "Leftover movies to delete from this device: 2.");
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
              "Leftover movies to delete from this device: 1. Captures kept for your photo library stay: 2.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.size() == 2; })) << ::testing::PrintToString(names(*screen));
    EXPECT_FALSE(fs::exists(documents / "left.mov"));
    EXPECT_TRUE(fs::exists(*kept));
    EXPECT_EQ(quorin::keptCaptures().size(), 2u);
    // Only kept captures left, which delete-all keeps: it offers nothing.
    ASSERT_NE(screen->deleteAllButton.get(), nullptr);
    EXPECT_FALSE(screen->deleteAllButton->isEnabled());
    tap(*screen->deleteAllButton);
    clock.advance(1);
    EXPECT_EQ(alertOnTop(), nullptr);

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

// The top bar offers only what the screen does, each button drawn; an empty
// list says that there is nothing to recover, and the note goes while a file
// is listed and comes back when the last one is deleted.
class RecoveryTopBarAndEmptyList : public Recovery {
protected:
    // The actions of the buttons outside the tiles, and how many of those
    // buttons draw nothing over the bar.
    struct Bar {
        std::set<std::string> actions;
        int blank = 0;
    };
    Bar topBar(FileRecovery& screen, const imageio::Image& shot) {
        Bar bar;
        std::function<void(ui::View&)> walk = [&](ui::View& view) {
            if (&view == screen.audioList.get()) return;
            if (auto* button = dynamic_cast<ui::Button*>(&view); button && !button->isHidden()) {
                for (const auto& action : button->actionsForTarget(&screen, ui::ControlEvent::touchUpInside))
                    bar.actions.insert(action);
                // A dimmed button (nothing to do) is drawn darker.
                bar.blank += litAround(*button, shot, button->isEnabled() ? 300 : 60) < 10;
            }
            for (const auto& child : view.subviews()) walk(*child);
        };
        walk(screen.view());
        return bar;
    }
    // How many pixels of the 25 x 25 around `view`'s centre are brighter
    // than `floor` (red, green and blue added up).
    static int litAround(ui::View& view, const imageio::Image& shot, int floor) {
        const auto c = ui::TouchDriver::centreInWindow(view);
        int lit = 0;
        for (double dx = -12; dx <= 12; dx += 1)
            for (double dy = -12; dy <= 12; dy += 1) {
                const auto p = shot.pixel(int(c.x + dx), int(c.y + dy));
                lit += int(p.r) + p.g + p.b > floor;
            }
        return lit;
    }
    // Delete-all as offered with nothing to delete: there, drawn dimmed,
    // and a tap on it asks nothing.
    void expectNothingToDelete(FileRecovery& screen, const imageio::Image& shot) {
        ui::Button* all = screen.deleteAllButton.get();
        ASSERT_NE(all, nullptr);
        EXPECT_FALSE(all->isHidden());
        EXPECT_FALSE(all->isEnabled());
        EXPECT_GT(litAround(*all, shot, 60), 10) << "drawn";
        EXPECT_LT(litAround(*all, shot, 400), 10) << "dimmed";
        tap(*all);
        clock.advance(1);
        EXPECT_EQ(alertOnTop(), nullptr) << "a prompt to delete nothing";
    }
    // The lit pixels of the note's middle line, as drawn.
    int litInTheNote(FileRecovery& screen, const imageio::Image& shot) {
        ui::Label& note = *screen.emptyListLabel;
        const auto c = ui::TouchDriver::centreInWindow(note);
        int lit = 0;
        for (double dy = -note.bounds().height() / 2; dy < note.bounds().height() / 2; dy += 1)
            for (double dx = -note.bounds().width() / 2; dx < note.bounds().width() / 2; dx += 1) {
                const auto p = shot.pixel(int(c.x + dx), int(c.y + dy));
                lit += int(p.r) + p.g + p.b > 300;
            }
        return lit;
    }
    void expectTheBarAndTheNote() {
        auto* screen = openRecovery();
        ASSERT_NE(screen, nullptr);
        clock.advance(1);
        ASSERT_TRUE(screen->audioFiles.empty());
        ASSERT_NE(screen->emptyListLabel.get(), nullptr);
        auto shot = screenshot("library_file_recovery_empty_" + deviceProfile);
        const auto bar = topBar(*screen, shot);
        EXPECT_EQ(bar.actions, (std::set<std::string>{"backButtonAction:", "deleteAll:"}));
        EXPECT_EQ(bar.blank, 0) << "a button that draws nothing";
        expectNothingToDelete(*screen, shot);
        EXPECT_FALSE(screen->emptyListLabel->isHidden());
        EXPECT_EQ(screen->emptyListLabel->text(), text("recoveryNothingToRecoverLabel"));
        EXPECT_GT(litInTheNote(*screen, shot), 100) << "the note is drawn";
        // The note stays inside the screen, under the bar.
        const auto note = screen->emptyListLabel->convertRect(screen->emptyListLabel->bounds(), nullptr);
        EXPECT_GE(note.minX(), 0);
        EXPECT_LE(note.maxX(), window->bounds().width());
        EXPECT_GE(note.minY(), quorin::librarynib::topBarHeight);

        // Back to the grid, a movie is left behind, and Recovery lists it.
        tap(*buttonSending(*screen, "backButtonAction:"));
        clock.advance(1);
        touchMovie(foundation::documentsFolder() / "left.mov");
        screen = openRecovery();
        ASSERT_NE(screen, nullptr);
        clock.advance(1);
        ASSERT_EQ(names(*screen), std::vector<std::string>{"left.mov"});
        shot = screenshot("library_file_recovery_one_file_" + deviceProfile);
        EXPECT_TRUE(screen->emptyListLabel->isHidden());
        EXPECT_EQ(topBar(*screen, shot).blank, 0);
        // Something to delete: delete-all is back, drawn in full.
        ASSERT_NE(screen->deleteAllButton.get(), nullptr);
        EXPECT_TRUE(screen->deleteAllButton->isEnabled());
        EXPECT_GT(litAround(*screen->deleteAllButton, shot, 400), 10) << "drawn in full";

        tap(*screen->deleteAllButton);
        ASSERT_NE(alertOnTop(), nullptr);
        EXPECT_EQ(alertOnTop()->message, "Leftover movies to delete from this device: 1.");
        ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
        ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); }));
        clock.advance(1);
        EXPECT_FALSE(screen->emptyListLabel->isHidden());
        shot = screenshot("library_file_recovery_emptied_" + deviceProfile);
        EXPECT_GT(litInTheNote(*screen, shot), 100);
        expectNothingToDelete(*screen, shot);
    }
};

TEST_F(RecoveryTopBarAndEmptyList, OffersOnlyWhatItDoesAndSaysWhenNothingIsLeft) { expectTheBarAndTheNote(); }

class RecoveryTopBarAndEmptyListOnAPad : public RecoveryTopBarAndEmptyList {
protected:
    RecoveryTopBarAndEmptyListOnAPad() { deviceProfile = "pad"; }
};

TEST_F(RecoveryTopBarAndEmptyListOnAPad, OffersOnlyWhatItDoesAndSaysWhenNothingIsLeft) { expectTheBarAndTheNote(); }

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
// The copy at `cut` of a 30 fps recording of numbered frames taken after
// its 100th frame, as a crash leaves it.
void recordCutShort(const fs::path& cut) {
    const auto partial = cut.parent_path() / "recording.mov.part";
    fs::create_directories(cut.parent_path());
    ASSERT_EQ(mediatest::writeCutShort(partial, cut), media::WriterStatus::completed);
    fs::remove(partial);
}

TEST_F(Recovery, ARecordingCutShortPreviewsAsAMovie) {
    const auto documents = foundation::documentsFolder();
    const auto cut = documents / "1700000000000.mov";
    ASSERT_NO_FATAL_FAILURE(recordCutShort(cut));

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

// Recordings a crash cut short never reached the library: their tiles carry
// the same mark as the kept captures, and delete all, which still clears
// them with the other leftovers, says how many of them it loses for good.
TEST_F(Recovery, DeleteAllSaysHowManyRecordingsNotInTheLibraryItDeletes) {
    const auto documents = foundation::documentsFolder(), temporary = foundation::temporaryFolder();
    const auto cutInTemporary = temporary / "0F8E1C5A-0D4B-4C56-9B1E-2F7A6D3C9E10.mov";
    ASSERT_NO_FATAL_FAILURE(recordCutShort(cutInTemporary));
    ASSERT_NO_FATAL_FAILURE(recordCutShort(documents / "1700000000000.mov"));
    touchMovie(documents / "Filterd.mov");      // an edit the library did not take
    touchMovie(temporary / "VID_12.mp4");       // a shared copy of a library item
    touchMovie(temporary / "mergeVideo_7.mov");  // a slowed copy of one
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    quorin::KeptCapture kept;
    ASSERT_TRUE(kept.keep(*imageio::encodeImage(*imageio::Image::filled(64, 48, 1, 0, 0), imageio::ImageFormat::jpeg)));
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    clock.advance(1);
    ASSERT_EQ(screen->audioFiles.size(), 6u);
    const std::set<std::string> marked{"1700000000000.mov", cutInTemporary.filename().string(),
                                       kept.files().front().filename().string()};
    for (int item = 0; item < 6; ++item) {
        auto* tile = dynamic_cast<quorin::AlbumsCell*>(screen->audioList->cellForItem({0, item}));
        ASSERT_NE(tile, nullptr);
        const auto& name = screen->audioFileNames[std::size_t(item)];
        EXPECT_EQ(tile->albumItemCountLabel->text().value_or(""), marked.count(name) ? text("keptCaptureLabel") : "") << name;
    }
    screenshot("library_file_recovery_recordings");

    tap(*buttonSending(*screen, "deleteAll:"));
    ASSERT_NE(alertOnTop(), nullptr);
    EXPECT_EQ(alertOnTop()->message,
              "Leftover movies to delete from this device: 5. Recordings among them that are not in your photo library "
              "and are lost for good: 2. Captures kept for your photo library stay: 1.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.size() == 1; })) << ::testing::PrintToString(names(*screen));
    EXPECT_FALSE(fs::exists(cutInTemporary));
    EXPECT_EQ(screen->audioFiles.front(), kept.files().front());
}

// The save button beside the trash, in the preview of a movie: a recording
// a crash cut short goes into the library as a movie of what was recorded,
// frames and all, and its leftover goes. A file that is no movie has no save
// button; a movie the library cannot take stays, and an alert says why.
class RecoverySave : public Recovery {
protected:
    quorin::QLSPreviewController* previewOf(FileRecovery& screen, int item) {
        clock.advance(1);
        tap(*screen.audioList->cellForItem({0, item}));
        return dynamic_cast<quorin::QLSPreviewController*>(window->topViewController());
    }
    // The preview's bar button that sends `sent` to the screen.
    static ui::Button* barButton(quorin::QLSPreviewController& preview, FileRecovery& screen, const std::string& sent) {
        for (auto& item : preview.rightBarButtonItems())
            for (const auto& action : item->actionsForTarget(&screen, ui::ControlEvent::touchUpInside))
                if (action == sent) return item.get();
        return nullptr;
    }
    static ui::Button* saveButton(quorin::QLSPreviewController& preview, FileRecovery& screen) {
        return barButton(preview, screen, "saveTapped:");
    }
    // A movie among the kept captures, as a recording the library refused
    // leaves it; none when it could not be written or kept.
    static std::optional<fs::path> keepAMovie() {
        const auto recorded = foundation::temporaryFolder() / "recorded.mov";
        if (mediatest::writeMovie(recorded, {}) != media::WriterStatus::completed) return std::nullopt;
        return quorin::KeptCapture().keep(recorded);
    }
    // Recovery opened and its first file previewed; `save` is null when a step failed.
    struct Previewing {
        FileRecovery* screen = nullptr;
        quorin::QLSPreviewController* preview = nullptr;
        ui::Button* save = nullptr;
    };
    Previewing previewFirstFile() {
        Previewing shown;
        shown.screen = openRecovery();
        if (shown.screen) shown.preview = previewOf(*shown.screen, 0);
        if (shown.preview) shown.save = saveButton(*shown.preview, *shown.screen);
        return shown;
    }
    std::vector<photos::AssetRef> movies() {
        std::vector<photos::AssetRef> found;
        for (const auto& asset : library->fetchAssets())
            if (asset->mediaType == photos::MediaType::video) found.push_back(asset);
        return found;
    }
    // The one file Recovery lists previews as a movie, Save takes it into
    // the library, and the movie saved plays: `pictures` pictures, the
    // first and the last of them decoding.
    void expectSavedAsAMovieThatPlays(int pictures) {
        auto [screen, preview, save] = previewFirstFile();
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(preview->currentKind(), quorin::FilePreviewController::ItemKind::movie);
        EXPECT_TRUE(preview->previewImageView().image()) << "its first picture shows";
        ASSERT_FALSE(save->isHidden());
        tap(*save);
        ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); })) << ::testing::PrintToString(names(*screen));
        auto saved = movies();
        ASSERT_EQ(saved.size(), 1u);
        auto file = library->resourceFile(saved[0], photos::ResourceType::video);
        ASSERT_TRUE(file);
        EXPECT_EQ(mediatest::picturesIn(file->path), pictures);
        EXPECT_NEAR(saved[0]->duration, pictures / 30.0, 1e-3) << "its last picture lasts as long as the others";
        auto frames = media::AssetImageGenerator::make(media::Asset::make(file->path));
        frames->requestedTimeToleranceBefore = frames->requestedTimeToleranceAfter = media::MediaTime::zero();
        for (int index : {0, pictures - 1}) EXPECT_TRUE(frames->copyImage(media::MediaTime::make(index, 30))) << index;
    }
};

TEST_F(RecoverySave, ARecordingCutShortIsSavedWholeToTheLibrary) {
    const auto cut = foundation::documentsFolder() / "1700000000000.mov";
    const double recordedAt = dispatch::date();
    ASSERT_NO_FATAL_FAILURE(recordCutShort(cut));
    const double recorded = media::Asset::make(cut)->duration().seconds();
    ASSERT_GE(recorded, 1.0);
    clock.advance(600);  // saved well after it was recorded
    auto [screen, preview, save] = previewFirstFile();
    ASSERT_NE(save, nullptr);
    ASSERT_FALSE(save->isHidden());
    clock.advance(1);
    auto shot = screenshot("library_file_recovery_save");
    // The save icon is drawn in the bar beside the trash: its frame holds
    // pixels of another colour than the bar's.
    const auto corner = ui::TouchDriver::centreInWindow(*save);
    const auto bar = shot.pixel(int(corner.x - save->bounds().width() / 2), int(corner.y - 20));
    int drawn = 0;
    for (int dx = -10; dx <= 10; ++dx)
        for (int dy = -10; dy <= 10; ++dy) {
            const auto p = shot.pixel(int(corner.x) + dx, int(corner.y) + dy);
            drawn += std::abs(int(p.r) - bar.r) + std::abs(int(p.g) - bar.g) + std::abs(int(p.b) - bar.b) > 90;
        }
    EXPECT_GT(drawn, 10);
    ASSERT_TRUE(movies().empty());

    tap(*save);
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); })) << ::testing::PrintToString(names(*screen));
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_TRUE(waitFor([&] { return presented() == nullptr; }));
    auto saved = movies();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NEAR(saved[0]->duration, recorded, 0.05);
    // Dated when it was recorded (the file's creation date, whole seconds).
    ASSERT_TRUE(saved[0]->creationDate);
    EXPECT_NEAR(*saved[0]->creationDate, recordedAt, 1.0);
    auto file = library->resourceFile(saved[0], photos::ResourceType::video);
    ASSERT_TRUE(file);
    auto asset = media::Asset::make(file->path);
    EXPECT_NEAR(asset->duration().seconds(), recorded, 0.05);
    // Its first, a later and its last pictures read back as the ones
    // recorded (numbered by a grey level that wraps after frame 33).
    auto frames = media::AssetImageGenerator::make(asset);
    frames->requestedTimeToleranceBefore = frames->requestedTimeToleranceAfter = media::MediaTime::zero();
    const int last = int(std::lround(recorded * 30)) - 1;
    for (int index : {0, 31, last}) {
        auto picture = frames->copyImage(media::MediaTime::make(index, 30));
        ASSERT_TRUE(picture) << index;
        const int grey = std::uint8_t(20 + 7 * index);
        EXPECT_EQ(mediatest::frameNumber(**picture), int(std::lround((grey - 20) / 7.0))) << index;
    }
}

// Saving shows that it works while the whole copy is written, and a second
// tap meanwhile adds nothing.
TEST_F(RecoverySave, SaveShowsItIsWorkingAndTakesOneTap) {
    const auto cut = foundation::documentsFolder() / "1700000000000.mov";
    ASSERT_NO_FATAL_FAILURE(recordCutShort(cut));
    auto [screen, preview, save] = previewFirstFile();
    ASSERT_NE(save, nullptr);
    ASSERT_FALSE(preview->isWorking());
    EXPECT_TRUE(preview->workLabel().isHidden());

    ui::TouchDriver(*window).tap(*save);  // the clock stands: the copy is under way
    EXPECT_TRUE(preview->isWorking());
    EXPECT_FALSE(preview->workLabel().isHidden());
    EXPECT_EQ(preview->workLabel().text(), std::optional<std::string>(text("recoverySavingLabel")));
    EXPECT_FALSE(save->isEnabled());
    auto shot = screenshot("library_file_recovery_saving");
    // The strip under the bar is drawn with its text.
    const auto strip = ui::TouchDriver::centreInWindow(preview->workLabel());
    int lit = 0;
    for (double dx = -60; dx <= 60; dx += 1) {
        const auto p = shot.pixel(int(strip.x + dx), int(strip.y));
        lit += int(p.r) + p.g + p.b > 500;
    }
    EXPECT_GT(lit, 5);
    ui::TouchDriver(*window).tap(*save);

    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); }));
    EXPECT_EQ(movies().size(), 1u);
    EXPECT_FALSE(preview->isWorking());
    EXPECT_TRUE(preview->workLabel().isHidden());
    EXPECT_TRUE(save->isEnabled());
}

// A recording the storage filled up in (the process's file-size limit
// reached while it was written) is kept in Documents, and Recovery saves it
// as a movie that plays, with every picture its whole fragments hold.
TEST_F(RecoverySave, ARecordingCutShortByFullStorageIsSavedAsAMovieThatPlays) {
    const auto kept = foundation::documentsFolder() / "1700000000000.mov";
    ASSERT_EQ(mediatest::recordUntilStorageFills(kept, 75).finished, media::WriterStatus::failed);
    const int pictures = mediatest::picturesIn(kept);
    ASSERT_GE(pictures, 30);
    expectSavedAsAMovieThatPlays(pictures);
}

// Such a recording as older builds kept it, ending part-way through its
// last fragment: saved up to its last whole fragment.
TEST_F(RecoverySave, ARecordingEndingPartWayThroughAFragmentIsSavedUpToItsLastWholeOne) {
    const auto kept = foundation::documentsFolder() / "1700000000000.mov";
    ASSERT_NO_FATAL_FAILURE(recordCutShort(kept));
    const auto last = mediatest::lastFragment(kept);
    ASSERT_GT(last.bytes, last.indexBytes);
    testsupport::TempFolder elsewhere;
    const auto upToIt = elsewhere.path() / "up-to-it.mov";
    fs::copy_file(kept, upToIt);
    fs::resize_file(upToIt, last.start);
    const int pictures = mediatest::picturesIn(upToIt);
    ASSERT_GE(pictures, 30);
    fs::resize_file(kept, last.start + last.indexBytes + (last.bytes - last.indexBytes) / 2);
    expectSavedAsAMovieThatPlays(pictures);
}

// The warning before one deletion says what is true of the file: a
// recording or a kept capture is the only copy; a shared or slowed copy of
// a library item leaves the original there; anything else goes for good.
TEST_F(Recovery, TheSingleDeleteWarningSaysWhatTheFileIs) {
    const auto documents = foundation::documentsFolder(), temporary = foundation::temporaryFolder();
    const std::string onlyCopy = " will be deleted from this device for good. It is not in your photo library.";
    const std::string copy = " will be deleted from this device. It is a copy: its original stays in your photo library.";
    const std::map<std::string, std::string> warnings{
        {"1700000000000.mov", onlyCopy},
        {"0F8E1C5A-0D4B-4C56-9B1E-2F7A6D3C9E10.mov", onlyCopy},
        {"VID_12.mp4", copy},
        {"mergeVideo_7.mov", copy},
        {"Filterd.mov", " will be deleted from this device for good."},
    };
    for (const auto& [name, warning] : warnings)
        touchMovie((name.starts_with("1700") || name == "Filterd.mov" ? documents : temporary) / name);
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->audioFiles.size(), warnings.size());
    for (std::size_t item = 0; item < warnings.size(); ++item) {
        const auto name = screen->audioFileNames[item];
        SCOPED_TRACE(name);
        clock.advance(1);
        tap(*screen->audioList->cellForItem({0, int(item)}));
        ASSERT_NE(dynamic_cast<quorin::QLSPreviewController*>(window->topViewController()), nullptr);
        screen->deleteTapped();
        ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
        EXPECT_EQ(alertOnTop()->message, name + warnings.at(name));
        ASSERT_TRUE(alertOnTop()->tapAction(text("cancelButton")));
        clock.advance(1);
        screen->quickLookPreviewController->done();
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    }
    EXPECT_EQ(screen->audioFiles.size(), warnings.size());
}

// A kept Live Photo is its still and its movie under one name: its movie
// is not offered for saving alone (the pair joins the library together),
// while a kept movie of its own is.
TEST_F(RecoverySave, TheMovieOfAKeptLivePhotoIsNotSavedAlone) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    const auto liveMovie = foundation::temporaryFolder() / "live.mov", alone = foundation::temporaryFolder() / "alone.mov";
    ASSERT_EQ(mediatest::writeMovie(liveMovie, {}), media::WriterStatus::completed);
    ASSERT_EQ(mediatest::writeMovie(alone, {}), media::WriterStatus::completed);
    quorin::KeptCapture live, movie;
    ASSERT_TRUE(live.keep(*imageio::encodeImage(*imageio::Image::filled(64, 48, 1, 1, 0), imageio::ImageFormat::jpeg)));
    const auto motion = live.keep(liveMovie);
    ASSERT_TRUE(motion);
    const auto single = movie.keep(alone);
    ASSERT_TRUE(single);
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->audioFiles.size(), 3u);
    auto index = [&](const fs::path& file) {
        return int(std::find(screen->audioFiles.begin(), screen->audioFiles.end(), file) - screen->audioFiles.begin());
    };
    auto* preview = previewOf(*screen, index(*motion));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->currentKind(), quorin::FilePreviewController::ItemKind::movie);
    EXPECT_TRUE(saveButton(*preview, *screen)->isHidden());
    // Asked all the same, it saves nothing and splits nothing.
    screen->saveTapped();
    clock.advance(2);
    EXPECT_TRUE(movies().empty());
    EXPECT_TRUE(fs::exists(*motion));
    EXPECT_EQ(quorin::keptCaptures().size(), 3u);

    preview->setCurrentPreviewItemIndex(index(*single));
    preview->reloadData();
    EXPECT_FALSE(saveButton(*preview, *screen)->isHidden());
}

// A photo kept for the library (a panorama the library refused, a HEIF with
// its RAW) is saved as the photo it is: one photo item of the picture's type,
// the RAW kept under its name as its alternate, no movie made of it, and
// nothing of it left among the kept captures.
struct KeptPhotoCase {
    const char* name;
    imageio::ImageFormat format;
    const char* type;
    bool withRaw;
};

class RecoverySaveOfAKeptPhoto : public RecoverySave, public ::testing::WithParamInterface<KeptPhotoCase> {};

TEST_P(RecoverySaveOfAKeptPhoto, IsSavedAsAPhotoOfItsType) {
    const auto& c = GetParam();
    auto* grid = openLibrary();  // kept while the grid is up, as a refused save keeps it
    ASSERT_NE(grid, nullptr);
    std::set<std::string> before;
    for (const auto& asset : library->fetchAssets()) before.insert(asset->localIdentifier);
    quorin::KeptCapture capture;
    const auto photo = capture.keep(*imageio::encodeImage(*imageio::Image::filled(96, 64, 0.2, 0.5, 0.9), c.format));
    ASSERT_TRUE(photo);
    if (c.withRaw) {
        imageio::RawImage mosaic;
        mosaic.width = 64;
        mosaic.height = 48;
        mosaic.whiteLevel = 4095;
        mosaic.samples.assign(std::size_t(64 * 48), 2000);
        const auto dng = foundation::temporaryFolder() / "capture.dng";
        ASSERT_TRUE(foundation::writeFileAtomically(dng, *imageio::encodeDNG(mosaic, {})));
        ASSERT_TRUE(capture.keep(dng));
    }
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    const auto at = std::find(screen->audioFiles.begin(), screen->audioFiles.end(), *photo);
    ASSERT_NE(at, screen->audioFiles.end());
    auto* preview = previewOf(*screen, int(at - screen->audioFiles.begin()));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->currentKind(), quorin::FilePreviewController::ItemKind::photo);
    auto* save = saveButton(*preview, *screen);
    ASSERT_TRUE(save && !save->isHidden());

    tap(*save);
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); })) << ::testing::PrintToString(names(*screen));
    EXPECT_TRUE(quorin::keptCaptures().empty());
    EXPECT_TRUE(movies().empty()) << "no movie is made of a photo";
    std::vector<photos::AssetRef> added;
    for (const auto& asset : library->fetchAssets())
        if (!before.count(asset->localIdentifier)) added.push_back(asset);
    ASSERT_EQ(added.size(), 1u);
    const auto& saved = added.front();
    EXPECT_EQ(saved->mediaType, photos::MediaType::image);
    EXPECT_EQ(saved->uniformTypeIdentifier, c.type);
    EXPECT_EQ(saved->alternateUniformTypeIdentifier, c.withRaw ? imageio::type_identifier::rawImage : "");
    auto file = library->resourceFile(saved, photos::ResourceType::photo);
    ASSERT_TRUE(file);
    auto source = imageio::ImageSource::createFromFile(file->path);
    ASSERT_TRUE(source && source->pixelSize());
    EXPECT_EQ(source->pixelSize()->width, 96);
}

INSTANTIATE_TEST_SUITE_P(
    Kept, RecoverySaveOfAKeptPhoto,
    testing::Values(KeptPhotoCase{"Jpeg", imageio::ImageFormat::jpeg, imageio::type_identifier::jpeg, false},
                    KeptPhotoCase{"HeifWithItsRaw", imageio::ImageFormat::heif, imageio::type_identifier::heic, true}),
    [](const testing::TestParamInfo<KeptPhotoCase>& info) { return std::string(info.param.name); });

TEST_F(RecoverySave, WhatCannotBeSavedStaysAndTheUserIsTold) {
    const auto documents = foundation::documentsFolder();
    const auto cut = documents / "1700000000000.mov";
    ASSERT_NO_FATAL_FAILURE(recordCutShort(cut));
    touchMovie(documents / "notes.mov");  // "mov" in its name, no movie in it
    auto* screen = openRecovery();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(names(*screen).size(), 2u);
    const int notes = names(*screen)[0] == "notes.mov" ? 0 : 1;
    auto* preview = previewOf(*screen, notes);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(saveButton(*preview, *screen), nullptr);
    EXPECT_TRUE(saveButton(*preview, *screen)->isHidden());
    // Called all the same, it leaves the file and tells why.
    screen->saveTapped();
    ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
    EXPECT_EQ(alertOnTop()->alertTitle(), text("couldntsavethemovietoyourphotolibrary"));
    EXPECT_EQ(alertOnTop()->message, "notes.mov does not hold a movie that can be read. The file stays here.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
    clock.advance(1);
    EXPECT_TRUE(fs::exists(documents / "notes.mov"));

    // A real movie the copy cannot be written for: kept, and the alert says so.
    takeEveryTemporaryName("recovered", ".mov");
    preview->setCurrentPreviewItemIndex(1 - notes);
    preview->reloadData();
    ASSERT_FALSE(saveButton(*preview, *screen)->isHidden());
    tap(*saveButton(*preview, *screen));
    ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
    EXPECT_EQ(alertOnTop()->alertTitle(), text("couldntsavethemovietoyourphotolibrary"));
    EXPECT_EQ(alertOnTop()->message, "A copy of 1700000000000.mov for your photo library could not be written on this "
                                     "device. Free up some space and try again. The file stays here.");
    EXPECT_TRUE(fs::exists(cut));
    EXPECT_EQ(names(*screen).size(), 2u);
    EXPECT_TRUE(movies().empty());
}

}  // namespace

namespace {

// Captures kept while the library could not take them join it when the grid
// next appears, each dated when it was taken, not when it joined: a photo
// by its DateTimeOriginal, a movie by its creation date, a picture that
// carries no date by its file's time.
TEST_F(RecoverySave, KeptCapturesJoinDatedWhenTheyWereTaken) {
    constexpr double kTaken = 1714558830;    // 2024-05-01 10:20:30 UTC
    constexpr double kFileTime = 1672574400;  // 2023-01-01 12:00:00 UTC
    const double recordedAt = dispatch::date();
    const auto movie = foundation::temporaryFolder() / "recording.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, {}), media::WriterStatus::completed);
    quorin::KeptCapture keptMovie, dated, undated;
    ASSERT_TRUE(keptMovie.keep(movie));
    const foundation::PlistDict exif{
        {imageio::property::exif,
         foundation::PlistDict{{imageio::property::exif_key::dateTimeOriginal, imageio::exifDateText(kTaken)}}}};
    ASSERT_TRUE(dated.keep(*imageio::encodeImage(*imageio::Image::filled(64, 48, 1, 0, 0), imageio::ImageFormat::jpeg, exif)));
    auto plain = undated.keep(*imageio::encodeImage(*imageio::Image::filled(32, 24, 0, 1, 0), imageio::ImageFormat::png));
    ASSERT_TRUE(plain);
    fs::last_write_time(*plain, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(
                                    std::int64_t(kFileTime)))));
    clock.advance(600);  // they join well after they were taken

    ASSERT_NE(openLibrary(), nullptr);
    ASSERT_TRUE(waitFor([&] { return quorin::keptCaptures().empty(); }));
    std::map<std::string, double> dates;
    for (const auto& asset : library->fetchAssets()) {
        if (photos::sameAsset(asset, red) || photos::sameAsset(asset, green) || photos::sameAsset(asset, blue)) continue;
        ASSERT_TRUE(asset->creationDate);
        const std::string what = asset->mediaType == photos::MediaType::video ? "movie"
                                 : asset->pixelWidth == 64                    ? "dated photo"
                                                                              : "undated picture";
        dates[what] = *asset->creationDate;
    }
    ASSERT_EQ(dates.size(), 3u);
    EXPECT_NEAR(dates["movie"], recordedAt, 1.0);
    EXPECT_NEAR(dates["dated photo"], kTaken, 0.01);
    EXPECT_NEAR(dates["undated picture"], kFileTime, 0.01);
}

}  // namespace

namespace {

// Two movies, "a.mov" listed first (Documents) and "b.mov" after it (the
// temporary folder); a.mov's save is held in the library while the user
// goes on.
class RecoverySaveUnderWay : public RecoverySave {
protected:
    void SetUp() override {
        RecoverySave::SetUp();
        a = foundation::documentsFolder() / "a.mov";
        b = foundation::temporaryFolder() / "b.mov";
        for (const auto& movie : {a, b}) {
            fs::create_directories(movie.parent_path());
            ASSERT_EQ(mediatest::writeMovie(movie, {}), media::WriterStatus::completed);
        }
    }
    static int indexOf(const FileRecovery& screen, const fs::path& file) {
        const auto at = std::find(screen.audioFiles.begin(), screen.audioFiles.end(), file);
        return at == screen.audioFiles.end() ? -1 : int(at - screen.audioFiles.begin());
    }
    // The preview of `file`, opened from its tile.
    quorin::QLSPreviewController* previewFile(FileRecovery& screen, const fs::path& file) {
        const int index = indexOf(screen, file);
        return index < 0 ? nullptr : previewOf(screen, index);
    }
    static ui::Button* trashButton(quorin::QLSPreviewController& preview, FileRecovery& screen) {
        return barButton(preview, screen, "deleteTapped:");
    }
    void TearDown() override {
        held.reset();  // what waits in the library ends before the library goes
        RecoverySave::TearDown();
    }
    // Recovery opened, and a.mov's save started from its preview, which is
    // then closed; the save waits in the library until `held` lets it go.
    FileRecovery* recoveryWhileASaves() {
        auto* screen = openRecovery();
        if (!screen) return nullptr;
        held.reset();  // an earlier hold lets go first: one hook at a time
        held = std::make_unique<photostest::HeldLibraryChanges>();
        auto* preview = previewFile(*screen, a);
        if (!preview) return nullptr;
        tap(*saveButton(*preview, *screen));
        if (!waitFor([&] { return held->waiting() == 1; }) || !preview->isWorking()) return nullptr;
        tap(preview->doneButton());
        return waitFor([&] { return presented() == nullptr; }) ? screen : nullptr;
    }
    // Recovery's back button, and the grid under it settled.
    quorin::VelmoraLite* backToTheGrid(FileRecovery& screen) {
        tap(*buttonSending(screen, "backButtonAction:"));
        if (!waitFor([&] { return dynamic_cast<quorin::VelmoraLite*>(nav->topViewController()) != nullptr; }))
            return nullptr;
        clock.advance(1);
        return dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
    }
    // The library will not take a.mov's copy: it is gone when the change goes on.
    static void loseTheCopy() {
        for (const auto& entry : fs::directory_iterator(foundation::temporaryFolder()))
            if (entry.path().filename().string().starts_with("recovered")) fs::remove(entry.path());
    }
    // The lit pixels of the work strip's middle line.
    int litInTheStrip(quorin::QLSPreviewController& preview, const std::string& name) {
        const auto shot = screenshot(name);
        const auto strip = ui::TouchDriver::centreInWindow(preview.workLabel());
        int lit = 0;
        for (double dx = -60; dx <= 60; dx += 1) {
            const auto p = shot.pixel(int(strip.x + dx), int(strip.y));
            lit += int(p.r) + p.g + p.b > 500;
        }
        return lit;
    }
    fs::path a, b;
    std::unique_ptr<photostest::HeldLibraryChanges> held;
};

// While a.mov saves, b.mov's preview shows no work and takes its buttons,
// and a.mov's shows it again; when a.mov's save ends, b.mov's preview stays
// on b.mov (now first in the list) with the confirmation open on it, which
// then deletes b.mov.
TEST_F(RecoverySaveUnderWay, AnotherFilesPreviewIsLeftAloneAndStaysWhenTheSaveEnds) {
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);

    auto* preview = previewFile(*screen, b);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->isWorking());
    EXPECT_TRUE(preview->workLabel().isHidden());
    EXPECT_EQ(litInTheStrip(*preview, "library_file_recovery_other_file_while_saving"), 0);
    auto* save = saveButton(*preview, *screen);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isHidden());
    EXPECT_TRUE(save->isEnabled());
    // Swiped back to a.mov its save shows, and on to b.mov it goes again.
    const double w = window->bounds().width(), y = window->bounds().height() / 2;
    ui::TouchDriver(*window).drag({w * 0.2, y}, {w * 0.8, y}, 8);
    ASSERT_EQ(preview->currentPreviewItem().filePath, a);
    EXPECT_TRUE(preview->isWorking());
    EXPECT_GT(litInTheStrip(*preview, "library_file_recovery_saving_file_paged_back"), 5);
    EXPECT_FALSE(save->isEnabled());
    ui::TouchDriver(*window).drag({w * 0.8, y}, {w * 0.2, y}, 8);
    ASSERT_EQ(preview->currentPreviewItem().filePath, b);
    EXPECT_FALSE(preview->isWorking());
    EXPECT_TRUE(save->isEnabled());

    tap(*trashButton(*preview, *screen));
    auto* confirmation = alertOnTop();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->message, "b.mov will be deleted from this device for good.");
    held->release();
    ASSERT_TRUE(waitFor([&] { return !fs::exists(a) && screen->audioFiles.size() == 1; }));
    clock.advance(1);
    EXPECT_EQ(movies().size(), 1u);
    EXPECT_EQ(screen->quickLookPreviewController->presentingViewController(), nav.get());
    EXPECT_EQ(preview->currentPreviewItem().filePath, b);
    ASSERT_EQ(alertOnTop(), confirmation);
    ASSERT_TRUE(confirmation->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); }));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(waitFor([&] { return presented() == nullptr; }));
}

// a.mov's save fails while the confirmation of deleting b.mov is up: the
// failure shows over it, and once read the confirmation is there again.
TEST_F(RecoverySaveUnderWay, AFailureArrivingOverAConfirmationIsToldThere) {
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    auto* preview = previewFile(*screen, b);
    ASSERT_NE(preview, nullptr);
    tap(*trashButton(*preview, *screen));
    auto* confirmation = alertOnTop();
    ASSERT_NE(confirmation, nullptr);

    loseTheCopy();
    held->release();
    ASSERT_TRUE(waitFor([&] { return alertOnTop() != confirmation && alertOnTop() != nullptr; }));
    auto* failure = alertOnTop();
    EXPECT_EQ(failure->presentingViewController(), confirmation);
    EXPECT_EQ(failure->alertTitle(), text("couldntsavethemovietoyourphotolibrary"));
    EXPECT_EQ(failure->message, "Your photo library did not take a.mov. The file stays here.");
    clock.advance(1);
    screenshot("library_file_recovery_failure_over_confirmation");
    ASSERT_TRUE(failure->tapAction(text("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return alertOnTop() == confirmation; }));
    ASSERT_TRUE(confirmation->tapAction(text("cancelButton")));
    clock.advance(1);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(preview->currentPreviewItem().filePath, b);
    EXPECT_TRUE(movies().empty());
}

// a.mov's save fails while b.mov's own save runs with its preview up: the
// failure shows over that preview, and when b.mov's save then closes the
// preview, the failure shows again over Recovery until the user has read it.
TEST_F(RecoverySaveUnderWay, AFailureToldOverAPreviewThatClosesIsToldAgain) {
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    loseTheCopy();  // a.mov's, the only one so far
    auto* preview = previewFile(*screen, b);
    ASSERT_NE(preview, nullptr);
    tap(*saveButton(*preview, *screen));
    ASSERT_TRUE(preview->isWorking());

    held->release();
    ASSERT_TRUE(waitFor([&] { return !fs::exists(b) && movies().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return presented() != nullptr && alertOnTop() != nullptr; }));
    clock.advance(1);
    EXPECT_EQ(screen->quickLookPreviewController->presentingViewController(), nullptr);
    ASSERT_NE(alertOnTop(), nullptr);
    EXPECT_EQ(alertOnTop()->presentingViewController(), nav.get());
    EXPECT_EQ(alertOnTop()->message, "Your photo library did not take a.mov. The file stays here.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    EXPECT_EQ(names(*screen), std::vector<std::string>{"a.mov"});
}

// A save that fails after the user has left Recovery is told where the
// user is: over the library's grid, over the camera screen.
TEST_F(RecoverySaveUnderWay, AFailureAfterLeavingRecoveryIsToldWhereTheUserIs) {
    for (const bool toTheCamera : {false, true}) {
        SCOPED_TRACE(toTheCamera ? "the camera" : "the library");
        auto* screen = recoveryWhileASaves();
        ASSERT_NE(screen, nullptr);
        tap(*buttonSending(*screen, "backButtonAction:"));
        if (toTheCamera) nav->popToRootViewController(true);
        clock.advance(1);
        ASSERT_EQ(alertOnTop(), nullptr);
        loseTheCopy();
        held->release();
        ASSERT_TRUE(waitFor([&] { return alertOnTop() != nullptr; }));
        EXPECT_EQ(alertOnTop()->presentingViewController(), nav.get());
        EXPECT_EQ(alertOnTop()->message, "Your photo library did not take a.mov. The file stays in Recovery.");
        clock.advance(1);
        const auto shot = screenshot(toTheCamera ? "library_file_recovery_failure_on_camera"
                                                 : "library_file_recovery_failure_on_grid");
        // The alert's title is drawn, white, above the middle of the screen.
        const int midX = int(window->bounds().width() / 2), midY = int(window->bounds().height() / 2);
        int lit = 0;
        for (int y = midY - 60; y < midY - 20; ++y)
            for (int x = midX - 120; x < midX + 120; ++x) {
                const auto p = shot.pixel(x, y);
                lit += int(p.r) + p.g + p.b > 600;
            }
        EXPECT_GT(lit, 50);
        ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
        ASSERT_TRUE(waitFor([&] { return alertOnTop() == nullptr; }));
        EXPECT_TRUE(fs::exists(a));
        nav->popToRootViewController(false);
        clock.advance(1);
    }
}

// Back in Recovery while a.mov still saves: its preview shows the save, a
// second save is not taken, the save's own copy is no tile, and the end of
// the save clears the list of this new screen.
TEST_F(RecoverySaveUnderWay, ComingBackDuringASaveShowsItAndTakesNoSecond) {
    auto* first = recoveryWhileASaves();
    ASSERT_NE(first, nullptr);
    ui::Weak<FileRecovery> left(first);
    tap(*buttonSending(*first, "backButtonAction:"));
    auto* grid = dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(left.get(), nullptr);  // the screen the save began on is gone
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"a.mov", "b.mov"}));
    EXPECT_TRUE(FileRecovery::isSaving(a));

    auto* preview = previewFile(*screen, a);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isWorking());
    auto* save = saveButton(*preview, *screen);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    screen->saveTapped();  // asked all the same
    clock.advance(1);
    EXPECT_EQ(held->waiting(), 1);

    held->release();
    ASSERT_TRUE(waitFor([&] { return names(*screen) == std::vector<std::string>{"b.mov"}; }));
    EXPECT_TRUE(waitFor([&] { return presented() == nullptr; }));
    clock.advance(2);
    EXPECT_EQ(movies().size(), 1u);
    EXPECT_FALSE(fs::exists(a));
}

// A file under save cannot be deleted: its preview's trash takes no taps, and
// Delete All leaves it out (and says so in its count); the save then ends
// with the movie in the library.
TEST_F(RecoverySaveUnderWay, AFileUnderSaveIsNeitherDeletedAloneNorWithTheRest) {
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    // One tap on the tile of the preview the save began in opens it again.
    auto* preview = previewFile(*screen, a);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isWorking());
    auto* trash = trashButton(*preview, *screen);
    ASSERT_NE(trash, nullptr);
    EXPECT_FALSE(trash->isEnabled());
    tap(*trash);
    clock.advance(1);
    EXPECT_EQ(alertOnTop(), nullptr);
    tap(preview->doneButton());
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));

    EXPECT_TRUE(screen->deleteAllButton->isEnabled());
    tap(*buttonSending(*screen, "deleteAll:"));
    ASSERT_NE(alertOnTop(), nullptr);
    EXPECT_EQ(alertOnTop()->message, "Leftover movies to delete from this device: 1.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("deleteButton")));
    ASSERT_TRUE(waitFor([&] { return !fs::exists(b); }));
    EXPECT_TRUE(fs::exists(a));
    // Only the file under save is left: delete-all has nothing to remove.
    EXPECT_FALSE(screen->deleteAllButton->isEnabled());

    held->release();
    ASSERT_TRUE(waitFor([&] { return screen->audioFiles.empty(); }));
    clock.advance(2);
    EXPECT_EQ(movies().size(), 1u);
}

}  // namespace

namespace {

// A kept movie's Recovery save is held in the library while the user goes
// back to the grid, whose appearance joins the kept captures to the
// library: the movie is added once, by the save, and no failure is told.
TEST_F(RecoverySave, BackToTheGridWhileAKeptMovieSavesAddsItOnce) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    const auto kept = keepAMovie();
    ASSERT_TRUE(kept);
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->audioFiles, std::vector<fs::path>{*kept});

    auto held = std::make_unique<photostest::HeldLibraryChanges>();
    auto* preview = previewOf(*screen, 0);
    ASSERT_NE(preview, nullptr);
    tap(*saveButton(*preview, *screen));
    ASSERT_TRUE(waitFor([&] { return held->waiting() == 1; })) << "the save's copy waits in the library";
    tap(preview->doneButton());
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    tap(*buttonSending(*screen, "backButtonAction:"));
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() == grid; }));
    clock.advance(1);

    held->release();
    ASSERT_TRUE(waitFor([&] { return !FileRecovery::isSaving(*kept); }));
    ASSERT_TRUE(waitFor([] { return dispatch::settle(20); }));
    clock.advance(1);
    EXPECT_EQ(movies().size(), 1u);
    EXPECT_EQ(alertOnTop(), nullptr) << (alertOnTop() ? alertOnTop()->message.value_or("") : "");
    EXPECT_TRUE(quorin::keptCaptures().empty());
    held.reset();
}

// a.mov's save fails while a progress alert the program closes by itself
// (the pager's download alert) shows over the grid: the failure waits under
// it rather than going with it, and once the download alert has closed the
// failure is there to be read; then nothing is left over the grid.
// A save's failure arriving while the pager's slow-motion save counts down:
// it waits under the saving alert and the pager, which close when the slow
// motion is saved; then, after the two-second confirmation on the grid, it
// shows there to be read. Once read, nothing of it is left over the grid,
// which takes touches again.
TEST_F(RecoverySaveUnderWay, AFailureArrivingDuringThePagersSlowMotionSaveIsReadOnTheGridAfterIt) {
    ASSERT_TRUE(addMovie(240, 120, "fast.mov"));
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    auto* grid = backToTheGrid(*screen);
    ASSERT_NE(grid, nullptr);
    const auto gridViews = window->subviews().size();
    auto* pager = openPager(*grid, 0);
    ASSERT_NE(pager, nullptr);
    tap(*pager->saveSlowMotionButton, 0);
    ASSERT_TRUE(waitFor([&] { return pager->alertController && pager->alertController->presentingViewController(); }));

    loseTheCopy();
    held->release();
    const std::string failure = "Your photo library did not take a.mov. The file stays in Recovery.";
    ASSERT_TRUE(waitFor([&] { return alertOnTop() && alertOnTop()->message == failure; })) << "the failure is told";
    EXPECT_EQ(alertOnTop()->presentingViewController(), nav.get()) << "on the grid, the pager gone";
    EXPECT_EQ(photos::countOfAssets(library->fetchAssets(), photos::MediaType::video), 2u) << "the slowed copy is saved";
    clock.advance(3);
    ASSERT_NE(alertOnTop(), nullptr);
    EXPECT_EQ(alertOnTop()->message, failure) << "it stays until it is read";
    ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    clock.advance(1);
    EXPECT_EQ(window->subviews().size(), gridViews) << "no view of the pager or an alert is left in the window";
    EXPECT_NE(openPager(*grid, 0), nullptr) << "the grid takes touches";
}

// a.mov's save fails while the pager's Delete waits for its answer: the
// failure shows over the pager; when the Delete then completes, the pager
// closes, not the failure, which shows over the grid until it is read.
TEST_F(RecoverySaveUnderWay, AFailureShownOnThePagerJustBeforeItsDeleteCompletesIsReadOnTheGrid) {
    ASSERT_TRUE(addMovie(30, 30, "clip.mov"));
    std::function<void(bool)> answer;
    photos::PhotoLibrary::setDeletionConfirmer(
        [&answer](std::size_t, std::function<void(bool)> answered) { answer = std::move(answered); });
    struct NoConfirmer {
        ~NoConfirmer() { photos::PhotoLibrary::setDeletionConfirmer(nullptr); }
    } afterwards;
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    auto* grid = backToTheGrid(*screen);
    ASSERT_NE(grid, nullptr);
    const auto items = library->fetchAssets().count();
    auto* pager = openPager(*grid, 0);
    ASSERT_NE(pager, nullptr);
    tap(*buttonSending(*pager, "deleButtonAction:"));  // waits behind a.mov's save

    loseTheCopy();
    held->release();
    const std::string failure = "Your photo library did not take a.mov. The file stays in Recovery.";
    ASSERT_TRUE(waitFor([&] { return answer && alertOnTop() && alertOnTop()->message == failure; }));
    ASSERT_EQ(alertOnTop()->presentingViewController(), pager) << "the failure shows over the pager";
    answer(true);  // the Delete completes
    ASSERT_TRUE(waitFor([&] { return library->fetchAssets().count() == items - 1; }));
    ASSERT_TRUE(waitFor([&] { return alertOnTop() && alertOnTop()->presentingViewController() == nav.get(); }))
        << "the failure was closed in place of the pager";
    EXPECT_EQ(alertOnTop()->message, failure);
    clock.advance(3);
    ASSERT_NE(alertOnTop(), nullptr) << "it stays until it is read";
    ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(RecoverySaveUnderWay, AFailureArrivingOverADownloadAlertIsReadOnceItCloses) {
    auto* screen = recoveryWhileASaves();
    ASSERT_NE(screen, nullptr);
    tap(*buttonSending(*screen, "backButtonAction:"));
    ASSERT_TRUE(waitFor([&] { return dynamic_cast<quorin::VelmoraLite*>(nav->topViewController()) != nullptr; }));
    clock.advance(1);
    auto download = std::make_shared<quorin::DownloadProgressAlert>();
    download->show(*nav->topViewController());
    ASSERT_TRUE(waitFor([&] { return alertOnTop() == &download->alert(); }));

    loseTheCopy();
    held->release();
    ASSERT_TRUE(waitFor([&] { return !FileRecovery::isSaving(a); }));
    clock.advance(1);
    EXPECT_EQ(alertOnTop(), &download->alert()) << "the failure waits under the download alert";

    bool continued = false;
    download->closeAndContinue([&continued] { continued = true; });
    ASSERT_TRUE(waitFor([&] { return continued && alertOnTop() && alertOnTop() != &download->alert(); }))
        << "the download alert closes and the failure shows";
    EXPECT_EQ(download->alert().presentingViewController(), nullptr);
    EXPECT_EQ(alertOnTop()->message, "Your photo library did not take a.mov. The file stays in Recovery.");
    ASSERT_TRUE(alertOnTop()->tapAction(text("alertOKButton")));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    EXPECT_TRUE(fs::exists(a));
}

}  // namespace

namespace {

// Recovery opened while the grid's join of a kept movie waits in the
// library: Save takes nothing the join holds; once the movie has joined,
// Save finds it gone from the list rather than telling the user the file
// holds no movie. The movie is in the library once.
TEST_F(RecoverySave, SaveOfAKeptMovieTheGridIsJoiningAddsNothingAndTellsNoFailure) {
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    const auto kept = keepAMovie();
    ASSERT_TRUE(kept);
    auto held = std::make_unique<photostest::HeldLibraryChanges>();
    // The grid appears again (back from Recovery): its join waits in the library.
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* first = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(first, nullptr);
    tap(*buttonSending(*first, "backButtonAction:"));
    ASSERT_TRUE(waitFor([&] { return held->waiting() == 1; })) << "the join waits in the library";
    tap(*buttonSending(*grid, "fileRecoveryAction:"));
    auto* screen = dynamic_cast<FileRecovery*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->audioFiles, std::vector<fs::path>{*kept});

    auto* preview = previewOf(*screen, 0);
    ASSERT_NE(preview, nullptr);
    tap(*saveButton(*preview, *screen));
    clock.advance(1);
    EXPECT_FALSE(FileRecovery::isSaving(*kept)) << "the join holds it";
    held->release();
    ASSERT_TRUE(waitFor([&] { return quorin::keptCaptures().empty(); }));
    ASSERT_TRUE(waitFor([] { return dispatch::settle(20); }));

    tap(*saveButton(*preview, *screen));
    ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    clock.advance(2);
    EXPECT_EQ(alertOnTop(), nullptr) << (alertOnTop() ? alertOnTop()->message.value_or("") : "");
    EXPECT_TRUE(screen->audioFiles.empty());
    EXPECT_EQ(movies().size(), 1u);
    held.reset();
}

}  // namespace
