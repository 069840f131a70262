/*
 * Describes the world the cameras see and converts between depth, lens position and view shift.
 * Objects and chart patches are built on first use and then only read, so they need no lock. The
 * light and the motion switch sit behind one mutex, while orientation and heading are kept by
 * SimulatedMotion. resetForTesting therefore has to restore both places.
 */
#include "platform/capture/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/motion/motion_manager.h"

namespace capture::scene {

namespace {

constexpr double kClosestFocus = 0.1;  // metres at lens position 0
constexpr double kPi = 3.14159265358979323846;
// The wall's distance in world units: the wide lens's 69.4 degree field
// spans its field width (1) there.
constexpr double kWallDistance = 0.7217;

// Takes an 8-bit value and returns linear light from 0 to 1: 243 gives about 0.90 and 52 about
// 0.034.
float srgbToLinear(int v) {
    double c = v / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Each accessor locks for one field only, so two getters in a row may straddle a change.
struct Settings {
    std::mutex mutex;
    TemperatureAndTint illuminant{5000, 0};
    double lightLevel = 1;
    bool motion = true;
};

Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace

const std::vector<SceneObject>& objects() {
    // The wall must stay first, because object() returns the front entry for a name it does not
    // find.
    static const std::vector<SceneObject> list = {
        {"wall", 3.0, {-1, -1, 2, 2}},
        {"ball", 1.8, {-0.07, 0.05, 0.06, 0.06}},
        {"figure", 1.0, {0.085, -0.092, 0.15, 0.282}},
        {"block", 0.4, {-0.26, 0.0, 0.14, 0.14}},
    };
    return list;
}

const SceneObject& object(const std::string& name) {
    for (const auto& o : objects()) {
        if (o.name == name) return o;
    }
    return objects().front();
}

float lensPositionForDepth(double metres) {
    // Written as a negation so that NaN, like zero and negative depths, gives 1, the infinity end.
    if (!(metres > 0)) return 1;
    // The block at 0.4 m gives 0.75 and the figure at 1 m gives 0.9; anything nearer than 0.1 m is
    // held at 0.
    return float(std::clamp(1.0 - kClosestFocus / metres, 0.0, 1.0));
}

double depthForLensPosition(float lensPosition) {
    double p = std::clamp<double>(lensPosition, 0.0, 1.0);
    // Position 1 would divide by zero, so infinity is returned explicitly. Position 0.75 gives
    // back 0.4 m.
    return p >= 1.0 ? INFINITY : kClosestFocus / (1.0 - p);
}

double fieldWidth(Lens lens) {
    // Widths are relative to the wide lens: telephoto sees a third of its view, so things appear
    // three times as large.
    switch (lens) {
    case Lens::ultraWide: return 2.0;
    case Lens::wide: return 1.0;
    case Lens::telephoto: return 1.0 / 3.0;
    case Lens::front: return 0.9;
    }
    return 1.0;
}

const std::vector<ChartPatch>& chartPatches() {
    static const std::vector<ChartPatch> patches = [] {
        // Reflectances of a common 24-patch chart, as 8-bit sRGB.
        static const int rgb[24][3] = {
            {115, 82, 68},   {194, 150, 130}, {98, 122, 157},  {87, 108, 67},   {133, 128, 177}, {103, 189, 170},
            {214, 126, 44},  {80, 91, 166},   {193, 90, 99},   {94, 60, 108},   {157, 188, 64},  {224, 163, 46},
            {56, 61, 150},   {70, 148, 73},   {175, 54, 60},   {231, 199, 31},  {187, 86, 149},  {8, 133, 161},
            {243, 243, 242}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85},    {52, 52, 52},
        };
        std::vector<ChartPatch> out;
        // Patches repeat every 0.046 units, so the chart spans x from -0.26 to 0.01 and y from
        // -0.22 to -0.042. That leaves it clear of the figure's bounds, which start at x 0.085,
        // and the block's, which start at y 0.
        const double size = 0.04, gap = 0.006, left = -0.26, top = -0.22;
        for (int i = 0; i < 24; ++i) {
            // Patch 7 is row 1, column 1, and lands at (-0.214, -0.174).
            int row = i / 6, col = i % 6;
            out.push_back({{left + col * (size + gap), top + row * (size + gap), size, size},
                           srgbToLinear(rgb[i][0]),
                           srgbToLinear(rgb[i][1]),
                           srgbToLinear(rgb[i][2])});
        }
        return out;
    }();
    return patches;
}

TemperatureAndTint illuminant() {
    std::lock_guard lock(settings().mutex);
    return settings().illuminant;
}

void setIlluminant(TemperatureAndTint light) {
    std::lock_guard lock(settings().mutex);
    settings().illuminant = light;
}

double lightLevel() {
    std::lock_guard lock(settings().mutex);
    return settings().lightLevel;
}

void setLightLevel(double level) {
    std::lock_guard lock(settings().mutex);
    // Negative levels become 0, and so does NaN, because of the argument order of max.
    settings().lightLevel = std::max(0.0, level);
}

bool motionEnabled() {
    std::lock_guard lock(settings().mutex);
    return settings().motion;
}

void setMotionEnabled(bool enabled) {
    std::lock_guard lock(settings().mutex);
    settings().motion = enabled;
}

// The phone's pose is the motion area's: a phone turned left (its top to the
// left, as landscape right video expects) reads as that orientation here.
VideoOrientation heldOrientation() {
    // Left and right cross over between the two enums, and setHeldOrientation crosses them the
    // same way, so a value set there reads back unchanged. Any other pose counts as portrait.
    switch (motion::SimulatedMotion::shared().orientation()) {
    case motion::DeviceOrientation::portraitUpsideDown: return VideoOrientation::portraitUpsideDown;
    case motion::DeviceOrientation::landscapeLeft: return VideoOrientation::landscapeRight;
    case motion::DeviceOrientation::landscapeRight: return VideoOrientation::landscapeLeft;
    default: return VideoOrientation::portrait;
    }
}

void setHeldOrientation(VideoOrientation orientation) {
    auto& pose = motion::SimulatedMotion::shared();
    switch (orientation) {
    case VideoOrientation::portrait: pose.hold(motion::DeviceOrientation::portrait); break;
    case VideoOrientation::portraitUpsideDown: pose.hold(motion::DeviceOrientation::portraitUpsideDown); break;
    case VideoOrientation::landscapeRight: pose.hold(motion::DeviceOrientation::landscapeLeft); break;
    case VideoOrientation::landscapeLeft: pose.hold(motion::DeviceOrientation::landscapeRight); break;
    }
}

double heading() { return motion::SimulatedMotion::shared().heading(); }

void setHeading(double degrees) {
    motion::SimulatedMotion::shared().setHeading(std::clamp(degrees, -kMaxHeading, kMaxHeading));
}

double headingShift(double degrees) {
    // Clamped again because the argument need not come from setHeading; the tangent grows without
    // bound towards 90 degrees. A heading of 10 gives about 0.127 units and 45 gives 0.7217.
    return kWallDistance * std::tan(std::clamp(degrees, -kMaxHeading, kMaxHeading) * kPi / 180);
}

void resetForTesting() {
    {
        std::lock_guard lock(settings().mutex);
        // These values repeat the initialisers in Settings and must be changed together with them.
        settings().illuminant = {5000, 0};
        settings().lightLevel = 1;
        settings().motion = true;
    }
    setHeldOrientation(VideoOrientation::portrait);
    setHeading(0);
}

Point ballCentre(double t) {
    // The centre at rest is (-0.04, 0.08). The swing takes 4 seconds: x is -0.01 at t = 1 and
    // -0.07 at t = 3. The motion switch is not read here, so t alone decides the position.
    const auto& b = object("ball").bounds;
    double cx = b.x() + b.width() / 2, cy = b.y() + b.height() / 2;
    return {cx + 0.03 * std::sin(2 * kPi * t / 4.0), cy};
}

}  // namespace capture::scene
