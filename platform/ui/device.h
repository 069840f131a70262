// Screen, device and process facts, all read from the simulated device
// profile (foundation::deviceProfile) and settable in tests through it or
// through the setters here, which write the profile back.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/device_profile.h"
#include "platform/ui/geometry.h"

namespace ui {

class Screen {
public:
    static Screen& main();

    // Points, following the interface orientation (landscape swaps).
    Rect bounds() const;
    // Portrait bounds, whatever the orientation.
    Rect nativeBounds() const;
    double scale() const;
    double brightness() const;
    // Clamped to 0 ... 1; posts brightnessDidChange.
    void setBrightness(double brightness);

    static constexpr const char* brightnessDidChangeNotification = "ScreenBrightnessDidChangeNotification";

private:
    Screen() = default;
};

enum class DeviceOrientation { unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeLeft = 3, landscapeRight = 4,
                               faceUp = 5, faceDown = 6 };

class Device {
public:
    static Device& current();

    std::string name() const;   // "iPhone" / "iPad"
    std::string model() const;  // the same, as a model family
    std::string systemName() const;
    std::string systemVersion() const;
    std::string machineIdentifier() const;
    foundation::UserInterfaceIdiom userInterfaceIdiom() const;
    bool isMultitaskingSupported() const { return true; }

    DeviceOrientation orientation() const { return orientation_; }
    // The device turns: posts orientationDidChange and lets the application
    // rotate its interface where allowed.
    void setOrientation(DeviceOrientation orientation);
    static bool isLandscape(DeviceOrientation o) {
        return o == DeviceOrientation::landscapeLeft || o == DeviceOrientation::landscapeRight;
    }

    // While monitoring is off the level reads -1 and the state unknown.
    bool isBatteryMonitoringEnabled() const { return batteryMonitoring_; }
    void setBatteryMonitoringEnabled(bool enabled) { batteryMonitoring_ = enabled; }
    float batteryLevel() const;
    foundation::BatteryState batteryState() const;

    // Back to portrait with battery monitoring off (tests).
    void reset();

    static constexpr const char* orientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

private:
    Device() = default;
    DeviceOrientation orientation_ = DeviceOrientation::portrait;
    bool batteryMonitoring_ = false;
};

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

class ProcessInfo {
public:
    static ProcessInfo& shared();

    std::uint64_t physicalMemory() const;
    unsigned processorCount() const;
    OperatingSystemVersion operatingSystemVersion() const;
    bool isOperatingSystemAtLeast(OperatingSystemVersion version) const;
    foundation::ThermalState thermalState() const;
    // Writes the profile and posts thermalStateDidChange (object: this
    // process information) when the state changes.
    void setThermalState(foundation::ThermalState state);
    // The process environment the program sees (the profile's).
    std::string environmentValue(const std::string& name) const;

    static constexpr const char* thermalStateDidChangeNotification = "ProcessInfoThermalStateDidChangeNotification";

private:
    ProcessInfo() = default;
};

// The accessibility setting Reduce Transparency: blurs and see-through
// materials give way to plain backgrounds (the device profile's).
bool isReduceTransparencyEnabled();

// The user's preferred languages, most preferred first ("fr-CA", "en").
// From the profile's environment (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG),
// else the process environment; "C" and "POSIX" name no language. Tests set
// the list directly.
std::vector<std::string> preferredLanguages();
void setPreferredLanguages(std::vector<std::string> languages);
void clearPreferredLanguagesOverride();

}  // namespace ui
