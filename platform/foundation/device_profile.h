// The simulated device: every device and platform fact the program asks for
// (model, OS version, screen, memory, thermal state, battery, which cameras
// exist) comes from one profile. The application picks a profile by the
// environment variable QUORIN_DEVICE (a profile name or a machine
// identifier); tests set one directly.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace foundation {

enum class ThermalState { nominal, fair, serious, critical };
enum class BatteryState { unknown, unplugged, charging, full };
enum class UserInterfaceIdiom { phone, pad };
// The user's answer to the app-tracking prompt, as the device would give it.
enum class TrackingAnswer { notDetermined, restricted, denied, authorized };

struct DeviceProfile {
    std::string name;               // "pro" / "dual" / "single" / ...
    std::string machineIdentifier;  // what uname's machine field holds, "iPhone15,3"
    std::map<std::string, std::string> environment;  // process environment seen by the program
    std::string systemName = "iOS";
    std::string systemVersion = "17.2";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
    double screenWidth = 430;   // points, portrait
    double screenHeight = 932;
    double screenScale = 3;
    double screenBrightness = 0.5;
    std::uint64_t physicalMemory = 6ull << 30;
    ThermalState thermalState = ThermalState::nominal;
    float batteryLevel = 0.8f;
    BatteryState batteryState = BatteryState::unplugged;
    // Cameras: the back wide-angle camera always exists.
    bool hasUltraWideCamera = true;
    bool hasTelephotoCamera = true;
    bool hasLiDAR = true;
    bool hasFrontCamera = true;
    bool hasTrueDepth = true;
    bool supportsProRAW = true;
    bool supportsProRes = true;
    bool supportsHDRVideo = true;  // 10-bit HDR video formats
    bool supports48MP = true;      // the back wide-angle camera offers 8064 x 6048 stills
    bool supportsMultiCam = true;  // several cameras may stream at once
    double telephotoZoom = 3;  // optical factor of the telephoto lens
    bool hasWatch = true;
    TrackingAnswer trackingAnswer = TrackingAnswer::denied;
    bool reduceTransparency = false;  // accessibility: no see-through materials
};

// Built-in profiles: "pro" (three back cameras and LiDAR, the default),
// "dual" (wide and ultra-wide), "single" (one back camera), "pad".
std::vector<DeviceProfile> builtInDeviceProfiles();

// The profile in force.
DeviceProfile deviceProfile();
void setDeviceProfile(const DeviceProfile& profile);
// Chooses a built-in profile by name or machine identifier; false when none fits.
bool setDeviceProfile(const std::string& nameOrIdentifier);

}  // namespace foundation
