// The rotation dial: the lower cap of a scale plate under a fixed pointer.
// A single finger dragged on the strip turns the plate about its centre;
// after each step that turned it the dial reports the plate's angle
// (`didRotate`), and when the finger lifts it says so (`didFinishedRotate`).
// With a rotation limit a step that would pass it sets the plate to the
// limit and reports nothing; a step towards or across zero is never clamped.
// Built once: later changes of `config` do not redraw it.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "crop/rotation_dial_config.h"
#include "crop/rotation_dial_plate.h"
#include "crop/rotation_dial_view_model.h"
#include "platform/ui/layers.h"
#include "platform/ui/view.h"

namespace quorin {

class RotationDial : public ui::View {
public:
    RotationDial(const ui::Rect& frame, DialConfig::Config config);
    explicit RotationDial(const ui::Rect& frame) : RotationDial(frame, DialConfig::Config{}) {}
    // A dial with no holder, plate or pointer and an unbound view model (as made from an archive).
    struct Unbuilt {};
    explicit RotationDial(Unbuilt);

    double pointerHeight = 8;
    double spanBetweenDialPlateAndPointer = 6;
    double pointerWidth = 8 * std::sqrt(2.0);
    std::function<void(CGAngle)> didRotate = [](CGAngle) {};
    std::function<void()> didFinishedRotate = [] {};
    DialConfig::Config config;
    CGAngle angleLimit = CGAngle::fromRadians(cropPi);
    double showRadiansLimit = cropPi;
    std::shared_ptr<RotationDialPlate> dialPlate;
    std::shared_ptr<ui::View> dialPlateHolder;
    std::shared_ptr<ui::ShapeLayer> pointer = std::make_shared<ui::ShapeLayer>();
    dispatch::ObserverToken rotationKVO;
    RotationDialViewModel viewModel;

    // Turns the plate by `step` unless the limit stops it; true when it turned.
    bool turnPlateWithinLimit(CGAngle step);
    // Sets the plate to an absolute angle (nothing beyond the limit).
    void setPlateAngle(CGAngle angle, bool animated);
    CGAngle currentPlateAngle() const;

    View* hitTest(ui::Point point, const ui::Event* event) override;
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;

private:
    void buildDial();
    void layOutPlate();
    void drawPointer();
    void applyOrientation();
    void bindViewModel();
    void trackTouches(const ui::Touches& touches);
    void applyRotationStep(CGAngle step);
};

}  // namespace quorin
