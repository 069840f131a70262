/*
 * Cuts a crop-shaped hole into two oversized views and stretches them so that the hole covers the
 * crop box. Each view's constructor stores the shape and calls initializeMask, which sets the
 * frame and then has buildMask attach the layer from makeMaskLayer. After that fitMaskToCropBox
 * changes only transform and centre. The manager stacks both views in the crop view and chooses
 * between them by alpha.
 */
#include "crop/crop_mask_views.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/device.h"

namespace quorin {

void CropMaskProtocol::initializeMask() {
    const ui::Rect screen = ui::Screen::main().bounds();
    maskedView().setFrame({(screen.width() - maskViewSize) / 2, (screen.height() - maskViewSize) / 2, maskViewSize,
                           maskViewSize});
    // Comes after the frame is set, because makeMaskLayer measures the view's bounds.
    buildMask();
}

std::shared_ptr<ui::ShapeLayer> CropMaskProtocol::makeMaskLayer(double opacity) const {
    const ui::Rect b = maskedView().bounds();
    // With 1000-point bounds the hole starts at 500 - 15 = 485 on both axes.
    const ui::Rect square{b.midX() - maskHoleSize / 2, b.midY() - maskHoleSize / 2, maskHoleSize, maskHoleSize};
    ui::Path path = ui::Path::rect(b);
    if (std::holds_alternative<CropShapeType::Ellipse>(cropShapeType.value)) {
        path.append(ui::Path::oval(square));
    } else if (const auto* rounded = std::get_if<CropShapeType::RoundedRect>(&cropShapeType.value)) {
        // The radius is relative to the short side: 0.5 gives 15 points on the 30-point hole,
        // which is a circle.
        path.append(ui::Path::roundedRect(square, rounded->radiusToShortSide * maskHoleSize));
    } else {
        path.append(ui::Path::rect(square));
    }
    // A point in the hole lies inside both outlines, an even count, so it stays unfilled.
    path.fillRule = ui::FillRule::evenOdd;
    auto layer = std::make_shared<ui::ShapeLayer>();
    layer->setFrame(b);
    layer->setPath(path);
    layer->fillRule = ui::FillRule::evenOdd;
    layer->setFillColor(ui::Color::black());
    layer->setOpacity(static_cast<float>(opacity));
    return layer;
}

void CropMaskProtocol::fitMaskToCropBox(const ui::Rect& cropRect) {
    ui::View& view = maskedView();
    // A 300 x 150 box gives scales of 10 and 5. The transform is replaced, not multiplied, so
    // repeated calls don't add up.
    view.setTransform(ui::AffineTransform::scale(cropRect.width() / maskHoleSize, cropRect.height() / maskHoleSize));
    // The anchor is the centre, so placing the centre keeps the scale.
    view.setCenter({cropRect.midX(), cropRect.midY()});
}

CropDimmingView::CropDimmingView(CropShapeType shape) : View(ui::Rect{}) {
    // The shape must be stored before initializeMask, which builds the hole from it at once.
    cropShapeType = std::move(shape);
    initializeMask();
}

void CropDimmingView::buildMask() { layer().addSublayer(makeMaskLayer(0.5)); }

CropVisualEffectView::CropVisualEffectView(CropShapeType shape) : VisualEffectView(ui::BlurStyle::dark) {
    cropShapeType = std::move(shape);
    translucencyEffect = effect;
    initializeMask();
}

void CropVisualEffectView::buildMask() {
    maskLayer = std::make_shared<ui::Layer>();
    maskLayer->setFrame(bounds());
    maskLayer->setMasksToBounds(true);
    // In a mask only the alpha counts: the blur shows at 98 % outside the hole and not at all
    // inside it.
    maskLayer->addSublayer(makeMaskLayer(0.98));
    layer().setMask(maskLayer);
}

CropMaskViewManager::CropMaskViewManager(ui::View& cropView, CropShapeType shape) : cropShapeType(std::move(shape)) {
    // The veil goes in first, so the blur view lies above it.
    addDimmingView(cropView);
    addVisualEffectView(cropView);
}

void CropMaskViewManager::addDimmingView(ui::View& cropView) {
    dimmingView = ui::make<CropDimmingView>(cropShapeType);
    dimmingView->setUserInteractionEnabled(false);
    dimmingView->setAlpha(0);
    cropView.addSubview(dimmingView);
}

void CropMaskViewManager::addVisualEffectView(ui::View& cropView) {
    visualEffectView = ui::make<CropVisualEffectView>(cropShapeType);
    visualEffectView->setUserInteractionEnabled(false);
    cropView.addSubview(visualEffectView);
}

namespace {
// The pointers are public and may have been cleared, so both are checked before either is used.
void requireBoth(const CropMaskViewManager& m) {
    if (!m.dimmingView || !m.visualEffectView) {
        std::fprintf(stderr, "Both crop masks are needed to switch between them\n");
        std::abort();
    }
}
}  // namespace

void CropMaskViewManager::switchToDimmingMask() {
    requireBoth(*this);
    dimmingView->setAlpha(1);
    visualEffectView->setAlpha(0);
}

void CropMaskViewManager::switchToBlurMask() {
    requireBoth(*this);
    dimmingView->setAlpha(0);
    visualEffectView->setAlpha(1);
}

}  // namespace quorin
