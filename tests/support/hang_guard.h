// The real-time bound of a test's wait. A test waits for an event (a queue
// idle, a save landed), not for a time: the bound only ends a wait that a
// fault left hanging, so that the failure names the wait. A loaded machine
// or a checked build runs many times slower than an idle one, and a bound
// near what an idle machine takes fails a working build; this one is far
// past any wait that ends.
#pragma once

namespace testsupport {

inline constexpr double kHangGuardSeconds = 600;

}  // namespace testsupport
