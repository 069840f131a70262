/*
 * Records a simulated microphone into sound files, inspects them with ffprobe and plays them back,
 * all on a manual clock, so lengths and positions follow from the advances made. The microphone's
 * signal and the audio session are shared by the whole process; the fixture resets both around
 * each of its tests. Meters are refreshed with updateMeters() before they are read. The later
 * tests leave files aside and check the session's inputs, volume and permission, and the levels of
 * the generated signal itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/audio_session.h"
#include "platform/media/microphone.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using media::AudioFormat;
using media::AudioRecorder;
using media::AudioSession;
using media::AudioSettings;

// Resetting before and after keeps a test's denied permission, failing operations or loud tone
// from reaching the next one, even one outside this fixture. The folder and the clock are members,
// so no file or time carries over.
class Sound : public testing::Test {
protected:
    void SetUp() override {
        AudioSession::shared().reset();
        media::SimulatedMicrophone::shared().setSignal({});
    }
    void TearDown() override {
        AudioSession::shared().reset();
        media::SimulatedMicrophone::shared().setSignal({});
    }
    // Relies on the defaults of AudioSettings for format, rate and channels; if those change, the
    // ffprobe checks on the recorded files fail.
    static AudioSettings aacMono() {
        AudioSettings s;  // AAC, 44.1 kHz, one channel
        s.encoderQuality = media::audioQualityHigh;
        return s;
    }
    std::filesystem::path path(const std::string& name) const { return folder.path() / name; }

    testsupport::TempFolder folder;
    dispatch::ManualClock clock;
};

// Counts the calls instead of setting a flag, so that an end reported twice is noticed. success
// holds the value of the last call.
struct FinishRecorder : media::AudioRecorderDelegate {
    int finished = 0;
    bool success = false;
    void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override {
        ++finished;
        success = ok;
    }
};

TEST_F(Sound, RecorderWritesAacMonoM4aAndMetersTheTone) {
    for (double level : {-6.0, -20.0, -40.0}) {
        SCOPED_TRACE(level);
        // The tone is at the level under test, with noise at -90 far enough below not to move the
        // readings.
        media::SimulatedMicrophone::shared().setSignal({440, level, -90});
        auto file = path("tone" + std::to_string(int(-level)) + ".m4a");
        auto recorder = std::move(*AudioRecorder::make(file, aacMono()));
        FinishRecorder delegate;
        recorder->setDelegate(&delegate);
        recorder->setMeteringEnabled(true);
        ASSERT_TRUE(recorder->record());
        clock.advance(1.0);
        // For a level of -20 the peak should read about -20 and the average about -23.01, each
        // within 1 dB.
        recorder->updateMeters();
        EXPECT_NEAR(recorder->peakPower(0), level, 1.0);
        EXPECT_NEAR(recorder->averagePower(0), level - 3.01, 1.0);  // a sine's RMS lies 3 dB under its peak
        EXPECT_NEAR(recorder->currentTime(), 1.0, 1e-9);
        clock.advance(1.0);
        recorder->stop();
        EXPECT_EQ(delegate.finished, 1);
        EXPECT_TRUE(delegate.success);
        EXPECT_FALSE(recorder->isRecording());

        auto probe = mediatest::ffprobe(file);
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.stream(0, "codec_name"), "aac");
        EXPECT_EQ(probe.stream(0, "sample_rate"), "44100");
        EXPECT_EQ(probe.stream(0, "channels"), "1");
        // A major brand is four characters long, so the trailing space is part of the value.
        EXPECT_EQ(probe.format.at("TAG:major_brand"), "M4A ");
        // Two advances of one second give 2.0. The tolerance is needed because AAC is stored in
        // blocks of 1024 samples, about 23 ms at 44.1 kHz, so the length need not match exactly.
        EXPECT_NEAR(std::stod(probe.format.at("duration")), 2.0, 0.05);

        // Played back, the file meters the same level.
        auto player = std::move(*media::AudioPlayer::make(file));
        player->setMeteringEnabled(true);
        player->play();
        clock.advance(0.5);
        player->updateMeters();
        EXPECT_NEAR(player->averagePower(0), level - 3.01, 1.0);
    }
}

// The storage fills while a sound is recorded: the recorder stops at once
// and tells its delegate (once, not again at the stop that follows), rather
// than running on into nothing. A file a second or more long keeps what
// was recorded up to its last whole fragment, a whole sound file that
// plays; one that filled at its start leaves no file.
TEST_F(Sound, StorageFillingEndsTheRecordingAndKeepsWhatWasWritten) {
    media::SimulatedMicrophone::shared().setSignal({440, -6, -90});
    // The first round has three seconds recorded when the storage fills, the second has none; they
    // take different paths at the end, since only the first has something to keep.
    for (double before : {3.0, 0.0}) {
        SCOPED_TRACE(before);
        auto file = path("full" + std::to_string(int(before)) + ".m4a");
        auto recorder = std::move(*AudioRecorder::make(file, aacMono()));
        FinishRecorder delegate;
        recorder->setDelegate(&delegate);
        ASSERT_TRUE(recorder->record());
        clock.advance(before);
        {
            // The file being written is looked up while the recorder still runs, as it is gone
            // once the recording has ended. The block ends the full state before stop() is called.
            mediatest::FullStorage full(mediatest::movieBesideTwin(folder.path()));
            // The failure need not show at the first step, so the clock goes on until the delegate
            // is told, for at most 30 x 0.5 = 15 s; without the bound a missing report would hang
            // the test.
            for (int i = 0; i < 30 && delegate.finished == 0; ++i) clock.advance(0.5);
            EXPECT_EQ(delegate.finished, 1) << "no report while the storage is full";
            EXPECT_FALSE(delegate.success);
            EXPECT_FALSE(recorder->isRecording());
            EXPECT_TRUE(recorder->error());
        }
        recorder->stop();
        EXPECT_EQ(delegate.finished, 1) << "the stop reports the end again";
        EXPECT_TRUE(mediatest::movieBesideTwin(folder.path()).empty()) << "a half-written file is left";
        if (before == 0) {
            EXPECT_FALSE(std::filesystem::exists(file)) << "a file holding nothing stays";
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(file));
        auto probe = mediatest::ffprobe(file);
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.stream(0, "codec_name"), "aac");
        // Only whole fragments survive, so the length is checked as a range: for 3.0 s recorded
        // beforehand, anything from 1.0 to 4.5 s passes.
        const double kept = std::stod(probe.format.at("duration"));
        EXPECT_GE(kept, 1.0);
        EXPECT_LE(kept, before + 1.5);
        auto player = std::move(*media::AudioPlayer::make(file));
        player->setMeteringEnabled(true);
        player->play();
        clock.advance(0.5);
        player->updateMeters();
        EXPECT_NEAR(player->averagePower(0), -6 - 3.01, 1.0) << "what was kept plays";
    }
}

TEST_F(Sound, RecorderFormatsAndContainers) {
    // The extension picks the container and the settings pick the codec. ffprobe gives one name to
    // the whole QuickTime and MP4 family, so the .m4a and .mov rows expect the same container
    // string.
    struct Case {
        const char* name;
        AudioFormat format;
        int channels;
        const char* codec;
        const char* container;
    } cases[] = {
        {"pcm.m4a", AudioFormat::linearPCM, 2, "pcm_s16le",
         "mov,mp4,m4a,3gp,3g2,mj2"},  // PCM needs a QuickTime container
        {"pcm.wav", AudioFormat::linearPCM, 1, "pcm_s16le", "wav"},
        {"aac.mov", AudioFormat::aac, 2, "aac", "mov,mp4,m4a,3gp,3g2,mj2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSettings settings;
        settings.format = c.format;
        settings.channels = c.channels;
        auto recorder = std::move(*AudioRecorder::make(path(c.name), settings));
        ASSERT_TRUE(recorder->record());
        clock.advance(0.5);
        recorder->stop();
        auto probe = mediatest::ffprobe(path(c.name));
        EXPECT_EQ(probe.stream(0, "codec_name"), c.codec);
        EXPECT_EQ(probe.stream(0, "channels"), std::to_string(c.channels));
        EXPECT_EQ(probe.format.at("format_name"), c.container);
        EXPECT_NEAR(std::stod(probe.format.at("duration")), 0.5, 0.03);
    }
    // Settings that cannot work are refused by make() itself: an unknown extension, AAC in a WAV
    // file, then zero channels. The channel count is changed only after the first two, so that
    // each refusal has a single cause.
    AudioSettings aacSettings;
    EXPECT_EQ(AudioRecorder::make(path("x.txt"), aacSettings).error().code, media::ErrorCode::unsupportedFileType);
    EXPECT_EQ(AudioRecorder::make(path("x.wav"), aacSettings).error().code, media::ErrorCode::unsupportedCodec);
    aacSettings.channels = 0;
    EXPECT_EQ(AudioRecorder::make(path("x.m4a"), aacSettings).error().code, media::ErrorCode::invalidSettings);
    // A missing folder is different: make() succeeds, and the error appears only when record()
    // tries to start.
    auto nowhere = std::move(*AudioRecorder::make(folder.path() / "missing" / "x.m4a", aacMono()));
    EXPECT_FALSE(nowhere->record());
    EXPECT_EQ(nowhere->error()->code, media::ErrorCode::folderNotFound);
}

TEST_F(Sound, PausedTimeIsNotRecordedAndDeniedAccessRecordsSilence) {
    auto file = path("paused.m4a");
    auto recorder = std::move(*AudioRecorder::make(file, aacMono()));
    recorder->record();
    clock.advance(1.0);
    // The five seconds that follow count neither in currentTime() nor in the file: 1.0 + 0.5 =
    // 1.5. Calling record() again continues the same recording instead of starting a new one.
    recorder->pause();
    clock.advance(5.0);
    recorder->record();
    clock.advance(0.5);
    EXPECT_NEAR(recorder->currentTime(), 1.5, 1e-9);
    recorder->stop();
    EXPECT_NEAR(std::stod(mediatest::ffprobe(file).format.at("duration")), 1.5, 0.05);

    // The answer has to be set before the request, which settles the permission. Denial does not
    // make recording fail: the meter reads exactly silencePower and a file is still written.
    AudioSession::shared().setRecordPermissionAnswer(false);
    AudioSession::shared().requestRecordPermission(nullptr);
    auto silent = std::move(*AudioRecorder::make(path("silent.m4a"), aacMono()));
    silent->setMeteringEnabled(true);
    silent->record();
    clock.advance(0.5);
    silent->updateMeters();
    EXPECT_EQ(silent->averagePower(0), media::silencePower);
    silent->stop();
    EXPECT_TRUE(std::filesystem::exists(path("silent.m4a")));
}

TEST_F(Sound, PlayerRunsOnTheClockAndTellsTheEnd) {
    auto file = path("one.m4a");
    auto recorder = std::move(*AudioRecorder::make(file, aacMono()));
    recorder->record();
    clock.advance(1.0);
    recorder->stop();

    struct Finish : media::AudioPlayerDelegate {
        int count = 0;
        void audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) override { ++count; }
    } finish;
    auto player = std::move(*media::AudioPlayer::make(file));
    player->setDelegate(&finish);
    EXPECT_NEAR(player->duration(), 1.0, 0.03);
    // One loop means one repeat, so the sound plays twice and ends after about 2 s.
    player->setNumberOfLoops(1);
    player->play();
    clock.advance(1.5);
    EXPECT_TRUE(player->isPlaying());
    // Half a second into the second pass. The file's own duration is subtracted, not 1.0, because
    // it may differ by up to 0.03, far more than the 1e-6 allowed here.
    EXPECT_NEAR(player->currentTime(), 1.5 - player->duration(), 1e-6);
    // Makes 2.1 s in all, past two passes even at the longest accepted duration (2 x 1.03 = 2.06).
    // The delegate hears of the end once, not once for each pass.
    clock.advance(0.6);
    EXPECT_EQ(finish.count, 1);
    EXPECT_FALSE(player->isPlaying());

    EXPECT_EQ(media::AudioPlayer::make(path("none.m4a")).error().code, media::ErrorCode::fileNotFound);
}

TEST_F(Sound, SessionInputsDataSourcesAndPatterns) {
    // The setters return an error when they fail, so EXPECT_FALSE means the call succeeded and
    // EXPECT_TRUE that it was refused.
    auto& session = AudioSession::shared();
    EXPECT_FALSE(
        session.setCategory(media::AudioCategory::playAndRecord, media::AudioMode::standard,
                            media::category_option::allowBluetooth | media::category_option::defaultToSpeaker));
    // The two options are kept as bits of one mask: 4 + 8 = 12.
    EXPECT_EQ(session.categoryOptions(), 12u);
    auto inputs = session.availableInputs();
    ASSERT_EQ(inputs.size(), 1u);
    // Refers into the local copy of the inputs, which serves for the port's uid and list of
    // sources; the current selection is read anew through preferredInput().
    const auto& mic = inputs[0];
    EXPECT_EQ(mic.portType, media::audio_port::builtInMicrophone);
    std::vector<std::string> names;
    for (const auto& d : mic.dataSources) names.push_back(d.dataSourceName);
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "Front", "Back"}));

    EXPECT_FALSE(session.setPreferredInput(mic.uid));
    EXPECT_EQ(session.inputChannelCount(), 1);
    // The pattern is set on source 3 before that source is selected. The input has one channel
    // until then and two once the stereo source is in use.
    EXPECT_FALSE(session.setPreferredPolarPattern(mic.uid, 3, media::PolarPattern::stereo));
    EXPECT_FALSE(session.setPreferredDataSource(mic.uid, 3));
    EXPECT_FALSE(session.setPreferredInputOrientation(media::StereoOrientation::landscapeLeft));
    EXPECT_EQ(session.preferredInput()->selectedDataSource()->dataSourceName, "Back");
    EXPECT_EQ(session.inputChannelCount(), 2);
    EXPECT_EQ(session.inputOrientation(), media::StereoOrientation::landscapeLeft);

    auto refused = session.setPreferredPolarPattern(mic.uid, 1, media::PolarPattern::stereo);  // not on the bottom mic
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, media::ErrorCode::invalidArgument);
    EXPECT_TRUE(session.setPreferredInput("no such port"));
    // Makes the next selection fail as the hardware might. The point is what comes after it: a
    // failed call must leave the earlier source selected.
    session.setFailingOperations({media::AudioSessionOperation::setPreferredDataSource});
    auto failed = session.setPreferredDataSource(mic.uid, 2);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, media::ErrorCode::hardwareUnavailable);
    EXPECT_EQ(session.preferredInput()->selectedDataSource()->dataSourceName, "Back");  // unchanged
}

TEST_F(Sound, VolumeButtonsAreObservedAndPermissionIsAskedOnce) {
    auto& session = AudioSession::shared();
    std::vector<float> volumes;
    {
        auto token = session.observeOutputVolume([&](float v) { volumes.push_back(v); });
        // One press moves the volume by 1/16: from 0.5 to 0.5625 and back. These values are exact
        // in binary, so the floats can be compared for equality.
        session.pressVolumeButton(true);
        session.pressVolumeButton(false);
        session.setOutputVolume(1.0f);
        session.pressVolumeButton(true);  // already at the top: no change
        EXPECT_EQ(volumes, (std::vector<float>{0.5625f, 0.5f, 1.0f}));
    }
    // The token went with the block above, so this change, though a real one, must not be
    // recorded.
    session.pressVolumeButton(false);
    EXPECT_EQ(volumes.size(), 3u);

    std::vector<bool> answers;
    EXPECT_EQ(session.recordPermission(), media::RecordPermission::undetermined);
    // Sets what the simulated user will answer; the permission itself stays undetermined until it
    // is requested.
    session.setRecordPermissionAnswer(false);
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty());  // answered on the main queue
    clock.drain();
    // A changed answer has no effect once the question was settled, so the second callback gets
    // false as well and the permission stays denied.
    session.setRecordPermissionAnswer(true);  // the first answer stays
    session.requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    clock.drain();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(session.recordPermission(), media::RecordPermission::denied);
}

// Needs no fixture, as generate() is given the signal directly and does not depend on the one set
// on the shared microphone.
TEST(Microphone, TestSignalHasItsLevels) {
    // A tone's level is its peak, so -20 averages -23.01, while the noise level is already an
    // average: -30 stays -30. With both at -200 the meter stops at its floor of -160.
    struct Case {
        media::TestSignal signal;
        double average;
    } cases[] = {
        {{1000, -20, -200}, -23.01},  // tone alone
        {{1000, -200, -30}, -30},     // noise alone
        {{1000, -200, -200}, -160},   // nothing
    };
    for (const auto& c : cases) {
        // One second of two-channel sound at 48 kHz, starting at sample 1234 and not at zero, so
        // the levels may not depend on where a call begins.
        auto samples = media::SimulatedMicrophone::generate(c.signal, 1234, 48000, 48000, 2);
        auto powers = media::measurePower(samples.data(), 48000, 2);
        EXPECT_NEAR(powers[0].average, c.average, 0.2);
        EXPECT_NEAR(powers[1].average, c.average, 0.2);
    }
    // Repeatable by sample number, continuing across calls.
    auto whole = media::SimulatedMicrophone::generate({}, 0, 200, 44100, 1);
    // Samples 100 to 199 made on their own must equal the second half of the 200 made at once.
    // Sound fetched piece by piece therefore has no seams, and the noise must come from the sample
    // number, not from state left by an earlier call.
    auto tail = media::SimulatedMicrophone::generate({}, 100, 100, 44100, 1);
    EXPECT_EQ(std::vector<float>(whole.begin() + 100, whole.end()), tail);
}

}  // namespace
