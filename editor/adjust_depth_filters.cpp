#include "editor/adjust_depth_filters.h"

#include "editor/panel_nib.h"

namespace quorin {

const std::vector<DepthEffectRulers>& depthEffectRulers() {
    using T = DepthFilterSelectorType;
    using S = DepthEffectRulers::Start;
    static const std::vector<DepthEffectRulers> rows{
        {T::Blur, 0, S{0, 50, 1, 10}, {}},
        {T::Color, 1, S{0, 1, 0.01f, 1}, {}},
        {T::Comic, 2, S{0, 1, 0.01f, 0.2f}, S{0, 20, 0.1f, 10}},
        {T::spotlight, 3, S{0, 50, 0.1f, 1.3f}, {}},
        {T::Background, {}, {}, {}, false, true},
        {T::Pixellate, 4, S{0.001f, 1, 0.001f, 0.001f}, {}},
        {T::Posterize, 5, S{0, 20, 1, 10}, {}},
        {T::ZoomBlur, 6, S{0, 10, 0.05f, 5}, {}},
        {T::MotionBlur, 7, S{0, 30, 1, 10}, S{0, 360, 1, 90}},
        {T::ColorInversion, 8, {}, {}},
        {T::Swirl, 9, S{0, 5, 0.1f, 0.5f}, S{0, 10, 0.1f, 1}},
        {T::SobelEdge, 10, S{0, 10, 0.05f, 1.3f}, {}},
        {T::GaussianBlur, {}, {}, {}, false, true},
        {T::BoxBlur, 11, {}, {}},
        {T::PolarPixellate, 12, S{0, 1, 0.01f, 0.02f}, {}},
        {T::PolkaDot, 13, S{0, 1, 0.01f, 0.02f}, S{0, 1, 0.1f, 0.9f}, true},
        {T::Halftone, 14, S{0, 1, 0.01f, 0.01f}, {}},
        {T::BilateralBlur, 15, S{0, 10, 1, 4}, S{0, 10, 1, 4}},
    };
    return rows;
}

const DepthEffectRulers& depthEffectRulers(DepthFilterSelectorType type) {
    return depthEffectRulers()[static_cast<std::size_t>(type)];
}

AdjustDepthFilters::AdjustDepthFilters(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    registerDepthPickerNibs();
    registerAdjustDepthFiltersNib();
    view = embedPanelNib(*this, "AdjustDepthFilters");
    if (!depthRulerList || !depthFilterTypeList || !depthRulerView || !depthTypeView || !depthFilterList2 ||
        !depthFilterList1 || !depthFilterListSuperViewConstrait || !depthFilterList1CenterContrait || !centerView ||
        !flipButton)
        stopProgram("Fatal error: the nib \"AdjustDepthFilters\" left an outlet unbound");

    depthRulerList->pcMinValue = 0;
    depthRulerList->pcMaxValue = 3;
    depthRulerList->parent = this;
    depthRulerList->selectDelegate = this;
    depthRulerList->setUpRuler();
    depthFilterTypeList->parent = this;
    depthFilterTypeList->selectDelegate = this;
    depthFilterTypeList->setUpList();
    depthFilterList2->parent = this;
    depthFilterList2->setUpRuler();
    centerView->setHidden(true);
    depthFilterList2->selectDelegate = this;
    depthFilterList2->setHidden(true);
    depthFilterList1->parent = this;
    depthFilterList1->selectDelegate = this;
    depthFilterList1->setUpRuler();
}

void AdjustDepthFilters::showParameterRulers(bool two) {
    depthFilterList2->setHidden(!two);
    centerView->setHidden(!two);
    depthFilterList1CenterContrait->setPriority(two ? ui::LayoutPriority::defaultHigh : ui::LayoutPriority::defaultLow);
    depthFilterListSuperViewConstrait->setPriority(two ? ui::LayoutPriority::defaultLow
                                                       : ui::LayoutPriority::defaultHigh);
}

void AdjustDepthFilters::configureForEffect(DepthFilterSelectorType type) {
    const float strength = strengthStart();
    depthRulerList->setRange(0, 2, 0.1f, strength);
    showParameterRulers(false);
    depthFilterList1->setHidden(false);

    const DepthEffectRulers& rulers = depthEffectRulers(type);
    if (!rulers.first && !rulers.keepsFirst) depthFilterList1->setHidden(true);
    if (rulers.code) selectedDepthFilterCode = *rulers.code;
    // A ruler reports its start by scrolling there; one already resting
    // there (Pixellate's first value) reports it here, under the new code.
    auto start = [this](DepthRuler& ruler, const DepthEffectRulers::Start& s, auto report) {
        const ui::Point before = ruler.contentOffset();
        ruler.setRange(s.min, s.max, s.step, s.value);
        const bool found = ruler.filterListSelected >= 0 &&
                           ruler.valuesArray[static_cast<std::size_t>(ruler.filterListSelected)] == s.value;
        if (found && ruler.contentOffset() == before && !ruler.isFirstOpen) (this->*report)(s.value);
    };
    auto setSecond = [&] { start(*depthFilterList2, *rulers.second, &AdjustDepthFilters::didSelectDepthFilterList2Value); };
    if (rulers.second && rulers.secondFirst) setSecond();
    if (rulers.first) start(*depthFilterList1, *rulers.first, &AdjustDepthFilters::didSelectDepthFilterList1Value);
    if (rulers.second && !rulers.secondFirst) setSecond();
    if (rulers.second) showParameterRulers(true);

    // The strength the effect starts with, under its own code: a choice
    // whose rulers do not move would otherwise leave the previous effect.
    if (delegate) delegate->didselectDepthRulerListValue(selectedDepthFilterCode, strength);
}

void AdjustDepthFilters::toggleFlip() {
    flipValue = flipValue != 0 ? 0 : 1;
    depthRulerList->setRange(0, 2, 0.1f, strengthStart());
    if (delegate) delegate->didselectFlipButton(flipValue);
}

void AdjustDepthFilters::flipButtonAction(ui::Object*) { toggleFlip(); }

void AdjustDepthFilters::didClearDepthFilter() {
    if (delegate) delegate->didResetDepthFilterType();
}

void AdjustDepthFilters::didSelectDepthRulerValue(float value) {
    if (delegate) delegate->didselectDepthRulerListValue(selectedDepthFilterCode, value);
}

void AdjustDepthFilters::didSelectDepthFilterList1Value(float value) {
    if (delegate) delegate->didselectDepthFilterList1Value(selectedDepthFilterCode, value);
}

void AdjustDepthFilters::didSelectDepthFilterList2Value(float value) {
    if (delegate) delegate->didselectDepthFilterList2Value(selectedDepthFilterCode, value);
}

}  // namespace quorin
