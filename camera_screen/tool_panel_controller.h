// The camera screen's tool panel and live look panel. A look picked in the
// look panel hands its video and photo renderers to the capture manager,
// the Metal preview shows the filtered frames and the film slot the look's
// roll; dropping it undoes all of that. The panel's two rulers set the
// chosen renderers' numbers, its tabs show their names, and the film button
// slides it open. The tool panel's manual HDR rulers drive the device live
// and its flip button swaps the depth effect's near and far.
#pragma once

#include <memory>
#include <vector>

#include "camera_panels/filter_list_main.h"
#include "camera_panels/mode_tools.h"
#include "platform/ui/object.h"

namespace quorin {

class FilterRenderer;
class MainView;

class ToolPanelController final : public ui::Object, public FilterListMainDelegate, public ModeToolsDelegate {
public:
    static constexpr double filmListOpenHeight = 185;
    // The upper bound of the shutter ruler the manual bracket edits.
    static constexpr float hdrShutterRulerMaximum = 1.0f;

    // `screen` owns the controller and outlives it.
    explicit ToolPanelController(MainView& screen);

    // ---- the look panel
    void didSelectFilm(const FilterEntry& entry) override;
    void didFiltersReset() override;
    void didSelectFilterValue1(float value) override;
    void didSelectFilterValue2(float value) override;
    void didSelectFilterTab(int tab) override;
    // The film button: the look panel slides open, or shut when open.
    void toggleFilmPanel();
    // The live look (or monochrome) dropped: filters cleared, the plain
    // preview back, the empty roll, "BW" off.
    void dropLiveLook();
    // Renderers `index` of the two lists with the screen's two filter values
    // as their intensity and threshold, installed again; at `blurIndex` two
    // new Gaussian blurs instead; an index the lists lack installs nothing.
    void installWithValues(const std::vector<std::shared_ptr<FilterRenderer>>& video,
                           const std::vector<std::shared_ptr<FilterRenderer>>& photo, int index, int blurIndex);
    // The chosen look's renderer index (its filter code less the first code).
    int selectedFilterCode() const { return selectedFilterCode_; }

    // ---- the tool panel
    void didSelectHdrISO(float iso) override;
    void didSelectHdrShutterSpeed(float value) override;
    void hdrReset() override;
    void hdrFinish() override;
    void flip() override { flipDepthEffect(); }
    void flipDepthEffect();
    // The shutter value last chosen for the bracket's third (longest) frame.
    float highHDRShutter() const { return highHDRShutter_; }

private:
    // The chosen look's renderers with the panel's two numbers, installed
    // again (for the Gaussian blur, two new ones).
    void applyFilterValues();

    MainView& screen_;
    int selectedFilterCode_ = 0;
    float highHDRShutter_ = 0;
};

}  // namespace quorin
