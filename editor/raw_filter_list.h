// RawFilterList: the editor's adjustment panel. It shows the adjustment
// tools list or one of the four filter lists, and above the panel's foot
// one or two value rulers set up for the chosen tool or filter; every value
// a ruler reports goes to the host (the edit screen, or the HDR editing
// screen) with the tool's name or the filter's entry.
//
// The panel keeps the choice and a copy of the twenty tool values it shows
// on the tiles; the edit model is the host's.
#pragma once

#include <optional>
#include <string>

#include "editor/adjustment_tools.h"
#include "editor/depth_collection.h"
#include "editor/edit_panel_delegates.h"
#include "editor/films_collection.h"
#include "editor/filters_collection.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

namespace quorin {

class RawFilterList : public ui::View,
                      public AdjustmentToolValues,
                      public FiltersCollectionDelegate,
                      public FilmsCollectionDelegate,
                      public DepthCollectionDelegate,
                      public ExposurePanelListDelegate,
                      public ManualFocusDelegate {
public:
    // Loads the nib "RawFilterList" and sets the lists and rulers up.
    explicit RawFilterList(const ui::Rect& frame);

    // Copies of the model's two filter values; nothing reads them.
    float selectedFilterVal1 = 1.3f;
    float selectedFilterVal2 = 1.3f;

    // ---- outlets (nib "RawFilterList")
    ui::Weak<ui::View> centerView;
    ui::Weak<ui::LayoutConstraint> filtersBottom;
    ui::Weak<ui::LayoutConstraint> primaryLeadingToWall;
    ui::Weak<ui::LayoutConstraint> primaryLeadingToCenter;
    ui::Weak<ManualFocusList> seconderyRulerList;
    ui::Weak<ui::View> seconderyRulerPanel;
    ui::Weak<ui::View> primaryRulerPanel;
    ui::Weak<ExposurePanelList> primaryRulerList;
    ui::Weak<FiltersCollection> filterList;
    ui::Weak<ui::LayoutConstraint> filmsBottom;
    ui::Weak<FilmsCollection> filmsList;

    ui::Weak<RawFilterListDelegate> delegate;
    std::shared_ptr<ui::View> view;
    std::string selectedRawName;
    // None with no tool either: nothing chosen (at first, and once the
    // chosen film is removed), when the rulers report nothing.
    std::optional<FilterEntry> selectedFilterDict;

    // The tools list, at once.
    void showFilterList();
    // Animated: the tools list (showTools) or the filter list of `kind`,
    // nothing marked.
    void showFilmsList(bool showTools, FilterType kind);
    void loadValues(const std::optional<AdjustmentModelEncode>& model);

    // ---- the lists' and rulers' reports
    void didSelectTool(const std::string& name) override;
    void didSelectFilm(const FilterEntry& entry, FilterType kind) override;
    void didDeselectFilm() override;
    void didSelectDepthEntry(const FilterEntry& entry) override;
    void didDeselectDepthEntry() override;
    void didselectExposureValue(float value);
    void didselectFocusValue(float value) override;
    void didSelectExposureListValue(float value) override { didselectExposureValue(value); }

    // The bottom spacing of both lists while a ruler shows.
    static constexpr double rulerBandHeight = 55;

private:
    // Holds the rulers' reports while the panel itself moves them.
    struct Positioning {
        explicit Positioning(RawFilterList& panel) : panel_(panel), was_(panel.positioning_) { panel.positioning_ = true; }
        ~Positioning() { panel_.positioning_ = was_; }
        RawFilterList& panel_;
        bool was_;
    };
    bool rulersReport() const;
    // The first ruler set to `range`, positioned at its start silently,
    // then `chosen` selected and reported.
    struct RulerRange {
        float min, max, step, start;
    };
    void startFirstRuler(const RulerRange& range, float chosen);
    bool positioning_ = false;
    enum class Layout { toolsList, filmsList, oneRuler, hiddenRuler, twoRulers };
    void apply(Layout layout);
    void animateTo(Layout layout);
    void leadFromWall();
    std::optional<FilterEntry> reportedEntry() const;
    void setUpEffect(const std::string& name);
};

void registerRawFilterListNib();

}  // namespace quorin
