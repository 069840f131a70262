/*
 * Drives the camera manager's session set-up, start and stop on a simulated phone and checks which
 * preset, device, inputs and outputs result and which cases the delegate is told. The stored
 * settings are read during set-up, so the tests write them before calling setUpCaptureSession().
 * Starting, stopping and changes of microphone or stabilisation are followed by drainSession(),
 * which lets the session queue finish before the result is read. Failures arrive as case codes on
 * the delegate, and their order is part of what is checked.
 */
#include <gtest/gtest.h>

#include "app/core/default_settings.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capture::SessionPreset;
using capturemgrtest::ManagerTest;
using Result = quorin::QuorinCameraFeedManager::SessionSetupResult;
using DepthMode = quorin::QuorinCameraFeedManager::DepthDataDeliveryMode;
namespace S = quorin::MainSettings;

// The code a case is reported with.
std::int64_t code(int raw) { return quorin::catalogueEntry(static_cast<quorin::QuorinErrorType>(raw)).code; }

// Each mode gets reset values and a new manager, so a preset or output chosen for one mode cannot
// carry over into the next.
TEST_F(ManagerTest, SetUpChoosesThePresetAndOutputsForEveryMode) {
    struct Case {
        int tag;
        SessionPreset preset;
        bool depth;
    };
    // Video modes use the stored preset id (2, the default: high). Depth
    // photos need the photo preset, so depth video delivers none to stills.
    const Case cases[] = {
        {0, SessionPreset::photo, false}, {1, SessionPreset::photo, false}, {2, SessionPreset::photo, false},
        {3, SessionPreset::photo, true},  {4, SessionPreset::photo, false}, {5, SessionPreset::high, false},
        {6, SessionPreset::high, false},  {7, SessionPreset::high, false},  {8, SessionPreset::high, false},
        {9, SessionPreset::high, false},  {10, SessionPreset::high, false},  {11, SessionPreset::photo, false},
        {12, SessionPreset::photo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        capturemgrtest::resetValues();
        // With the manual camera on, set-up would take the wide-angle camera and the device check
        // below would fail.
        S::defaultSettings.isCameraManual = false;
        S::defaultSettings.quorinModeTag = c.tag;
        auto& m = make();
        m.setUpCaptureSession();
        EXPECT_EQ(m.setupResult(), Result::success);
        EXPECT_TRUE(delegate->reports().empty());
        EXPECT_EQ(m.session().sessionPreset(), c.preset);
        ASSERT_TRUE(m.videoDeviceInput());
        // The first of triple, dual, dual-wide and wide that exists.
        EXPECT_EQ(m.videoDeviceInput()->device()->deviceType(), capture::DeviceType::builtInTripleCamera);
        EXPECT_EQ(m.videoDataOutput()->pixelFormat(), pix::PixelFormat::bgra32);
        EXPECT_EQ(m.videoDataOutput()->connections().front()->videoOrientation(), capture::VideoOrientation::portrait);
        EXPECT_EQ(m.session().outputs().size(), 3u);  // video, photo, audio
        // Tag 3 is the one case that expects depth, and three things must agree there: delivery
        // enabled on the photo output, the manager's own mode, and a non-empty choice of matte
        // types. In the other modes the matte list has to be empty.
        EXPECT_EQ(m.photoOutput()->isDepthDataDeliveryEnabled(), c.depth);
        EXPECT_EQ(m.depthDataDeliveryMode(), c.depth ? DepthMode::on : DepthMode::off);
        EXPECT_EQ(m.selectedSemanticSegmentationMatteTypes().empty(), !c.depth);
        // ProRAW comes with the photo preset on this phone.
        EXPECT_EQ(S::defaultSettings.isApplePRoRawSupported.get(), c.preset == SessionPreset::photo);
        EXPECT_FALSE(S::runTimeValues.resolutionText.get().empty());
    }
}

TEST_F(ManagerTest, VideoPresetsFallBackToHighAndUnknownIdsKeepThePreset) {
    struct Case {
        int id;
        SessionPreset preset;
    } cases[] = {{0, SessionPreset::hd3840x2160}, {1, SessionPreset::hd1920x1080}, {3, SessionPreset::hd1280x720},
                 {4, SessionPreset::iFrame1280x720}, {5, SessionPreset::iFrame960x540},
                 {6, SessionPreset::high}};  // a new session starts at high
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        capturemgrtest::resetValues();
        // Mode 5 takes its preset from the stored id; in a photo mode the id would be ignored and
        // each row would give the photo preset.
        S::defaultSettings.quorinModeTag = 5;
        S::defaultSettings.selectedVideoPresetId = c.id;
        auto& m = make();
        m.setUpCaptureSession();
        // For id 6 nothing matches, so the session's starting preset has to survive set-up.
        EXPECT_EQ(m.session().sessionPreset(), c.preset);
    }
}

TEST_F(ManagerTest, ManualCameraTakesTheBackWideAngleCameraWith48MegapixelPhotos) {
    S::defaultSettings.isCameraManual = true;
    S::defaultSettings.isApplePRoRawSupport48mpEnabled = true;
    auto& m = make();
    m.setUpCaptureSession();
    ASSERT_TRUE(m.videoDeviceInput());
    EXPECT_EQ(m.videoDeviceInput()->device()->deviceType(), capture::DeviceType::builtInWideAngleCamera);
    EXPECT_EQ(m.photoOutput()->maxPhotoDimensions().width, 8064);
    // The text shown to the user must be built from the same dimensions as the photo output uses,
    // here one that begins with 8064x.
    const auto size = m.photoOutput()->maxPhotoDimensions();
    EXPECT_EQ(S::runTimeValues.resolutionText.get(), std::to_string(size.width) + "x" + std::to_string(size.height));
}

// Each row breaks set-up at a different point and expects exactly one report with that point's
// code. A stop afterwards then answers false and adds case 0, so for refused access the list reads
// code(4), code(0).
TEST_F(ManagerTest, SetUpFailuresAreReportedAndLaterStopsReportCaseZero) {
    struct Case {
        const char* name;
        std::function<void(capture::Session&)> arrange;
        std::int64_t code;
    };
    const Case cases[] = {
        {"camera access denied",
         [](capture::Session&) {
             capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
         },
         4},
        {"input refused",
         [](capture::Session& s) { s.setInputRefusalForTesting([](const capture::DeviceInput&) { return true; }); },
         3},
        {"video output refused",
         [](capture::Session& s) {
             // Matching on the output's text refuses this one output and lets the others in, so
             // the failure happens at the intended step.
             s.setOutputRefusalForTesting([](const capture::Output& o) { return o.text() == "<VideoDataOutput>"; });
         },
         7},
        {"photo output refused",
         [](capture::Session& s) {
             s.setOutputRefusalForTesting([](const capture::Output& o) { return o.text() == "<PhotoOutput>"; });
         },
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capturemgrtest::resetValues();
        // Authorization is global, not part of the session. Without this line the refusal set by
        // the first row would still hold, and the later rows would fail on access before reaching
        // their own step.
        capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::notDetermined);
        // Replaced before make(), so each pass begins with an empty list of codes.
        delegate = std::make_shared<capturemgrtest::RecordingCameraDelegate>();
        auto& m = make();
        // The refusals are set on the new manager's session, so this has to come after make() and
        // before set-up.
        c.arrange(m.session());
        m.setUpCaptureSession();
        EXPECT_EQ(m.setupResult(), Result::configurationFailed);
        ASSERT_EQ(delegate->codes(), std::vector<std::int64_t>{code(c.code)});
        EXPECT_FALSE(delegate->reports()[0].warning);
        EXPECT_FALSE(delegate->reports()[0].message.empty());

        // Starts empty so that a callback that never ran differs from one that answered false: an
        // empty optional does not equal false. The lambda writes to this local, so the queue is
        // drained before it is read or goes out of scope.
        std::optional<bool> stopped;
        m.stopSession([&](bool ok) { stopped = ok; });
        drainSession();
        EXPECT_EQ(stopped, false);
        EXPECT_EQ(delegate->codes(), (std::vector<std::int64_t>{code(c.code), code(0)}));

        // A second set-up does not start over.
        m.setUpCaptureSession();
        // A repeated set-up would run into the same obstacle and report it again, making the last
        // code code(4) in the first row. That case 0 is still last shows it stopped early.
        EXPECT_EQ(delegate->codes().back(), code(0));
    }
}

// Covers the normal cycle first, then a manager whose set-up failed. Both use the same delegate,
// and the check for no reports between them is what allows the second half to expect code(4) as
// the first entry.
TEST_F(ManagerTest, StartAndStopFollowTheSessionAndAFailedSetUpStillStarts) {
    auto& m = make();
    m.setUpCaptureSession();
    m.startSession();
    drainSession();
    EXPECT_TRUE(m.isSessionRunning());
    // Set-up on a running session changes nothing and reports nothing.
    const auto inputs = m.session().inputs().size();
    m.setUpCaptureSession();
    EXPECT_EQ(m.session().inputs().size(), inputs);
    std::optional<bool> stopped;
    m.stopSession([&](bool ok) { stopped = ok; });
    drainSession();
    EXPECT_EQ(stopped, true);
    EXPECT_FALSE(m.isSessionRunning());
    EXPECT_TRUE(delegate->reports().empty());

    // After a failed set-up a stopped session still starts; a running one reports case 0.
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    auto& failed = make();
    failed.setUpCaptureSession();
    failed.startSession();
    drainSession();
    EXPECT_TRUE(failed.isSessionRunning());
    EXPECT_EQ(delegate->codes(), std::vector<std::int64_t>{code(4)});
    // The session already runs here, which is the difference from the first start: that one added
    // no code, this one adds case 0.
    failed.startSession();
    drainSession();
    EXPECT_EQ(delegate->codes(), (std::vector<std::int64_t>{code(4), code(0)}));
}

TEST_F(ManagerTest, TheMicrophoneIsAddedOnceAndRemovedFromTheSessionOnly) {
    auto& m = make();
    m.setUpCaptureSession();
    // Counts afresh from the session's inputs at each call; hasMediaType() adds 1 for an audio
    // device and 0 for the camera.
    auto microphones = [&] {
        int n = 0;
        for (const auto& input : m.session().inputs()) n += input->device()->hasMediaType(capture::MediaType::audio);
        return n;
    };
    // Two requests in a row with no drain between them, so the second must notice the microphone
    // even when it was queued right behind the first.
    m.addMicrophoneInput();
    m.addMicrophoneInput();
    drainSession();
    EXPECT_EQ(microphones(), 1);
    // This test does not call startSession(), yet the session is expected to be running once the
    // microphone has been added.
    EXPECT_TRUE(m.session().isRunning());
    m.removeMicrophoneInput();
    drainSession();
    EXPECT_EQ(microphones(), 0);
    // The rule against adding twice must not outlast a removal: the count goes from 1 to 0 and
    // back to 1.
    m.addMicrophoneInput();
    drainSession();
    EXPECT_EQ(microphones(), 1);
    EXPECT_TRUE(delegate->reports().empty());
}

// Preset id 0 is the 3840x2160 one, so stabilisation id 1, which gives cinematic with preset id 1,
// gives standard there. An id without an entry, such as 9, also gives standard, and switching off
// wins over the stored id.
TEST_F(ManagerTest, StabilisationFollowsTheStoredChoiceExceptAt3840x2160) {
    using Mode = capture::VideoStabilizationMode;
    struct Case {
        int presetId, stabilizationId;
        bool on;
        Mode expected;
    } cases[] = {{1, 0, true, Mode::automatic}, {1, 1, true, Mode::cinematic}, {1, 2, true, Mode::cinematicExtended},
                 {1, 4, true, Mode::standard},  {1, 9, true, Mode::standard},  {0, 1, true, Mode::standard},
                 {1, 1, false, Mode::off}};
    S::defaultSettings.quorinModeTag = 5;
    auto& m = make();
    m.setUpCaptureSession();
    auto& connection = *m.videoDataOutput()->connections().front();
    for (const auto& c : cases) {
        // Puts the connection back to a known mode, so no row inherits the one before it; the row
        // for id 4 would otherwise begin with cinematicExtended.
        connection.setPreferredVideoStabilizationMode(Mode::standard);
        // No set-up follows these two changes, so setVideoStabilization() has to go by the stored
        // values as they are when it is called.
        S::defaultSettings.selectedVideoPresetId = c.presetId;
        S::defaultSettings.selectedVideoStabilizationId = c.stabilizationId;
        m.setVideoStabilization(c.on);
        drainSession();
        EXPECT_EQ(connection.preferredVideoStabilizationMode(), c.expected) << c.presetId << " " << c.stabilizationId;
    }
}

TEST_F(ManagerTest, TheDepthOutputAndItsSynchroniserAreMadeOnce) {
    S::defaultSettings.quorinModeTag = 10;
    auto& m = make();
    m.setUpCaptureSession();
    // Runs on the session queue, where the session is changed, and sync() returns once the output
    // is in place, so no drain is needed before reading the synchroniser.
    m.sessionQueue().sync([&] { m.addDepthOutput(); });
    auto first = m.outputSynchronizer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dataOutputs().size(), 3u);  // video, depth and, in depth video, sound
    m.sessionQueue().sync([&] { m.addDepthOutput(); });
    // Compares the objects themselves: the second call must leave the same synchroniser in place,
    // not build an equal one.
    EXPECT_EQ(m.outputSynchronizer(), first);
    EXPECT_TRUE(m.depthVisualizationEnabled());
    EXPECT_TRUE(delegate->reports().empty());
}

}  // namespace
