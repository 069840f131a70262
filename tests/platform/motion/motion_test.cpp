/*
 * Runs the motion manager against the simulated sensors, with time moved by hand. A test starts
 * updates, sets a pose, an error or a rotation on the shared simulation, and advances the clock
 * past an interval to get the next reading, either through a handler or by polling the manager.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/motion/motion_manager.h"

namespace {

using motion::DeviceOrientation;

// The simulation is shared by the whole process, so it is reset on both sides of a test; a pose or
// sensor error left behind would otherwise show up in the next one.
class Motion : public ::testing::Test {
protected:
    void SetUp() override { motion::SimulatedMotion::shared().reset(); }
    void TearDown() override { motion::SimulatedMotion::shared().reset(); }
    dispatch::ManualClock clock;
};

TEST_F(Motion, AccelerometerUpdatesFollowTheHeldPoseAtTheirInterval) {
    motion::MotionManager manager;
    manager.setAccelerometerUpdateInterval(0.5);
    std::vector<motion::AccelerometerData> readings;
    manager.startAccelerometerUpdates(dispatch::Queue::main(), [&](auto data, auto error) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(dispatch::isMainThread());
        if (data) readings.push_back(*data);
    });
    EXPECT_TRUE(manager.isAccelerometerActive());
    clock.advance(0.4);
    EXPECT_TRUE(readings.empty());
    clock.advance(0.6);  // t = 1.0: two updates
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_DOUBLE_EQ(readings[0].timestamp, 0.5);
    EXPECT_DOUBLE_EQ(readings[0].acceleration.y, -1);  // held upright

    struct Case {
        DeviceOrientation held;
        double x, y, z;
    } cases[] = {
        {DeviceOrientation::landscapeLeft, -1, 0, 0},
        {DeviceOrientation::landscapeRight, 1, 0, 0},
        {DeviceOrientation::portraitUpsideDown, 0, 1, 0},
        {DeviceOrientation::faceUp, 0, 0, -1},
    };
    // Each pass advances exactly one interval, from t = 1.0 to 1.5, 2.0, 2.5 and 3.0, so the last
    // reading is the one taken in the pose just set. Face up has to stay last, after an upright
    // pose, for the orientation check below.
    for (const auto& c : cases) {
        motion::SimulatedMotion::shared().hold(c.held);
        clock.advance(0.5);
        const auto& a = readings.back().acceleration;
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.z, c.z);
        EXPECT_EQ(manager.accelerometerData()->acceleration.z, c.z);
    }
    // Lying flat keeps the last upright orientation.
    EXPECT_EQ(motion::SimulatedMotion::shared().orientation(), DeviceOrientation::portraitUpsideDown);

    manager.stopAccelerometerUpdates();
    auto count = readings.size();
    // Long enough for four more updates at the 0.5 second interval, had they not been stopped.
    clock.advance(2.0);
    EXPECT_EQ(readings.size(), count);
}

TEST_F(Motion, SensorErrorsReachTheHandlerAndGyroReportsRotation) {
    motion::MotionManager manager;
    manager.setGyroUpdateInterval(0.5);
    manager.setAccelerometerUpdateInterval(0.5);
    std::vector<std::optional<motion::MotionError>> errors;
    manager.startAccelerometerUpdates(dispatch::Queue::main(), [&](auto, auto error) { errors.push_back(error); });
    // Set after the updates began but before the first is due, so the very first callback must
    // carry it.
    motion::SimulatedMotion::shared().setSensorError(motion::MotionError{motion::MotionError::Code::sensorFailed, "broken"});
    clock.advance(0.5);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_TRUE(errors[0]);
    EXPECT_EQ(errors[0]->code, motion::MotionError::Code::sensorFailed);

    motion::SimulatedMotion::shared().setSensorError(std::nullopt);
    motion::SimulatedMotion::shared().setRotationRate({0, 0, 1.5});
    manager.startGyroUpdates();  // polled: readings are kept, no handler
    clock.advance(0.5);
    ASSERT_TRUE(manager.gyroData());
    EXPECT_EQ(manager.gyroData()->rotationRate.z, 1.5);
}

}  // namespace
