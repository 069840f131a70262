// Motion: the accelerometer and gyroscope of the simulated phone.
//
// A MotionManager gives the latest readings on request, or hands them to a
// handler on a queue every update interval of the program clock (a
// ManualClock in tests steps them). What the sensors read is the simulated
// phone's pose, SimulatedMotion: how it is held (gravity along one of its
// axes, or any tilt) and how fast it turns; a sensor error can be injected.
// The capture area takes the way the phone is held from here too.
//
// Left out: the magnetometer, device motion (attitude fusion), pedometer.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dispatch/queue.h"
#include "platform/foundation/field.h"

namespace motion {

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g, gravity included
};

struct RotationRate {
    double x = 0, y = 0, z = 0;  // radians per second
};

struct AccelerometerData {
    Acceleration acceleration;
    double timestamp = 0;  // program clock, seconds
};

struct GyroData {
    RotationRate rotationRate;
    double timestamp = 0;
};

struct MotionError {
    enum class Code { deviceRequiresMovement, notAvailable, sensorFailed };
    Code code = Code::sensorFailed;
    std::string message;
};

// How the phone is held (values as the device-orientation numbering).
enum class DeviceOrientation {
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 3,   // turned left: the top of the phone points left
    landscapeRight = 4,  // turned right
    faceUp = 5,
    faceDown = 6,
};

// The pose the sensors read; process-wide.
class SimulatedMotion {
public:
    static SimulatedMotion& shared();

    // Gravity for a held orientation: portrait reads y = -1, upside down
    // y = 1, turned left x = -1, turned right x = 1, face up z = -1.
    void hold(DeviceOrientation orientation);
    // Any reading, tilts included.
    void setAcceleration(Acceleration acceleration);
    Acceleration acceleration() const;
    void setRotationRate(RotationRate rate) { rotation_ = rate; }
    RotationRate rotationRate() const { return rotation_; }
    // Which way the phone points about the vertical, in degrees (positive:
    // turned right), as a person turns it between the frames of a panorama.
    void setHeading(double degrees) { heading_ = degrees; }
    double heading() const { return heading_; }
    // The upright orientation the pose is closest to (face up or down keeps
    // the last upright one).
    DeviceOrientation orientation() const;
    // While set, every update reports the error instead of a reading.
    void setSensorError(std::optional<MotionError> error) { error_ = std::move(error); }
    std::optional<MotionError> sensorError() const { return error_; }
    void reset();

private:
    SimulatedMotion() = default;
    mutable std::mutex mutex_;  // the pose: acceleration and orientation together
    Acceleration acceleration_{0, -1, 0};
    DeviceOrientation upright_ = DeviceOrientation::portrait;
    foundation::Field<RotationRate> rotation_;
    foundation::Field<double> heading_{0.0};
    foundation::Field<std::optional<MotionError>> error_;
};

class MotionManager {
public:
    using AccelerometerHandler = std::function<void(std::optional<AccelerometerData>, std::optional<MotionError>)>;
    using GyroHandler = std::function<void(std::optional<GyroData>, std::optional<MotionError>)>;

    MotionManager();
    // Stops its updates.
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isAccelerometerAvailable() const { return true; }
    bool isGyroAvailable() const { return true; }
    double accelerometerUpdateInterval() const;
    void setAccelerometerUpdateInterval(double seconds);
    double gyroUpdateInterval() const;
    void setGyroUpdateInterval(double seconds);

    bool isAccelerometerActive() const;
    bool isGyroActive() const;
    // The latest readings while updates run (none before the first).
    std::optional<AccelerometerData> accelerometerData() const;
    std::optional<GyroData> gyroData() const;

    // Updates without a handler fill accelerometerData / gyroData only.
    void startAccelerometerUpdates();
    void startAccelerometerUpdates(dispatch::Queue& queue, AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    void startGyroUpdates();
    void startGyroUpdates(dispatch::Queue& queue, GyroHandler handler);
    void stopGyroUpdates();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace motion
