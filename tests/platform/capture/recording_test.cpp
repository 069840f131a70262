/*
 * Drives the capture session end to end and checks what its audio and movie outputs deliver. Time
 * comes from a manual clock, so a test equips a session, adds an output, starts running and then
 * advances the clock to make media flow. Recordings report their end through a delegate that turns
 * the callback into a future, which the test waits on before it judges the error and the file on
 * disk. The tests cover sample continuity, a normal recording, recordings that end with an error,
 * and teardown during a recording.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "platform/capture/audio_data_output.h"
#include "platform/capture/movie_file_output.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/media/asset.h"
#include "platform/media/microphone.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

using capturetest::ProfileScope;

class RecordingTest : public ::testing::Test {
protected:
    // A failed ASSERT inside equip is a fatal failure during SetUp, so GoogleTest skips the test
    // body instead of running it on a half-equipped session.
    void SetUp() override { equip(session); }
    // The back camera and the microphone at VGA.
    static void equip(capture::Session& s) {
        s.setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);  // every frame is taken and written
        ASSERT_TRUE(s.addInput(capturetest::backWideInput()));
        auto microphone = capture::DeviceInput::create(capture::defaultDevice(capture::MediaType::audio));
        ASSERT_TRUE(microphone);
        ASSERT_TRUE(s.addInput(*microphone));
        ASSERT_TRUE(s.setSessionPreset(capture::SessionPreset::vga640x480));
    }
    // Declaration order matters: members are built top to bottom and destroyed in reverse, so the
    // session is created after the profile and the clock and is gone before either of them.
    ProfileScope profile;
    dispatch::ManualClock clock;
    capture::Session session;
};

TEST_F(RecordingTest, AudioSamplesFollowEachOtherWithoutGapsAndCarryTheMicrophonesTone) {
    auto output = std::make_shared<capture::AudioDataOutput>();
    ASSERT_TRUE(session.addOutput(output));
    dispatch::Queue queue("AudioDataQueue");
    capturetest::RecordingDelegate delegate(&queue);
    // The delegate was given this same queue, which lets it note for each delivery whether it
    // arrived there; onQueue is checked below.
    output->setSampleBufferDelegate(&delegate, &queue);
    auto settings = output->recommendedAudioSettingsForAssetWriter(media::FileType::quickTimeMovie);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->format, media::AudioFormat::aac);

    session.startRunning();
    clock.advance(0.5);
    auto deliveries = delegate.deliveries();
    // Half a second in 15 deliveries is one every 1/30 s, or about 22050 / 15 = 1470 audio frames
    // each.
    ASSERT_EQ(deliveries.size(), 15u);
    std::int64_t frames = 0;
    double peak = 0;
    for (std::size_t i = 0; i < deliveries.size(); ++i) {
        const auto& s = deliveries[i].sample;
        EXPECT_TRUE(deliveries[i].onQueue);
        const auto* audio = s->audioSamples();
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->sampleRate, 44100);
        if (i > 0) {
            const auto& previous = deliveries[i - 1].sample;
            // Compared exactly, with no tolerance: each buffer must begin at the very time the one
            // before it ends.
            EXPECT_EQ(previous->presentationTimeStamp() + previous->duration(), s->presentationTimeStamp());
        }
        frames += audio->frameCount();
        for (float v : audio->interleaved) peak = std::max(peak, double(std::abs(v)));
    }
    EXPECT_NEAR(double(frames), 0.5 * 44100, 2);
    // The test signal's tone peaks at -20 dBFS.
    EXPECT_NEAR(peak, 0.1, 0.01);
}

// Serves one recording only: a promise can be fulfilled once and its future taken once, so each
// startRecording here gets a fresh recorder and wait() is called once on it.
struct FinishRecorder : capture::FileOutputRecordingDelegate {
    std::promise<std::optional<capture::CaptureError>> finished;
    bool started = false;
    void didStartRecording(capture::MovieFileOutput&, const std::filesystem::path&,
                           const std::vector<capture::ConnectionRef>& connections) override {
        started = true;
        EXPECT_EQ(connections.size(), 2u);  // the camera and the microphone
    }
    void didFinishRecording(capture::MovieFileOutput&, const std::filesystem::path&, const std::vector<capture::ConnectionRef>&,
                            std::optional<capture::CaptureError> error) override {
        finished.set_value(error);
    }
    // Blocks until didFinishRecording has run and returns its error; an empty optional means the
    // recording ended without one.
    std::optional<capture::CaptureError> wait() {
        auto f = finished.get_future();
        EXPECT_EQ(f.wait_for(std::chrono::duration<double>(testsupport::kHangGuardSeconds)), std::future_status::ready);
        return f.get();
    }
};

TEST_F(RecordingTest, MovieFileOutputRecordsAMovieOfTheFramesItSaw) {
    auto output = std::make_shared<capture::MovieFileOutput>();
    ASSERT_TRUE(session.addOutput(output));
    auto video = output->connection(capture::MediaType::video);
    ASSERT_TRUE(video && output->connection(capture::MediaType::audio));
    video->setVideoOrientation(capture::VideoOrientation::portrait);

    auto codecs = output->availableVideoCodecTypes();
    EXPECT_NE(std::find(codecs.begin(), codecs.end(), media::VideoCodec::hevc), codecs.end());
    EXPECT_NE(std::find(codecs.begin(), codecs.end(), media::VideoCodec::proRes422), codecs.end());
    // Width and height of 0 leave the size to the output: it reads back as 640 wide, from the VGA
    // preset, even though the connection was turned to portrait.
    EXPECT_TRUE(output->setOutputSettings(media::VideoSettings::make(media::VideoCodec::hevc, 0, 0), *video));
    EXPECT_EQ(output->outputSettings(*video).codec, media::VideoCodec::hevc);
    EXPECT_EQ(output->outputSettings(*video).width, 640);

    session.startRunning();
    // A fresh UUID keeps the path unused, which matters because the output refuses to record over
    // an existing file.
    auto url = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
    FinishRecorder delegate;
    output->startRecording(url, &delegate);
    EXPECT_TRUE(output->isRecording());
    clock.advance(1.0);
    EXPECT_NEAR(output->recordedDuration().seconds(), 1.0, 1e-6);
    output->stopRecording();
    EXPECT_FALSE(output->isRecording());
    EXPECT_FALSE(delegate.wait());
    clock.drain();
    EXPECT_TRUE(delegate.started);

    auto movie = media::Asset::make(url);
    // The movie on disk may be off by 50 ms, whereas the running duration above had to match the
    // clock to a microsecond.
    EXPECT_NEAR(movie->duration().seconds(), 1.0, 0.05);
}

TEST_F(RecordingTest, RecordingsThatEndBadlyStillTellTheDelegate) {
    auto output = std::make_shared<capture::MovieFileOutput>();
    ASSERT_TRUE(session.addOutput(output));
    session.startRunning();
    struct Case {
        const char* name;
        double seconds;  // clock time before stopping; 0: stop at once
        // An invalid time means no limit.
        pix::MediaTime limit;
        capture::CaptureErrorCode code;
        bool fileKept;
    } cases[] = {
        {"stopped before any frame", 0, pix::MediaTime::invalid(), capture::CaptureErrorCode::noDataCaptured, false},
        {"maximum duration", 1.0, pix::MediaTime::make(1, 2), capture::CaptureErrorCode::maximumDurationReached, true},
    };
    for (const auto& c : cases) {
        // The output is shared by all cases and keeps its limit, so it is set anew each time.
        output->setMaxRecordedDuration(c.limit);
        auto url = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
        FinishRecorder delegate;
        output->startRecording(url, &delegate);
        if (c.seconds > 0) clock.advance(c.seconds);
        output->stopRecording();
        auto error = delegate.wait();
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        EXPECT_EQ(std::filesystem::exists(url), c.fileKept) << c.name;
    }
    // A file already at the address is not overwritten.
    auto taken = foundation::temporaryFolder() / "taken.mov";
    ASSERT_TRUE(foundation::writeFileAtomically(taken, foundation::dataFromString("not a movie")));
    FinishRecorder delegate;
    output->setMaxRecordedDuration(pix::MediaTime::invalid());
    output->startRecording(taken, &delegate);
    // No stopRecording here: the failure alone has to end the recording and reach the delegate.
    clock.advance(0.1);
    auto error = delegate.wait();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, capture::CaptureErrorCode::fileWriteFailed);
    EXPECT_EQ(foundation::readFile(taken), foundation::dataFromString("not a movie"));
}

// An owner tearing down (the camera manager) stops its session if it runs and
// lets the session and the output go with a recording still on. The delegate
// hears of the end all the same: it may be keeping itself alive until then.
TEST_F(RecordingTest, ARecordingWhoseOutputIsLetGoStillTellsItsDelegate) {
    for (bool ran : {true, false}) {
        SCOPED_TRACE(ran ? "cut off by the session's teardown" : "its session never ran");
        auto owner = std::make_unique<capture::Session>();
        // An ASSERT inside equip returns only from equip; this wrapper makes its failure end the
        // test too.
        ASSERT_NO_FATAL_FAILURE(equip(*owner));
        auto output = std::make_shared<capture::MovieFileOutput>();
        ASSERT_TRUE(owner->addOutput(output));
        if (ran) owner->startRunning();
        auto url = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
        FinishRecorder delegate;
        output->startRecording(url, &delegate);
        if (ran) clock.advance(0.5);
        // The session goes first while the local pointer still holds the output; only then is the
        // output released. The delegate was passed as a raw pointer, so wait() must return before
        // it leaves scope.
        owner.reset();
        output.reset();
        auto error = delegate.wait();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, capture::CaptureErrorCode::sessionNotRunning);
        // A file exists only if the session ran; otherwise there was nothing to write, though the
        // error code is the same.
        ASSERT_EQ(std::filesystem::exists(url), ran);
        if (ran) {
            EXPECT_NEAR(media::Asset::make(url)->duration().seconds(), 0.5, 0.05);  // what was recorded is kept
        }
    }
}

// Uses its own profile instead of the fixture's, under which ProRes is offered. Here it must be
// missing from the codec list and also be refused when set directly.
TEST(MovieFileOutput, ProResOnlyOnPhonesThatRecordIt) {
    ProfileScope profile("single");
    capture::Session session;
    ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
    auto output = std::make_shared<capture::MovieFileOutput>();
    ASSERT_TRUE(session.addOutput(output));
    auto codecs = output->availableVideoCodecTypes();
    EXPECT_EQ(std::count_if(codecs.begin(), codecs.end(), [](media::VideoCodec c) { return media::isProRes(c); }), 0);
    EXPECT_FALSE(output->setOutputSettings(media::VideoSettings::make(media::VideoCodec::proRes422, 0, 0),
                                           *output->connection(capture::MediaType::video)));
}

}  // namespace
