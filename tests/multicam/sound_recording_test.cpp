// The level table, the mono recorder and the stereo recorder on the
// simulated microphone, over a fresh data folder and the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "multicam/audio_recording.h"
#include "multicam/audio_recording_stereo.h"
#include "multicam/meter_table.h"
#include "multicam/stereo_layout_view.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/location/location_manager.h"
#include "platform/media/asset.h"
#include "platform/media/audio_session.h"
#include "platform/media/metadata.h"
#include "platform/media/microphone.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using media::AudioSession;
using quorin::AudioRecordingStereo;

// Checks the table's ends, its scale and the level for powers inside and outside its range. A
// power is cut to whole decibels before the look-up, so -0.5 and -0.9 both land on entry 0 and
// read 1.0.
TEST(MeterTable, PowersReadAsTheTableSays) {
    quorin::MeterTable table;
    // An ASSERT, since front() and back() below need a table that is not empty.
    ASSERT_EQ(table.meterTable.size(), 300u);
    EXPECT_FLOAT_EQ(table.meterTable.front(), 1.0f);
    EXPECT_NEAR(table.meterTable.back(), 0.0f, 1e-6);
    // The 299 steps between 300 entries are spread over -60 decibels: 299 / -60 is about -4.98333.
    EXPECT_NEAR(table.scaleFactor, -4.983333f, 1e-5);
    // NaN and the infinities cannot be turned into an index, so they need an answer before any
    // conversion to a whole number: NaN and minus infinity read as silence, plus infinity as full
    // level.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float power, level;
    } cases[] = {
        {-0.5f, 1.0f}, {-0.9f, 1.0f}, {0.0f, 1.0f},     {3.0f, 1.0f},      {inf, 1.0f},
        {-1.0f, 0.9116f}, {-6.0f, 0.5740f}, {-20.0f, 0.1567f}, {-30.0f, 0.0616f}, {-60.0f, 0.0029f},
        {-60.1f, 0.0f}, {-160.0f, 0.0f}, {nan, 0.0f},      {-inf, 0.0f},
        // Whole decibels step 4 entries at a time: -6.9 reads as -6.
        {-6.9f, 0.5740f},
    };
    // At four entries a decibel, -6 reads entry 24 and -60 reads entry 240, not the last one,
    // which is why -60 still gives 0.0029. A power of -60.1 gives 0 although its whole part is
    // -60, so the limit is tested before the fraction is dropped. The tolerance allows for levels
    // written to four decimals.
    for (auto c : cases) EXPECT_NEAR(table.valueForPower(c.power), c.level, 2e-4) << c.power;
}

TEST(StereoLayout, NamesReadBackAndUnknownNamesGiveNone) {
    // Walks the layouts by number, which needs them to be consecutive from 0 with this one last. A
    // layout added after it would not be tried until the bound is moved.
    for (int i = 0; i <= int(quorin::StereoLayout::backPortraitUpsideDown); ++i) {
        auto layout = static_cast<quorin::StereoLayout>(i);
        EXPECT_EQ(quorin::stereoLayoutFromRaw(quorin::rawValue(layout)), layout);
    }
    EXPECT_EQ(quorin::rawValue(quorin::StereoLayout::frontLandscapeLeft), "Front LandscapeLeft");
    // The look-up is exact about case; the right letters in lower case are an unknown name.
    EXPECT_FALSE(quorin::stereoLayoutFromRaw("front landscapeleft"));
    EXPECT_FALSE(quorin::stereoLayoutFromRaw(""));
    quorin::StereoLayoutView view(ui::Rect(0, 0, 100, 100));
    view.layoutIfNeeded();
    // The image is inset by 10 on each side, so a view of 100 leaves 100 - 2 * 10 = 80.
    EXPECT_EQ(view.imageView->frame(), ui::Rect(10, 10, 80, 80));
    EXPECT_EQ(view.layout, quorin::StereoLayout::none);
}

// Gives each test an empty data folder, a clock that moves only when told and a reset audio
// session. Much of the state is shared by the whole process, so it is put back both before and
// after a test.
class SoundRecording : public testing::Test {
protected:
    SoundRecording() {
        foundation::setDataFolder(folder.path());
        AudioSession::shared().reset();
        // The stereo recorder keeps its options for the process, so a list from an earlier test
        // would otherwise be reused here.
        AudioRecordingStereo::forgetRecordingOptions();
        media::SimulatedMicrophone::shared().setSignal({440, -6, -90});
        // The failure tests compare messages with the localized text, and that text must not be
        // empty for the comparison to mean anything.
        quorin::LocalizationTool().loadLanguageTable("en");
    }
    ~SoundRecording() override {
        // Runs timed work that is still waiting before the shared objects it may use are reset.
        // The members of a derived fixture are already gone at this point.
        clock.advance(5);
        ui::Application::shared().reset();
        AudioSession::shared().reset();
        AudioRecordingStereo::forgetRecordingOptions();
        media::SimulatedMicrophone::shared().setSignal({});
    }
    // Sorted, because a directory is listed in no fixed order. With the error code passed in, a
    // missing folder gives an empty list instead of an exception.
    static std::vector<fs::path> documents() {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(foundation::documentsFolder(), ec)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // A file where the folder should be: it can be neither made nor written.
    static void blockFolder(const fs::path& folder) {
        fs::remove_all(folder);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement. The tests remove it themselves once they are done with the blocked folder.
        std::ofstream(folder) << "in the way";
    }
    // Foretells a recording's file name from the manual clock, with fractions of a millisecond cut
    // off: a time of 1000.1234 seconds gives "1000123.m4a". The offset is for files named later
    // than the moment of asking.
    std::string millisecondName(double offset = 0) const {
        return std::to_string(static_cast<long long>((dispatch::date() + offset) * 1000.0)) + ".m4a";
    }

    // Declared before the clock, so it is destroyed after it and the folder outlives the clock.
    testsupport::TempFolder folder;
    dispatch::ManualClock clock;
};

TEST_F(SoundRecording, MonoRecordsAacIntoDocumentsByTheMillisecond) {
    // Starts without a Documents folder, so the test also shows that recording makes it.
    fs::remove_all(foundation::documentsFolder());
    quorin::AudioRecording recording;
    // The audio session is set up by work queued on the clock, so its category and active state
    // are read after that work has run.
    clock.drain();
    EXPECT_EQ(AudioSession::shared().category(), media::AudioCategory::playAndRecord);
    EXPECT_TRUE(AudioSession::shared().isActive());

    foundation::ConsoleCapture console;
    // The clock stands still between this line and the start, so both see the same millisecond.
    const std::string name = millisecondName();
    recording.startRecording();
    const fs::path expected = foundation::documentsFolder() / name;
    EXPECT_TRUE(console.contains("auido fileUrl : " + expected.string()));
    clock.advance(1.5);
    const fs::path url = recording.finishRecording();
    EXPECT_EQ(url, expected);
    EXPECT_EQ(recording.finishRecording(), url) << "finishing twice hands back the same file";
    EXPECT_FALSE(recording.audioRecorder);

    auto probe = mediatest::ffprobe(url);
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.stream(0, "codec_name"), "aac");
    EXPECT_EQ(probe.stream(0, "sample_rate"), "44100");
    EXPECT_EQ(probe.stream(0, "channels"), "1");
    // AAC is stored in packets of 1024 samples, about 0.023 seconds at 44100 a second, so the
    // length cannot be expected to be exactly 1.5.
    EXPECT_NEAR(std::stod(probe.format.at("duration")), 1.5, 0.05);
}

// A sound file says in its own metadata when it was recorded and, with
// geotagging on, where, as ffprobe reads it.
TEST_F(SoundRecording, MonoFilesCarryTheirDateAndPlace) {
    // The simulated world is shared by the process, which is why the permission and the place are
    // reset at the end of the test.
    auto& world = location::SimulatedWorld::shared();
    world.setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    world.moveTo(-33.8568, 151.2153);
    for (bool geotagging : {true, false}) {
        SCOPED_TRACE(geotagging);
        // Set before the recorder is made and started, so the whole recording runs under one
        // setting.
        quorin::MainSettings::defaultSettings.isGeoTaggingOn = geotagging;
        quorin::AudioRecording recording;
        const double startedAt = dispatch::date();
        recording.startRecording();
        clock.advance(0.5);
        auto probe = mediatest::ffprobe(recording.finishRecording());
        // Whole seconds, from when the file's header was written.
        const auto created = probe.format["TAG:creation_time"];
        // Two values are accepted because the header may be written just after the start: a
        // recording begun at 100.8 seconds can carry second 100 or 101.
        EXPECT_TRUE(created == media::creationTimeText(std::floor(startedAt)) ||
                    created == media::creationTimeText(std::floor(startedAt) + 1))
            << created;
        // Latitude and longitude are joined by their signs, and more text may follow them, so only
        // the beginning is compared. With geotagging off the tag must be absent, not merely empty.
        if (geotagging)
            EXPECT_EQ(probe.format["TAG:location"].rfind("-33.8568+151.2153", 0), 0u) << probe.format["TAG:location"];
        else
            EXPECT_EQ(probe.format.count("TAG:location"), 0u);
    }
    // The setting is static and would stay in force for later tests.
    quorin::MainSettings::defaultSettings.isGeoTaggingOn = false;
    world.reset();
}

// File names have millisecond precision, so two recordings can ask for the same one. The later
// must step aside to a new name and not overwrite the earlier.
TEST_F(SoundRecording, MonoRecordingsInOneMillisecondKeepBothFiles) {
    quorin::AudioRecording recording;
    recording.startRecording();
    clock.advance(0.0002);
    const fs::path first = recording.finishRecording();
    // Kept to show below that the second recording did not write into the first file.
    const auto firstSize = fs::file_size(first);
    clock.advance(0.0002);  // still the same millisecond
    // Guards the test's own premise. The clock has moved 0.4 milliseconds in all, and if that
    // crossed into a new millisecond the names would differ without any clash being handled.
    ASSERT_EQ(millisecondName(), first.filename().string());
    recording.startRecording();
    clock.advance(0.3);
    const fs::path second = recording.finishRecording();
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::file_size(first), firstSize) << "the first recording is untouched";
    // The list is sorted, so this also requires the second name to sort after the first.
    EXPECT_EQ(documents(), (std::vector<fs::path>{first, second}));
}

TEST_F(SoundRecording, MonoWithNothingRecordedHandsBackTheEmptyPath) {
    quorin::AudioRecording idle;
    // Finishing without a start is allowed and must not fail; the empty path stands for no file.
    EXPECT_EQ(idle.finishRecording(), fs::path());

    // A Documents folder that cannot be made (a file holds its name): nothing
    // is recorded and the empty path comes back.
    blockFolder(foundation::documentsFolder());
    quorin::AudioRecording blocked;
    blocked.startRecording();
    clock.advance(0.5);
    // A start that fails leaves no recorder behind, so the finish below has nothing to close and
    // takes the same way as an idle one.
    EXPECT_FALSE(blocked.audioRecorder);
    EXPECT_EQ(blocked.finishRecording(), fs::path());
    fs::remove(foundation::documentsFolder());
}

// Whether an error's message is the case's text followed by a detail.
bool reads(const quorin::QuorinError& error, const char* key) {
    // An empty text would be a prefix of any message, so it is ruled out below. The message must
    // also be longer than the text, which proves that a detail was added.
    const std::string text = quorin::localizedText(key);
    const auto message = error.message();
    return !text.empty() && message && message->rfind(text, 0) == 0 && message->size() > text.size();
}

// The stereo recorder's owner: a screen in a window that records what the
// recorder reports.
struct Owner : ui::Object, quorin::AudioRecordingStereoDelegate {
    // Reports are kept in the order they come, so a test can check how many there were as well as
    // what they said.
    std::vector<fs::path> finished;
    std::vector<quorin::QuorinError> failures;
    void didFinishRecording(const fs::path& url) override { finished.push_back(url); }
    void didFail(const quorin::QuorinError& error) override { failures.push_back(error); }
};

// Adds what the stereo recorder needs around it: a visible screen to show alerts on, a level meter
// to drive and an owner to report to.
class StereoRecording : public SoundRecording {
protected:
    StereoRecording() {
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        screen = std::make_shared<ui::ViewController>("MainView");
        // The screen sits inside a navigation controller, and that controller is the window's
        // root. An alert is therefore looked for on the root, not on the screen.
        window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        clock.drain();
    }
    std::unique_ptr<AudioRecordingStereo> makeBack() {
        auto recorder = AudioRecordingStereo::makeBackStereo(3, meter.get(), *screen);
        // The owner can be attached only once the recorder exists, so failures during its creation
        // do not reach the lists.
        recorder->delegate = &owner;
        return recorder;
    }
    ui::AlertController* sheet() const {
        // Null both when nothing is presented and when what is presented is not an alert.
        return dynamic_cast<ui::AlertController*>(window->rootViewController()->presentedViewController());
    }
    // Records `seconds` and stops.
    void record(AudioRecordingStereo& recorder, double seconds) {
        // Recording lasts exactly as long as the clock is moved on; no real time passes.
        recorder.startRecording();
        clock.advance(seconds);
        recorder.stopRecording();
    }

    // The recorders are handed a bare pointer to the meter, a reference to the screen and a
    // pointer to the owner. They are locals of the tests, so these members outlive them.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<quorin::StereoLevelMeterView> meter = std::make_shared<quorin::StereoLevelMeterView>(ui::Rect(0, 0, 240, 21));
    Owner owner;
};

TEST_F(StereoRecording, OptionsFromTheBuiltInMicrophoneSortedByName) {
    const auto& options = AudioRecordingStereo::currentRecordingOptions();
    // Asking this early stores an empty list. It has to be forgotten on the next line, or the
    // recorder would be given that list instead of the three real options.
    ASSERT_EQ(options.size(), 0u) << "no preferred input yet: worked out before any controller ran";
    AudioRecordingStereo::forgetRecordingOptions();
    auto recorder = makeBack();
    ASSERT_EQ(recorder->recordingOptions.size(), 3u);
    EXPECT_EQ(recorder->recordingOptions[0], (quorin::RecordingOption{"Back Stereo", "Back"}));
    EXPECT_EQ(recorder->recordingOptions[1], (quorin::RecordingOption{"Front Stereo", "Front"}));
    EXPECT_EQ(recorder->recordingOptions[2], (quorin::RecordingOption{"Mono", "Bottom"}));
    EXPECT_FALSE(sheet());
    // The back microphone in stereo, the input turned as the interface: 3 is landscape right.
    auto input = AudioSession::shared().currentInput();
    // Both parts are checked first because the next line reads through them.
    ASSERT_TRUE(input && input->selectedDataSource());
    EXPECT_EQ(input->selectedDataSource()->dataSourceName, "Back");
    EXPECT_EQ(AudioSession::shared().inputOrientation(), media::StereoOrientation::landscapeRight);
    EXPECT_TRUE(recorder->controller->isStereoSupported);
    EXPECT_EQ(AudioSession::shared().categoryOptions(),
              media::category_option::allowBluetooth | media::category_option::defaultToSpeaker);

    // Kept for the process: a microphone that changes later does not change them.
    AudioSession::shared().setInputs({});
    // The session has no inputs left at this point, so three options can come only from the stored
    // list.
    auto later = makeBack();
    EXPECT_EQ(later->recordingOptions.size(), 3u);
}

// The full microphone offers three data sources. With "Bottom" removed two are left, and that
// counts as a device without stereo recording.
TEST_F(StereoRecording, TwoDataSourcesAreAnUnsupportedDevice) {
    auto inputs = AudioSession::defaultInputs();
    // A reference into the local copy of the inputs, so the change has no effect until the copy is
    // handed to the session below, before the recorder is made.
    auto& sources = inputs.front().dataSources;
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [](const media::AudioDataSource& s) { return s.dataSourceName == "Bottom"; }),
                  sources.end());
    AudioSession::shared().setInputs(inputs);
    foundation::ConsoleCapture console;
    auto recorder = AudioRecordingStereo::makeFrontStereo(1, meter.get(), *screen);
    // Gives the alert time to be presented.
    clock.advance(1);
    EXPECT_TRUE(console.contains("Unsupported Device"));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->message, quorin::localizedText("stereoFrontNotSupportedError"));
    EXPECT_FALSE(recorder->levelMeter);
    // It records nothing and leaves the meter alone.
    record(*recorder, 1);
    // A recorder that was refused still accepts start and stop; it reports no file and writes
    // none.
    EXPECT_TRUE(owner.finished.empty());
    EXPECT_TRUE(documents().empty());
    EXPECT_FALSE(meter->leftChannelMeter->isMetering());
}

TEST_F(StereoRecording, RecordsPcmStereoAndCopiesItIntoDocuments) {
    auto recorder = makeBack();
    // Idle: nothing to meter.
    auto idle = recorder->controller->levels();
    EXPECT_EQ(idle.left.level, 0);
    EXPECT_EQ(idle.right.peakLevel, 0);

    // The file is named when the recording is stopped and copied, not when it starts, so the name
    // is worked out for one second ahead.
    const std::string name = millisecondName(1.0);
    recorder->startRecording();
    EXPECT_EQ(recorder->controller->state, quorin::AudioControllerState::recording);
    clock.advance(1.0);
    // The -6 dB tone lights the meter to about its middle.
    EXPECT_NEAR(meter->leftChannelMeter->level, 0.5, 0.1);
    // A level of -6 decibels is an amplitude of about 0.501, and the level table reads it as
    // 0.574. Both lie between 0.4 and 0.6, so the test does not depend on the exact curve.
    EXPECT_NEAR(meter->rightChannelMeter->level, 0.5, 0.1);
    recorder->stopRecording();
    EXPECT_EQ(recorder->controller->state, quorin::AudioControllerState::stopped);
    // Stopping also clears the meter, or it would go on showing the last level.
    EXPECT_EQ(meter->leftChannelMeter->level, 0);

    ASSERT_EQ(owner.finished.size(), 1u);
    EXPECT_EQ(owner.finished[0], foundation::documentsFolder() / name);
    EXPECT_EQ(recorder->controller->audioURL, owner.finished[0]);
    auto probe = mediatest::ffprobe(owner.finished[0]);
    ASSERT_EQ(probe.streams.size(), 1u);
    // The name ends in .m4a, yet the sound inside is uncompressed 16-bit PCM, so the extension
    // does not tell the codec.
    EXPECT_EQ(probe.stream(0, "codec_name"), "pcm_s16le");
    EXPECT_EQ(probe.stream(0, "sample_rate"), "44100");
    EXPECT_EQ(probe.stream(0, "channels"), "2");
    EXPECT_NEAR(std::stod(probe.format.at("duration")), 1.0, 0.05);

    // A second recording finished in the same millisecond gets its own file.
    recorder->startRecording();
    // The clock does not move between start and stop, so this take has no length and asks for the
    // name the first one already holds.
    recorder->stopRecording();
    ASSERT_EQ(owner.finished.size(), 2u);
    EXPECT_NE(owner.finished[1], owner.finished[0]);
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_TRUE(owner.failures.empty());
}

TEST_F(StereoRecording, ADataSourceWithoutTheStereoPatternRecordsOneChannel) {
    auto inputs = AudioSession::defaultInputs();
    for (auto& source : inputs.front().dataSources)
        source.supportedPolarPatterns = {media::PolarPattern::omnidirectional, media::PolarPattern::cardioid};
    // The patterns are changed in a local copy, so it must be given to the session before
    // makeBack() picks a data source.
    AudioSession::shared().setInputs(inputs);
    auto recorder = makeBack();
    EXPECT_FALSE(recorder->controller->isStereoSupported);
    record(*recorder, 0.5);
    ASSERT_EQ(owner.finished.size(), 1u);
    auto probe = mediatest::ffprobe(owner.finished[0]);
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.stream(0, "codec_name"), "pcm_s16le");
    // Lack of the stereo pattern is not an error: the recording goes through in the same PCM
    // format with one channel instead of two.
    EXPECT_EQ(probe.stream(0, "channels"), "1");
}

TEST_F(StereoRecording, FailuresReachTheOwnersDidFail) {
    // The data source cannot be chosen: case 28, reported once the wrapper is
    // the controller's delegate.
    AudioSession::shared().setFailingOperations({media::AudioSessionOperation::setPreferredDataSource});
    auto recorder = AudioRecordingStereo::makeBackStereo(1, meter.get(), *screen);
    // The wrapper reports to its own delegate, set after creation: a failure
    // during creation goes nowhere, so select again with the owner in place.
    recorder->delegate = &owner;
    // The list holds one failure after this call, the one from selecting again; the failure during
    // creation left no trace in it.
    recorder->controller->selectRecordingOption(recorder->recordingOptions[0], 1);
    ASSERT_EQ(owner.failures.size(), 1u);
    EXPECT_TRUE(reads(owner.failures[0], "unabletoselectthedataSourcedatasource"));
    EXPECT_EQ(owner.failures[0].domain, "Audio Config Error");

    // No recorder can be made (the temporary folder is not writable): case
    // 29, and the earlier recorder stays.
    AudioSession::shared().setFailingOperations({});
    // The address is kept to show that a failed set-up does not replace the working recorder.
    auto* before = recorder->controller->recorder.get();
    // Blocked only now, since the first recorder had to be made in this folder before.
    blockFolder(foundation::temporaryFolder());
    recorder->controller->setupAudioRecorder();
    ASSERT_EQ(owner.failures.size(), 2u);
    EXPECT_TRUE(reads(owner.failures[1], "unabletocreateaudiorecorder"));
    EXPECT_EQ(recorder->controller->recorder.get(), before);
    fs::remove(foundation::temporaryFolder());
}

// Neither copied nor moved into Documents, the take is not thrown away by
// the recorder's preparing again: it stays in the working file.
TEST_F(StereoRecording, AFailedCopyIsReportedNotFinished) {
    auto recorder = makeBack();
    recorder->startRecording();
    clock.advance(0.5);
    // Documents cannot be made: a file holds its name.
    blockFolder(foundation::documentsFolder());
    // The copy into Documents is made at the stop, so the folder is blocked while recording is
    // still going on.
    recorder->stopRecording();
    EXPECT_TRUE(owner.finished.empty());
    ASSERT_EQ(owner.failures.size(), 1u);
    EXPECT_TRUE(reads(owner.failures[0], "filelocationerror"));
    EXPECT_FALSE(recorder->controller->audioURL);
    const fs::path working = recorder->controller->recorder->url();
    // Checked before the file is opened for its length on the next line.
    ASSERT_TRUE(fs::exists(working));
    // A length of 0.5 shows that the file still holds the take; a recorder prepared afresh on the
    // same file would have left it empty.
    EXPECT_NEAR(media::Asset::make(working)->duration().seconds(), 0.5, 0.05);
    fs::remove(foundation::documentsFolder());
}

}  // namespace
