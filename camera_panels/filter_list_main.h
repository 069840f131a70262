// FilterListMain: the look panel the camera screen slides over its preview.
// It hosts the list of looks behind three tabs (film stocks, effects and
// named looks, film titles) and two value rulers: the primary ruler for the
// look's strength or main parameter and a second ruler some effects use.
// It renders nothing: every choice and every ruler value goes to its owner,
// the camera screen, through FilterListMainDelegate.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera_panels/filter_lists.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/view.h"

namespace quorin {

// What the panel tells its owner. The tab codes are 0 film stocks, 1 effects
// and named looks, 2 film titles.
class FilterListMainDelegate {
public:
    virtual ~FilterListMainDelegate() = default;
    // A look was picked (before the panel sets up its rulers).
    virtual void didSelectFilm(const FilterEntry& entry) = 0;
    // The choice was cleared.
    virtual void didFiltersReset() = 0;
    virtual void didSelectFilterValue1(float value) = 0;
    virtual void didSelectFilterValue2(float value) = 0;
    virtual void didSelectFilterTab(int tab) = 0;
};

// The panel's open flag, flipped by its open-close button.
enum class isFilterMenuOpen { yes, no };

// The primary ruler's settings for one look: range, step, the value to
// select and the rounding format stored after the selection.
struct FilterValueRulerSetting {
    const char* format;
    float minimum, maximum, step, value;
};

// The second ruler's settings: range, step and the value to select.
struct FilterSecondRulerSetting {
    float minimum, maximum, step, initialValue;
};

// How an effect or named look sets up the two rulers. A look matches when
// its name contains `name` (case-sensitive), or equals it when `wholeName`;
// the first matching rule of the table applies.
struct FilterRulerRule {
    const char* name;  // null: the closing rule, matching every name
    bool wholeName;
    std::optional<FilterValueRulerSetting> primary;  // none: the ruler is hidden, not configured
    std::optional<FilterSecondRulerSetting> second;  // none: it stays hidden
};
const std::vector<FilterRulerRule>& filterRulerRules();
const FilterRulerRule& filterRulerRule(std::string_view name);

#define QUORIN_FILTER_LIST_MAIN_OUTLETS(X)              \
    X(ui::View, centerView)                             \
    X(ui::StackView, buttonStack)                       \
    X(ui::ImageView, filterListback2)                   \
    X(ui::View, exposureView)                           \
    X(ui::View, backgroundView)                         \
    X(ui::ImageView, filterlistBack)                    \
    X(ui::View, mainView)                               \
    X(ManualFocusList, seconderyRuler)                  \
    X(ExposurePanelList, filterRuler)                   \
    X(ui::View, seconderyRulerContainer)                \
    X(ui::StackView, stackViewContainer)                \
    X(ui::LayoutConstraint, centerViewLeading)          \
    X(ui::LayoutConstraint, centerViewCenter)           \
    X(FilterLists, filterList)                          \
    X(ui::Button, openCloseButton)                      \
    X(ui::Button, analogButton)                         \
    X(ui::Button, filterButton)                         \
    X(ui::Button, doviZazaButton)

class FilterListMain : public ui::View,
                       public FilterListDelegate,
                       public ExposurePanelListDelegate,
                       public ManualFocusDelegate {
public:
    static constexpr const char* nibName = "FilterListMain";
    // The nib's rows: the list of looks across the top, the tab row (or the
    // second ruler) under it, the primary ruler at the bottom.
    static constexpr double filterListTop = 5, filterListHeight = 115;
    static constexpr double tabRowTop = 121, tabRowHeight = 30;
    static constexpr double rulerRowTop = 151, rulerRowHeight = 34;
    static constexpr double panelHeight = 185;
    // The second ruler's fade, in seconds.
    static constexpr double secondRulerAnimation = 1.0;

    explicit FilterListMain(const ui::Rect& frame = {});

    // ---- outlets (nib "FilterListMain"), each non-owning
#define QUORIN_FILTER_LIST_MAIN_FIELD(Type, name) ui::Weak<Type> name;
    QUORIN_FILTER_LIST_MAIN_OUTLETS(QUORIN_FILTER_LIST_MAIN_FIELD)
#undef QUORIN_FILTER_LIST_MAIN_FIELD
    bool setOutlet(std::string_view name, ui::Object* object);
    std::vector<std::string_view> unboundOutlets() const;

    ui::Weak<FilterListMainDelegate> delegate;
    // The nib's root view.
    ui::Weak<ui::View> view;
    ::quorin::isFilterMenuOpen isFilterMenuOpen = ::quorin::isFilterMenuOpen::no;

    // ---- the nib's actions
    void dovizazaButtonAction(ui::Object* sender);
    void filtersButtonAction(ui::Object* sender);
    void analogButtonAction(ui::Object* sender);
    void openCloseButtonAction(ui::Object* sender);

    // Back to the film stocks with the second ruler hidden at once and the
    // choice cleared, then `completion` (true); the owner is not told of a
    // tab change.
    void selectAnalogTab(const std::function<void(bool)>& completion);
    // Turns the tab buttons a quarter for landscape and tells the lists.
    void setLandscape(bool landscape);

    // The primary ruler shown over [minimum, maximum] by `step`, `value` (or
    // the first larger entry) centred without a report; `format` is stored
    // last, so it rounds the next rebuild, not this one.
    void configureValueRuler(const std::string& format, float minimum, float maximum, float step, float value);
    // The second ruler over [minimum, maximum] by `step`, `initialValue`
    // centred when it is an entry, without a report.
    void configureSecondRuler(float minimum, float maximum, float step, float initialValue);
    // Fades the second ruler in over the tab row, or out.
    void setSecondRulerShown(bool shown);

    // ---- the list's and the rulers' reports
    void didSelectFilter(const FilterEntry& entry, FilterType kind) override;
    void resetFilters() override;
    void didSelectExposureListValue(float value) override;
    void didselectFocusValue(float value) override;

private:
    void loadContentView();
    // The tab images for `kind` and the list turned to it.
    void showTab(FilterType kind);
    void switchTab(FilterType kind, int tabCode);
};

// Registers the nib "FilterListMain" (once).
void registerFilterListMainNib();

}  // namespace quorin
