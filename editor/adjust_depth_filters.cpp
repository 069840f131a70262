#include "editor/adjust_depth_filters.h"

#include "editor/panel_nib.h"

namespace quorin {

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

DepthParameterRow AdjustDepthFilters::parameterRow() const {
    return {depthFilterList1.get(), depthFilterList2.get(), centerView.get(), depthFilterList1CenterContrait.get(),
            depthFilterListSuperViewConstrait.get()};
}

void AdjustDepthFilters::configureForEffect(DepthFilterSelectorType type) {
    const float strength = strengthStart();
    depthRulerList->setRange(0, 2, 0.1f, strength);
    const DepthEffectRulers& rulers = depthEffectRulers(type);
    if (rulers.code) selectedDepthFilterCode = *rulers.code;
    applyDepthEffectRulers(parameterRow(), rulers);

    // The strength the effect starts with, under its own code: a choice
    // whose rulers do not move would otherwise leave the previous effect.
    if (delegate) delegate->didselectDepthRulerListValue(selectedDepthFilterCode, strength);
}

void AdjustDepthFilters::toggleFlip() {
    flipValue = flipValue != 0 ? 0 : 1;
    // The new flip first: the strength the ruler then reports is drawn with it.
    if (delegate) delegate->didselectFlipButton(flipValue);
    depthRulerList->setRange(0, 2, 0.1f, strengthStart());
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
