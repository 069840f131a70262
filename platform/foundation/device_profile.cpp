/*
 * Holds one current profile behind a mutex, chosen at the first read unless a setter came earlier.
 * Names are looked up in the built-in list, which is built anew at each call, and readers receive
 * a copy, so changing it affects nobody else until it is set.
 */
#include "platform/foundation/device_profile.h"

#include <cstdlib>
#include <mutex>

namespace foundation {

std::vector<DeviceProfile> builtInDeviceProfiles() {
    // The member defaults describe this profile; the others state only where they differ. It must
    // stay first in the list, because chooseDefault takes the front one.
    DeviceProfile pro;
    pro.name = "pro";
    pro.machineIdentifier = "iPhone15,3";

    DeviceProfile dual;
    dual.name = "dual";
    dual.machineIdentifier = "iPhone14,5";
    dual.screenWidth = 390;
    dual.screenHeight = 844;
    // 4 x 2^30 = 4294967296 bytes; the ull suffix keeps the shift out of int, which could not hold
    // it.
    dual.physicalMemory = 4ull << 30;
    dual.hasTelephotoCamera = false;
    dual.hasLiDAR = false;
    dual.supportsProRAW = false;
    dual.supportsProRes = false;
    dual.supports48MP = false;

    DeviceProfile single;
    single.name = "single";
    single.machineIdentifier = "iPhone14,6";
    single.screenWidth = 375;
    single.screenHeight = 667;
    // Sizes are in points: 375 x 667 at scale 2 gives 750 x 1334 pixels.
    single.screenScale = 2;
    single.physicalMemory = 4ull << 30;
    single.hasUltraWideCamera = false;
    single.hasTelephotoCamera = false;
    single.hasLiDAR = false;
    single.hasTrueDepth = false;
    single.supportsProRAW = false;
    single.supportsProRes = false;
    single.supports48MP = false;
    single.supportsHDRVideo = false;
    single.supportsMultiCam = false;

    DeviceProfile pad;
    pad.name = "pad";
    pad.machineIdentifier = "iPad13,18";
    pad.idiom = UserInterfaceIdiom::pad;
    pad.screenWidth = 820;
    pad.screenHeight = 1180;
    pad.screenScale = 2;
    pad.hasTelephotoCamera = false;
    pad.hasLiDAR = false;
    pad.supportsProRAW = false;
    pad.supportsProRes = false;
    pad.supports48MP = false;
    pad.hasWatch = false;

    return {pro, dual, single, pad};
}

namespace {
std::mutex mutex;
bool chosen = false;
DeviceProfile current;

// Call with the mutex held. A name that fits no built-in profile leaves the first one in force.
void chooseDefault() {
    current = builtInDeviceProfiles().front();
    chosen = true;
    if (const char* name = std::getenv("QUORIN_DEVICE"); name && *name) {
        for (const auto& p : builtInDeviceProfiles()) {
            if (p.name == name || p.machineIdentifier == name) current = p;
        }
    }
}
}  // namespace

DeviceProfile deviceProfile() {
    std::lock_guard lock(mutex);
    if (!chosen) chooseDefault();
    return current;
}

void setDeviceProfile(const DeviceProfile& profile) {
    std::lock_guard lock(mutex);
    current = profile;
    chosen = true;
}

bool setDeviceProfile(const std::string& nameOrIdentifier) {
    for (const auto& p : builtInDeviceProfiles()) {
        if (p.name == nameOrIdentifier || p.machineIdentifier == nameOrIdentifier) {
            // The other overload takes the mutex, so this one must not hold it here. When no name
            // fits, the current profile stays as it was.
            setDeviceProfile(p);
            return true;
        }
    }
    return false;
}

}  // namespace foundation
