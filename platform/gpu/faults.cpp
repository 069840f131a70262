/*
 * Keeps one atomic count per Fault, raised by FaultInjection's constructor and lowered by its
 * destructor, so a fault stays on until the last overlapping injection ends.
 */
#include "platform/gpu/faults.h"

#include <array>
#include <atomic>

namespace gpu {

namespace {
constexpr std::size_t faultKinds = static_cast<std::size_t>(Fault::cacheTexture) + 1;
std::array<std::atomic<int>, faultKinds> counts{};
std::atomic<int>& slot(Fault f) { return counts[static_cast<std::size_t>(f)]; }
}  // namespace

FaultInjection::FaultInjection(Fault fault) : fault_(fault) { ++slot(fault_); }
FaultInjection::~FaultInjection() { --slot(fault_); }
bool isFaultInjected(Fault fault) { return slot(fault).load() > 0; }

}  // namespace gpu
