// The synthetic scene the simulated cameras look at: a painted wall three
// metres away (a colour chart, grey and hue ramps, a line star, lettering,
// bricks at the edges), a portrait figure at one metre, a chequered block at
// 0.4 m and a striped ball at 1.8 m that swings slowly. The scene is lit by
// one light of a known colour temperature; a torch adds light that falls off
// with the square of the distance.
//
// World coordinates are metres-free units on the wall plane, y down, centred
// on the optical axis; the wide-angle camera held in landscape sees x in
// [-0.5, 0.5] and y in [-0.375, 0.375]. The lighting and motion settings
// are process-wide so tests can change them; resetForTesting puts them back.
#pragma once

#include <string>
#include <vector>

#include "platform/capture/capture_types.h"

namespace capture {

// Each camera looks at the scene through a lens of its own field of view.
enum class Lens { ultraWide, wide, telephoto, front };

struct SceneObject {
    std::string name;  // "wall", "ball", "figure", "block"
    double depth = 0;  // metres from the camera
    Rect bounds;       // world rectangle (the ball's at time 0)
};

namespace scene {

const std::vector<SceneObject>& objects();
const SceneObject& object(const std::string& name);

// Lens positions run from 0 (the closest focus, 0.1 m) to 1 (infinity),
// evenly in dioptres.
float lensPositionForDepth(double metres);
double depthForLensPosition(float lensPosition);

// Width of the scene, in world units, that a lens sees across its long side.
double fieldWidth(Lens lens);

// The 24 patches of the colour chart, row by row (the last row is neutral,
// white to black): world rectangles and reflectances (linear RGB).
struct ChartPatch {
    Rect bounds;
    float red, green, blue;
};
const std::vector<ChartPatch>& chartPatches();

// Lighting and motion.
TemperatureAndTint illuminant();
void setIlluminant(TemperatureAndTint light);
// 1 is the normal light of the set; exposure scales with it.
double lightLevel();
void setLightLevel(double level);
bool motionEnabled();
void setMotionEnabled(bool enabled);
// How the phone is held (the motion area's simulated pose): the sensor sees
// the world turned accordingly, and a connection with the same orientation
// shows it upright.
VideoOrientation heldOrientation();
void setHeldOrientation(VideoOrientation orientation);
// Which way the phone points about the vertical (the motion area's pose),
// degrees, positive turned right, kept within kMaxHeading either way. A turn
// about the camera moves the whole picture sideways (near and far objects
// alike) and brings in more of the wall at the edge.
inline constexpr double kMaxHeading = 45;
double heading();
void setHeading(double degrees);
// World units the view's centre moves along x for a heading.
double headingShift(double degrees);
void resetForTesting();

// Position of the swinging ball's centre at scene time t (seconds).
Point ballCentre(double t);

}  // namespace scene

}  // namespace capture
