#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "app/core/localization_tool.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/location/location_manager.h"
#include "platform/media/image_generator.h"
#include "platform/media/metadata.h"
#include "app/core/kept_captures.h"
#include "tests/capture/recording_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;
namespace fs = std::filesystem;
using capturemgrtest::frame;
using capturemgrtest::sound;

pix::MediaTime at(int frameNumber) { return pix::MediaTime::make(frameNumber, 30); }

class WriterRecordingTest : public recordingtest::RecordingTest {
protected:
    ~WriterRecordingTest() override { location::SimulatedWorld::shared().reset(); }
    // A live look on, as the camera screen records filtered video.
    void chooseLook() {
        S::runTimeValues.isLiveFilterSelected = true;
        manager->setVideoFilter(renderer);
    }
    void start() {
        S::runTimeValues.isWriterRecording = true;
        manager->startWriterRecording();
    }
    void stop() {
        S::runTimeValues.isWriterRecording = false;
        manager->stopWriterRecording();
    }
    // `count` frames from `first` on, each with its sound.
    void record(int first, int count) {
        for (int i = first; i < first + count; ++i) {
            feed(frame(at(i)));
            feedSound(sound(at(i)));
        }
    }
    fs::path expectedMovie() const {
        return foundation::documentsFolder() / (std::to_string(static_cast<std::int64_t>(dispatch::date() * 1000)) + ".mov");
    }

    std::shared_ptr<capturemgrtest::RecordingRenderer> renderer = std::make_shared<capturemgrtest::RecordingRenderer>();
};

TEST_F(WriterRecordingTest, FilteredVideoWithSoundIsWrittenToDocumentsAndMovedIntoTheLibrary) {
    S::defaultSettings.isGeoTaggingOn = true;
    location::SimulatedWorld::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    location::SimulatedWorld::shared().moveTo(48.8584, 2.2945);
    chooseLook();
    auto& camera = *manager->videoDeviceInput()->device();
    camera.resetLockCountersForTesting();

    const auto movie = expectedMovie();
    start();
    EXPECT_TRUE(manager->isRecording());
    EXPECT_EQ(manager->videoUrl(), movie);
    EXPECT_TRUE(fs::exists(movie));
    // The start leaves the camera's configuration lock alone.
    EXPECT_EQ(camera.lockCounters().unbalancedUnlocks, 0);
    EXPECT_FALSE(camera.isLockedForConfiguration());
    dispatch::drainMain();
    EXPECT_EQ(outcomes->indicators, 1);

    record(30, 12);
    stop();
    EXPECT_FALSE(manager->isRecording());
    EXPECT_TRUE(manager->videoUrl().empty());
    feed(frame(at(42)));  // late frames are ignored
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_TRUE(delegate->codes().empty());
    EXPECT_EQ(outcomes->saves, 1);

    auto assets = libraryAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0]->mediaType, photos::MediaType::video);
    ASSERT_TRUE(assets[0]->location);
    EXPECT_NEAR(assets[0]->location->latitude, 48.8584, 1e-6);
    // The file itself says where and when it was made, as ffprobe reads it.
    auto probe = mediatest::ffprobe(moviePath(assets[0]));
    EXPECT_EQ(probe.format["TAG:location"].rfind("+48.8584+002.2945", 0), 0u) << probe.format["TAG:location"];
    EXPECT_EQ(probe.format["TAG:creation_time"].substr(0, 10), media::creationTimeText(dispatch::date()).substr(0, 10));
    auto contents = movieOf(assets[0]);
    auto video = track(contents, media::MediaType::video);
    auto audio = track(contents, media::MediaType::audio);
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");  // the video data output's recommendation at 1280 x 720
    EXPECT_EQ(video->sampleCount, 12);
    EXPECT_EQ(audio->codec, "aac");
    // The session started at the first sample: the movie lasts 12 frames, not 42.
    EXPECT_NEAR(contents.duration.seconds(), 12.0 / 30, 0.05);
    // Moved, not copied.
    EXPECT_FALSE(fs::exists(movie));
    // The look's pictures were written, not the camera's (grey 90).
    auto picture = media::AssetImageGenerator::make(media::Asset::make(moviePath(assets[0])))
                       ->copyImage(pix::MediaTime::make(5, 30));
    ASSERT_TRUE(picture);
    const auto& image = **picture;
    ASSERT_EQ(image.format(), pix::PixelFormat::bgra32);
    EXPECT_NEAR(image.row(image.height() / 2)[image.width() * 2], 200, 8);
}

TEST_F(WriterRecordingTest, TimeLapseKeepsEveryFifthFrameOneFramePeriodApartWithoutSound) {
    S::defaultSettings.quorinModeTag = 9;
    S::runTimeValues.timeLapseInterval = 5;
    start();
    record(0, 50);
    stop();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_TRUE(delegate->codes().empty());
    auto assets = libraryAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto contents = movieOf(assets[0]);
    auto video = track(contents, media::MediaType::video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->sampleCount, 10);
    EXPECT_NEAR(contents.duration.seconds(), 10.0 / 30, 0.02);
    EXPECT_FALSE(track(contents, media::MediaType::audio));
}

TEST_F(WriterRecordingTest, EachRecordingIsFinishedOnItsOwnEvenWhenTheNextStartsAtOnce) {
    chooseLook();
    start();
    record(0, 4);
    stop();
    clock.advance(0.25);  // a new millisecond, a new name
    start();
    record(100, 7);
    stop();
    ASSERT_TRUE(outcomes->waitForOutcomes(2));
    EXPECT_TRUE(delegate->codes().empty());
    std::vector<std::int64_t> frames;
    for (const auto& asset : libraryAssets()) frames.push_back(track(movieOf(asset), media::MediaType::video)->sampleCount);
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::int64_t>{4, 7}));
    EXPECT_TRUE(filesIn(foundation::documentsFolder()).empty());
}

TEST_F(WriterRecordingTest, SynchronisedDeliveriesCountAsTheOutputsTheyStandForAndTheFirstSampleStartsTheMovie) {
    auto& video = *manager->videoDataOutput();
    auto& audio = *manager->audioOutput();
    start();
    foundation::ConsoleCapture console;
    // A frame without a picture is not written, but the movie's time starts with it.
    manager->appendSampleToWriter(frame(at(0)), nullptr, video, nullptr);
    for (int i = 1; i <= 5; ++i) {
        auto picture = frame(at(i));
        manager->appendSampleToWriter(picture, nullptr, video, picture->imageBuffer());
        manager->appendSampleToWriter(sound(at(i)), nullptr, audio, nullptr);
    }
    EXPECT_EQ(console.count("captureOutput audioOutput 2"), 5u);
    stop();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_TRUE(delegate->codes().empty());
    auto assets = libraryAssets();
    ASSERT_EQ(assets.size(), 1u);
    auto contents = movieOf(assets[0]);
    ASSERT_TRUE(track(contents, media::MediaType::audio));
    ASSERT_TRUE(track(contents, media::MediaType::video));
    EXPECT_EQ(track(contents, media::MediaType::video)->sampleCount, 5);
    EXPECT_NEAR(contents.duration.seconds(), 6.0 / 30, 0.01);
}

// The writer follows the session's policy: in real time one that falls behind
// loses pictures without a word, as a camera's would, and the feed goes on at
// once; when it is waited for, every picture is written.
TEST_F(WriterRecordingTest, ABusyWriterLosesPicturesSilentlyInRealTimeAndKeepsThemAllWhenWaitedFor) {
    auto& video = *manager->videoDataOutput();
    const auto picture = frame(at(0))->imageBuffer();
    // Handed over back to back, far faster than 1280 x 720 pictures encode:
    // the writer's backlog is full after the first few.
    constexpr int fed = 60;
    std::set<std::string> saved;
    auto pictureCountOfABurst = [&](capture::LateFramePolicy policy) -> std::int64_t {
        manager->session().setLateFramePolicy(policy);
        clock.advance(0.25);  // a new millisecond, a new name
        start();
        for (int i = 0; i < fed; ++i) {
            manager->appendSampleToWriter(pix::SampleBuffer::video(picture, {at(1), at(i), pix::MediaTime::invalid()}),
                                          &video, video, picture);
        }
        stop();
        if (!outcomes->waitForOutcomes(static_cast<int>(saved.size()) + 1)) return -1;
        for (const auto& asset : libraryAssets()) {
            if (saved.insert(asset->localIdentifier).second) return track(movieOf(asset), media::MediaType::video)->sampleCount;
        }
        return -1;
    };
    const auto dropping = pictureCountOfABurst(capture::LateFramePolicy::dropWhenBusy);
    EXPECT_GE(dropping, 1);  // the first picture always finds room
    EXPECT_LT(dropping, fed);
    EXPECT_EQ(pictureCountOfABurst(capture::LateFramePolicy::waitWhenBusy), fed);
    EXPECT_TRUE(delegate->codes().empty());
}

TEST_F(WriterRecordingTest, RefusedLibraryAccessKeepsTheMovieAndReportsIt) {
    photos::PhotoLibrary::shared()->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
    quorin::LocalizationTool().loadLanguageTable("en");
    chooseLook();
    const auto movie = expectedMovie();
    start();
    record(0, 3);
    foundation::ConsoleCapture console;
    stop();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{recordingtest::code(33)});
    EXPECT_EQ(outcomes->saves, 0);
    // Kept for Recovery (to join the library when it takes it), and the
    // report says where, without its path.
    EXPECT_FALSE(fs::exists(movie));
    auto kept = quorin::keptCaptures();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(track(media::probeFile(kept[0]), media::MediaType::video)->sampleCount, 3);
    EXPECT_NE(delegate->reports().back().message.find("It is kept in Recovery."), std::string::npos);
    EXPECT_EQ(delegate->reports().back().message.find(kept[0].parent_path().string()), std::string::npos);

    // Access given, the movie joins the library as a kept photo does.
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    std::optional<int> joined;
    quorin::joinKeptCaptures(photos::PhotoLibrary::shared(), [&](int n) { joined = n; });
    ASSERT_TRUE(dispatch::runMainUntil([&] { return joined.has_value(); }, testsupport::kHangGuardSeconds));
    EXPECT_EQ(joined, 1);
    auto assets = libraryAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0]->mediaType, photos::MediaType::video);
    EXPECT_EQ(track(movieOf(assets[0]), media::MediaType::video)->sampleCount, 3);
    EXPECT_TRUE(quorin::keptCaptures().empty());
}

// A look that paints noise, which the encoder can hardly shrink: the
// movie's file grows with every frame.
class NoisyLook : public capturemgrtest::RecordingRenderer {
public:
    pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) override {
        auto out = RecordingRenderer::renderPixelBuffer(input);
        return out ? mediatest::noiseFrame(out->width(), out->height(), ++painted_) : out;
    }

private:
    int painted_ = 0;
};

// The storage fills while a filtered recording is written: the writer
// fails, and the recording ends by itself at a frame soon after, without
// waiting for the user's stop (the camera screen's flag follows); what the
// movie's fragments hold stays in Documents, where Recovery lists it,
// nothing is left beside it, and the user is told at once, in their
// language, that the recording was cut short and kept.
TEST_F(WriterRecordingTest, StorageFillingMidRecordingKeepsWhatWasRecordedForRecovery) {
    quorin::LocalizationTool().loadLanguageTable("de");
    S::runTimeValues.isLiveFilterSelected = true;
    manager->setVideoFilter(std::make_shared<NoisyLook>());
    const auto movie = expectedMovie();
    start();
    record(0, 45);
    drainVideo();
    const auto beforeFull = writtenWhole(movie);
    {
        mediatest::FullStorage full(mediatest::movieBesideTwin(foundation::documentsFolder()));
        int next = 45;
        for (; next < 90 && manager->isRecording(); ++next) {
            record(next, 1);
            drainVideo();
        }
        EXPECT_FALSE(manager->isRecording()) << "the failed writer still records";
        EXPECT_FALSE(S::runTimeValues.isWriterRecording);
        ASSERT_TRUE(outcomes->waitForOutcomes(1));
        record(next, 10);  // frames after the end go nowhere
        drainVideo();
    }
    const auto message = expectCutShortAndKeptForRecovery(movie, beforeFull);
    EXPECT_NE(message.find("Die Aufnahme wurde durch einen Schreibfehler abgebrochen"), std::string::npos) << message;
    EXPECT_NE(message.find("Wiederherstellen"), std::string::npos) << message;
    EXPECT_EQ(mediatest::movieBesideTwin(foundation::documentsFolder()), fs::path());
    quorin::LocalizationTool().loadLanguageTable("en");
}

TEST_F(WriterRecordingTest, AMovieThatCannotBeMadeIsReportedAndLeavesTheRecordingState) {
    chooseLook();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int reported;
    } cases[] = {
        {"Documents is a file",
         [] {
             fs::remove_all(foundation::documentsFolder());
             std::ofstream(foundation::dataFolder() / "Documents") << "not a folder";
         },
         33},
        {"a folder holds the movie's name",
         [this] {
             fs::create_directories(expectedMovie());
             std::ofstream(expectedMovie() / "inside") << "keeps the folder";
         },
         31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes->indicators = 0;
        c.arrange();
        const auto before = delegate->codes().size();
        start();
        ASSERT_EQ(delegate->codes().size(), before + 1);
        EXPECT_EQ(delegate->codes().back(), recordingtest::code(c.reported));
        EXPECT_FALSE(manager->isRecording());
        EXPECT_FALSE(S::runTimeValues.isWriterRecording);
        dispatch::drainMain();
        EXPECT_EQ(outcomes->indicators, 0);
        feed(frame(at(0)));
        manager->stopWriterRecording();
        EXPECT_EQ(delegate->codes().size(), before + 1);
        fs::remove_all(foundation::documentsFolder());
        fs::remove(foundation::dataFolder() / "Documents");
    }
}

TEST_F(WriterRecordingTest, ARecordingThatGetsNoPictureIsReportedAndStoresNothing) {
    // An old file at the new movie's name goes first.
    const auto movie = expectedMovie();
    std::ofstream(movie) << "an old file";
    foundation::ConsoleCapture console;
    struct Case {
        const char* name;
        std::function<void()> feedSamples;
    } cases[] = {
        {"no sample at all", [] {}},
        {"sound only", [this] { feedSound(sound(at(0))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = delegate->codes().size();
        start();
        c.feedSamples();
        stop();
        ASSERT_EQ(delegate->codes().size(), before + 1);
        EXPECT_EQ(delegate->codes().back(), recordingtest::code(33));
        EXPECT_EQ(delegate->reports().back().message, "Nothing was recorded: the take ended before its first picture.");
        EXPECT_FALSE(manager->isRecording());
        EXPECT_TRUE(libraryAssets().empty());
        clock.advance(0.01);  // the next movie gets a name of its own
    }
    EXPECT_TRUE(console.contains("file removed"));
}

}  // namespace
