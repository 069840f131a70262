// The camera's depth effects: in the depth modes the tool panel's effect
// strip picks the effect whose renderers the capture manager mixes in by
// the depth map, its two rulers set the effect's numbers and the strength
// ruler the mix. The depth button opens and closes that panel.
#pragma once

#include <memory>
#include <vector>

#include "pickers/depth_filter_list.h"
#include "pickers/depth_rulers.h"
#include "platform/ui/object.h"

namespace quorin {

class FilterRenderer;
class MainView;
class ModeTools;

class DepthEffectsController final : public ui::Object,
                                     public DepthFilterListDelegate,
                                     public DepthRulerListDelegate,
                                     public DepthFilterList1Delegate,
                                     public DepthFilterList2Delegate {
public:
    using Renderers = std::vector<std::shared_ptr<FilterRenderer>>;

    // `screen` owns the controller and outlives it. Every effect's renderers
    // are built now, none prepared, so that choosing one never builds one.
    explicit DepthEffectsController(MainView& screen);

    // The depth pickers of `tools` report here.
    void connectPickers(ModeTools& tools);

    void didSelectDepthFilter(DepthFilterSelectorType type) override;
    void didClearDepthFilter() override;
    void didSelectDepthRulerValue(float value) override;
    void didSelectDepthFilterList1Value(float value) override;
    void didSelectDepthFilterList2Value(float value) override;

    // The depth button: the depth tools opened, or closed when open.
    void toggleToolPanel();
    void setDepthFilmViewVisible(bool visible);

    // The chosen effect's code (an index of both renderer lists).
    int selectedCode() const { return selectedCode_; }
    const Renderers& filterRenderersDepthVideo() const { return filterRenderersDepthVideo_; }
    const Renderers& filterRenderersDepthPhoto() const { return filterRenderersDepthPhoto_; }

private:
    // The chosen effect's renderers with the two numbers, installed again
    // (for the blur, two new ones); a code the lists lack installs nothing.
    void applyValues();

    MainView& screen_;
    Renderers filterRenderersDepthVideo_;
    Renderers filterRenderersDepthPhoto_;
    int selectedCode_ = 0;
};

}  // namespace quorin
