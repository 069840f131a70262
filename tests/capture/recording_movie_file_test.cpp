/*
 * Checks recording through a movie file output: which codec is picked, how the output joins and
 * leaves the session, how the HDR and ProRes toggles change the camera's format, and where a
 * finished, interrupted or failed movie ends up. The codec table calls its function directly; the
 * other tests drive a manager that a fixture has set up over a fresh data folder. Work goes to the
 * session queue and may leave further steps on the main queue, so helpers drain them in that order
 * before state is read. Saves and errors come back through the delegate, which adds both to one
 * running total, so a wait names the sum expected since the test began.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/localization_tool.h"
#include "capture/movie_file_codec.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/location/location_manager.h"
#include "platform/media/metadata.h"
#include "platform/ui/application.h"
#include "app/core/kept_captures.h"
#include "tests/capture/recording_test_support.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace S = quorin::MainSettings;
namespace fs = std::filesystem;
using Manager = quorin::QuorinCameraFeedManager;
using media::VideoCodec;

// Rates above 120 and mode 8 give HEVC even with setting 0; otherwise the setting decides, as far
// as the offered codecs allow. With ProRes on, rate, mode and setting no longer matter: 240 fps in
// mode 8 with setting 1 still gives proRes422.
TEST(MovieFileCodec, FollowsRateModeAndCodecSettingAndProResReplacesIt) {
    const std::vector<VideoCodec> offered = {VideoCodec::h264, VideoCodec::hevc, VideoCodec::jpeg, VideoCodec::proRes422};
    const std::vector<VideoCodec> withAlpha = {VideoCodec::h264, VideoCodec::hevc, VideoCodec::hevcWithAlpha};
    // Offers neither HEVC nor ProRes. Setting 1 then yields no codec at all rather than falling
    // back to H.264, while ProRes with id 2 still yields proRes422LT: the ProRes choice does not
    // depend on this list.
    const std::vector<VideoCodec> noHEVC = {VideoCodec::h264, VideoCodec::jpeg};
    struct Case {
        double rate;
        std::int64_t mode, codec;
        bool proRes;
        // Ids 1, 2 and 3 pick HQ, LT and Proxy. An id outside the known ones, such as 9, ends at
        // plain proRes422, the same as 0.
        std::int64_t proResId;
        // A reference, so the lists above must outlive the table; a temporary vector written into
        // a row would not be a sound replacement to rely on.
        const std::vector<VideoCodec>& available;
        std::optional<VideoCodec> expected;
    } cases[] = {
        {30, 5, 0, false, 0, offered, VideoCodec::h264},
        {120, 5, 0, false, 0, offered, VideoCodec::h264},  // exactly 120 follows the setting
        {120.5, 5, 0, false, 0, offered, VideoCodec::hevc},
        {30, 8, 0, false, 0, offered, VideoCodec::hevc},  // slow motion
        {30, 5, 1, false, 0, offered, VideoCodec::hevc},
        {30, 5, 2, false, 0, offered, VideoCodec::hevc},  // no HEVC with alpha on offer
        {30, 5, 2, false, 0, withAlpha, VideoCodec::hevcWithAlpha},
        {30, 5, 3, false, 0, offered, VideoCodec::jpeg},
        {30, 5, 1, false, 0, noHEVC, std::nullopt},  // the output keeps its own
        {240, 8, 1, true, 0, offered, VideoCodec::proRes422},
        {30, 5, 0, true, 1, offered, VideoCodec::proRes422HQ},
        {30, 5, 0, true, 2, noHEVC, VideoCodec::proRes422LT},
        {30, 5, 0, true, 3, offered, VideoCodec::proRes422Proxy},
        {30, 5, 0, true, 9, offered, VideoCodec::proRes422},
    };
    for (const auto& c : cases) {
        quorin::MovieCodecChoice choice{c.rate, c.mode, c.codec, c.proRes, c.proResId};
        // Compares optionals, so a row expecting nullopt fails if any codec comes back. The
        // streamed inputs identify the row, since the loop has no trace of its own.
        EXPECT_EQ(quorin::movieFileCodec(choice, c.available), c.expected)
            << c.rate << " fps, mode " << c.mode << ", codec " << c.codec << ", ProRes " << c.proRes << " " << c.proResId;
    }
}

// Looks for this very output among those the session holds now. The list is fetched anew on each
// call, so drain the session first or a pending add or remove will not show.
bool inSession(Manager& m, const capture::OutputRef& output) {
    auto outputs = m.session().outputs();
    return std::find(outputs.begin(), outputs.end(), output) != outputs.end();
}

class MovieOutputTest : public recordingtest::RecordingTest {
protected:
    MovieOutputTest() : RecordingTest(1) {}  // 1920 x 1080: 10-bit and ProRes variants follow the format
    // The argument tells the manager whether to remove, so false adds. The session queue is
    // drained first because the add runs there; the main queue follows, since the format reports
    // are delivered on it.
    void addMovieOutput() {
        manager->setMovieOutput(false);
        drainSession();
        dispatch::drainMain();
    }
    // Takes the setter as a member pointer so that HDR and ProRes share one path. Both drains are
    // needed: the mode changes first, and the camera's part of the switch waits on the main queue.
    // Draining in the other order could leave that part undone.
    void toggle(void (Manager::*set)(bool), bool on) {
        (manager.get()->*set)(on);
        drainSession();
        dispatch::drainMain();
    }
    // Goes through the manager on each call, so it needs a live manager with a video input. A test
    // that destroys the manager has to hold the device itself beforehand.
    capture::CaptureDevice& camera() { return *manager->videoDeviceInput()->device(); }
};

TEST_F(MovieOutputTest, AddingFindsTheVideoFormatsAndRemovingForgetsTheOutput) {
    S::defaultSettings.isProResSelected = true;
    // Both flags start false so that finding them true after the add shows that the add set them,
    // not an earlier test.
    S::runTimeValues.isHDRSupported = false;
    S::runTimeValues.isProResSupported = false;
    foundation::ConsoleCapture console;
    addMovieOutput();
    auto output = manager->movieFileOutput();
    ASSERT_TRUE(output);
    EXPECT_TRUE(inSession(*manager, output));
    EXPECT_EQ(outcomes->formatReports, (std::vector<std::string>{"HDR", "ProRes"}));
    EXPECT_TRUE(S::runTimeValues.isHDRSupported && S::runTimeValues.isProResSupported);
    ASSERT_TRUE(manager->selectedMovieMode10BitDeviceFormat() && manager->selectedMovieMode10BitDeviceFormatProRes());
    EXPECT_EQ(manager->selectedMovieMode10BitDeviceFormat()->mediaSubType, pix::PixelFormat::yuv420TenBit);
    EXPECT_EQ(manager->selectedMovieMode10BitDeviceFormatProRes()->mediaSubType, pix::PixelFormat::yuv422TenBit);
    EXPECT_TRUE(console.contains("MainSettings.defaultSettings.isProResSupported: true"));

    addMovieOutput();  // a second add keeps the output
    EXPECT_EQ(manager->movieFileOutput(), output);
    // True takes the output away. The local reference keeps the old output alive, which lets the
    // test ask whether the session still holds it.
    manager->setMovieOutput(true);
    drainSession();
    EXPECT_FALSE(manager->movieFileOutput());
    EXPECT_FALSE(inSession(*manager, output));
    S::runTimeValues.isHDRSupported = false;
    S::runTimeValues.isProResSupported = false;

    // An output the session refuses is dropped without a report.
    manager->session().setOutputRefusalForTesting([](const capture::Output& o) { return o.text() == "<MovieFileOutput>"; });
    addMovieOutput();
    EXPECT_FALSE(manager->movieFileOutput());
    EXPECT_TRUE(delegate->codes().empty());
    manager->startOrStopMovieFile();  // without an output the toggle does nothing
    drainSession();
    EXPECT_EQ(outcomes->indicators, 0);
}

TEST_F(MovieOutputTest, AfterAFailedSetUpNothingIsAdded) {
    auto& m = make();
    m.session().setOutputRefusalForTesting([](const capture::Output& o) { return o.text() == "<VideoDataOutput>"; });
    m.setUpCaptureSession();
    ASSERT_EQ(m.setupResult(), Manager::SessionSetupResult::configurationFailed);
    // Counted after the failed set-up, which may have reported errors of its own. Only the
    // difference matters: the refused add must bring exactly one more, with the code of catalogue
    // case 0.
    const auto before = delegate->codes().size();
    m.setMovieOutput(false);
    drainSession();
    EXPECT_EQ(delegate->codes().size(), before + 1);
    EXPECT_EQ(delegate->codes().back(), recordingtest::code(0));
    EXPECT_FALSE(m.movieFileOutput());
}

TEST_F(MovieOutputTest, HDRVideoSwitchesTheCameraToTheTenBitFormatUnderABalancedLock) {
    addMovieOutput();
    const auto eightBit = camera().activeFormat();
    const auto tenBit = manager->selectedMovieMode10BitDeviceFormat();
    ASSERT_TRUE(tenBit);
    camera().resetLockCountersForTesting();

    // Refuses just the next lock attempt. The mode still turns on while the format stays 8-bit, so
    // the mode alone does not tell which format the camera has.
    camera().failLocksForTesting(1);
    foundation::ConsoleCapture console;
    toggle(&Manager::setHDRVideo, true);
    EXPECT_EQ(manager->hdrVideoMode(), Manager::HDRVideoMode::on);
    EXPECT_EQ(camera().activeFormat(), eightBit);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].rfind("Could not lock device for configuration: ", 0), 0u);

    // HDR is already on after the refused lock, so it is turned off first to make the next call a
    // real change from off to on, this time with the lock granted.
    toggle(&Manager::setHDRVideo, false);
    EXPECT_EQ(manager->hdrVideoMode(), Manager::HDRVideoMode::off);
    toggle(&Manager::setHDRVideo, true);
    EXPECT_EQ(camera().activeFormat(), tenBit);
    toggle(&Manager::setHDRVideo, false);  // off keeps the format
    EXPECT_EQ(camera().activeFormat(), tenBit);
    // Covers the whole sequence since the reset, the refused attempt included. A refused lock must
    // not be followed by an unlock, which would show up as an unbalanced one.
    const auto locks = camera().lockCounters();
    EXPECT_EQ(locks.locks, locks.unlocks);
    EXPECT_EQ(locks.unbalancedUnlocks, 0);
    EXPECT_FALSE(camera().isLockedForConfiguration());
}

TEST_F(MovieOutputTest, ATogglePendingWhenTheManagerGoesLeavesTheCameraAsItIs) {
    addMovieOutput();
    ASSERT_TRUE(manager->selectedMovieMode10BitDeviceFormat());
    // Holds the device apart from the manager, because the checks below come after the manager has
    // gone.
    const auto device = manager->videoDeviceInput()->device();
    const auto eightBit = device->activeFormat();
    // The manager waits for its session queue as it goes, not for the main
    // queue: the toggles' main-queue steps are still queued then.
    manager->setHDRVideo(true);
    manager->setProResVideo(true);
    // Neither queue has been drained since the two toggles, so their main-queue steps run in the
    // drain below, after the manager's end. They must cope with that and leave format and lock
    // untouched.
    manager.reset();
    dispatch::drainMain();
    EXPECT_EQ(device->activeFormat(), eightBit);
    EXPECT_FALSE(device->isLockedForConfiguration());
    make();  // for the fixture's teardown
}

TEST_F(MovieOutputTest, TogglesWithoutTheirFormatOrTheLockLeaveTheCameraAsItIs) {
    const auto format = camera().activeFormat();
    camera().resetLockCountersForTesting();
    // No movie output yet: no variant has been looked for.
    toggle(&Manager::setHDRVideo, true);
    toggle(&Manager::setProResVideo, true);
    EXPECT_EQ(manager->hdrVideoMode(), Manager::HDRVideoMode::off);
    EXPECT_EQ(manager->proResVideoMode(), Manager::ProResVideoMode::off);
    // Locks and failures together are all attempts, so zero means the camera was not even asked.
    // Without a format found, the toggles also leave both modes off.
    EXPECT_EQ(camera().lockCounters().locks + camera().lockCounters().failures, 0);

    // With the format but a refused lock, ProRes is on and nothing else changes.
    addMovieOutput();
    camera().failLocksForTesting(1);
    toggle(&Manager::setProResVideo, true);
    EXPECT_EQ(manager->proResVideoMode(), Manager::ProResVideoMode::on);
    EXPECT_EQ(camera().activeFormat(), format);
    // The video data output leaves the session only when the switch to ProRes goes through, as the
    // next test shows. After a refused lock it has to stay, or frames would stop reaching the
    // frame path.
    EXPECT_TRUE(inSession(*manager, manager->videoDataOutput()));
    EXPECT_EQ(camera().lockCounters().unbalancedUnlocks, 0);
}

TEST_F(MovieOutputTest, ProResVideoIsRecordedWithTheChosenProResCodecAndLandsInTheLibrary) {
    // Id 1 is the HQ variant in the codec table above. The check on the finished movie below sees
    // only the family name "prores", so it does not tell the variants apart.
    S::defaultSettings.selectedVideoCodecIdProRes = 1;
    addMovieOutput();
    manager->startSession();
    drainSession();
    // The application is shared, so the count is compared with its value before the recording
    // rather than with zero.
    const auto tasksBefore = ui::Application::shared().backgroundTaskCount();

    toggle(&Manager::setProResVideo, true);
    EXPECT_EQ(manager->proResVideoMode(), Manager::ProResVideoMode::on);
    EXPECT_EQ(camera().activeFormat(), manager->selectedMovieMode10BitDeviceFormatProRes());
    EXPECT_FALSE(inSession(*manager, manager->videoDataOutput()));

    manager->startOrStopMovieFile();
    drainSession();
    dispatch::drainMain();
    EXPECT_EQ(outcomes->indicators, 1);
    ASSERT_TRUE(manager->backgroundRecordingID());
    EXPECT_NE(*manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
    auto output = manager->movieFileOutput();
    ASSERT_TRUE(output->isRecording());
    // Read while the recording runs, since the path is needed after the stop to show that the
    // temporary file has gone once the library has the movie.
    const auto file = output->outputFileURL();
    EXPECT_EQ(file.parent_path(), foundation::temporaryFolder());
    EXPECT_EQ(file.extension(), ".mov");
    clock.advance(0.3);

    manager->startOrStopMovieFile();  // the second press stops, and ends the background task at once
    // Checked before any queue is drained: the stop itself must end the background task, not a
    // later step.
    EXPECT_EQ(manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), tasksBefore);
    drainSession();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_TRUE(delegate->codes().empty());
    auto assets = libraryAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto video = track(movieOf(assets[0]), media::MediaType::video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "prores");
    EXPECT_FALSE(fs::exists(file));

    // Off: the camera is chosen again and frames reach the frame path once more.
    toggle(&Manager::setProResVideo, false);
    drainSession();
    EXPECT_EQ(manager->proResVideoMode(), Manager::ProResVideoMode::off);
    EXPECT_TRUE(inSession(*manager, manager->videoDataOutput()));
}

// Runs at the default preset, 1280 x 720, with the movie output added and the session running, so
// a test can start recording at once.
class MovieFileTest : public recordingtest::RecordingTest {
protected:
    MovieFileTest() {
        manager->setMovieOutput(false);
        manager->startSession();
        drainSession();
    }
    // Starts a recording and lets it run for a few frames; its file.
    fs::path recordAWhile() {
        // The call is a toggle, so this helper must not be used while a recording runs: it would
        // stop it. The drain lets the start take effect before the file's path is read.
        manager->startOrStopMovieFile();
        drainSession();
        auto file = manager->movieFileOutput()->outputFileURL();
        clock.advance(0.2);
        return file;
    }
};

// The movie says in its own file when it was made and, with geotagging on,
// where (not only in the library's catalogue), as ffprobe reads it.
TEST_F(MovieFileTest, AMovieCarriesItsDateAndPlaceInItsOwnFile) {
    // Geotagging on comes first, then off with the same place and permission still set, so the
    // missing location in the second round is down to the setting alone.
    for (bool geotagging : {true, false}) {
        SCOPED_TRACE(geotagging);
        S::defaultSettings.isGeoTaggingOn = geotagging;
        location::SimulatedWorld::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
        location::SimulatedWorld::shared().moveTo(48.8584, 2.2945);
        const double startedAt = dispatch::date();
        recordAWhile();
        // Zero in the first round and one in the second. Outcomes add up across rounds as the
        // assets do, so waiting for one more than this covers the current movie.
        const auto before = libraryAssets().size();
        manager->startOrStopMovieFile();
        drainSession();
        ASSERT_TRUE(outcomes->waitForOutcomes(static_cast<int>(before) + 1));
        auto assets = libraryAssets();
        ASSERT_EQ(assets.size(), before + 1);
        auto probe = mediatest::ffprobe(moviePath(assets.back()));
        // The file keeps whole seconds; the header is written with the first frame.
        const auto created = probe.format["TAG:creation_time"];
        // Two seconds are accepted because the first frame may fall past a boundary: a start at
        // 100.98 may be stamped 100 or 101.
        EXPECT_TRUE(created == media::creationTimeText(std::floor(startedAt)) ||
                    created == media::creationTimeText(std::floor(startedAt) + 1))
            << created << " for " << media::creationTimeText(startedAt);
        // The place is compared as a prefix, so anything written after the coordinates is left
        // open. With geotagging off, the key itself must be absent, not merely empty.
        if (geotagging)
            EXPECT_EQ(probe.format["TAG:location"].rfind("+48.8584+002.2945", 0), 0u) << probe.format["TAG:location"];
        else
            EXPECT_EQ(probe.format.count("TAG:location"), 0u);
    }
    // The simulated world and the settings are shared by the whole process, so both are put back
    // for the tests that follow.
    location::SimulatedWorld::shared().reset();
    S::defaultSettings.isGeoTaggingOn = false;
}

TEST_F(MovieFileTest, AMovieCutShortByTheSessionStoppingIsReportedAndStillSaved) {
    const auto file = recordAWhile();
    manager->stopSession();
    drainSession();
    // Two outcomes for one movie: the error report for the interruption and the save that still
    // follows. Waiting for one could let the checks run before the movie is in the library.
    ASSERT_TRUE(outcomes->waitForOutcomes(2));
    EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{recordingtest::code(33)});
    EXPECT_EQ(outcomes->saves, 1);
    ASSERT_EQ(libraryAssets().size(), 1u);
    EXPECT_EQ(track(movieOf(libraryAssets()[0]), media::MediaType::video)->codec, "h264");
    EXPECT_FALSE(fs::exists(file));
    dispatch::drainMain();
    EXPECT_EQ(manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
}

TEST_F(MovieFileTest, AMovieStillRecordingWhenTheManagerGoesIsReportedAndStillSaved) {
    const auto file = recordAWhile();
    // There is no manager left to drain, so the wait on the delegate is what holds the test until
    // the movie is finished. The fixture owns the delegate, which therefore still hears both
    // outcomes.
    manager.reset();
    ASSERT_TRUE(outcomes->waitForOutcomes(2));
    EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{recordingtest::code(33)});
    EXPECT_EQ(outcomes->saves, 1);
    ASSERT_EQ(libraryAssets().size(), 1u);
    EXPECT_FALSE(fs::exists(file));
}

// The storage fills as a movie-file recording is finished (its last
// frames, its index): what its fragments hold stays in the temporary
// folder, where Recovery lists it, rather than going to the library, and
// the user is told the recording was cut short and kept.
TEST_F(MovieFileTest, StorageFillingAsTheMovieIsFinishedKeepsWhatWasRecordedForRecovery) {
    // The report's wording is checked below, so the language must be fixed first.
    quorin::LocalizationTool().loadLanguageTable("en");
    manager->startOrStopMovieFile();
    drainSession();
    const auto file = manager->movieFileOutput()->outputFileURL();
    // Long enough for at least one whole fragment to reach the file; the shared check fails if the
    // snapshot taken next holds no picture.
    clock.advance(2.0);
    const auto beforeFull = writtenWhole(file);
    {
        // Lives only in this block, so the stop and its report happen while the storage is full,
        // and the kept movie is examined after it has gone.
        mediatest::FullStorage full(mediatest::movieBesideTwin(foundation::temporaryFolder()));
        manager->startOrStopMovieFile();
        drainSession();
        ASSERT_TRUE(outcomes->waitForOutcomes(1));
    }
    const auto message = expectCutShortAndKeptForRecovery(file, beforeFull);
    EXPECT_NE(message.find("The recording was cut short"), std::string::npos) << message;
    // An empty path means that nothing is left beside the movie in the temporary folder.
    EXPECT_EQ(mediatest::movieBesideTwin(foundation::temporaryFolder()), fs::path());
    dispatch::drainMain();
    EXPECT_EQ(manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
}

// The storage fills while a movie-file recording runs: the recording ends
// by itself at a frame soon after, rather than taking frames into the
// failed writer until the user stops it; what its fragments hold is kept
// for Recovery, and the user is told at once.
TEST_F(MovieFileTest, StorageFillingMidRecordingEndsItAtOnceAndKeepsWhatWasRecordedForRecovery) {
    quorin::LocalizationTool().loadLanguageTable("en");
    // Capturing starts before the recording does, so the line read at the end of the test cannot
    // be missed.
    foundation::ConsoleCapture console;
    auto output = manager->movieFileOutput();
    const auto file = recordAWhile();
    clock.advance(1.0);
    const auto beforeFull = writtenWhole(file);
    {
        mediatest::FullStorage full(mediatest::movieBesideTwin(foundation::temporaryFolder()));
        // Steps one frame at a time, up to 90 frames or three seconds, and stops as soon as the
        // output does. The bound turns a recording that does not end into a failure instead of an
        // endless loop.
        for (int frame = 0; frame < 90 && output->isRecording(); ++frame) clock.advance(1.0 / 30);
        EXPECT_FALSE(output->isRecording()) << "the failed writer still records";
        ASSERT_TRUE(outcomes->waitForOutcomes(1));
        clock.advance(1.0);  // frames after the end go nowhere
    }
    const auto message = expectCutShortAndKeptForRecovery(file, beforeFull);
    EXPECT_NE(message.find("The recording was cut short"), std::string::npos) << message;
    // No frame after the one that met the failure went into the failed writer.
    const auto lines = console.lines();
    const auto recorded = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Recorded ", 0) == 0;
    });
    ASSERT_NE(recorded, lines.end());
    // The count sits after the last comma: skipping the comma and the space leaves text that
    // starts with the number, and stoi ignores what follows it. A tail of ", 1" reads as 1, which
    // passes; 2 would fail.
    const auto comma = recorded->rfind(", ");
    ASSERT_NE(comma, std::string::npos) << *recorded;
    EXPECT_LE(std::stoi(recorded->substr(comma + 2)), 1) << *recorded;
    dispatch::drainMain();
    EXPECT_EQ(manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
}

TEST_F(MovieFileTest, RefusedLibraryAccessKeepsTheMovieAndReportsIt) {
    // Set before recording, so the refusal meets the finished movie when it is offered to the
    // library. One outcome is then expected, the report, with no save.
    photos::PhotoLibrary::shared()->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
    const auto file = recordAWhile();
    manager->startOrStopMovieFile();
    drainSession();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{recordingtest::code(33)});
    EXPECT_EQ(outcomes->saves, 0);
    // Kept for Recovery, to join the library when it takes it.
    EXPECT_FALSE(fs::exists(file));
    // The movie has left the temporary folder for the kept captures. The empty leftover list shows
    // that no second copy stays there or in Documents.
    auto kept = quorin::keptCaptures();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".mov");
    EXPECT_TRUE(recordingtest::leftoverMovies().empty());
    dispatch::drainMain();
    EXPECT_EQ(manager->backgroundRecordingID(), ui::Application::invalidBackgroundTask);
}

}  // namespace
