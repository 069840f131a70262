// The masks that darken everything outside the crop box: a 50 % black veil
// (CropDimmingView) and a dark blur (CropVisualEffectView). Each is a
// 1000-point square with a 30-point hole of the crop shape, built once and
// fitted to the crop box by a scale transform, so following the box costs a
// transform and a position. CropMaskViewManager owns one of each and
// switches between them.
#pragma once

#include <memory>

#include "crop/crop_config.h"
#include "platform/ui/layers.h"
#include "platform/ui/view.h"
#include "platform/ui/visual_effect_view.h"

namespace quorin {

inline constexpr double maskHoleSize = 30.0;
inline constexpr double maskViewSize = 1000.0;

class CropMaskProtocol {
public:
    virtual ~CropMaskProtocol() = default;

    CropShapeType cropShapeType = CropShapeType::rect();

    // A 1000-point square centred on the main screen, then the mask built.
    void initializeMask();
    virtual void buildMask() = 0;
    // The view's bounds with the hole cut out (even-odd), filled black.
    std::shared_ptr<ui::ShapeLayer> makeMaskLayer(double opacity) const;
    // Scales the 30-point hole up to `cropRect` (superview points) and centres on it.
    void fitMaskToCropBox(const ui::Rect& cropRect);

protected:
    virtual ui::View& maskedView() = 0;
    const ui::View& maskedView() const { return const_cast<CropMaskProtocol*>(this)->maskedView(); }
};

class CropDimmingView : public ui::View, public CropMaskProtocol {
public:
    explicit CropDimmingView(CropShapeType shape = CropShapeType::rect());
    void buildMask() override;

protected:
    ui::View& maskedView() override { return *this; }
};

class CropVisualEffectView : public ui::VisualEffectView, public CropMaskProtocol {
public:
    explicit CropVisualEffectView(CropShapeType shape = CropShapeType::rect());
    void buildMask() override;

    std::optional<ui::BlurStyle> translucencyEffect;
    // Stands for the mask view: its alpha limits where the blur shows.
    std::shared_ptr<ui::Layer> maskLayer;

protected:
    ui::View& maskedView() override { return *this; }
};

class CropMaskViewManager {
public:
    // Adds both masks to `cropView`: the blur shown, the veil hidden.
    CropMaskViewManager(ui::View& cropView, CropShapeType shape);

    std::shared_ptr<CropDimmingView> dimmingView;
    std::shared_ptr<CropVisualEffectView> visualEffectView;
    CropShapeType cropShapeType = CropShapeType::rect();

    void addDimmingView(ui::View& cropView);
    void addVisualEffectView(ui::View& cropView);
    void switchToDimmingMask();
    void switchToBlurMask();
};

}  // namespace quorin
