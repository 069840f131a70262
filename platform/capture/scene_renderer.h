// The scene renderer: makes a camera frame from the state of a device.
//
//   brightness  reflectance x light x ISO x exposure duration / 2 (linear)
//   colour      the sensor sees the scene's light; the white-balance gains
//               scale each channel, so gains made for another light tint it
//   focus       each surface is blurred by how far its depth is, in
//               dioptres, from the depth the lens position focuses on
//   zoom        a crop of the centre, 1 / zoom of the field
//   torch       adds light that falls off with the square of the distance
//
// Frames are BGRA with sRGB encoding and a little seeded sensor noise (the
// same view always gives the same frame). The renderer also makes the depth
// map of the same view, RAW sensor data (a Bayer mosaic, or linear RGB) and
// the figure's mattes. Work is spread over a pool of threads.
#pragma once

#include <cstdint>

#include "platform/capture/capture_types.h"
#include "platform/capture/scene.h"
#include "platform/pix/pixel_buffer.h"

namespace capture {

struct CameraView {
    Lens lens = Lens::wide;
    double zoom = 1;                 // digital, within the lens's field
    double time = 0;                 // scene time, seconds (the ball, the shake)
    std::uint64_t frameNumber = 0;   // seeds the noise
    double exposureDuration = 1.0 / 60;
    float iso = 100;
    WhiteBalanceGains gains;
    float lensPosition = 1;
    float torchLevel = 0;
    // The buffer's orientation, how the phone is held, and mirroring.
    VideoOrientation orientation = VideoOrientation::landscapeRight;
    VideoOrientation held = VideoOrientation::landscapeRight;
    bool mirrored = false;
    double heading = 0;  // degrees the phone is turned about the vertical (scene::heading)
    VideoStabilizationMode stabilization = VideoStabilizationMode::off;
    bool noise = true;
};

// Linear output per unit of reflectance under the set's normal light.
double exposureScale(const CameraView& view);

// A BGRA frame of the buffer's size. Buffers of other formats are left alone.
void renderFrame(const CameraView& view, pix::PixelBuffer& out);

// The distance (depthFloat16/32) or its inverse (disparityFloat16/32) of the
// nearest surface at each pixel. Unfiltered maps have holes (NaN) along the
// edges of objects, as a depth sensor does; filtered ones are filled.
void renderDepth(const CameraView& view, pix::PixelBuffer& out, bool filtered);

// Sensor data without white balance: bayerRGGB14 (black level 512, white
// level 16383) or linearRGBA16 (0 to 65535 linear).
void renderRaw(const CameraView& view, pix::PixelBuffer& out);
inline constexpr int kRawBlackLevel = 512;
inline constexpr int kRawWhiteLevel = 16383;

enum class MatteKind { portrait, hair, skin, teeth, glasses };
// The figure's coverage (oneComponent8) at each pixel.
void renderMatte(const CameraView& view, MatteKind matte, pix::PixelBuffer& out);

// Device points are in the sensor's landscape frame: (0, 0) top left,
// (1, 1) bottom right of a frame of `sensor` dimensions.
// Mean luminance of reflectance x light (no exposure, no gains) in a square
// of `size` (fraction of the frame width) around the point.
double meterLuminance(const CameraView& view, Dimensions sensor, Point devicePoint, double size);
// Distance of the nearest surface at the point, metres.
double depthAt(const CameraView& view, Dimensions sensor, Point devicePoint);

// Where a world point lands in a buffer of `buffer` dimensions rendered
// with the view (pixel coordinates, may lie outside), and the reverse.
Point bufferPointForWorld(const CameraView& view, Dimensions buffer, Point world);
Point worldPointForBuffer(const CameraView& view, Dimensions buffer, Point pixel);

}  // namespace capture
