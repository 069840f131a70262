/*
 * Answers questions about the screen, device, process and preferred languages, mostly by fetching
 * the device profile anew on each call, so a changed profile shows at once. Setters that touch the
 * profile change a copy, write it back and then post their notification, so observers already read
 * the new value. Device keeps its orientation and battery monitoring flag itself, outside the
 * profile. Preferred languages come from an override, else from environment variables turned into
 * language tags.
 */
#include "platform/ui/device.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/dispatch/notification_center.h"
#include "platform/ui/application.h"

namespace ui {

// ---- Screen

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::nativeBounds() const {
    auto p = foundation::deviceProfile();
    return {0, 0, p.screenWidth, p.screenHeight};
}

Rect Screen::bounds() const {
    Rect r = nativeBounds();
    auto o = Application::shared().interfaceOrientation();
    // Follows the interface, not the device: a 390 by 844 screen becomes 844 by 390 only once the
    // application's interface is in landscape.
    if (o == InterfaceOrientation::landscapeLeft || o == InterfaceOrientation::landscapeRight) return {0, 0, r.height(), r.width()};
    return r;
}

double Screen::scale() const { return foundation::deviceProfile().screenScale; }

double Screen::brightness() const { return foundation::deviceProfile().screenBrightness; }

void Screen::setBrightness(double brightness) {
    auto p = foundation::deviceProfile();
    // Clamped before the comparison, so asking for 1.5 at full brightness counts as no change and
    // posts nothing.
    double value = std::clamp(brightness, 0.0, 1.0);
    if (p.screenBrightness == value) return;
    p.screenBrightness = value;
    foundation::setDeviceProfile(p);
    dispatch::NotificationCenter::defaultCenter().post(brightnessDidChangeNotification, this);
}

// ---- Device

Device& Device::current() {
    static Device device;
    return device;
}

std::string Device::name() const {
    return userInterfaceIdiom() == foundation::UserInterfaceIdiom::pad ? "iPad" : "iPhone";
}
std::string Device::model() const { return name(); }
std::string Device::systemName() const { return foundation::deviceProfile().systemName; }
std::string Device::systemVersion() const { return foundation::deviceProfile().systemVersion; }
std::string Device::machineIdentifier() const { return foundation::deviceProfile().machineIdentifier; }
foundation::UserInterfaceIdiom Device::userInterfaceIdiom() const { return foundation::deviceProfile().idiom; }

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation_ == orientation) return;
    orientation_ = orientation;
    // The new orientation is stored before anyone is told, and observers hear of it before the
    // application is asked to react.
    dispatch::NotificationCenter::defaultCenter().post(orientationDidChangeNotification, this);
    Application::shared().deviceOrientationDidChange();
}

float Device::batteryLevel() const { return batteryMonitoring_ ? foundation::deviceProfile().batteryLevel : -1.0f; }

foundation::BatteryState Device::batteryState() const {
    return batteryMonitoring_ ? foundation::deviceProfile().batteryState : foundation::BatteryState::unknown;
}

// Writes the fields directly: no notification is posted and the application is not told of the
// turn.
void Device::reset() {
    orientation_ = DeviceOrientation::portrait;
    batteryMonitoring_ = false;
}

// ---- ProcessInfo

ProcessInfo& ProcessInfo::shared() {
    static ProcessInfo info;
    return info;
}

std::uint64_t ProcessInfo::physicalMemory() const { return foundation::deviceProfile().physicalMemory; }

// Comes from the host machine, not the profile. hardware_concurrency may return 0 when the count
// is unknown, hence the floor of 1.
unsigned ProcessInfo::processorCount() const { return std::max(1u, std::thread::hardware_concurrency()); }

// Reads up to three dot-separated numbers; parts that are absent stay 0 and anything after the
// third is ignored. "17.4" gives 17, then 4, and the loop ends with patch still 0. A piece that
// does not begin with a number reads as 0.
OperatingSystemVersion ProcessInfo::operatingSystemVersion() const {
    OperatingSystemVersion v;
    std::string text = foundation::deviceProfile().systemVersion;
    int* parts[3] = {&v.major, &v.minor, &v.patch};
    std::size_t at = 0;
    for (int* part : parts) {
        if (at >= text.size()) break;
        std::size_t end = text.find('.', at);
        std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        *part = std::atoi(piece.c_str());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return v;
}

bool ProcessInfo::isOperatingSystemAtLeast(OperatingSystemVersion want) const {
    auto v = operatingSystemVersion();
    // The first part that differs decides: 17.0 satisfies 16.9 because the minor numbers are not
    // compared once the majors differ.
    if (v.major != want.major) return v.major > want.major;
    if (v.minor != want.minor) return v.minor > want.minor;
    return v.patch >= want.patch;
}

foundation::ThermalState ProcessInfo::thermalState() const { return foundation::deviceProfile().thermalState; }

void ProcessInfo::setThermalState(foundation::ThermalState state) {
    auto p = foundation::deviceProfile();
    if (p.thermalState == state) return;
    p.thermalState = state;
    foundation::setDeviceProfile(p);
    dispatch::NotificationCenter::defaultCenter().post(thermalStateDidChangeNotification, this);
}

std::string ProcessInfo::environmentValue(const std::string& name) const {
    auto p = foundation::deviceProfile();
    if (auto it = p.environment.find(name); it != p.environment.end()) return it->second;
    // A variable that is not set reads the same as one set to an empty value.
    return {};
}

// ---- preferred languages

namespace {
// Empty optional means no override. An override holding an empty list still counts, and
// preferredLanguages then returns no languages.
std::optional<std::vector<std::string>>& languageOverride() {
    static std::optional<std::vector<std::string>> languages;
    return languages;
}

// "fr_CA.UTF-8" -> "fr-CA"; none for "C" / "POSIX" / empty.
std::optional<std::string> languageTag(std::string value) {
    // Encoding and modifier are cut off before the comparison, so "C.UTF-8" is also recognised as
    // naming no language. Without either mark the search returns npos and the whole value is kept.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    std::replace(value.begin(), value.end(), '_', '-');
    return value;
}

std::vector<std::string> languagesFrom(const std::function<std::string(const char*)>& lookup) {
    std::vector<std::string> out;
    std::string list = lookup("LANGUAGE");
    // LANGUAGE is a colon-separated list in order of preference: "fr_CA:en" gives fr-CA, then en.
    // Empty entries and "C" are skipped.
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(':', at);
        if (auto tag = languageTag(list.substr(at, end == std::string::npos ? std::string::npos : end - at)))
            out.push_back(*tag);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (!out.empty()) return out;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // These variables hold one locale each, so the first that names a language is the whole
        // answer; one that is unset or "C" passes on to the next.
        if (auto tag = languageTag(lookup(name))) return {*tag};
    }
    return {};
}
}  // namespace

std::vector<std::string> preferredLanguages() {
    if (languageOverride()) return *languageOverride();
    auto env = foundation::deviceProfile().environment;
    auto fromProfile = languagesFrom([&](const char* name) {
        auto it = env.find(name);
        return it == env.end() ? std::string() : it->second;
    });
    // The profile wins as soon as it names one language; the two environments are never mixed.
    if (!fromProfile.empty()) return fromProfile;
    return languagesFrom([](const char* name) {
        const char* v = std::getenv(name);
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        return v ? std::string(v) : std::string();
    });
}

void setPreferredLanguages(std::vector<std::string> languages) { languageOverride() = std::move(languages); }
void clearPreferredLanguagesOverride() { languageOverride().reset(); }

bool isReduceTransparencyEnabled() { return foundation::deviceProfile().reduceTransparency; }

}  // namespace ui
