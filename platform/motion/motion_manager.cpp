/*
 * Holds the simulated pose and runs the update loops that sample it. A start call opens a new
 * generation of its sensor's stream and schedules one delayed work item; that item checks the
 * generation, reads the pose, stores the reading, calls the handler and schedules its successor.
 * Stopping or restarting changes the generation, so the item still waiting ends its chain when it
 * fires. The loops' state lives in a shared Core that the work items hold only weakly, and one
 * mutex guards both streams and the last readings.
 */
#include "platform/motion/motion_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"

namespace motion {

// --- The simulated pose ------------------------------------------------------------

SimulatedMotion& SimulatedMotion::shared() {
    static SimulatedMotion motion;
    return motion;
}

void SimulatedMotion::hold(DeviceOrientation orientation) {
    switch (orientation) {
    case DeviceOrientation::portrait: setAcceleration({0, -1, 0}); break;
    case DeviceOrientation::portraitUpsideDown: setAcceleration({0, 1, 0}); break;
    case DeviceOrientation::landscapeLeft: setAcceleration({-1, 0, 0}); break;
    case DeviceOrientation::landscapeRight: setAcceleration({1, 0, 0}); break;
    case DeviceOrientation::faceUp: setAcceleration({0, 0, -1}); break;
    case DeviceOrientation::faceDown: setAcceleration({0, 0, 1}); break;
    }
}

// Stores the reading and derives the upright orientation from the larger of x and y. For {-0.8,
// -0.6, 0}, x wins and is negative, so the result is landscapeLeft. A tie goes to y: {0.7, -0.7,
// 0} is portrait. With x and y both zero the orientation stays as it was.
void SimulatedMotion::setAcceleration(Acceleration a) {
    std::lock_guard lock(mutex_);
    acceleration_ = a;
    double ax = std::abs(a.x), ay = std::abs(a.y), az = std::abs(a.z);
    if (az > ax && az > ay) return;  // lying flat: the upright orientation stays
    if (ax > ay) {
        upright_ = a.x < 0 ? DeviceOrientation::landscapeLeft : DeviceOrientation::landscapeRight;
    } else if (ay > 0) {
        upright_ = a.y < 0 ? DeviceOrientation::portrait : DeviceOrientation::portraitUpsideDown;
    }
}

Acceleration SimulatedMotion::acceleration() const {
    std::lock_guard lock(mutex_);
    return acceleration_;
}

DeviceOrientation SimulatedMotion::orientation() const {
    std::lock_guard lock(mutex_);
    return upright_;
}

void SimulatedMotion::reset() {
    std::lock_guard lock(mutex_);
    acceleration_ = {0, -1, 0};
    rotation_ = RotationRate{};
    heading_ = 0.0;
    upright_ = DeviceOrientation::portrait;
    // Clearing the error lets streams that are still running report readings again from their next
    // update.
    error_ = std::nullopt;
}

// --- The manager -----------------------------------------------------------------------

// One sensor's update loop: a chain of delayed work items on the handler's
// queue, cut by a new generation.
struct Stream {
    double interval = 0.1;
    bool active = false;
    // Raised by each start and each stop; a work item carries the number it was started with and
    // goes on only while the two match.
    int generation = 0;
};

struct MotionManager::Core : std::enable_shared_from_this<MotionManager::Core> {
    mutable std::mutex mutex;
    Stream accelerometer, gyro;
    std::optional<AccelerometerData> lastAcceleration;
    std::optional<GyroData> lastRotation;
    dispatch::Queue ownQueue{"motion queue"};

    // Reads the sensor once: stores the reading and tells the handler.
    template <class Reading, class Handler>
    void scheduleUpdates(Stream Core::*stream, dispatch::Queue& queue, Handler handler, Reading (*read)(double)) {
        int generation;
        double interval;
        {
            // Starting an active stream replaces its chain: if the waiting item carries 1, this
            // makes the generation 2, and that item returns without calling its handler.
            std::lock_guard lock(mutex);
            Stream& s = this->*stream;
            s.active = true;
            generation = ++s.generation;
            interval = s.interval;
        }
        // The first reading comes one interval after the start, not at once.
        next(stream, queue.core(), handler, read, generation, interval);
    }

    template <class Reading, class Handler>
    void next(Stream Core::*stream, std::weak_ptr<dispatch::QueueCore> queue, Handler handler, Reading (*read)(double),
              int generation, double interval) {
        // Capturing weakly keeps a waiting item from holding Core alive after its manager is
        // destroyed.
        dispatch::clock().schedule(dispatch::now() + interval, queue, [weak = weak_from_this(), stream, queue, handler, read,
                                                                       generation] {
            auto core = weak.lock();
            if (!core) return;
            double interval;
            {
                // The lock ends with this block because store() takes the same mutex, which is not
                // recursive, and because the handler may call the manager's own methods, which
                // lock it too.
                std::lock_guard lock(core->mutex);
                const Stream& s = (*core).*stream;
                if (!s.active || s.generation != generation) return;
                // Read afresh on each pass, so a new interval applies after the item already
                // waiting. Going from 0.1 to 0.02, that item still fires at 0.1 and the next one
                // 0.02 later.
                interval = s.interval;
            }
            auto error = SimulatedMotion::shared().sensorError();
            // An error leaves the last stored reading untouched and does not end the chain.
            if (error) {
                if (handler) handler(std::nullopt, error);
            } else {
                Reading reading = read(dispatch::now());
                core->store(reading);
                if (handler) handler(reading, std::nullopt);
            }
            // The delay counts from here, after the handler has returned, so a slow handler spaces
            // the updates out. If the handler stopped the stream, this item is still scheduled but
            // ends at the generation check.
            core->next(stream, queue, handler, read, generation, interval);
        });
    }

    void store(const AccelerometerData& d) {
        std::lock_guard lock(mutex);
        lastAcceleration = d;
    }
    void store(const GyroData& d) {
        std::lock_guard lock(mutex);
        lastRotation = d;
    }

    // Does not wait for a handler that is already past the check; that one runs to its end. The
    // last reading is kept, not cleared.
    void stop(Stream Core::*stream) {
        std::lock_guard lock(mutex);
        Stream& s = this->*stream;
        s.active = false;
        ++s.generation;
    }
};

namespace {
AccelerometerData readAccelerometer(double now) { return {SimulatedMotion::shared().acceleration(), now}; }
GyroData readGyro(double now) { return {SimulatedMotion::shared().rotationRate(), now}; }
}  // namespace

MotionManager::MotionManager() : core_(std::make_shared<Core>()) {}

// A work item running at this moment holds its own reference to Core, so Core outlives the manager
// until that item finishes.
MotionManager::~MotionManager() {
    stopAccelerometerUpdates();
    stopGyroUpdates();
}

double MotionManager::accelerometerUpdateInterval() const {
    std::lock_guard lock(core_->mutex);
    return core_->accelerometer.interval;
}

void MotionManager::setAccelerometerUpdateInterval(double seconds) {
    std::lock_guard lock(core_->mutex);
    // The floor of 0.01 s allows at most about 100 updates a second: 0.001 becomes 0.01. It also
    // keeps a zero or negative interval from rescheduling with no delay.
    core_->accelerometer.interval = std::max(0.01, seconds);
}

double MotionManager::gyroUpdateInterval() const {
    std::lock_guard lock(core_->mutex);
    return core_->gyro.interval;
}

void MotionManager::setGyroUpdateInterval(double seconds) {
    std::lock_guard lock(core_->mutex);
    core_->gyro.interval = std::max(0.01, seconds);
}

bool MotionManager::isAccelerometerActive() const {
    std::lock_guard lock(core_->mutex);
    return core_->accelerometer.active;
}

bool MotionManager::isGyroActive() const {
    std::lock_guard lock(core_->mutex);
    return core_->gyro.active;
}

std::optional<AccelerometerData> MotionManager::accelerometerData() const {
    std::lock_guard lock(core_->mutex);
    return core_->lastAcceleration;
}

std::optional<GyroData> MotionManager::gyroData() const {
    std::lock_guard lock(core_->mutex);
    return core_->lastRotation;
}

void MotionManager::startAccelerometerUpdates() {
    // The empty handler tests false in the loop, so readings are stored and nothing is called.
    core_->scheduleUpdates(&Core::accelerometer, core_->ownQueue, AccelerometerHandler{}, &readAccelerometer);
}

void MotionManager::startAccelerometerUpdates(dispatch::Queue& queue, AccelerometerHandler handler) {
    core_->scheduleUpdates(&Core::accelerometer, queue, std::move(handler), &readAccelerometer);
}

void MotionManager::stopAccelerometerUpdates() { core_->stop(&Core::accelerometer); }

void MotionManager::startGyroUpdates() { core_->scheduleUpdates(&Core::gyro, core_->ownQueue, GyroHandler{}, &readGyro); }

void MotionManager::startGyroUpdates(dispatch::Queue& queue, GyroHandler handler) {
    core_->scheduleUpdates(&Core::gyro, queue, std::move(handler), &readGyro);
}

void MotionManager::stopGyroUpdates() { core_->stop(&Core::gyro); }

}  // namespace motion
