/*
 * Simulates a phone's location service: one shared world holds the position and the permission,
 * and a manager polls it in rounds on the main queue. Starting updates queues the first round; a
 * round checks permission, reads the position, applies the distance filter and queues the next
 * round. Delegate calls go through the main queue as well. A manager's state sits in a shared Core
 * that queued blocks hold only weakly, and a generation number ends rounds left over from an
 * earlier run.
 */
#include "platform/location/location_manager.h"

#include <cmath>
#include <set>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"

namespace location {

namespace {
constexpr double kUpdateInterval = 1.0;
bool permitted(AuthorizationStatus s) {
    return s == AuthorizationStatus::authorizedAlways || s == AuthorizationStatus::authorizedWhenInUse;
}
}  // namespace

// Haversine formula on a sphere: one degree of latitude comes to about 111,195 m.
double distance(const Coordinate& a, const Coordinate& b) {
    constexpr double radius = 6371000.0, rad = 3.14159265358979323846 / 180;
    double dLat = (b.latitude - a.latitude) * rad, dLon = (b.longitude - a.longitude) * rad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for points on opposite sides of the globe, where
    // asin would give NaN; hence the cap.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// --- The world ---------------------------------------------------------------------------

SimulatedWorld& SimulatedWorld::shared() {
    static SimulatedWorld world;
    return world;
}

Location SimulatedWorld::position() const {
    std::lock_guard lock(mutex_);
    Location l;
    l.coordinate = coordinate_;
    l.altitude = altitude_;
    l.timestamp = dispatch::date();
    return l;
}

// Tells no manager by itself; a running manager sees the new position in its next round.
void SimulatedWorld::moveTo(double latitude, double longitude, double altitude) {
    std::lock_guard lock(mutex_);
    coordinate_ = {latitude, longitude};
    altitude_ = altitude;
}

AuthorizationStatus SimulatedWorld::authorizationStatus() const {
    std::lock_guard lock(mutex_);
    // Switching services off only masks the stored status, so the user's earlier answer returns
    // when they are switched on again.
    return enabled_ ? status_ : AuthorizationStatus::denied;
}

void SimulatedWorld::setAuthorizationStatus(AuthorizationStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

AuthorizationStatus SimulatedWorld::ask(bool always) {
    std::lock_guard lock(mutex_);
    // Only an undecided status takes the answer, so a second request changes nothing. With
    // services off the status stays undecided and a later request can still settle it.
    if (status_ == AuthorizationStatus::notDetermined && enabled_) {
        status_ = answer_;
        // Asked for when-in-use, a user cannot give more.
        if (!always && status_ == AuthorizationStatus::authorizedAlways) status_ = AuthorizationStatus::authorizedWhenInUse;
    }
    return enabled_ ? status_ : AuthorizationStatus::denied;
}

void SimulatedWorld::reset() {
    std::lock_guard lock(mutex_);
    // These values repeat the member initialisers in the header and have to change together with
    // them.
    coordinate_ = {41.0369, 28.9850};
    altitude_ = 40;
    enabled_ = true;
    unknown_ = false;
    status_ = AuthorizationStatus::notDetermined;
    answer_ = AuthorizationStatus::authorizedWhenInUse;
}

// --- The manager -------------------------------------------------------------------------

struct LocationManager::Core : std::enable_shared_from_this<LocationManager::Core> {
    LocationManager* owner = nullptr;
    mutable std::mutex mutex;
    LocationManagerDelegate* delegate = nullptr;
    double accuracy = 10;
    double filter = 0;
    bool updating = false;
    bool once = false;
    // Goes up with each new run and each stop. Start, stop, start gives 1, 2, 3: a round queued
    // under 1 finds 3 and quits, where otherwise two loops would run side by side.
    int generation = 0;
    // The filter measures from the last position sent, not the last one read, so small moves add
    // up: with a filter of 10 m, steps of 4 m in a straight line are sent at the third, 12 m away.
    std::optional<Location> lastSent;

    // Delegate calls on the main queue, while the manager lives.
    template <class F>
    void tell(F f) {
        dispatch::Queue::main().asyncAfter(0, [weak = weak_from_this(), f] {
            auto core = weak.lock();
            if (!core) return;
            // The delegate is looked up at delivery, so clearing it drops messages still queued.
            // The lock is released before the call because the delegate may call the manager,
            // whose methods take this same non-recursive mutex.
            LocationManagerDelegate* d;
            {
                std::lock_guard lock(core->mutex);
                d = core->delegate;
            }
            if (d) f(*d, *core->owner);
        });
    }

    void tellStatus(AuthorizationStatus status) {
        tell([status](LocationManagerDelegate& d, LocationManager& m) { d.didChangeAuthorization(m, status); });
    }

    void update(int gen) {
        {
            std::lock_guard lock(mutex);
            if (!updating || generation != gen) return;
        }
        auto& world = SimulatedWorld::shared();
        if (!permitted(world.authorizationStatus())) {
            tell([](LocationManagerDelegate& d, LocationManager& m) {
                d.didFailWithError(m, {LocationError::Code::denied, "Location access is not allowed"});
            });
            stopUpdates();
            return;
        }
        // Unlike a denial, an unknown position does not end the run: the failure is reported and
        // the next round tries again.
        if (world.positionUnknown()) {
            tell([](LocationManagerDelegate& d, LocationManager& m) {
                d.didFailWithError(m, {LocationError::Code::locationUnknown, "The position is not known"});
            });
        } else {
            Location here = world.position();
            // Reports the requested accuracy as the one achieved, but no finer than 5 m: the
            // default 10 stays 10, while 1 becomes 5.
            here.horizontalAccuracy = std::max(5.0, accuracy);
            bool send;
            bool stopAfter;
            {
                std::lock_guard lock(mutex);
                send = !lastSent || filter <= 0 || distance(lastSent->coordinate, here.coordinate) >= filter;
                if (send) lastSent = here;
                stopAfter = once;
            }
            if (send) {
                tell([here](LocationManagerDelegate& d, LocationManager& m) { d.didUpdateLocations(m, {here}); });
            }
            // Stopping waits until the block above has released the mutex, since stopUpdates locks
            // it again; returning here skips queuing another round.
            if (stopAfter) {
                stopUpdates();
                return;
            }
        }
        dispatch::Queue::main().asyncAfter(kUpdateInterval, [weak = weak_from_this(), gen] {
            if (auto core = weak.lock()) core->update(gen);
        });
    }

    void startUpdates(bool single) {
        int gen;
        {
            std::lock_guard lock(mutex);
            // A plain start during a run is ignored, which keeps a single loop. A single request
            // instead takes over with a new generation, and the old loop's next round quits.
            if (updating && !single) return;
            updating = true;
            once = single;
            gen = ++generation;
        }
        // The first position comes a moment after the start.
        dispatch::Queue::main().asyncAfter(0, [weak = weak_from_this(), gen] {
            if (auto core = weak.lock()) core->update(gen);
        });
    }

    void stopUpdates() {
        std::lock_guard lock(mutex);
        updating = false;
        ++generation;
    }
};

// Core has to be owned by a shared_ptr before weak_from_this can give its blocks a usable pointer.
LocationManager::LocationManager() : core_(std::make_shared<Core>()) { core_->owner = this; }

LocationManager::~LocationManager() { core_->stopUpdates(); }

bool LocationManager::locationServicesEnabled() { return SimulatedWorld::shared().servicesEnabled(); }

AuthorizationStatus LocationManager::authorizationStatus() const { return SimulatedWorld::shared().authorizationStatus(); }

void LocationManager::setDelegate(LocationManagerDelegate* delegate) {
    {
        std::lock_guard lock(core_->mutex);
        core_->delegate = delegate;
    }
    // The status is fixed now but the receiver is looked up later: a delegate replaced before the
    // block runs leaves this message to its successor.
    if (delegate) core_->tellStatus(authorizationStatus());
}

LocationManagerDelegate* LocationManager::delegate() const {
    std::lock_guard lock(core_->mutex);
    return core_->delegate;
}

void LocationManager::requestWhenInUseAuthorization() {
    auto before = authorizationStatus();
    auto after = SimulatedWorld::shared().ask(false);
    // Only a real change is told: undecided to when-in-use is, a repeated request is not.
    if (after != before) core_->tellStatus(after);
}

void LocationManager::requestAlwaysAuthorization() {
    auto before = authorizationStatus();
    auto after = SimulatedWorld::shared().ask(true);
    if (after != before) core_->tellStatus(after);
}

double LocationManager::desiredAccuracy() const {
    std::lock_guard lock(core_->mutex);
    return core_->accuracy;
}

void LocationManager::setDesiredAccuracy(double metres) {
    std::lock_guard lock(core_->mutex);
    core_->accuracy = metres;
}

double LocationManager::distanceFilter() const {
    std::lock_guard lock(core_->mutex);
    return core_->filter;
}

void LocationManager::setDistanceFilter(double metres) {
    std::lock_guard lock(core_->mutex);
    core_->filter = metres;
}

std::optional<Location> LocationManager::location() const {
    auto& world = SimulatedWorld::shared();
    // Reads the world directly, so it answers without updates running and ignores the distance
    // filter.
    if (!permitted(world.authorizationStatus()) || world.positionUnknown()) return std::nullopt;
    return world.position();
}

void LocationManager::startUpdatingLocation() { core_->startUpdates(false); }

void LocationManager::stopUpdatingLocation() { core_->stopUpdates(); }

void LocationManager::requestLocation() { core_->startUpdates(true); }

}  // namespace location
