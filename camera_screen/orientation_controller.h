// How the device is held, from the accelerometer: the interface stays in
// portrait and, turned to either landscape, the controls turn a quarter in
// place while the panels and pickers lay out for landscape. The same samples
// drive the tilt meter, a dot moving against a still ring over the preview.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/object.h"

namespace motion {
class MotionManager;
struct Acceleration;
struct AccelerometerData;
struct MotionError;
}  // namespace motion

namespace ui {
class ImageView;
}

namespace quorin {

class MainView;

class OrientationController final : public ui::Object {
public:
    // `screen` owns the controller and outlives it.
    explicit OrientationController(MainView& screen);
    ~OrientationController() override;

    // The tilt meter's two marks, centred in the preview container (the
    // turning one above the still one), and the motion manager.
    void install();
    // Accelerometer samples from the screen's appearance to its disappearance.
    void startUpdates();
    void stopUpdates();
    void setTiltMeterHidden(bool hidden);

    // One accelerometer sample: an error is printed and changes nothing.
    void handleAccelerometerData(const std::optional<motion::AccelerometerData>& data,
                                 const std::optional<motion::MotionError>& error, double threshold);
    // `orientation` is a device-orientation code (1 to 4).
    void rotatedWithOrinetation(int orientation);
    void applyOrientationLayout(bool landscape, bool listFlag, double angle, float priorityA, float priorityB);

    // The last clear device-orientation code (0 before the first).
    int orientationLast() const { return orientationLast_; }
    // The tilt meter's moving dot and its still ring (null before install).
    ui::ImageView* centerView() const { return centerView_.get(); }
    ui::ImageView* centerViewBack() const { return centerViewBack_.get(); }

private:
    // The dot and ring moved to a sample's place, after this turn.
    void moveTiltMarks(const motion::Acceleration& a, bool landscape);

    MainView& screen_;
    std::unique_ptr<motion::MotionManager> motionManager;
    std::shared_ptr<ui::ImageView> centerView_, centerViewBack_;
    int orientationLast_ = 0;
};

}  // namespace quorin
