// The real-time bound of a test's wait. A test waits for an event (a queue
// idle, a save landed), not for a time: the bound only ends a wait that a
// fault left hanging, so that the failure names the wait. A loaded machine
// or a checked build runs many times slower than an idle one, and a bound
// near what an idle machine takes fails a working build; this one is far
// past any wait that ends.
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr double kHangGuardSeconds = 600;

// Takes `step` until `done` holds, within the bound; whether it holds.
template <class Done, class Step>
bool stepUntil(Done&& done, Step&& step) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangGuardSeconds);
    while (!done() && std::chrono::steady_clock::now() < giveUp) step();
    return done();
}

// How long held work waits for the test to let it go, however the test ends.
inline constexpr std::chrono::seconds kHoldBound{static_cast<long>(kHangGuardSeconds)};

}  // namespace testsupport
