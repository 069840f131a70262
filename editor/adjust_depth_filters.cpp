#include "editor/adjust_depth_filters.h"

#include "editor/panel_nib.h"

namespace quorin {

namespace {

// The value a ruler marks, if it marks one.
std::optional<float> restingValue(const RulerList& ruler) {
    const int row = ruler.filterListSelected;
    if (row < 0 || row >= static_cast<int>(ruler.valuesArray.size())) return std::nullopt;
    return ruler.valuesArray[static_cast<std::size_t>(row)];
}

}  // namespace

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
    showNoEffect();  // until an effect is chosen
}

DepthParameterRow AdjustDepthFilters::parameterRow() const {
    return {depthFilterList1.get(), depthFilterList2.get(), centerView.get(), depthFilterList1CenterContrait.get(),
            depthFilterListSuperViewConstrait.get()};
}

void AdjustDepthFilters::showNoEffect() {
    selectedDepthFilterCode = noDepthEffect;
    showDepthParameterRulers(parameterRow(), false);
    depthFilterList1->setHidden(true);
}

void AdjustDepthFilters::loadValues(const AdjustmentModelEncode& model) {
    flipValue = model.flipValue != 0 ? 1 : 0;
    const auto row = static_cast<int>(model.selectedDepthFilterId);
    if (model.selectedDepthFilterId == noDepthEffect || !depthFilterTypeForRow(row)) {
        showNoEffect();
        depthFilterTypeList->filterListSelected = -1;
    } else {
        selectedDepthFilterCode = row;
        depthFilterTypeList->filterListSelected = row;
        // The rulers go on from the saved values: a drag must not start
        // over from the effect's starts and replace them.
        DepthEffectRulers rulers = depthEffectRulers(*depthFilterTypeForRow(row));
        if (rulers.first) rulers.first->value = model.selectedDepthFilterVal1;
        if (rulers.second) rulers.second->value = model.selectedDepthFilterVal2;
        setUpRulers(rulers, model.selectedDepthRulerVal);
    }
    depthFilterTypeList->reloadData();
}

void AdjustDepthFilters::setUpRulers(const DepthEffectRulers& rulers, float strength) {
    configuring_ = true;
    depthRulerList->setRange(0, 2, 0.1f, strength);
    applyDepthEffectRulers(parameterRow(), rulers);
    configuring_ = false;
}

void AdjustDepthFilters::configureForEffect(DepthFilterSelectorType type) {
    const DepthEffectRulers& rulers = depthEffectRulers(type);
    // The new code first: nothing of this choice is drawn as the last one.
    if (rulers.code) selectedDepthFilterCode = *rulers.code;
    const float strength = strengthStart();
    setUpRulers(rulers, strength);
    if (selectedDepthFilterCode == noDepthEffect) return showNoEffect();
    if (!delegate) return;
    // The effect's starting values in the table's order, the strength last,
    // told as one change: moved or not, every ruler's value is this
    // effect's, and no picture mixes them with the last effect's.
    std::vector<DepthRulerValue> values;
    const auto addFirst = [&] {
        if (auto value = restingValue(*depthFilterList1); value && rulers.first)
            values.push_back({DepthRulerValue::Ruler::first, *value});
    };
    const auto addSecond = [&] {
        if (auto value = restingValue(*depthFilterList2); value && rulers.second)
            values.push_back({DepthRulerValue::Ruler::second, *value});
    };
    if (rulers.secondFirst) addSecond();
    addFirst();
    if (!rulers.secondFirst) addSecond();
    values.push_back({DepthRulerValue::Ruler::strength, restingValue(*depthRulerList).value_or(strength)});
    delegate->didselectDepthEffectValues(selectedDepthFilterCode, values);
}

void AdjustDepthFilters::toggleFlip() {
    flipValue = flipValue != 0 ? 0 : 1;
    // The new flip is stored first and draws nothing; the strength it
    // restarts at is then told once, so one picture shows both. The ruler's
    // own report of the restart would be a second one.
    if (delegate) delegate->didselectFlipButton(flipValue);
    const float strength = strengthStart();
    configuring_ = true;
    depthRulerList->setRange(0, 2, 0.1f, strength);
    configuring_ = false;
    if (forwardsValues())
        delegate->didselectDepthRulerListValue(selectedDepthFilterCode, restingValue(*depthRulerList).value_or(strength));
}

void AdjustDepthFilters::flipButtonAction(ui::Object*) { toggleFlip(); }

void AdjustDepthFilters::didClearDepthFilter() {
    // The strip marks nothing: no ruler may bring the effect back.
    showNoEffect();
    if (delegate) delegate->didResetDepthFilterType();
}

void AdjustDepthFilters::didSelectDepthRulerValue(float value) {
    if (forwardsValues())
        delegate->didselectDepthRulerListValue(selectedDepthFilterCode, value);
}

void AdjustDepthFilters::didSelectDepthFilterList1Value(float value) {
    if (forwardsValues())
        delegate->didselectDepthFilterList1Value(selectedDepthFilterCode, value);
}

void AdjustDepthFilters::didSelectDepthFilterList2Value(float value) {
    if (forwardsValues())
        delegate->didselectDepthFilterList2Value(selectedDepthFilterCode, value);
}

}  // namespace quorin
