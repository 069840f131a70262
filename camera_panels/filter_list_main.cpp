/*
 * Drives the look panel: it loads the nib, binds the outlets by name, switches tabs and sets up
 * the two rulers for a chosen look. A tap in the list arrives at didSelectFilter, which tells the
 * owner and then takes ruler settings from the look's kind or, for effects, from the first name
 * rule that matches. Ruler movements come back through two value callbacks and go straight on to
 * the owner. Outlets are weak and may be empty, so they are tested before use.
 */
#include "camera_panels/filter_list_main.h"

#include "pickers/ruler_cells.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr const char* kStrengthFormat = "%.3f";
constexpr double kTurnAnimation = 0.5;
// The second ruler's two placements of the centre view: the winning one
// takes the high priority.
constexpr float kPlacementHigh = 750, kPlacementLow = 250;

// A film stock or film title: the strength over 0 ... 10.
constexpr FilterValueRulerSetting kFilmTitleStrength{kStrengthFormat, 0, 10, 0.05f, 1};
constexpr FilterValueRulerSetting kFilmStockStrength{kStrengthFormat, 0, 10, 0.05f, 1.3f};
// "Purple" stocks are set up but keep the ruler hidden.
constexpr FilterValueRulerSetting kPurpleStockStrength{kStrengthFormat, 0, 10, 0.05f, 3.2f};

void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(ui::Image::named(name), ui::ControlStates::normal);
}

// One image name for each tab button; tabImages gives exactly one of them its lit form.
struct TabImages {
    const char* dovizaza;
    const char* filters;
    const char* film;
};

TabImages tabImages(FilterType kind) {
    switch (kind) {
        case FilterType::dovizaza: return {"dovizazaModeOn", "filtersModeOff", "filmModeOff"};
        case FilterType::fxfilter: return {"dovizazaModeOff", "filtersModeON", "filmModeOff"};
        // Both kinds leave the switch for the shared return below, so the film tab is also the one
        // lit for the kind without a tab of its own.
        case FilterType::analog:
        case FilterType::filters: break;
    }
    return {"dovizazaModeOff", "filtersModeOff", "filmModeOn"};
}

}  // namespace

const std::vector<FilterRulerRule>& filterRulerRules() {
    using P = FilterValueRulerSetting;
    using S = FilterSecondRulerSetting;
    const char* f = kStrengthFormat;
    // Order matters: "Beauty" before "Toon", the whole name "Pixellate"
    // before "PolarPixellate" can reach its own rule.
    static const std::vector<FilterRulerRule> rules{
        {"Beauty", false, P{f, -5, 5, 0.05f, 0}, std::nullopt},
        {"Toon", false, P{f, 0, 1, 0.01f, 0.2f}, S{0, 20, 0.1f, 10}},
        {"Pixellate", true, P{f, 0.001f, 1, 0.001f, 0.001f}, std::nullopt},
        {"Monochrome", false, P{f, 0, 1, 0.01f, 1}, std::nullopt},
        {"Posterize", false, P{f, 0, 20, 1, 10}, std::nullopt},
        {"MotionBlur", false, P{f, 0, 30, 1, 10}, S{0, 360, 1, 90}},
        {"ColorInversion", false, std::nullopt, std::nullopt},
        {"Swirl", false, P{f, 0, 10, 0.1f, 1}, S{0, 5, 0.1f, 0.5f}},
        {"GaussianBlur", false, P{f, 0, 50, 1, 33}, std::nullopt},
        {"BoxBlur", false, std::nullopt, std::nullopt},
        {"PolarPixellate", false, P{"%.2f", 0, 1, 0.01f, 0.02f}, std::nullopt},
        {"PolkaDot", false, P{f, 0, 1, 0.01f, 0.02f}, S{0, 1, 0.1f, 0.9f}},
        {"Halftone", false, P{"%.2f", 0, 1, 0.001f, 0.002f}, std::nullopt},
        // The hatching's spacing starts at its first entry: a start below
        // the range would leave the ruler wherever it last stood.
        {"Crosshatch", false, P{f, 0, 1, 0.01f, 0.03f}, S{0.1f, 1, 0.001f, 0.1f}},
        {"BilateralBlur", false, P{f, 0, 10, 1, 4}, S{0, 10, 1, 4}},
        {nullptr, false, P{f, 0, 10, 0.05f, 1.3f}, std::nullopt},
    };
    return rules;
}

const FilterRulerRule& filterRulerRule(std::string_view name) {
    const auto& rules = filterRulerRules();
    for (const auto& rule : rules) {
        // The closing rule has to be caught before the comparisons below, because a null name
        // cannot be compared or searched for.
        if (!rule.name) return rule;
        // "PolarPixellate" is not equal to "Pixellate", so it passes that whole-name rule and goes
        // on to its own: 0 to 1 by 0.01, starting at 0.02.
        if (rule.wholeName ? name == rule.name : name.find(rule.name) != std::string_view::npos) return rule;
    }
    // Reached only if the table loses its closing rule; with that rule in place the loop returns
    // first.
    return rules.back();
}

FilterListMain::FilterListMain(const ui::Rect& frame) : ui::View(frame) {
    // The nib has to be in the registry before loadContentView asks for it by name.
    registerFilterListMainNib();
    defineAction("dovizazaButtonAction:", [this](ui::Object* sender) { dovizazaButtonAction(sender); });
    defineAction("filtersButtonAction:", [this](ui::Object* sender) { filtersButtonAction(sender); });
    defineAction("analogButtonAction:", [this](ui::Object* sender) { analogButtonAction(sender); });
    defineAction("openCloseButtonAction:", [this](ui::Object* sender) { openCloseButtonAction(sender); });
    loadContentView();
}

void FilterListMain::loadContentView() {
    setBackgroundColor(ui::Color::clear());
    // The nib's builder binds the outlets through setOutlet during this call, so the lookups below
    // have to come after it.
    view = ui::loadPinnedContent(*this, nibName).get();
    if (auto* list = filterList.get()) {
        list->selectDelegate = this;
        list->parent = this;
    }
    // This ruler needs no alpha of its own here: its container starts transparent in the nib.
    if (auto* ruler = seconderyRuler.get()) {
        ruler->selectDelegate = this;
        ruler->parent = this;
        ruler->setUpRuler();
    }
    if (auto* ruler = filterRuler.get()) {
        // Invisible over a placeholder range of 0 to 1 until configureValueRuler gives it a look's
        // settings and shows it.
        ruler->setAlpha(0);
        ruler->selectDelegate = this;
        ruler->pcMinValue = 0;
        ruler->pcMaxValue = 1;
        ruler->parent = this;
        ruler->setUpRuler();
    }
}

// The macro expands to one test per outlet. A null object clears the outlet; an object of the
// wrong type leaves it as it was and returns false, as does an unknown name.
bool FilterListMain::setOutlet(std::string_view name, ui::Object* object) {
#define QUORIN_FILTER_LIST_MAIN_BIND(Type, field) \
    if (name == #field) {                         \
        auto* typed = dynamic_cast<Type*>(object); \
        if (object && !typed) return false;       \
        field = typed;                            \
        return true;                              \
    }
    QUORIN_FILTER_LIST_MAIN_OUTLETS(QUORIN_FILTER_LIST_MAIN_BIND)
#undef QUORIN_FILTER_LIST_MAIN_BIND
    return false;
}

// Walks the same outlet list as setOutlet, so an outlet added there is covered by both. The names
// are string literals and outlive the call.
std::vector<std::string_view> FilterListMain::unboundOutlets() const {
    std::vector<std::string_view> names;
#define QUORIN_FILTER_LIST_MAIN_UNBOUND(Type, field) \
    if (!field) names.push_back(#field);
    QUORIN_FILTER_LIST_MAIN_OUTLETS(QUORIN_FILTER_LIST_MAIN_UNBOUND)
#undef QUORIN_FILTER_LIST_MAIN_UNBOUND
    return names;
}

// ---- tabs

void FilterListMain::showTab(FilterType kind) {
    const TabImages images = tabImages(kind);
    setImage(doviZazaButton.get(), images.dovizaza);
    setImage(filterButton.get(), images.filters);
    setImage(analogButton.get(), images.film);
    // Both callers go on to resetSelection, which reloads the list; the kind has to be set before
    // that so the reload reads the new tab's entries.
    if (auto* list = filterList.get()) list->filterTypes = kind;
}

void FilterListMain::switchTab(FilterType kind, int tabCode) {
    showTab(kind);
    // Resetting reports through resetFilters, so the owner hears didFiltersReset first and the new
    // tab's code after it.
    if (auto* list = filterList.get()) list->resetSelection();
    if (auto* owner = delegate.get()) owner->didSelectFilterTab(tabCode);
}

void FilterListMain::dovizazaButtonAction(ui::Object*) { switchTab(FilterType::dovizaza, 2); }
void FilterListMain::filtersButtonAction(ui::Object*) { switchTab(FilterType::fxfilter, 1); }
void FilterListMain::analogButtonAction(ui::Object*) { switchTab(FilterType::analog, 0); }

void FilterListMain::selectAnalogTab(const std::function<void(bool)>& completion) {
    showTab(FilterType::analog);
    // Set directly, not through setSecondRulerShown, so the tab row is back before this method
    // returns.
    if (seconderyRulerContainer) seconderyRulerContainer->setAlpha(0);
    if (stackViewContainer) stackViewContainer->setAlpha(1);
    if (auto* list = filterList.get()) list->resetSelection();
    // Runs before the method returns, once the list has been reset and the owner told that the
    // choice is cleared.
    if (completion) completion(true);
}

void FilterListMain::openCloseButtonAction(ui::Object*) {
    // The member has the same name as its enum and hides it inside the class, hence the full
    // qualification.
    isFilterMenuOpen = isFilterMenuOpen == ::quorin::isFilterMenuOpen::yes ? ::quorin::isFilterMenuOpen::no
                                                                           : ::quorin::isFilterMenuOpen::yes;
    if (delegate) foundation::debug("isFilterMenuOpen ");
}

void FilterListMain::setLandscape(bool landscape) {
    ui::animate(kTurnAnimation, [this, landscape] {
        // The transform is absolute, not added to the current one, so setting the same orientation
        // twice does not turn the buttons further.
        const auto turn = landscape ? ui::AffineTransform::rotation(landscapeTurn()) : ui::AffineTransform::identity();
        for (auto* button : {analogButton.get(), filterButton.get(), doviZazaButton.get()})
            if (button) button->setTransform(turn);
    });
    if (auto* list = filterList.get()) {
        // The flag comes before the reload because cellForItemAt passes it on while filling the
        // film title tiles.
        list->isLandscape = landscape;
        list->reloadData();
    }
    // The two rulers have different types; casting to their common base lets one loop handle both.
    for (RulerList* ruler : {static_cast<RulerList*>(filterRuler.get()), static_cast<RulerList*>(seconderyRuler.get())}) {
        if (!ruler) continue;
        ruler->isLandscape = landscape;
        ruler->reloadData();
    }
}

// ---- rulers

void FilterListMain::configureValueRuler(const std::string& format, float minimum, float maximum, float step,
                                         float value) {
    auto* ruler = filterRuler.get();
    if (!ruler) return;
    ruler->setAlpha(1);
    ruler->pcMinValue = minimum;
    ruler->pcMaxValue = maximum;
    ruler->step = step;
    // Range and step have to be set before the rebuild, and the rebuild has to precede the
    // selection, which looks for the value among the new entries. For a film stock that is 0 to 10
    // by 0.05, with 1.3 lying 26 steps above the minimum.
    ruler->rebuildValues();
    ruler->selectDirectly(value, true);
    ruler->floarFormat = format;
}

void FilterListMain::configureSecondRuler(float minimum, float maximum, float step, float initialValue) {
    auto* ruler = seconderyRuler.get();
    if (!ruler) return;
    ruler->setAlpha(1);
    ruler->pcMinValue = minimum;
    ruler->pcMaxValue = maximum;
    ruler->step = step;
    // The starting value is handed over before the rebuild, since no separate selection follows
    // here as it does for the primary ruler.
    ruler->defaultVal = initialValue;
    ruler->rebuildValues();
}

void FilterListMain::setSecondRulerShown(bool shown) {
    ui::animate(secondRulerAnimation, [this, shown] {
        if (seconderyRulerContainer) seconderyRulerContainer->setAlpha(shown ? 1 : 0);
        if (stackViewContainer) stackViewContainer->setAlpha(shown ? 0 : 1);
        // Both placements stay active and trade priorities: shown gives leading 250 and centre
        // 750, hidden the reverse.
        if (centerViewLeading) centerViewLeading->setPriority(shown ? kPlacementLow : kPlacementHigh);
        if (centerViewCenter) centerViewCenter->setPriority(shown ? kPlacementHigh : kPlacementLow);
        // Laying out inside the animation block makes the centre view glide to its new place along
        // with the fade; otherwise it would jump at a later layout pass.
        if (view) view->layoutIfNeeded();
    });
}

// ---- the list's and the rulers' reports

void FilterListMain::didSelectFilter(const FilterEntry& entry, FilterType kind) {
    if (auto* owner = delegate.get()) owner->didSelectFilm(entry);
    // An earlier "Purple" stock or an effect without a main parameter may have left the ruler
    // hidden, and configureValueRuler restores only the alpha.
    if (filterRuler) filterRuler->setHidden(false);
    auto configure = [this](const FilterValueRulerSetting& s) {
        configureValueRuler(s.format, s.minimum, s.maximum, s.step, s.value);
    };
    switch (kind) {
        case FilterType::dovizaza: configure(kFilmTitleStrength); return;
        case FilterType::analog: {
            const auto name = entry.text("name");
            // Without a name no settings can be chosen, so the ruler keeps its previous ones; the
            // owner has already been told of the pick.
            if (!name) return;
            const bool purple = name->find("Purple") != std::string::npos;
            if (filterRuler) filterRuler->setHidden(purple);
            configure(purple ? kPurpleStockStrength : kFilmStockStrength);
            return;
        }
        case FilterType::fxfilter: {
            // Starts from the hidden state so that an effect without a second ruler, or without a
            // name, brings the tabs back. A rule that has one fades it in again below.
            setSecondRulerShown(false);
            const auto name = entry.text("name");
            if (!name) return;
            const FilterRulerRule& rule = filterRulerRule(*name);
            // "ColorInversion" and "BoxBlur" have no primary settings and take the hiding branch.
            if (rule.primary) configure(*rule.primary);
            else if (filterRuler) filterRuler->setHidden(true);
            // "MotionBlur", for example, gets 0 to 30 by 1 from 10 on the primary ruler and 0 to
            // 360 by 1 from 90 on this one.
            if (rule.second) {
                setSecondRulerShown(true);
                const auto& s = *rule.second;
                configureSecondRuler(s.minimum, s.maximum, s.step, s.initialValue);
            }
            return;
        }
        case FilterType::filters: return;
    }
}

void FilterListMain::resetFilters() {
    // The list calls this both when the chosen tile is tapped again and from resetSelection. The
    // rulers keep their settings and visibility.
    if (auto* owner = delegate.get()) owner->didFiltersReset();
    foundation::debug("");
}

void FilterListMain::didSelectExposureListValue(float value) {
    // Value 1 is the primary ruler's; value 2, below, is the second ruler's.
    if (auto* owner = delegate.get()) owner->didSelectFilterValue1(value);
}

void FilterListMain::didselectFocusValue(float value) {
    if (auto* owner = delegate.get()) owner->didSelectFilterValue2(value);
}

}  // namespace quorin
