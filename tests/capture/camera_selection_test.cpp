#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capturemgrtest::ManagerTest;
namespace S = quorin::MainSettings;

class CameraSelectionTest : public ManagerTest {
protected:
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
    manager->session().setInputRefusalForTesting(
        [](const capture::DeviceInput& input) { return input.device()->position() == DevicePosition::front; });
    EXPECT_EQ(select(DeviceType::builtInWideAngleCamera, DevicePosition::front), false);
    EXPECT_EQ(manager->videoDeviceInput(), previous);
    auto inputs = manager->session().inputs();
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), previous), inputs.end());
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_EQ(delegate->reports()[0].code, quorin::catalogueEntry(quorin::QuorinErrorType::couldntaddvideodeviceinputtothesession).code);
    EXPECT_FALSE(manager->videoDataOutput()->connections().empty());  // frames still flow
}

TEST_F(CameraSelectionTest, DepthModesGetTheDepthOutputBackAfterASwitch) {
    S::defaultSettings.quorinModeTag = 3;
    make().setUpCaptureSession();
    EXPECT_EQ(select(DeviceType::builtInDualWideCamera, DevicePosition::back), true);
    EXPECT_TRUE(manager->depthVisualizationEnabled());
    EXPECT_TRUE(manager->outputSynchronizer());
    EXPECT_EQ(manager->depthDataDeliveryMode(), quorin::QuorinCameraFeedManager::DepthDataDeliveryMode::on);
}

TEST_F(CameraSelectionTest, QualityPrioritisationAndVideoPresets) {
    make().setUpCaptureSession();
    using Q = capture::QualityPrioritization;
    struct Case {
        int index;
        Q expected;
    } cases[] = {{0, Q::speed}, {1, Q::balanced}, {7, Q::balanced}, {2, Q::quality}};
    for (const auto& c : cases) {
        manager->setPhotoQualityPrioritization(c.index);
        drainSession();
        EXPECT_EQ(manager->photoOutput()->maxPhotoQualityPrioritization(), c.expected) << c.index;
    }
    std::optional<bool> applied;
    manager->applyVideoPreset(capture::SessionPreset::hd1920x1080, [&](bool ok) { applied = ok; });
    EXPECT_EQ(applied, false);  // not running
    manager->startSession();
    drainSession();
    manager->applyVideoPreset(capture::SessionPreset::hd1920x1080, [&](bool ok) { applied = ok; });
    drainSession();
    EXPECT_EQ(applied, true);
    EXPECT_EQ(manager->session().sessionPreset(), capture::SessionPreset::hd1920x1080);
}

}  // namespace
