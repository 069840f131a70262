/*
 * Runs a capture manager through camera switches and checks what each leaves behind: the current
 * input, the outputs, the delegate's reports and the saved settings. A test first writes the
 * settings that choose mode and features, then calls make() and setUpCaptureSession(), and only
 * then switches through select(), which waits for the result. Later tests go through tables of
 * cases, where every row resets the shared values and the device profile and ends by releasing its
 * manager. The last test covers photo quality and video presets, without a switch.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capturemgrtest::ManagerTest;
namespace S = quorin::MainSettings;

class CameraSelectionTest : public ManagerTest {
protected:
    // Makes the asynchronous switch look synchronous. The session queue is drained before the main
    // queue, so that work the session posts to main has run too. The callback writes to a local by
    // reference and so has to run before this returns. An empty result means it never ran, which
    // matches neither true nor false in the callers' checks.
    std::optional<bool> select(DeviceType type, DevicePosition position) {
        std::optional<bool> result;
        manager->selectCamera(type, position, [&](bool ok) { result = ok; });
        drainSession();
        dispatch::drainMain();
        return result;
    }
};

TEST_F(CameraSelectionTest, SwitchingCamerasReattachesTheOutputsAndReportsVideoFormats) {
    S::defaultSettings.quorinModeTag = 5;
    S::runTimeValues.sessionPreset = std::string("high");
    make().setUpCaptureSession();
    EXPECT_EQ(select(DeviceType::builtInWideAngleCamera, DevicePosition::front), true);
    EXPECT_EQ(manager->videoDeviceInput()->device()->position(), DevicePosition::front);
    EXPECT_EQ(manager->session().sessionPreset(), capture::SessionPreset::high);
    ASSERT_FALSE(manager->videoDataOutput()->connections().empty());
    EXPECT_EQ(manager->videoDataOutput()->connections().front()->videoOrientation(),
              capture::VideoOrientation::portrait);
    // The switch has to leave the manager itself as the receiver of video frames.
    EXPECT_EQ(manager->videoDataOutput()->sampleBufferDelegate(), manager.get());
    EXPECT_TRUE(delegate->reports().empty());

    // A camera the phone lacks fails the switch and keeps the current one.
    auto current = manager->videoDeviceInput();
    EXPECT_EQ(select(DeviceType::builtInTrueDepthCamera, DevicePosition::back), false);
    EXPECT_EQ(manager->videoDeviceInput(), current);
    EXPECT_EQ(delegate->codes(),
              std::vector<std::int64_t>{quorin::catalogueEntry(quorin::QuorinErrorType::couldntCreateVideoDeviceInput).code});
}

TEST_F(CameraSelectionTest, ACameraTheSessionRefusesIsAFailedSwitchAndThePreviousCameraStays) {
    make().setUpCaptureSession();
    auto previous = manager->videoDeviceInput();
    // Set after the set-up, so the first camera is already attached. Only front cameras are
    // refused, which leaves the session free to take the previous one back.
    manager->session().setInputRefusalForTesting(
        [](const capture::DeviceInput& input) { return input.device()->position() == DevicePosition::front; });
    EXPECT_EQ(select(DeviceType::builtInWideAngleCamera, DevicePosition::front), false);
    EXPECT_EQ(manager->videoDeviceInput(), previous);
    auto inputs = manager->session().inputs();
    // The manager's own pointer could stay the same while the session had lost the input, so the
    // session's list is checked as well.
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), previous), inputs.end());
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_EQ(delegate->reports()[0].code, quorin::catalogueEntry(quorin::QuorinErrorType::couldntaddvideodeviceinputtothesession).code);
    EXPECT_FALSE(manager->videoDataOutput()->connections().empty());  // frames still flow
}

TEST_F(CameraSelectionTest, DepthModesGetTheDepthOutputBackAfterASwitch) {
    // Chosen before the set-up, so that the session starts in a depth mode and the switch has a
    // depth output to bring back.
    S::defaultSettings.quorinModeTag = 3;
    make().setUpCaptureSession();
    EXPECT_EQ(select(DeviceType::builtInDualWideCamera, DevicePosition::back), true);
    EXPECT_TRUE(manager->depthVisualizationEnabled());
    EXPECT_TRUE(manager->outputSynchronizer());
    EXPECT_EQ(manager->depthDataDeliveryMode(), quorin::QuorinCameraFeedManager::DepthDataDeliveryMode::on);
}

// Notes the two format callbacks that its base class ignores, in order of arrival. Unlike the
// base's records, the list has no lock, so tests read it after draining the main queue.
class FormatReportDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void didFindHDRVideoFormat(bool found) override { reports.push_back(found ? "HDR" : "no HDR"); }
    void didFindProResFormat(bool found) override { reports.push_back(found ? "ProRes" : "no ProRes"); }
    std::vector<std::string> reports;  // main queue only
};

// Edits the profile now in force, so fields not named here keep their values. The devices are
// reset last, once the new profile is in place, and callers do this before make().
void useProfile(bool hdrVideo, bool proRes, const std::string& systemVersion = "17.2") {
    auto profile = foundation::deviceProfile();
    profile.supportsHDRVideo = hdrVideo;
    profile.supportsProRes = proRes;
    profile.systemVersion = systemVersion;
    foundation::setDeviceProfile(profile);
    capture::resetDevices();
}

// After a switch the toggles' settings hold what the new camera has, before
// the screen hears of it; outside video mode, and for ProRes unless chosen,
// neither the settings nor the screen are touched.
TEST_F(CameraSelectionTest, VideoFormatReportsWriteTheToggleSettingsAndTellTheScreen) {
    struct Case {
        const char* name;
        bool formats;  // the phone has 10-bit and ProRes formats
        int mode;
        bool proResSelected;
        std::vector<std::string> reports;
        // Starting from the opposite value makes a write visible. In the third row formats is
        // false, so both begin true: HDR drops to false because it was reported, while ProRes
        // stays true because it was not chosen.
        bool hdrEnable, proResEnable;  // settings afterwards; both start as !formats
    } cases[] = {
        {"found", true, 5, true, {"HDR", "ProRes"}, true, true},
        {"not found", false, 5, true, {"no HDR", "no ProRes"}, false, false},
        {"not found, ProRes not chosen", false, 5, false, {"no HDR"}, false, true},
        {"photo mode", false, 0, true, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capturemgrtest::resetValues();
        useProfile(c.formats, c.formats);
        S::defaultSettings.quorinModeTag = c.mode;
        S::defaultSettings.isProResSelected = c.proResSelected;
        S::runTimeValues.sessionPreset = std::string("high");
        auto screen = std::make_shared<FormatReportDelegate>();
        // The typed pointer is kept to read the reports; the fixture's delegate has to be replaced
        // before make().
        delegate = screen;
        make().setUpCaptureSession();
        drainSession();
        dispatch::drainMain();
        // The set-up may report formats of its own. Clearing here, and writing the settings only
        // afterwards, leaves the switch as the sole source of what is checked below.
        screen->reports.clear();
        S::defaultSettings.isHDRVideoEnable = !c.formats;
        S::defaultSettings.isProResVideoEnable = !c.formats;

        EXPECT_EQ(select(DeviceType::builtInWideAngleCamera, DevicePosition::back), true);
        // Compares order as well as content: HDR is reported before ProRes.
        EXPECT_EQ(screen->reports, c.reports);
        EXPECT_EQ(S::defaultSettings.isHDRVideoEnable.get(), c.hdrEnable);
        EXPECT_EQ(S::defaultSettings.isProResVideoEnable.get(), c.proResEnable);
        EXPECT_EQ(manager->selectedMovieMode10BitDeviceFormat() != nullptr, c.formats);
        manager.reset();
    }
}

// 48-megapixel detection and the maximum photo size are asked of the camera
// from system version 16 on; before it the flag is false and the size and
// its text stay as they were, here and on a later refresh.
TEST_F(CameraSelectionTest, FortyEightMegapixelsNeedSystemVersion16) {
    // 16.0 is the first version that passes. 15.7 and 15.4.1 lie below it, the latter with three
    // parts to parse.
    struct Case {
        const char* version;
        bool is48;
    } cases[] = {{"16.0", true}, {"17.2", true}, {"15.7", false}, {"15.4.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        capturemgrtest::resetValues();
        useProfile(true, true, c.version);
        S::defaultSettings.isCameraManual = true;  // the back wide-angle camera
        S::defaultSettings.isApplePRoRawSupport48mpEnabled = true;
        // A marker text: if it is still there afterwards, nothing wrote the size.
        S::runTimeValues.resolutionText = std::string("before");
        auto& m = make();
        m.setUpCaptureSession();
        ASSERT_TRUE(m.photoOutput()->isAppleProRAWEnabled());
        EXPECT_EQ(S::defaultSettings.isApplePRoRawSupport48mp.get(), c.is48);
        // 8064 x 6048 is 48,771,072 pixels, the 48-megapixel size. The comparison works both ways,
        // so older versions must not get this width.
        EXPECT_EQ(m.photoOutput()->maxPhotoDimensions().width == 8064, c.is48);
        EXPECT_EQ(S::runTimeValues.resolutionText.get(), c.is48 ? "8064x6048" : "before");
        // Holds in all four rows: ProRAW support itself does not hang on the version.
        EXPECT_TRUE(S::defaultSettings.isApplePRoRawSupported.get());

        // The same gate on the camera switch and on a refresh of the running session.
        EXPECT_EQ(select(DeviceType::builtInWideAngleCamera, DevicePosition::back), true);
        EXPECT_EQ(S::defaultSettings.isApplePRoRawSupport48mp.get(), c.is48);
        m.startSession();
        drainSession();
        // A fresh marker, since after the set-up the text may already read 8064x6048 and would
        // pass without any refresh.
        S::runTimeValues.resolutionText = std::string("refresh");
        m.updateMaxPhotoDimensions();
        drainSession();
        EXPECT_EQ(S::runTimeValues.resolutionText.get(), c.is48 ? "8064x6048" : "refresh");
        EXPECT_EQ(m.photoOutput()->maxPhotoDimensions().width == 8064, c.is48);
        m.stopSession();
        drainSession();
        manager.reset();
    }
}

TEST_F(CameraSelectionTest, QualityPrioritisationAndVideoPresets) {
    make().setUpCaptureSession();
    using Q = capture::QualityPrioritization;
    struct Case {
        int index;
        // Index 7 lies outside 0 to 2 and falls back to balanced, the same as 1.
        Q expected;
    } cases[] = {{0, Q::speed}, {1, Q::balanced}, {7, Q::balanced}, {2, Q::quality}};
    for (const auto& c : cases) {
        manager->setPhotoQualityPrioritization(c.index);
        drainSession();
        EXPECT_EQ(manager->photoOutput()->maxPhotoQualityPrioritization(), c.expected) << c.index;
    }
    std::optional<bool> applied;
    manager->applyVideoPreset(capture::SessionPreset::hd1920x1080, [&](bool ok) { applied = ok; });
    // Nothing is drained before this check, so the refusal has to arrive within the call itself.
    EXPECT_EQ(applied, false);  // not running
    manager->startSession();
    drainSession();
    manager->applyVideoPreset(capture::SessionPreset::hd1920x1080, [&](bool ok) { applied = ok; });
    drainSession();
    // The earlier refusal left this false, so true can only come from the second call.
    EXPECT_EQ(applied, true);
    EXPECT_EQ(manager->session().sessionPreset(), capture::SessionPreset::hd1920x1080);
}

}  // namespace
