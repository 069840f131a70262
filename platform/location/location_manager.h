// Location: where the simulated phone is, and the user's permission to know.
//
// The world is SimulatedWorld: a position (settable, moving it sends
// updates), whether location services are on, and the answer the simulated
// user gives when asked for permission. A LocationManager asks for
// permission, answers its last known location (only while permitted), and
// while updating tells its delegate of new positions on the main queue, at
// most once a second of the program clock and only after the phone moved
// further than the distance filter.
//
// Left out: heading, regions and beacons, visits, significant-change updates.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/field.h"

namespace location {

enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorizedAlways = 3, authorizedWhenInUse = 4 };

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

struct Location {
    Coordinate coordinate;
    double altitude = 0;             // metres above sea level
    double horizontalAccuracy = 5;   // metres
    double verticalAccuracy = 3;
    double course = -1;              // degrees, -1 when unknown
    double speed = -1;               // metres per second, -1 when unknown
    double timestamp = 0;            // seconds since 1970
};

// Great-circle distance in metres.
double distance(const Coordinate& a, const Coordinate& b);

struct LocationError {
    enum class Code { locationUnknown, denied };
    Code code = Code::locationUnknown;
    std::string message;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didChangeAuthorization(LocationManager&, AuthorizationStatus) {}
    virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void didFailWithError(LocationManager&, const LocationError&) {}
};

class SimulatedWorld {
public:
    static SimulatedWorld& shared();

    Location position() const;  // timestamp: now
    void moveTo(double latitude, double longitude, double altitude = 0);
    bool servicesEnabled() const { return enabled_; }
    void setServicesEnabled(bool enabled) { enabled_ = enabled; }
    // Where the position is not known (indoors): updates fail.
    void setPositionUnknown(bool unknown) { unknown_ = unknown; }
    bool positionUnknown() const { return unknown_; }

    AuthorizationStatus authorizationStatus() const;
    // The answer the user gives to a request (when-in-use unless set).
    void setAuthorizationAnswer(AuthorizationStatus answer) { answer_ = answer; }
    // Settles the permission as if asked before (tests).
    void setAuthorizationStatus(AuthorizationStatus status);
    void reset();

private:
    friend class LocationManager;
    SimulatedWorld() = default;
    AuthorizationStatus ask(bool always);
    mutable std::mutex mutex_;  // the position, and the permission as asked
    Coordinate coordinate_{41.0369, 28.9850};
    double altitude_ = 40;
    AuthorizationStatus status_ = AuthorizationStatus::notDetermined;
    foundation::Field<bool> enabled_{true};
    foundation::Field<bool> unknown_{false};
    foundation::Field<AuthorizationStatus> answer_{AuthorizationStatus::authorizedWhenInUse};
};

class LocationManager {
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool locationServicesEnabled();
    AuthorizationStatus authorizationStatus() const;

    // Non-owning; the delegate is told the current permission on the main
    // queue when set, and of every change after.
    void setDelegate(LocationManagerDelegate* delegate);
    LocationManagerDelegate* delegate() const;

    // Asks the user once; later requests change nothing.
    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();

    double desiredAccuracy() const;
    void setDesiredAccuracy(double metres);
    double distanceFilter() const;  // metres; 0: every update
    void setDistanceFilter(double metres);

    // The last position known, while permitted; none otherwise.
    std::optional<Location> location() const;
    void startUpdatingLocation();
    void stopUpdatingLocation();
    // One position, then updates stop.
    void requestLocation();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace location
