// The sound-file gallery reached from the grid's sound-files button: which
// files of Documents it lists and how it names their times, the tiles, the
// full-screen preview of a recording with its trash button, and deleting
// the previewed file. The file preview on its own for a movie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/core/localization_tool.h"
#include "library/audio_files.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_albums.h"
#include "platform/foundation/data_folder.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using quorin::AudioFiles;
using quorin::FilePreviewController;

// Time texts read in one zone whatever the machine's.
class PinnedZone {
public:
    explicit PinnedZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedZone() {
        saved_ ? setenv("TZ", saved_->c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}


TEST(RecordingNames, TimesComeFromTheNameAndShowToTheMinuteInTheDeviceZone) {
    quorin::LocalizationTool().loadLanguageTable("en");
    PinnedZone utc("UTC");
    struct Case {
        const char* name;
        std::optional<const char*> text;
    } cases[] = {
        {"1700000000000.m4a", "14 Nov 23, 10:13 PM"},
        {"1735560000000.m4a", "30 Dec 24, 12:00 PM"},  // the calendar year, not the week's
        {"0.m4a", "01 Jan 70, 12:00 AM"},
        {"253402300799000.m4a", "31 Dec 99, 11:59 PM"},
        {"253402300800000.m4a", std::nullopt},  // the year 10000
        {"-1000.m4a", std::nullopt},
        {"notes.m4a", std::nullopt},
        {"12ab.m4a", std::nullopt},
        {".m4a", std::nullopt},
        {"m4a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto seconds = quorin::recordingTimeFromName(c.name);
        ASSERT_EQ(seconds.has_value(), c.text.has_value()) << c.name;
        if (seconds) {
            EXPECT_EQ(quorin::recordingDateText(*seconds), *c.text) << c.name;
        }
    }
    PinnedZone tokyo("Asia/Tokyo");
    EXPECT_EQ(quorin::recordingDateText(1700000000), "15 Nov 23, 07:13 AM");
}

// The date reads in the interface language: its month names, and its own
// clock (half days where the language counts them so, else 24 hours).
TEST(RecordingNames, DatesFollowTheInterfaceLanguage) {
    PinnedZone utc("UTC");
    const std::pair<const char*, const char*> cases[] = {
        {"en", "14 Nov 23, 10:13 PM"}, {"de", "14 Nov. 23, 22:13"},     {"fr", "14 nov. 23, 22:13"},
        {"es", "14 nov 23, 22:13"},    {"it", "14 nov 23, 22:13"},      {"pt", "14 nov 23, 22:13"},
        {"pl", "14 lis 23, 22:13"},    {"tr", "14 Kas 23, 22:13"},      {"ja", "14 11月 23, 10:13 午後"},
        {"ko", "14 11월 23, 10:13 오후"}, {"ar", "14 نوفمبر 23, 10:13 م"},
    };
    for (const auto& [language, text] : cases) {
        quorin::LocalizationTool().loadLanguageTable(language);
        EXPECT_EQ(quorin::recordingDateText(1700000000), text) << language;
    }
    quorin::LocalizationTool().loadLanguageTable("en");
}

class AudioFilesTest : public librarytest::LibraryScreens {
protected:
    // Written before any test's manual clock holds the writer's time.
    static void SetUpTestSuite() {
        madeFiles = new testsupport::TempFolder;
        mediatest::MovieRecipe tone;
        tone.type = media::FileType::m4a;
        tone.video.reset();
        tone.toneSeconds = 1;
        ASSERT_EQ(mediatest::writeMovie(madeFiles->path() / "tone.m4a", tone), media::WriterStatus::completed);
        ASSERT_EQ(mediatest::writeMovie(madeFiles->path() / "clip.mov", {}), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() {
        delete madeFiles;
        madeFiles = nullptr;
    }
    static void copyIn(const char* made, const fs::path& to) { fs::copy_file(madeFiles->path() / made, to); }

    void SetUp() override {
        LibraryScreens::SetUp();
        docs = foundation::documentsFolder();
        fs::create_directories(docs);
    }
    // Taps the grid's sound-files button; the gallery on top.
    AudioFiles* openGallery() {
        auto* grid = openLibrary();
        if (!grid || !grid->bottomMenu) return nullptr;
        std::vector<ui::Button*> buttons;
        for (auto& v : grid->bottomMenu->subviews())
            if (auto* b = dynamic_cast<ui::Button*>(v.get())) buttons.push_back(b);
        if (buttons.size() != 4) return nullptr;
        tap(*buttons[3]);
        return dynamic_cast<AudioFiles*>(nav->topViewController());
    }
    FilePreviewController* previewTile(AudioFiles& gallery, int item) {
        auto* cell = gallery.audioList->cellForItem({0, item});
        if (!cell) return nullptr;
        tap(*cell);
        return dynamic_cast<FilePreviewController*>(presented());
    }
    ui::Rect inWindow(const ui::View& v) { return v.convertRect(v.bounds(), nullptr); }

    static testsupport::TempFolder* madeFiles;
    PinnedZone zone{"UTC"};
    fs::path docs;
};

testsupport::TempFolder* AudioFilesTest::madeFiles = nullptr;

TEST_F(AudioFilesTest, ListsRecordingsByNameFromDocumentsAndItsSubfoldersOnly) {
    touch(docs / "1700000000000.m4a");
    touch(docs / "1700000060000.hdr");
    touch(docs / "notes.m4a");               // not a time: skipped, later ones listed
    touch(docs / "remove-me.txt");
    touch(docs / "m4a-notes" / "readme.txt");  // "m4a" in the path only
    touch(docs / "sub" / "1700000120000.m4a");
    touch(docs / "sub" / "deeper" / "1700000180000.m4a");
    fs::create_symlink(docs / "1700000000000.m4a", docs / "1700000240000.m4a");
    auto* gallery = openGallery();
    ASSERT_TRUE(gallery);
    const std::vector<std::string> names = {"1700000000000.m4a", "1700000060000.hdr", "1700000120000.m4a"};
    EXPECT_EQ(gallery->audioFileNames, names);
    EXPECT_EQ(gallery->audioFiles.back(), docs / "sub" / "1700000120000.m4a");
    const std::vector<std::string> dates = {"14 Nov 23, 10:13 PM", "14 Nov 23, 10:14 PM", "14 Nov 23, 10:15 PM"};
    EXPECT_EQ(gallery->audioFileDate, dates);
    EXPECT_EQ(gallery->audioList->numberOfItemsInSection(0), 3);

    auto* cell = dynamic_cast<quorin::AlbumsCell*>(gallery->audioList->cellForItem({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->albumNameLabel->text(), "1700000060000.hdr");
    EXPECT_EQ(cell->albumItemCountLabel->text(), "14 Nov 23, 10:14 PM");
    EXPECT_EQ(cell->frame().width(), 430 * 0.5 - 5);

    // The tiles show the orange bars of "audioThumbnail" on the dark tile.
    const auto shot = screenshot("audio_files");
    const ui::Rect picture = inWindow(*cell->albumThumbImage);
    const auto bar = shot.pixel(int(picture.midX()), int(picture.midY()));
    EXPECT_GT(bar.r, 200);
    EXPECT_GT(bar.g, 100);
    EXPECT_LT(bar.b, 60);
    EXPECT_EQ(gallery->titleLabel->text(), quorin::localizedText("audioFilesLabel"));
}

// Three recordings in two columns: the third, alone on the second row, lies
// in the first column.
TEST_F(AudioFilesTest, ALoneLastTileLiesInTheFirstColumn) {
    for (const char* name : {"1700000000000.m4a", "1700000060000.m4a", "1700000120000.m4a"}) touch(docs / name);
    auto* gallery = openGallery();
    ASSERT_TRUE(gallery);
    expectTheLoneThirdTileInTheFirstColumn(*gallery->audioList, "audio_files_lone_last");
}

TEST_F(AudioFilesTest, ATappedRecordingPlaysInThePreviewWithATrashButton) {
    copyIn("tone.m4a", docs / "1700000000000.m4a");
    copyIn("tone.m4a", docs / "1700000060000.m4a");
    auto* gallery = openGallery();
    ASSERT_TRUE(gallery);
    auto* preview = previewTile(*gallery, 1);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->currentPreviewItem().previewItemURL(), docs / "1700000060000.m4a");
    EXPECT_EQ(preview->currentKind(), FilePreviewController::ItemKind::sound);
    EXPECT_EQ(preview->previewImageView().image()->name(), "audioThumbnail");
    EXPECT_EQ(preview->titleLabel().text(), "1700000060000.m4a");
    ASSERT_EQ(preview->rightBarButtonItems().size(), 1u);

    const auto shot = screenshot("audio_file_preview");
    // The trash button at the bar's right, white on the dark bar.
    const ui::Rect trash = inWindow(*preview->rightBarButtonItems().front());
    EXPECT_GT(trash.minX(), 430 - 60);
    EXPECT_LT(trash.maxY(), 120);
    int light = 0;
    for (int y = int(trash.minY()); y < int(trash.maxY()); ++y)
        for (int x = int(trash.minX()); x < int(trash.maxX()); ++x) light += shot.pixel(x, y).r > 180;
    EXPECT_GT(light, 20);
    // The thumbnail's orange in the middle of the screen.
    const auto middle = shot.pixel(215, 400);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.b, 60);

    auto icon = [&] { return preview->playButton().image(ui::ControlStates::normal)->name(); };
    tap(preview->playButton(), 0.5);  // within the one-second tone
    ASSERT_TRUE(preview->player());
    EXPECT_EQ(preview->player()->rate(), 1.0f);
    // While it plays: the button pauses, and the bar and the time show how far.
    EXPECT_FALSE(preview->playButton().isHidden());
    EXPECT_EQ(icon(), "pause.fill");
    EXPECT_NEAR(preview->progressView().progress(), 0.5, 0.15);
    EXPECT_EQ(preview->timeLabel().text(), "00:00:00 / 00:00:01");
    const auto playing = screenshot("audio_file_preview_playing");
    const ui::Rect bar = inWindow(preview->progressView());
    const auto filled = playing.pixel(int(bar.minX() + 4), int(bar.midY()));
    EXPECT_GT(filled.r, 200);  // the white filled part, on the dark track
    EXPECT_LT(int(playing.pixel(int(bar.maxX() - 4), int(bar.midY())).r), 120);
    // The end: play again, the bar full.
    clock.advance(1);
    EXPECT_FALSE(preview->player());
    EXPECT_EQ(icon(), "playIcon");
    EXPECT_FLOAT_EQ(preview->progressView().progress(), 1);
    EXPECT_EQ(preview->timeLabel().text(), "00:00:01 / 00:00:01");
    tap(preview->playButton(), 0.25);  // and it plays from the start
    ASSERT_TRUE(preview->player());
    EXPECT_LT(preview->progressView().progress(), 0.5);
    // Paging to the other recording stops the sound and offers play again.
    const ui::Point from = ui::TouchDriver::centreInWindow(preview->previewImageView());
    ui::TouchDriver(*window).drag(from, {from.x + 150, from.y});
    clock.advance(0.25);
    EXPECT_EQ(preview->currentPreviewItem().previewItemURL(), docs / "1700000000000.m4a");
    EXPECT_FALSE(preview->player());
    EXPECT_FALSE(preview->playButton().isHidden());
    tap(preview->doneButton());
    EXPECT_EQ(presented(), nullptr);
}

// The gallery is the swipe-selecting grid, many tiles at once: a previewed
// tile stays selected, the next tap on it only deselects it, the tap after
// that previews it again.
TEST_F(AudioFilesTest, APreviewedTileStaysSelectedAndTheNextTapOnlyDeselectsIt) {
    copyIn("tone.m4a", docs / "1700000000000.m4a");
    auto* gallery = openGallery();
    ASSERT_TRUE(gallery);
    EXPECT_TRUE(dynamic_cast<quorin::SwipeSelectingCollectionView*>(gallery->audioList.get()));
    EXPECT_TRUE(gallery->audioList->allowsMultipleSelection);
    const std::vector<bool> previews = {true, false, true};
    for (std::size_t k = 0; k < previews.size(); ++k) {
        SCOPED_TRACE(k);
        auto* preview = previewTile(*gallery, 0);
        EXPECT_EQ(preview != nullptr, previews[k]);
        auto selected = gallery->audioList->indexPathsForSelectedItems();
        EXPECT_EQ(selected.size(), previews[k] ? 1u : 0u);
        if (preview) tap(preview->doneButton());
        EXPECT_EQ(presented(), nullptr);
    }
}

TEST_F(AudioFilesTest, TheTrashButtonDeletesThePreviewedFileAfterTheConfirmation) {
    for (const char* name : {"1700000000000.m4a", "1700000060000.m4a", "1700000120000.m4a"}) touch(docs / name);
    auto* gallery = openGallery();
    ASSERT_TRUE(gallery);
    auto* preview = previewTile(*gallery, 0);
    ASSERT_TRUE(preview);
    // Swipes page through the recordings, stopping at either end; the trash
    // button then deletes the one shown, not the tapped tile's.
    const std::pair<int, const char*> swipes[] = {{-1, "1700000060000.m4a"}, {-1, "1700000120000.m4a"},
                                                  {-1, "1700000120000.m4a"}, {1, "1700000060000.m4a"},
                                                  {-1, "1700000120000.m4a"}};
    for (const auto& [dx, shown] : swipes) {
        const ui::Point from = ui::TouchDriver::centreInWindow(preview->previewImageView());
        ui::TouchDriver(*window).drag(from, {from.x + dx * 150, from.y + 10});
        clock.advance(0.5);
        EXPECT_EQ(preview->currentPreviewItem().previewItemURL(), docs / shown) << dx;
        EXPECT_EQ(preview->titleLabel().text(), shown);
    }
    EXPECT_EQ(preview->currentPreviewItemIndex(), 2);
    tap(*preview->rightBarButtonItems().front());
    auto* alert = dynamic_cast<ui::AlertController*>(preview->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), quorin::localizedText("attentionTitle"));
    EXPECT_EQ(alert->message, quorin::localizedText("permenentDeleteWarning"));
    EXPECT_EQ(alert->actionTitles(),
              (std::vector<std::string>{quorin::localizedText("cancelButton"), quorin::localizedText("deleteButton")}));
    ASSERT_TRUE(alert->tapAction(quorin::localizedText("cancelButton")));
    clock.advance(1);
    EXPECT_TRUE(fs::exists(docs / "1700000120000.m4a"));
    EXPECT_EQ(presented(), preview);

    tap(*preview->rightBarButtonItems().front());
    alert = dynamic_cast<ui::AlertController*>(preview->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction(quorin::localizedText("deleteButton")));
    clock.advance(1);
    EXPECT_FALSE(fs::exists(docs / "1700000120000.m4a"));
    EXPECT_TRUE(fs::exists(docs / "1700000000000.m4a"));
    EXPECT_EQ(gallery->audioFileNames, (std::vector<std::string>{"1700000000000.m4a", "1700000060000.m4a"}));
    EXPECT_EQ(gallery->audioList->numberOfItemsInSection(0), 2);
    EXPECT_EQ(presented(), nullptr);

    // A file gone before its deletion: nothing removed, the list rescanned.
    preview = previewTile(*gallery, 1);
    ASSERT_TRUE(preview);
    fs::remove(docs / "1700000060000.m4a");
    gallery->deletePreviewedFile();
    clock.advance(1);
    EXPECT_EQ(gallery->audioFileNames, (std::vector<std::string>{"1700000000000.m4a"}));
}

struct OneFile : ui::Object, quorin::PreviewItemDataSource {
    fs::path file;
    int numberOfPreviewItems() const override { return 1; }
    std::optional<fs::path> previewItemAtIndex(int index) const override {
        return index == 0 ? std::optional(file) : std::nullopt;
    }
};

TEST_F(AudioFilesTest, AMovieShowsItsFirstFrameAndPlaysOverIt) {
    OneFile source;
    source.file = docs / "clip.mov";
    copyIn("clip.mov", source.file);
    auto preview = std::dynamic_pointer_cast<quorin::QLSPreviewController>(
        ui::ViewControllerRegistry::shared().make("QLSPreviewController"));
    ASSERT_TRUE(preview);
    dynamic_cast<quorin::PreviewItemHost&>(*preview).setPreviewDataSource(&source);
    nav->present(preview, true);
    clock.advance(1);
    EXPECT_EQ(preview->currentKind(), FilePreviewController::ItemKind::movie);
    auto frame = preview->previewImageView().image();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size().width, 64);
    EXPECT_FALSE(preview->playButton().isHidden());
    tap(preview->playButton(), 0.25);  // within the one-second clip
    ASSERT_TRUE(preview->player());
    EXPECT_EQ(preview->playerLayer().player(), preview->player());
    EXPECT_EQ(preview->doneButton().currentTitleColor(), ui::Color::white());
    // A tap on the picture, away from the play button, hides the bars; the next shows them.
    const ui::Point picture = ui::TouchDriver::centreInWindow(preview->previewImageView()) + ui::Point{0, 150};
    ui::TouchDriver(*window).tap(picture);
    clock.advance(0.5);
    EXPECT_TRUE(preview->topBar().isHidden());
    ui::TouchDriver(*window).tap(picture);
    clock.advance(0.5);
    EXPECT_FALSE(preview->topBar().isHidden());
    preview->done();
    clock.advance(1);
}

}  // namespace
