/*
 * Draws the dial once, from the constructor, by adding sublayers to the view's own layer. Both
 * rings go through drawScale, which places one dot at the top centre and leaves the repeating to
 * the replicator. The numbers are placed by hand instead, each turned about the centre from a
 * start vector towards the bottom edge. Sizes are taken from the bounds at that moment.
 */
#include "crop/rotation_dial_plate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "crop/crop_geometry.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {
std::shared_ptr<ui::ReplicatorLayer> ring(int count) {
    auto layer = std::make_shared<ui::ReplicatorLayer>();
    layer->instanceCount = count;
    layer->instanceTransform = ui::AffineTransform::rotation(2 * cropPi / count);
    return layer;
}
}  // namespace

// The parameter is moved from before the body runs, so the draw methods read the member config.
RotationDialPlate::RotationDialPlate(const ui::Rect& frame, DialConfig::Config config)
    : View(frame), smallDotLayer(ring(180)), bigDotLayer(ring(36)), config(std::move(config)) {
    drawSmallScale();
    drawBigScale();
    drawAngleNumbers();
    drawCenterAxis();
}

void RotationDialPlate::drawScale(ui::ReplicatorLayer& replicator, double side, const ui::Color& colour) {
    // Clearing the old dot first keeps a repeated call from stacking a second one in the
    // replicator.
    replicator.setFrame(bounds());
    while (!replicator.sublayers().empty()) replicator.sublayers().back()->removeFromSuperlayer();
    auto mark = std::make_shared<ui::ShapeLayer>();
    mark->setFrame({0, 0, side, side});
    mark->setPath(ui::Path::oval(mark->bounds()));
    mark->setFillColor(colour);
    mark->setPosition({replicator.bounds().midX(), scaleMarkInset});
    replicator.addSublayer(mark);
    layer().addSublayer(replicator.shared_from_this());
}

void RotationDialPlate::drawSmallScale() { drawScale(*smallDotLayer, 2, config.smallScaleColor); }
void RotationDialPlate::drawBigScale() { drawScale(*bigDotLayer, 4, config.bigScaleColor); }

void RotationDialPlate::drawAngleNumbers() {
    auto numbersLayer = std::make_shared<ui::Layer>();
    numbersLayer->setFrame(bounds());
    layer().addSublayer(numbersLayer);
    const ui::Rect frame = numbersLayer->frame();
    const ui::Point c{frame.midX(), frame.midY()};
    const ui::Point p{bounds().midX(), bounds().maxY() - scaleMarkInset - numberInset};
    const ui::Point v = vectorBetween(c, p);
    // A span below 1 reads as 1.
    const int span = std::max(1, config.numberShowSpan);
    // A span that doesn't divide 36 leaves an uneven last gap: 5 stops at k = 35, 10° short of the
    // 0.
    for (int k = 0; k < 36; ++k) {
        if (k % span != 0) continue;
        auto text = std::make_shared<ui::TextLayer>();
        text->setBounds({0, 0, 30, 15});
        text->alignment = ui::TextAlignment::center;
        text->contentsScale = ui::Screen::main().scale();
        text->font = ui::Font::system(caption2PointSize);
        // Past the half turn the labels go negative: k = 18 gives 180, k = 19 gives -170, k = 35
        // gives -10.
        text->string = ui::AttributedString(std::to_string((k <= 18 ? k : k - 36) * 10));
        text->foregroundColor = config.numberColor;
        // Minus k times 10° in radians. For k = 9 the rotation takes a vector (0, r) to (r, 0), so
        // 90 stands right of the centre.
        const double a = -k * 0.17453292519943295;
        const ui::Point position{c.x + std::cos(a) * v.x - std::sin(a) * v.y, c.y + std::sin(a) * v.x + std::cos(a) * v.y};
        if (!std::isfinite(position.x) || !std::isfinite(position.y)) cropGeometryFault("bad number!");
        text->setPosition(position);
        text->setTransform(ui::AffineTransform::rotation(a));
        numbersLayer->addSublayer(text);
        numbers_.push_back(text);
    }
}

void RotationDialPlate::drawCenterAxis() {
    auto axis = std::make_shared<ui::ShapeLayer>();
    const ui::Rect b = layer().bounds();
    axis->setFrame({(b.width() - 4) / 2, (b.height() - 4) / 2, 4, 4});
    axis->setPath(ui::Path::oval(axis->bounds()));
    axis->setFillColor(config.centerAxisColor);
    layer().addSublayer(axis);
}

}  // namespace quorin
