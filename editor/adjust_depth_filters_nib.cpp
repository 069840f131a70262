// The nib "AdjustDepthFilters", three rows: the effect strip; the flip
// button beside the depth-strength ruler; the parameter row, where the first
// ruler spans the width or, with the two constraints' priorities swapped,
// takes the trailing half beside the second ruler and a thin divider.
#include <mutex>

#include "editor/adjust_depth_filters.h"
#include "pickers/depth_effect_table.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::LayoutConstraint;

// Pins `view` into `container`: `left` from the leading edge, `top` from the
// top, `height` tall, to the trailing edge.
void pin(ui::View& view, ui::View& container, double left, double top, double height) {
    container.addSubview(view.shared());
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({view.leadingAnchor().constraintEqualTo(container.leadingAnchor(), left),
                                view.trailingAnchor().constraintEqualTo(container.trailingAnchor()),
                                view.topAnchor().constraintEqualTo(container.topAnchor(), top),
                                view.heightAnchor().constraintEqualToConstant(height)});
}

ui::NibContents buildAdjustDepthFilters(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<AdjustDepthFilters*>(&ownerObject);
    if (!owner) return {};
    const double w = 430;
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, 150});
    root->setBackgroundColor(ui::Color::gray(0.06, 0.94));
    const auto flexibleWidth = ui::Autoresizing::flexibleWidth;

    auto typeView = ui::make<ui::View>(ui::Rect{0, 0, w, 60});
    typeView->setAutoresizingMask(flexibleWidth);
    auto strip = ui::make<DepthFilterList>(PickerNibKey{}, typeView->bounds());
    pin(*strip, *typeView, 0, 0, 60);

    auto rulerView = ui::make<ui::View>(ui::Rect{0, 62, w, 40});
    rulerView->setAutoresizingMask(flexibleWidth);
    auto flip = ui::make<ui::Button>(ui::Rect{6, 2, 36, 36});
    flip->setImage(ui::Image::named("flipIcon"), ui::ControlStates::normal);
    ui::Weak<AdjustDepthFilters> weak(owner);
    flip->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control& sender) {
        if (auto* self = weak.get()) self->flipButtonAction(&sender);
    });
    auto strength = ui::make<DepthRulerList>(PickerNibKey{}, ui::Rect{48, 2, w - 48, 35});
    rulerView->addSubview(flip);
    pin(*strength, *rulerView, 48, 2, 35);

    auto row = ui::make<ui::View>(ui::Rect{0, 106, w, 40});
    row->setAutoresizingMask(flexibleWidth);
    const DepthParameterRow parameters = buildDepthParameterRow(*row, 2, 35, ui::Color::gray(0.45));

    for (const auto& v : {typeView, rulerView, row}) root->addSubview(v);
    owner->depthRulerList = strength.get();
    owner->depthFilterTypeList = strip.get();
    owner->depthRulerView = rulerView.get();
    owner->depthTypeView = typeView.get();
    owner->depthFilterList2 = parameters.second;
    owner->depthFilterList1 = parameters.first;
    owner->depthFilterListSuperViewConstrait = parameters.firstToSuperview;
    owner->depthFilterList1CenterContrait = parameters.firstToCentre;
    owner->centerView = parameters.divider;
    owner->flipButton = flip.get();
    return {{root}};
}

}  // namespace

void registerAdjustDepthFiltersNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("AdjustDepthFilters", buildAdjustDepthFilters); });
}

}  // namespace quorin
