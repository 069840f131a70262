// The sound photo screen on the manual clock: presented as the camera
// screen and the library's pager present it (made by name, handed the
// photo's data), recording for a minute, then making, saving and offering
// the movie; closing and failures with their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/error_catalogue.h"
#include "app/core/image_helpers.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "app/core/work_ledger.h"
#include "app/core/kept_captures.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/media/asset.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/shown_console.h"
#include "video/create_photo_audio.h"

namespace fs = std::filesystem;
using quorin::CreatePhotoAudio;

namespace {

std::vector<fs::path> documents(const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(foundation::documentsFolder()))
        if (entry.path().extension() == extension) found.push_back(entry.path());
    return found;
}

// The movie-save failure with its reason, then what is kept.
std::string failureSaying(const std::string& reason, const std::string& kept) {
    const auto failed = quorin::makeError(quorin::QuorinErrorType::couldntsavethemovietoyourphotolibrary).message().value_or("?");
    return failed + reason + "\n" + kept;
}

// Whether a label's text fits its drawing area whole: on its lines, in its
// width and height, nothing cut off.
bool showsWholeText(const quorin::PaddingLabel& label) {
    const auto area = label.textDrawingRect(label.bounds());
    ui::Label measure;
    measure.setFont(label.font());
    measure.setText(label.text());
    measure.setNumberOfLines(label.numberOfLines());
    measure.setLineBreakMode(label.lineBreakMode());
    const auto needed = measure.sizeThatFits({area.width(), 0});
    return needed.width <= area.width() + 0.5 && needed.height <= area.height() + 0.5;
}

class CreatePhotoAudioTest : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        quorin::registerCreatePhotoAudio();
        photo = *imageio::Image::filled(1200, 900, 0.1, 0.7, 0.3);  // green
    }

    // Presents the screen over the navigation root, as its openers do.
    void open(std::optional<foundation::Data> data) {
        auto made = ui::ViewControllerRegistry::shared().make("CreatePhotoAudio");
        screen = std::dynamic_pointer_cast<CreatePhotoAudio>(made);
        ASSERT_TRUE(screen);
        screen->imageData = std::move(data);
        nav->present(screen, true);
        clock.drain();
    }
    void openWithPhoto() { open(imageio::pngData(photo)); }

    // Lets the countdown run out, then waits for the movie and the library.
    void recordToTheEnd() {
        clock.advance(static_cast<double>(screen->seconds));
        ASSERT_EQ(screen->infoLabel->text(), quorin::localizedText("generatingVideoFile"));
        dispatch::runMainLoop([&] {
            return screen->movieSavedToLibrary || screen->infoLabel->text() != quorin::localizedText("generatingVideoFile");
        });
        clock.drain();
    }

    ui::Rect inWindow(const ui::View& view) { return view.convertRect(view.bounds(), nullptr); }
    static imageio::Image::RGBA at(const imageio::Image& shot, ui::Point p) {
        return shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    imageio::Image photo;
    std::shared_ptr<CreatePhotoAudio> screen;
};

TEST_F(CreatePhotoAudioTest, RecordingCountsDownOverThePhoto) {
    openWithPhoto();
    EXPECT_TRUE(screen->levelMeter->isHidden());
    EXPECT_TRUE(screen->playButton->isHidden());
    EXPECT_TRUE(screen->rereccordButton->isHidden());
    clock.advance(1);
    EXPECT_EQ(screen->infoLabel->text(), "59 : " + quorin::localizedText("recordingAmbientSound"));
    clock.advance(29);
    EXPECT_EQ(screen->infoLabel->text(), "30 : " + quorin::localizedText("recordingAmbientSound"));

    auto shot = screenshot("create_photo_audio_recording");
    EXPECT_EQ(shot.pixelWidth(), 430);
    EXPECT_EQ(shot.pixelHeight(), 932);
    // The photo, fitted to the width in the middle of the black screen.
    auto middle = at(shot, {215, 466});
    EXPECT_GT(middle.g, 150);
    EXPECT_LT(middle.r, 60);
    auto top = at(shot, {215, 150});
    EXPECT_LT(top.r + top.g + top.b, 30);
    // The red dot and the dark pill beside it, at the top.
    const auto dot = inWindow(*screen->rcordingIcon);
    auto red = at(shot, {dot.midX(), dot.midY()});
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 80);
    const auto pill = inWindow(*screen->infoLabel);
    EXPECT_LT(pill.minY(), 120);
    EXPECT_GT(pill.maxX(), 400);
    EXPECT_GT(pill.minX(), inWindow(*screen->cancelButton).maxX());
    auto edge = at(shot, {pill.maxX() - 4, pill.midY()});
    EXPECT_GT(edge.r, 30);  // the grey pill on the black band
    EXPECT_LT(edge.r, 90);
    EXPECT_TRUE(dot.intersects(pill));
    // Close sits at the top left.
    const auto close = inWindow(*screen->cancelButton);
    EXPECT_LT(close.minX(), 40);
    EXPECT_LT(close.minY(), 120);
}

TEST_F(CreatePhotoAudioTest, CancellingWhileRecordingDeletesOnlyTheSound) {
    openWithPhoto();
    clock.advance(30);
    ASSERT_EQ(documents(".m4a").size(), 1u);
    tap(*screen->cancelButton);
    EXPECT_TRUE(documents(".m4a").empty());
    EXPECT_TRUE(documents(".mp4").empty());
    EXPECT_FALSE(screen->videoUrl);
    EXPECT_FALSE(screen->onlyVideoUrl);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The countdown stopped with the screen.
    clock.advance(40);
    EXPECT_EQ(screen->seconds, 30);
}

TEST_F(CreatePhotoAudioTest, AFullRunSavesOneVideoAndKeepsTheFileUntilExit) {
    quorin::MainSettings::defaultSettings.isGeoTaggingOn = false;
    openWithPhoto();
    recordToTheEnd();
    ASSERT_TRUE(screen->movieSavedToLibrary);
    ASSERT_TRUE(screen->videoUrl);
    const fs::path movie = *screen->videoUrl;
    ASSERT_TRUE(fs::exists(movie));

    auto probe = mediatest::ffprobe(movie);
    ASSERT_TRUE(probe.firstOfType("video") && probe.firstOfType("audio"));
    EXPECT_EQ(probe.firstOfType("video")->at("codec_name"), "h264");
    // The photo redrawn for a movie frame: the frame size at the screen's scale.
    const auto frame = quorin::videoFrameSize(photo);
    const double scale = foundation::deviceProfile().screenScale;
    EXPECT_EQ(probe.firstOfType("video")->at("width"), std::to_string(static_cast<int>(frame.width * scale)));
    EXPECT_EQ(probe.firstOfType("video")->at("height"), std::to_string(static_cast<int>(frame.height * scale)));
    EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "2");
    EXPECT_EQ(probe.firstOfType("audio")->at("codec_name"), "aac");
    EXPECT_NEAR(std::stod(probe.format["duration"]), 60, 0.5);

    auto library = photos::PhotoLibrary::shared();
    auto assets = library->fetchAssets();
    ASSERT_EQ(photos::countOfAssets(assets, photos::MediaType::video), 1u);
    EXPECT_FALSE(assets.object(0)->location);

    // The preview opened over the screen; closing it shows the ready screen.
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController(), screen->quickLookPreviewController.get());
    EXPECT_EQ(screen->previewItemAtIndex(0), movie);
    screen->presentedViewController()->dismiss(true);
    clock.advance(1);
    EXPECT_FALSE(screen->playButton->isHidden());
    EXPECT_TRUE(screen->rcordingIcon->isHidden());
    EXPECT_TRUE(screen->infoLabel->isHidden());
    EXPECT_EQ(screen->cancelButton->title(ui::ControlStates::normal), quorin::localizedText("exitButton"));
    auto shot = screenshot("create_photo_audio_ready");
    const auto play = inWindow(*screen->playButton);
    EXPECT_NEAR(play.midX(), 215, 1);
    EXPECT_NEAR(play.midY(), 466, 1);
    auto symbol = at(shot, {play.midX(), play.midY()});
    EXPECT_GT(symbol.r + symbol.g + symbol.b, 600);  // the white play symbol
    EXPECT_TRUE(fs::exists(movie));  // kept until exit

    tap(*screen->cancelButton);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(documents(".m4a").empty());
}

// A message still over the screen when the movie is saved (the photo's own
// failed save, told during the minute) is read first: the movie's preview
// opens once it has been closed, not never.
TEST_F(CreatePhotoAudioTest, TheMoviesPreviewWaitsForAMessageOverTheScreen) {
    openWithPhoto();
    clock.advance(1);
    quorin::tellOverWhatShows("The photo could not be saved to your photo library.");
    clock.drain();
    auto* told = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(told);
    recordToTheEnd();
    ASSERT_TRUE(screen->movieSavedToLibrary);
    EXPECT_EQ(screen->presentedViewController(), told) << "the message stays until it is read";
    EXPECT_TRUE(told->tapAction(quorin::localizedText("alertOKButton")));
    clock.advance(1);
    EXPECT_EQ(screen->presentedViewController(), screen->quickLookPreviewController.get());
}

TEST_F(CreatePhotoAudioTest, ANormalRunAndCloseShowNoWarningOrError) {
    testsupport::ShownConsole console(foundation::LogLevel::debug);
    openWithPhoto();
    recordToTheEnd();
    ASSERT_TRUE(screen->movieSavedToLibrary);
    screen->presentedViewController()->dismiss(true);
    clock.advance(1);
    tap(*screen->cancelButton);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The mono road never writes the image-only movie: not finding it to
    // delete is a diagnostic line, not a warning.
    EXPECT_EQ(console.errors(), "");
    EXPECT_NE(console.output().find("Could not remove file at url: temp.mp4"), std::string::npos);
}

TEST_F(CreatePhotoAudioTest, AFailedSaveShowsTheMessageAndKeepsTheMovie) {
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    openWithPhoto();
    recordToTheEnd();
    EXPECT_FALSE(screen->movieSavedToLibrary);
    // Why, and that the movie is kept where Recovery offers it.
    EXPECT_EQ(screen->infoLabel->text(), failureSaying(quorin::localizedText("recoverySaveNoAccess"),
                                                       quorin::localizedText("captureKeptInRecovery")));
    EXPECT_TRUE(showsWholeText(*screen->infoLabel)) << "the message is cut off in its pill";
    EXPECT_EQ(screen->cancelButton->title(ui::ControlStates::normal), quorin::localizedText("exitButton"));
    ASSERT_TRUE(screen->videoUrl);
    tap(*screen->cancelButton);
    EXPECT_TRUE(fs::exists(*screen->videoUrl));
    EXPECT_EQ(quorin::keptCaptures(), std::vector<fs::path>{*screen->videoUrl}) << "the movie is a kept capture";
    EXPECT_TRUE(documents(".mp4").empty()) << "no second copy is left in Documents";
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
}

// The storage fills at the end of the minute: the sound keeps what its
// fragments hold, and the movie of photo and sound cannot be written. The
// pill shows the whole message, Cancel becomes the way out, and leaving
// keeps the sound among the recordings in Documents.
TEST_F(CreatePhotoAudioTest, AMovieTheStorageCannotHoldShowsTheWholeMessageAndKeepsTheSound) {
    openWithPhoto();
    clock.advance(59.6);
    ASSERT_EQ(documents(".m4a").size(), 1u);
    const fs::path sound = documents(".m4a").front();
    const auto generating = quorin::localizedText("generatingVideoFile");
    const fs::path limit = foundation::temporaryFolder() / "storage-limit";
    fs::create_directories(limit.parent_path());
    std::ofstream(limit) << std::string(4096, 'x');
    {
        mediatest::FullStorage full(limit);
        clock.advance(0.4);  // the sixtieth tick ends the sound and starts the movie
        dispatch::runMainLoop([&] { return screen->infoLabel->text() != generating; });
        clock.drain();
    }
    EXPECT_FALSE(screen->movieSavedToLibrary);
    // Why (the movie, named by its own file, could not be written), and
    // that the sound is kept.
    ASSERT_TRUE(screen->videoUrl);
    ASSERT_EQ(screen->videoUrl->extension(), ".mp4");
    const auto notWritten = quorin::localizedText("recoverySaveNotCopied");
    EXPECT_EQ(screen->infoLabel->text(),
              failureSaying(notWritten.substr(0, notWritten.find("%@")) + screen->videoUrl->filename().string() +
                                notWritten.substr(notWritten.find("%@") + 2),
                            quorin::localizedText("soundPhotoSoundKept")));
    EXPECT_FALSE(screen->infoLabel->isHidden());
    EXPECT_TRUE(showsWholeText(*screen->infoLabel)) << "the message is cut off in its pill";
    EXPECT_EQ(screen->cancelButton->title(ui::ControlStates::normal), quorin::localizedText("exitButton"));
    // The grown pill stays on the screen, clear of the close button.
    const auto pill = inWindow(*screen->infoLabel);
    EXPECT_GT(pill.minX(), inWindow(*screen->cancelButton).maxX());
    EXPECT_LT(pill.maxY(), 466);
    auto shot = screenshot("create_photo_audio_movie_failed");
    ASSERT_GT(pill.height(), 40);
    auto inside = at(shot, {pill.maxX() - 6, pill.minY() + 40});
    EXPECT_GT(inside.r, 30) << "the grey pill reaches down to its second line";
    EXPECT_LT(inside.r, 90);

    tap(*screen->cancelButton);
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "the screen is left";
    ASSERT_TRUE(fs::exists(sound)) << "the minute of sound was deleted";
    EXPECT_EQ(documents(".m4a"), std::vector<fs::path>{sound});
    auto kept = media::Asset::make(sound);
    ASSERT_EQ(kept->tracks(media::MediaType::audio).size(), 1u);
    EXPECT_GE(kept->duration().seconds(), 50);
    fs::remove(limit);
}

// Close while "Generating…" shows: the screen goes, and the movie is still
// made and offered to the library. Taken, the screen's files go with it;
// refused, the movie stays where Recovery lists it, the sound in it, and
// the user is told over what shows now.
TEST_F(CreatePhotoAudioTest, ClosedWhileTheMovieIsMadeTheMovieStillReachesTheLibraryOrIsKept) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the library refuses" : "the library takes it");
        auto library = photos::PhotoLibrary::shared();
        const auto videosBefore = photos::countOfAssets(library->fetchAssets(), photos::MediaType::video);
        openWithPhoto();
        clock.advance(static_cast<double>(screen->seconds));
        ASSERT_EQ(screen->infoLabel->text(), quorin::localizedText("generatingVideoFile"));
        ASSERT_TRUE(screen->videoUrl && screen->audioUrl);
        const fs::path movie = *screen->videoUrl, sound = *screen->audioUrl;
        if (refused) library->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        tap(*screen->cancelButton, 0);
        EXPECT_TRUE(fs::exists(sound)) << "the sound the movie is made of is kept while it is made";
        std::weak_ptr<CreatePhotoAudio> closed = screen;
        screen.reset();
        // The work ends when its entry in the work ledger closes.
        ASSERT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::soundPhoto), 1);
        dispatch::runMainLoop([&] { return quorin::WorkLedger::shared().count(quorin::WorkKind::soundPhoto) == 0; });
        clock.advance(1);
        EXPECT_TRUE(closed.expired()) << "the screen is gone";
        if (!refused) {
            EXPECT_EQ(photos::countOfAssets(library->fetchAssets(), photos::MediaType::video), videosBefore + 1);
            EXPECT_FALSE(fs::exists(movie));
            EXPECT_FALSE(fs::exists(sound));
            EXPECT_EQ(nav->presentedViewController(), nullptr) << "nothing to tell";
            continue;
        }
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        EXPECT_EQ(photos::countOfAssets(library->fetchAssets(), photos::MediaType::video), videosBefore);
        auto* told = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->message, failureSaying(quorin::localizedText("recoverySaveNoAccess"),
                                               quorin::localizedText("captureKeptInRecovery")));
        const auto kept = quorin::keptCaptures();
        ASSERT_EQ(kept.size(), 1u) << "the movie is a kept capture";
        EXPECT_FALSE(fs::exists(movie)) << "moved, not copied";
        EXPECT_NE(mediatest::ffprobe(kept.front()).firstOfType("audio"), nullptr) << "with its sound";
        fs::remove(kept.front());
        EXPECT_TRUE(told->tapAction(quorin::localizedText("alertOKButton")));
        clock.advance(1);
    }
}

TEST_F(CreatePhotoAudioTest, PhotoDataThatDoesNotDecodeClosesTheScreenUnrecorded) {
    for (std::optional<foundation::Data> data : {std::optional<foundation::Data>(),
                                                 std::optional<foundation::Data>(foundation::dataFromString("not a photo"))}) {
        open(data);
        clock.advance(2);
        EXPECT_EQ(nav->presentedViewController(), nullptr);
        EXPECT_FALSE(screen->audioRecoding);
        EXPECT_TRUE(documents(".m4a").empty());
    }
}

TEST_F(CreatePhotoAudioTest, ReRecordStopsTheRecordingKeepsItsFileAndHandsThePhotoBack) {
    struct Presenter : ui::Object, quorin::CreatePhotoAudioDelegate {
        std::optional<foundation::Data> photo;
        void didRequestRerecord(const foundation::Data& data) override { photo = data; }
    } presenter;
    openWithPhoto();
    screen->delegate = &presenter;
    clock.advance(10);
    screen->reRecordAction();
    clock.advance(1);
    ASSERT_TRUE(presenter.photo);
    EXPECT_EQ(*presenter.photo, *screen->imageData);
    EXPECT_EQ(documents(".m4a").size(), 1u);
    clock.advance(5);
    EXPECT_EQ(screen->seconds, 50);
    // The microphone is let go, and the sound it recorded is the one file kept.
    EXPECT_FALSE(screen->audioRecoding->audioRecorder) << "the microphone still records";
    ASSERT_TRUE(screen->audioUrl);
    EXPECT_EQ(documents(".m4a"), std::vector<fs::path>{*screen->audioUrl});
}

}  // namespace
