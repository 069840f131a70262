/*
 * Drives a location manager against one simulated world shared by the whole process, with time
 * moved by hand. A test sets the world's permission answer, services or position, attaches a
 * recorder as delegate, then drains or advances the clock so that pending callbacks arrive before
 * it checks the recorder's lists. Because the world outlives a test, it is reset before and after
 * each one.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/location/location_manager.h"

namespace {

using location::AuthorizationStatus;

// Keeps what the manager reports in order of arrival. Batches of locations are flattened into one
// list, so two callbacks with one position each look the same here as one callback with two.
// Status changes must arrive on the main thread.
struct Recorder : location::LocationManagerDelegate {
    std::vector<AuthorizationStatus> statuses;
    std::vector<location::Location> locations;
    std::vector<location::LocationError::Code> errors;
    void didChangeAuthorization(location::LocationManager&, AuthorizationStatus s) override {
        EXPECT_TRUE(dispatch::isMainThread());
        statuses.push_back(s);
    }
    void didUpdateLocations(location::LocationManager&, const std::vector<location::Location>& l) override {
        locations.insert(locations.end(), l.begin(), l.end());
    }
    void didFailWithError(location::LocationManager&, const location::LocationError& e) override { errors.push_back(e.code); }
};

class Location : public ::testing::Test {
protected:
    void SetUp() override { location::SimulatedWorld::shared().reset(); }
    void TearDown() override { location::SimulatedWorld::shared().reset(); }
    dispatch::ManualClock clock;
};

TEST_F(Location, PermissionDecidesWhetherTheLocationIsKnown) {
    struct Case {
        AuthorizationStatus answer;
        bool servicesOn;
        AuthorizationStatus after;
        bool known;
    } cases[] = {
        {AuthorizationStatus::authorizedWhenInUse, true, AuthorizationStatus::authorizedWhenInUse, true},
        {AuthorizationStatus::authorizedAlways, true, AuthorizationStatus::authorizedWhenInUse, true},  // asked for less
        {AuthorizationStatus::denied, true, AuthorizationStatus::denied, false},
        {AuthorizationStatus::authorizedWhenInUse, false, AuthorizationStatus::denied, false},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the test, not once per row, so the world is reset here too;
        // otherwise one row's answer and status would carry over into the next.
        location::SimulatedWorld::shared().reset();
        location::SimulatedWorld::shared().setAuthorizationAnswer(c.answer);
        location::SimulatedWorld::shared().setServicesEnabled(c.servicesOn);
        location::LocationManager manager;
        Recorder recorder;
        manager.setDelegate(&recorder);
        EXPECT_FALSE(manager.location());
        manager.requestWhenInUseAuthorization();
        manager.requestWhenInUseAuthorization();  // asked once only
        clock.drain();
        EXPECT_EQ(manager.authorizationStatus(), c.after);
        EXPECT_EQ(recorder.statuses.back(), c.after);
        EXPECT_LE(recorder.statuses.size(), 2u);
        EXPECT_EQ(manager.location().has_value(), c.known);
    }
}

TEST_F(Location, UpdatesFollowThePhoneBeyondTheDistanceFilter) {
    location::SimulatedWorld::shared().setAuthorizationStatus(AuthorizationStatus::authorizedWhenInUse);
    location::SimulatedWorld::shared().moveTo(52.5200, 13.4050, 34);
    location::LocationManager manager;
    Recorder recorder;
    manager.setDelegate(&recorder);
    manager.setDistanceFilter(100);
    manager.startUpdatingLocation();
    clock.drain();
    ASSERT_EQ(recorder.locations.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.locations[0].coordinate.latitude, 52.52);
    EXPECT_DOUBLE_EQ(recorder.locations[0].altitude, 34);

    // A degree of latitude is about 111.2 km, so 0.0001 degrees stays under the 100 m filter,
    // while the later step from 52.52 to 52.53 gives the 1112 m checked below.
    location::SimulatedWorld::shared().moveTo(52.5201, 13.4050, 34);  // about 11 m: filtered out
    clock.advance(1.0);
    EXPECT_EQ(recorder.locations.size(), 1u);
    location::SimulatedWorld::shared().moveTo(52.5300, 13.4050, 34);  // about 1.1 km
    clock.advance(1.0);
    ASSERT_EQ(recorder.locations.size(), 2u);
    EXPECT_NEAR(location::distance(recorder.locations[0].coordinate, recorder.locations[1].coordinate), 1112, 2);

    location::SimulatedWorld::shared().setPositionUnknown(true);
    clock.advance(1.0);
    EXPECT_EQ(recorder.errors, (std::vector{location::LocationError::Code::locationUnknown}));
    manager.stopUpdatingLocation();
    location::SimulatedWorld::shared().setPositionUnknown(false);
    location::SimulatedWorld::shared().moveTo(48.8566, 2.3522, 35);
    // The phone has moved hundreds of kilometres, far past the filter, so an unchanged count shows
    // that stopping is what holds the updates back.
    clock.advance(3.0);
    EXPECT_EQ(recorder.locations.size(), 2u);

    // One position on request, then nothing more.
    manager.requestLocation();
    // Two positions came before, so exactly three after three seconds means the request delivered
    // one and did not restart the updates.
    clock.advance(3.0);
    ASSERT_EQ(recorder.locations.size(), 3u);
    EXPECT_DOUBLE_EQ(recorder.locations[2].coordinate.latitude, 48.8566);
}

}  // namespace
