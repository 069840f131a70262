/*
 * Turns taps in the tools and filter lists into ruler set-ups, and ruler moves into calls to the
 * delegate. A tap stores the choice in `selectedRawName` or `selectedFilterDict`, the handlers
 * clearing the other, then picks a Layout and sets the ranges while a Positioning guard holds
 * reports back. Later moves arrive in didselectExposureValue() and didselectFocusValue(), which
 * pass them on together with the choice. For a tool they also store the value in the panel and in
 * the tools list.
 */
#include "editor/raw_filter_list.h"

#include "editor/panel_nib.h"

#include "pickers/ruler_cells.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

constexpr double animationSeconds = 0.5;

// A ruler's range and the value it starts at.
struct RulerStart {
    float min, max, step, start;
};

// The rulers of a filter of the effects list, by its name: the first row
// whose test matches. "Pixellate" must be the whole name, the others are
// found inside it.
struct EffectRulers {
    const char* match;
    bool wholeName;
    std::optional<RulerStart> first;   // none: no ruler; 0.5 is reported
    std::optional<RulerStart> second;
    // The start lies between two values: the ruler lands on the next one,
    // which is chosen and reported.
    bool reportsLanding = false;
};

const std::vector<EffectRulers>& effectRulers() {
    // Built on the first call and kept until the program ends, so the row pointers
    // effectRulersFor() hands out stay valid.
    static const std::vector<EffectRulers> rows{
        {"Toon", false, RulerStart{0, 1, 0.01f, 0.2f}, RulerStart{0, 20, 0.1f, 10}},
        {"Pixellate", true, RulerStart{0.001f, 1, 0.001f, 0.001f}, {}},
        {"Monochrome", false, RulerStart{0, 1, 0.01f, 1}, {}},
        {"Posterize", false, RulerStart{0, 20, 1, 10}, {}},
        {"MotionBlur", false, RulerStart{0, 30, 1, 10}, RulerStart{0, 360, 1, 90}},
        {"ColorInversion", false, {}, {}},
        {"Swirl", false, RulerStart{0, 5, 0.1f, 0.5f}, RulerStart{0, 10, 0.1f, 1}},
        {"GaussianBlur", false, RulerStart{0, 50, 1, 33}, {}},
        {"BoxBlur", false, {}, {}},
        {"PolarPixellate", false, RulerStart{0, 1, 0.01f, 0.02f}, {}},
        {"PolkaDot", false, RulerStart{0, 1, 0.1f, 0.9f}, RulerStart{0, 1, 0.01f, 0.02f}},
        {"Halftone", false, RulerStart{0, 1, 0.001f, 0.002f}, {}},
        {"Crosshatch", false, RulerStart{0.1f, 1, 0.001f, 0.002f}, RulerStart{0, 1, 0.01f, 0.03f}, true},
        {"BilateralBlur", false, RulerStart{0.1f, 10, 1, 4}, RulerStart{0, 10, 1, 4}, true},
    };
    return rows;
}

const EffectRulers* effectRulersFor(const std::string& name) {
    // The whole-name test lets "PolarPixellate" pass the "Pixellate" row and reach its own; a
    // plain search would stop at the earlier one.
    for (const auto& row : effectRulers())
        if (row.wholeName ? name == row.match : name.find(row.match) != std::string::npos) return &row;
    return nullptr;
}

}  // namespace

RawFilterList::RawFilterList(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    // Both registrations must come before embedPanelNib(), which looks the nib up by name and
    // binds the outlets used from here on.
    registerPickerNibs();
    registerRawFilterListNib();
    view = embedPanelNib(*this, "RawFilterList");
    // Checked once here, so the other methods can use these weak outlets without testing them.
    if (!centerView || !filtersBottom || !primaryLeadingToWall || !primaryLeadingToCenter || !seconderyRulerList ||
        !seconderyRulerPanel || !primaryRulerPanel || !primaryRulerList || !filterList || !filmsBottom || !filmsList)
        stopProgram("Fatal error: the nib \"RawFilterList\" left an outlet unbound");

    filterList->selectDelegate = this;
    filterList->parent = this;
    filterList->setUpList();
    filterList->setAlpha(0);
    filmsList->selectDelegate = this;
    filmsList->parent = this;
    filmsList->setUpList();
    filmsList->setAlpha(0);
    seconderyRulerList->selectDelegate = this;
    seconderyRulerList->parent = this;
    seconderyRulerList->setUpRuler();
    primaryRulerList->selectDelegate = this;
    primaryRulerList->parent = this;
    primaryRulerList->setUpRuler();
    // Needs no Positioning guard: nothing is chosen yet, so rulersReport() is false and the set-up
    // cannot reach the host.
    primaryRulerList->setRange(-1, 1, 0.5f, brightness);
    leadFromWall();
    seconderyRulerPanel->setAlpha(0);
    primaryRulerPanel->setAlpha(0);
    centerView->setAlpha(0);
}

void RawFilterList::leadFromWall() {
    // The two leading constraints contradict each other, and the one with the higher priority
    // wins: here the first ruler starts at the panel's left wall and takes the full width.
    primaryLeadingToWall->setPriority(ui::LayoutPriority::defaultHigh);
    primaryLeadingToCenter->setPriority(ui::LayoutPriority::defaultLow);
}

// Sets the end state of a layout. The ruler layouts leave the lists' alphas alone, so the list
// that was showing stays. `hiddenRuler` counts as a ruler layout: both rulers vanish, but the
// lists keep their 55-point bottom spacing.
void RawFilterList::apply(Layout layout) {
    const bool list = layout == Layout::toolsList || layout == Layout::filmsList;
    if (list) {
        setAlpha(1);
        filterList->setAlpha(layout == Layout::toolsList ? 1 : 0);
        filmsList->setAlpha(layout == Layout::filmsList ? 1 : 0);
    }
    primaryRulerPanel->setAlpha(layout == Layout::oneRuler || layout == Layout::twoRulers ? 1 : 0);
    seconderyRulerPanel->setAlpha(layout == Layout::twoRulers ? 1 : 0);
    centerView->setAlpha(layout == Layout::twoRulers ? 1 : 0);
    if (layout == Layout::twoRulers) {
        // This branch does not touch the bottom spacing, so callers apply `oneRuler` first, which
        // sets it to 55. They also call leadFromWall() before this layout, as it would undo the
        // swap made here.
        primaryLeadingToWall->setPriority(ui::LayoutPriority::defaultLow);
        primaryLeadingToCenter->setPriority(ui::LayoutPriority::defaultHigh);
    } else {
        const double bottom = list ? 0 : rulerBandHeight;
        filtersBottom->setConstant(bottom);
        filmsBottom->setConstant(bottom);
    }
    if (!list) layoutIfNeeded();
}

void RawFilterList::animateTo(Layout layout) {
    // The block holds the panel weakly, so it does nothing if the panel is gone when it runs.
    ui::Weak<RawFilterList> weak(this);
    ui::animate(animationSeconds, [weak, layout] {
        if (auto* self = weak.get()) self->apply(layout);
    });
}

void RawFilterList::showFilterList() { apply(Layout::toolsList); }

void RawFilterList::showFilmsList(bool showTools, FilterType kind) {
    if (showTools) {
        animateTo(Layout::toolsList);
        filterList->selectedIndex = -1;
        filterList->reloadData();
        return;
    }
    animateTo(Layout::filmsList);
    // The kind is set before the reload, since the row count and the tiles are read through it.
    // The mark is cleared because a row number from the previous kind would mark an unrelated
    // filter.
    filmsList->filterTypes = kind;
    filmsList->selectedIndex = -1;
    filmsList->reloadData();
}

void RawFilterList::loadValues(const std::optional<AdjustmentModelEncode>& model) {
    // Without a model the panel keeps its values and its choice.
    if (!model) return;
    copyAdjustments(*model);
    selectedFilterVal1 = model->selectedFilterVal1;
    selectedFilterVal2 = model->selectedFilterVal2;
    // The tools list has its own copy of the values, and its tiles are drawn from that one.
    filterList->copyAdjustments(*model);
    filterList->reloadData();
    // A film the loaded edit does not hold (a revert took it off) is chosen
    // no more: its ruler must not bring it back.
    if (!selectedFilterDict) return;
    const auto code = selectedFilterDict->integer("FilterCode");
    // The entry's code is 2 above the model's id: code 7 belongs to id 5. An entry without a code,
    // as after a depth entry, never matches and is dropped below.
    if (code && *code - 2 == model->selectedFilterId) return;
    selectedFilterDict.reset();
    filmsList->selectedIndex = -1;
    filmsList->reloadData();
    animateTo(Layout::hiddenRuler);
}

void RawFilterList::didSelectTool(const std::string& name) {
    selectedRawName = name;
    // With the film cleared, reportedEntry() gives none and the host gets the tool's name alone.
    selectedFilterDict.reset();
    animateTo(Layout::oneRuler);
    leadFromWall();
    const AdjustmentTool* tool = adjustmentTool(name);
    if (!tool) return;
    // Only the user's move reports: the rulers are positioned silently.
    Positioning positioning(*this);
    // Comes after leadFromWall(), which would otherwise give the first ruler the full width again.
    if (tool->secondValue) animateTo(Layout::twoRulers);
    // A restored value beyond the range rests the ruler at its end.
    const float value = this->*(tool->value);
    ExposurePanelList& first = *primaryRulerList;
    first.setRange(tool->range.min, tool->range.max, tool->range.step, value);
    if (!first.valuesArray.empty() && value > first.valuesArray.back()) first.selectValue(false, first.valuesArray.back());
    if (!tool->secondValue) return;
    const float second = this->*(tool->secondValue);
    ManualFocusList& secondRuler = *seconderyRulerList;
    secondRuler.setRange(tool->secondRange.min, tool->secondRange.max, tool->secondRange.step, second);
    if (!secondRuler.valuesArray.empty() && second > secondRuler.valuesArray.back())
        secondRuler.selectValue(false, false, secondRuler.valuesArray.back());
}

void RawFilterList::didSelectFilm(const FilterEntry& entry, FilterType kind) {
    selectedRawName.clear();
    selectedFilterDict = entry;
    animateTo(Layout::oneRuler);
    leadFromWall();
    // This kind needs no name, so it is handled before the name is looked up.
    if (kind == FilterType::dovizaza) return startFirstRuler({0, 10, 0.05f, 1}, 1.3f);
    auto name = entry.text("name");
    if (!name) return;
    switch (kind) {
    case FilterType::analog:
        return startFirstRuler({0, 10, 0.05f, name->find("Purple") != std::string::npos ? 3.2f : 1.3f}, 1.3f);
    case FilterType::filters:
        if (name->find("Beauty") != std::string::npos) return startFirstRuler({-5, 5, 0.05f, 0}, 1.3f);
        return startFirstRuler({0, 10, 0.05f, 1}, 1);
    case FilterType::fxfilter:
        animateTo(Layout::oneRuler);
        setUpEffect(*name);
        return;
    case FilterType::dovizaza: return;
    }
}

void RawFilterList::startFirstRuler(const RulerRange& range, float chosen) {
    {
        // The inner block ends the guard before selectValue(); were it still held, rulersReport()
        // would drop the value and the host would not learn it. With a start of 1 and `chosen`
        // 1.3, the ruler rests at 1 unreported, then 1.3 is reported.
        Positioning positioning(*this);
        primaryRulerList->setRange(range.min, range.max, range.step, range.start);
    }
    primaryRulerList->selectValue(true, chosen);
}

void RawFilterList::setUpEffect(const std::string& name) {
    ExposurePanelList& first = *primaryRulerList;
    const EffectRulers* row = effectRulersFor(name);
    // An effect without a row still gets one ruler, from 0 to 10 in steps of 0.05, resting at 1.3.
    if (!row) return startFirstRuler({0, 10, 0.05f, 1.3f}, 1.3f);
    if (!row->first) {
        // No parameter: the rulers go, and the effect is applied at 0.5
        // whatever range the first ruler held.
        primaryRulerPanel->setAlpha(0);
        seconderyRulerPanel->setAlpha(0);
        // Called directly, as no ruler moves here; it passes rulersReport() because
        // didSelectFilm() has already stored the entry.
        didselectExposureValue(0.5f);
        return;
    }
    if (row->second) animateTo(Layout::twoRulers);
    {
        // One guard covers both rulers, so the host hears nothing until both ranges are in place.
        Positioning positioning(*this);
        first.setRange(row->first->min, row->first->max, row->first->step, row->first->start);
        if (row->second)
            seconderyRulerList->setRange(row->second->min, row->second->max, row->second->step, row->second->start);
    }
    float chosen = row->first->start;
    // BilateralBlur's first ruler runs 0.1, 1.1, 2.1, 3.1, 4.1 and so on, so its start of 4 is not
    // on it: the ruler lands on 4.1, and that is reported in place of 4. The bounds test covers a
    // ruler with no row selected or no values.
    if (row->reportsLanding && first.filterListSelected >= 0 &&
        first.filterListSelected < static_cast<int>(first.valuesArray.size()))
        chosen = first.valuesArray[first.filterListSelected];
    first.selectValue(true, chosen);
    // Reported after the first: for Toon the host gets 0.2 as the primary value, then 10 as the
    // secondary.
    if (row->second) seconderyRulerList->selectValue(true, false, row->second->start);
}

void RawFilterList::didDeselectFilm() {
    // Nothing chosen: the rulers go, so none brings the film back.
    selectedFilterDict.reset();
    animateTo(Layout::hiddenRuler);
    // The host is told last, when the choice is already cleared and rulersReport() is false.
    if (delegate) delegate->didRemoveFilter();
}

void RawFilterList::didSelectDepthEntry(const FilterEntry&) {
    selectedRawName.clear();
    // An entry without keys rather than none, so that rulersReport() still counts something as
    // chosen, unlike after didDeselectFilm().
    selectedFilterDict = FilterEntry::empty();
    animateTo(Layout::hiddenRuler);
    leadFromWall();
}

void RawFilterList::didDeselectDepthEntry() {
    if (delegate) delegate->didRemoveDepthFilter();
}

std::optional<FilterEntry> RawFilterList::reportedEntry() const {
    // A tool's name takes precedence, so the host gets either a name or an entry, not both.
    if (!selectedRawName.empty()) return std::nullopt;
    return selectedFilterDict;  // after a depth entry: an entry without keys
}

bool RawFilterList::rulersReport() const {
    return !positioning_ && (!selectedRawName.empty() || selectedFilterDict);
}

void RawFilterList::didselectExposureValue(float value) {
    if (!rulersReport()) return;
    if (delegate) delegate->didSelectPrimaryValue(selectedRawName, reportedEntry(), value);
    if (const AdjustmentTool* tool = adjustmentTool(selectedRawName)) {
        // Both copies are written: didSelectTool() reads the panel's to place the ruler when the
        // tool is chosen again, and the tiles read the list's.
        this->*(tool->value) = value;
        filterList.get()->*(tool->value) = value;
    }
    filterList->reloadData();
}

void RawFilterList::didselectFocusValue(float value) {
    if (!rulersReport()) return;
    if (delegate) delegate->didSelectSecondaryValue(selectedRawName, reportedEntry(), value);
    // The host is told in either case, but only a tool with a second value has a field to store it
    // in.
    if (const AdjustmentTool* tool = adjustmentTool(selectedRawName); tool && tool->secondValue) {
        this->*(tool->secondValue) = value;
        filterList.get()->*(tool->secondValue) = value;
    }
    filterList->reloadData();
}

}  // namespace quorin
