/*
 * Lays out a round scale plate inside a holder view, draws a pointer under it and turns the plate
 * as a finger moves. Touch points go to the view model, whose observed rotation angle comes back
 * as a step; the step is checked against the limit, added to the plate's transform and reported
 * through didRotate. That transform is the sole record of the current angle. Construction must lay
 * out the plate, then the pointer, then the orientation, and bind the view model last, because
 * each stage reads geometry left by the one before.
 */
#include "crop/rotation_dial.h"

#include "platform/ui/animation.h"

namespace quorin {

RotationDial::RotationDial(Unbuilt) : View(ui::Rect{}) {}

RotationDial::RotationDial(const ui::Rect& frame, DialConfig::Config dialConfig)
    : View(frame), config(std::move(dialConfig)) {
    if (config.rotationLimitType.limit) angleLimit = *config.rotationLimitType.limit;
    buildDial();
    bindViewModel();
}

void RotationDial::buildDial() {
    // The plate is a full circle that can reach far above the strip; clipping leaves its lower cap
    // in view.
    setClipsToBounds(true);
    setBackgroundColor(config.backgroundColor);
    if (dialPlateHolder) dialPlateHolder->removeFromSuperview();
    ui::Rect holderFrame = bounds();
    // A quarter turn swaps the sides: a 60 by 300 dial gets a 300 by 60 holder, which fills the
    // dial once turned.
    if (config.orientation == DialConfig::Orientation::right || config.orientation == DialConfig::Orientation::left)
        holderFrame.size = {bounds().height(), bounds().width()};
    dialPlateHolder = ui::make<ui::View>(holderFrame);
    addSubview(dialPlateHolder);
    layOutPlate();
    drawPointer();
    applyOrientation();
}

void RotationDial::layOutPlate() {
    const double W = dialPlateHolder->frame().width(), Ht = dialPlateHolder->frame().height();
    double m = config.margin, L = cropPi;
    if (config.angleShowLimitType.limit) {
        m = 0;
        L = config.angleShowLimitType.limit->radians;
    }
    showRadiansLimit = L;
    double H = Ht - m - pointerHeight - spanBetweenDialPlateAndPointer;
    // A cap of half-angle L on a circle of radius r is r - r cos L high; solved here for the
    // diameter. With L = 60° and a holder 64 high, H is 64 - 0 - 8 - 6 = 50 and D is 200. At L =
    // 180° the cap is the whole circle and D equals H.
    double D = 2 * H / (1 - std::cos(L));
    // The cap's chord is D sin L, about 173 in that example. In a narrower holder the radius is
    // taken from the width instead, and the cap gets lower.
    if (W < std::sin(L) * D) {
        const double r = 0.5 * W / std::sin(L);
        H = r - r * std::cos(L);
        D = 2 * r;
    }
    if (dialPlate) dialPlate->removeFromSuperview();
    // Puts the circle's bottom at m + H: in the example y is -150 and the bottom edge is at 50.
    dialPlate = ui::make<RotationDialPlate>(ui::Rect{(W - D) / 2, m - (D - H), D, D}, config);
    dialPlateHolder->addSubview(dialPlate);
}

void RotationDial::drawPointer() {
    if (!dialPlate) return;
    const double W = dialPlateHolder->bounds().width();
    // Read before any turn, while the frame is still the plate's own square and not the box around
    // a rotated one.
    const ui::Point tip{W / 2, dialPlate->frame().maxY() + spanBetweenDialPlateAndPointer};
    ui::Path path;
    path.moveTo(tip)
        .lineTo({W / 2 - pointerWidth / 2, tip.y + pointerHeight})
        .lineTo({W / 2 + pointerWidth / 2, tip.y + pointerHeight})
        .lineTo(tip)
        .close();
    pointer->setFillColor(config.indicatorColor);
    pointer->setFrame(dialPlateHolder->bounds());
    pointer->setPath(path);
    // The pointer lies below the plate's frame, so drawing it in the holder's
    // own layer (beneath its subviews) never hides it.
    dialPlateHolder->layer().addSublayer(pointer);
}

void RotationDial::applyOrientation() {
    double angle = 0;
    switch (config.orientation) {
    case DialConfig::Orientation::normal: return;
    case DialConfig::Orientation::right: angle = cropPi / 2; break;
    case DialConfig::Orientation::left: angle = -cropPi / 2; break;
    case DialConfig::Orientation::upsideDown: angle = cropPi; break;
    }
    dialPlateHolder->setTransform(ui::AffineTransform::rotation(angle));
    // Move the turned holder to the origin, keeping its size.
    const ui::Rect turned = dialPlateHolder->frame();
    dialPlateHolder->setCenter({turned.width() / 2, turned.height() / 2});
}

void RotationDial::bindViewModel() {
    rotationKVO = viewModel.rotationAngle.observe(0, [this](const auto& change) { applyRotationStep(change.newValue); });
    ui::Point centre{0, 0};
    if (dialPlate) {
        if (config.rotationCenterType.custom) {
            centre = *config.rotationCenterType.custom;
        } else {
            const ui::Rect b = dialPlate->bounds();
            // Converted after the holder has been turned, so the centre is in the dial's own
            // space, the same as the touch locations.
            centre = dialPlate->convertPoint({b.midX(), b.midY()}, this);
        }
    }
    RotationCalculator calculator;
    calculator.midPoint = centre;
    viewModel.rotationCal = calculator;
}

void RotationDial::applyRotationStep(CGAngle step) {
    // Compares the step alone: with a limit of 45° a step of 50° is dropped and the plate stays
    // put.
    if (config.rotationLimitType.limit && angleLimit < step) return;
    if (turnPlateWithinLimit(step)) didRotate(currentPlateAngle());
}

bool RotationDial::turnPlateWithinLimit(CGAngle step) {
    if (!dialPlate) return false;
    if (config.rotationLimitType.limit) {
        const CGAngle current = currentPlateAngle();
        // A positive product means the step leads away from zero. With a limit of 45° and the
        // plate at 40°, a step of 10° sets it to 45° and returns false; a step of -10° turns it to
        // 30°.
        if ((current * step).radians > 0 && std::fabs((step + current).radians) >= angleLimit.radians) {
            setPlateAngle(step.radians > 0 ? angleLimit : -angleLimit, false);
            return false;
        }
    }
    dialPlate->setTransform(dialPlate->transform().concatenating(ui::AffineTransform::rotation(step.radians)));
    return true;
}

void RotationDial::setPlateAngle(CGAngle angle, bool animated) {
    // An angle past the limit is ignored, not clamped. The limit itself passes, which the clamping
    // in turnPlateWithinLimit relies on.
    if (config.rotationLimitType.limit && std::fabs(angle.radians) > angleLimit.radians) return;
    if (!dialPlate) return;
    auto plate = dialPlate;
    auto turn = [plate, angle] { plate->setTransform(ui::AffineTransform::rotation(angle.radians)); };
    if (animated) ui::animate(0.5, turn);
    else turn();
}

CGAngle RotationDial::currentPlateAngle() const {
    if (!dialPlate) return CGAngle::fromRadians(0);
    const ui::AffineTransform t = dialPlate->transform();
    // The result lies within ±180°, so a plate turned to 190° reads as -170°.
    return CGAngle::fromRadians(static_cast<double>(std::atan2(static_cast<float>(t.b), static_cast<float>(t.a))));
}

// Claims touches for the dial itself, so the holder and plate inside it do not receive them.
ui::View* RotationDial::hitTest(ui::Point point, const ui::Event*) { return bounds().contains(point) ? this : nullptr; }

void RotationDial::trackTouches(const ui::Touches& touches) {
    if (touches.size() == 1) viewModel.setTouchPoint(touches.front()->location(this));
}

void RotationDial::touchesBegan(const ui::Touches& touches, const ui::Event& event) {
    View::touchesBegan(touches, event);
    trackTouches(touches);
}

void RotationDial::touchesMoved(const ui::Touches& touches, const ui::Event& event) {
    View::touchesMoved(touches, event);
    trackTouches(touches);
}

void RotationDial::touchesEnded(const ui::Touches& touches, const ui::Event& event) {
    View::touchesEnded(touches, event);
    didFinishedRotate();
    viewModel.setTouchPoint(std::nullopt);
}

}  // namespace quorin
