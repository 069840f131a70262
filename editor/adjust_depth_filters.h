// AdjustDepthFilters: the edit screen's depth panel. It hosts the effect
// strip, the depth-strength ruler, the two parameter rulers and the flip
// button; it turns the chosen effect into a depth filter code, gives the
// parameter rulers that effect's ranges and starts, and forwards every ruler
// value with the current code to the host.
#pragma once

#include <optional>

#include "editor/adjustment_model.h"
#include "editor/edit_panel_delegates.h"
#include "pickers/depth_effect_table.h"
#include "pickers/depth_filter_list.h"
#include "pickers/depth_rulers.h"
#include "platform/ui/button.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

namespace quorin {

class AdjustDepthFilters : public ui::View,
                           public DepthFilterListDelegate,
                           public DepthRulerListDelegate,
                           public DepthFilterList1Delegate,
                           public DepthFilterList2Delegate {
public:
    explicit AdjustDepthFilters(const ui::Rect& frame);

    // ---- outlets (nib "AdjustDepthFilters")
    ui::Weak<DepthRulerList> depthRulerList;
    ui::Weak<DepthFilterList> depthFilterTypeList;
    ui::Weak<ui::View> depthRulerView;
    ui::Weak<ui::View> depthTypeView;
    ui::Weak<DepthFilterList2> depthFilterList2;
    ui::Weak<DepthFilterList1> depthFilterList1;
    ui::Weak<ui::LayoutConstraint> depthFilterListSuperViewConstrait;
    ui::Weak<ui::LayoutConstraint> depthFilterList1CenterContrait;
    ui::Weak<ui::View> centerView;
    ui::Weak<ui::Button> flipButton;

    ui::Weak<AdjustDepthRulerListDelegate> delegate;
    DepthFilterSelectorType selectedDepthType = DepthFilterSelectorType::Blur;
    float flipValue = 0;
    // The chosen effect's code; noDepthEffect while the strip marks none,
    // when the rulers' values go nowhere.
    int selectedDepthFilterCode = noDepthEffect;
    std::shared_ptr<ui::View> view;

    // The panel shows `model`'s choice: the strip marks its effect (none for
    // a loaded or reverted edit), the flip follows it, and the effect's
    // rulers rest on the edit's values. Nothing is reported.
    void loadValues(const AdjustmentModelEncode& model);
    void configureForEffect(DepthFilterSelectorType type);
    void toggleFlip();
    void flipButtonAction(ui::Object* sender);

    void didSelectDepthFilter(DepthFilterSelectorType type) override { configureForEffect(type); }
    void didClearDepthFilter() override;
    void didSelectDepthRulerValue(float value) override;
    void didSelectDepthFilterList1Value(float value) override;
    void didSelectDepthFilterList2Value(float value) override;

private:
    DepthParameterRow parameterRow() const;
    // No effect: the parameter rulers hidden, the rulers' values dropped.
    void showNoEffect();
    // The strength ruler and `rulers`' parameter rulers set up silently.
    void setUpRulers(const DepthEffectRulers& rulers, float strength);
    // Set while an effect's rulers are set up: their reports wait, so the
    // host hears the new effect's values only, and once.
    bool configuring_ = false;
    bool forwardsValues() const { return delegate && !configuring_ && selectedDepthFilterCode != noDepthEffect; }
    // The strength restarts at 0.1 with the flip on, else 0.5.
    float strengthStart() const { return flipValue == 1 ? 0.1f : 0.5f; }
};

void registerAdjustDepthFiltersNib();

}  // namespace quorin
