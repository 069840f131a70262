// The nib "FilterListMain", dark: the list of looks across the top; under
// it the tab row (open-close button at the left, three round tabs in the
// middle), which the second ruler's band covers when an effect needs it; the
// primary ruler at the bottom, placed at the leading edge or centred. Rows
// hang from the top at fixed heights, so the panel slides open by its
// height alone.
#include <mutex>

#include "camera_panels/filter_list_main.h"
#include "pickers/ruler_cells.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::Rect;
using A = LayoutAttribute;

constexpr double kTabSize = 30, kTabSpacing = 22;
constexpr double kRulerMargin = 8, kRulerInset = 36;

// Adds views and constraints under one root and binds the named ones to the owner. With a null
// owner it still builds the whole tree and merely skips the binding.
class Builder {
public:
    Builder(FilterListMain* owner, ui::View& root) : owner_(owner), root_(root) {}

    template <class T>
    T* view(const char* name, std::shared_ptr<T> made, ui::View* parent = nullptr) {
        // Frames must not turn into constraints of their own, or they would compete with the pins.
        made->setTranslatesAutoresizingMaskIntoConstraints(false);
        if (owner_ && name) owner_->setOutlet(name, made.get());
        (parent ? *parent : root_).addSubview(made);
        // The raw pointer stays good after the shared one goes, because the parent now holds the
        // view.
        return made.get();
    }
    LayoutConstraint* pin(ui::View* item, A attribute, ui::View* other, A otherAttribute, double constant = 0,
                          const char* name = nullptr, float priority = ui::LayoutPriority::required) {
        // Reads as item.attribute = other.otherAttribute + constant.
        auto c = LayoutConstraint::make({item, attribute}, ui::LayoutRelation::equal, {other, otherAttribute}, 1,
                                        constant);
        // Set before activation, so the constraint takes part with its intended strength from the
        // start.
        c->setPriority(priority);
        c->setActive(true);
        if (owner_ && name) owner_->setOutlet(name, c.get());
        return c.get();
    }
    void size(ui::View* item, A attribute, double constant) {
        // With no second item the constant is the whole right-hand side, which makes this a fixed
        // size.
        pin(item, attribute, nullptr, A::notAnAttribute, constant);
    }
    // A band across `parent` from `top`, `height` high.
    void band(ui::View* item, ui::View* parent, double top, double height, double inset = 0) {
        pin(item, A::leading, parent, A::leading, inset);
        // Negated so that a positive inset narrows both sides: 8 would leave the parent's width
        // less 16.
        pin(item, A::trailing, parent, A::trailing, -inset);
        pin(item, A::top, parent, A::top, top);
        size(item, A::height, height);
    }
    // Fills `parent`.
    void fill(ui::View* item, ui::View* parent) {
        pin(item, A::leading, parent, A::leading);
        pin(item, A::trailing, parent, A::trailing);
        pin(item, A::top, parent, A::top);
        pin(item, A::bottom, parent, A::bottom);
    }

private:
    FilterListMain* owner_;
    ui::View& root_;
};

// Makes one tab, wires its tap to the named action and binds its outlet, both only when there is
// an owner. The stack keeps the button alive after this returns.
ui::Button* tabButton(FilterListMain* owner, const char* name, const char* image, const char* action,
                      ui::StackView& stack) {
    // The stack places it; its size is the round image's.
    auto made = ui::make<ui::Button>(Rect{0, 0, kTabSize, kTabSize});
    made->setImage(ui::Image::named(image), ui::ControlStates::normal);
    if (owner) {
        made->addTarget(owner, action, ui::ControlEvent::touchUpInside);
        owner->setOutlet(name, made.get());
    }
    stack.addArrangedSubview(made);
    return made.get();
}

// Builds the tree from back to front, since a later sibling is drawn over an earlier one:
// backgrounds go in before the content they lie under. The returned root keeps it all alive, as
// the owner's outlets are weak.
ui::NibContents buildFilterListMain(ui::Object& ownerObject) {
    // Null when the nib is loaded for some other kind of owner; the steps below allow for that.
    auto* owner = dynamic_cast<FilterListMain*>(&ownerObject);
    // An owner made with an empty frame has no width yet, so 390 serves as a starting width; the
    // bands are pinned to both edges and follow the real one.
    const double width = owner && owner->bounds().width() > 0 ? owner->bounds().width() : 390;
    auto root = ui::make<ui::View>(Rect{0, 0, width, FilterListMain::panelHeight});
    root->setBackgroundColor(ui::Color::clear());
    Builder b(owner, *root);

    auto* background = b.view("backgroundView", ui::make<ui::View>(Rect{}));
    background->setBackgroundColor(ui::Color::gray(0.06, 0.88));
    b.band(background, root.get(), 0, FilterListMain::panelHeight);
    auto* main = b.view("mainView", ui::make<ui::View>(Rect{}));
    b.band(main, root.get(), 0, FilterListMain::panelHeight);

    // The list of looks over its darker strip.
    auto* stripBack = b.view("filterlistBack", ui::make<ui::ImageView>(Rect{}), main);
    stripBack->setBackgroundColor(ui::Color::gray(0.02, 0.6));
    // Ends at 120, exactly where the list ends (5 + 115), one point above the tab row at 121.
    b.band(stripBack, main, 0, FilterListMain::tabRowTop - 1);
    auto* list = b.view("filterList", ui::make<FilterLists>(PickerNibKey{}, Rect{0, FilterListMain::filterListTop, width,
                                                                                  FilterListMain::filterListHeight}),
                        main);
    list->setBackgroundColor(ui::Color::clear());
    list->showsHorizontalScrollIndicator = false;
    b.band(list, main, FilterListMain::filterListTop, FilterListMain::filterListHeight);

    // The rulers' and tabs' rows.
    auto* rows = b.view("exposureView", ui::make<ui::View>(Rect{}), main);
    // 185 - 121 = 64 points, the tab row's 30 and the ruler row's 34.
    b.band(rows, main, FilterListMain::tabRowTop, FilterListMain::panelHeight - FilterListMain::tabRowTop);
    auto* rowsBack = b.view("filterListback2", ui::make<ui::ImageView>(Rect{}), rows);
    rowsBack->setBackgroundColor(ui::Color::gray(0.1, 0.5));
    b.fill(rowsBack, rows);

    auto* openClose = b.view("openCloseButton", ui::make<ui::Button>(Rect{0, 0, kTabSize, kTabSize}), rows);
    openClose->setImage(ui::Image::named("downArrow"), ui::ControlStates::normal);
    if (owner) openClose->addTarget(owner, "openCloseButtonAction:", ui::ControlEvent::touchUpInside);
    // Places the button from 4 to 34 points across.
    b.pin(openClose, A::leading, rows, A::leading, kRulerMargin / 2);
    b.pin(openClose, A::top, rows, A::top);
    b.size(openClose, A::width, kTabSize);
    b.size(openClose, A::height, kTabSize);

    // The three round tabs, centred.
    auto* tabs = b.view("stackViewContainer", ui::make<ui::StackView>(), rows);
    tabs->setAxis(ui::StackAxis::horizontal);
    tabs->setSpacing(kTabSpacing);
    tabs->setAlignment(ui::StackAlignment::center);
    b.pin(tabs, A::centerX, rows, A::centerX);
    b.pin(tabs, A::top, rows, A::top);
    // Three tabs and two gaps: 3 x 30 + 2 x 22 = 134 points, so the buttons fit at their own size.
    b.size(tabs, A::width, 3 * kTabSize + 2 * kTabSpacing);
    b.size(tabs, A::height, FilterListMain::tabRowHeight);
    // One stack serves two outlets: view() has already bound it as "stackViewContainer".
    if (owner) owner->setOutlet("buttonStack", tabs);
    // The starting images match what showTab sets for the film stocks, and the left-to-right order
    // follows the tab codes 0, 1, 2.
    tabButton(owner, "analogButton", "filmModeOn", "analogButtonAction:", *tabs);
    tabButton(owner, "filterButton", "filtersModeOff", "filtersButtonAction:", *tabs);
    tabButton(owner, "doviZazaButton", "dovizazaModeOff", "dovizazaButtonAction:", *tabs);

    // The second ruler's band covers the tabs, right of the open-close button.
    auto* second = b.view("seconderyRulerContainer", ui::make<ui::View>(Rect{}), rows);
    // Starts invisible over the tabs; setSecondRulerShown fades it in and the tabs out.
    second->setAlpha(0);
    second->setClipsToBounds(true);
    // 36 + 8 = 44 points, which leaves 10 clear after the open-close button's right edge at 34.
    b.pin(second, A::leading, rows, A::leading, kRulerInset + kRulerMargin);
    b.pin(second, A::trailing, rows, A::trailing, -kRulerMargin);
    b.pin(second, A::top, rows, A::top);
    b.size(second, A::height, FilterListMain::tabRowHeight);
    auto* secondRuler = b.view("seconderyRuler", ui::make<ManualFocusList>(PickerNibKey{}, Rect{}), second);
    b.fill(secondRuler, second);

    // The primary ruler: at the leading edge while the tabs show, centred
    // under the second ruler.
    const double rulerTop = FilterListMain::rulerRowTop - FilterListMain::tabRowTop;
    auto* centre = b.view("centerView", ui::make<ui::View>(Rect{}), rows);
    centre->setClipsToBounds(true);
    // This and the next pin cannot both hold, so the stronger one decides. In a row 390 wide the
    // view is 346 wide: it spans 4 to 350 at the leading edge, or 22 to 368 when centred. The
    // priorities have to agree with the pair setSecondRulerShown swaps, or hiding the second ruler
    // would not restore this layout.
    b.pin(centre, A::leading, rows, A::leading, kRulerMargin / 2, "centerViewLeading", 750);
    b.pin(centre, A::centerX, rows, A::centerX, 0, "centerViewCenter", 250);
    b.pin(centre, A::width, rows, A::width, -(kRulerInset + kRulerMargin));
    // Measured inside the rows view, not the panel: 151 - 121 = 30, directly under the tab row.
    b.pin(centre, A::top, rows, A::top, rulerTop);
    b.size(centre, A::height, FilterListMain::rulerRowHeight);
    auto* ruler = b.view("filterRuler", ui::make<ExposurePanelList>(PickerNibKey{}, Rect{}), centre);
    b.fill(ruler, centre);

    return {{root}};
}

}  // namespace

void registerFilterListMainNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The tree built here contains both rulers, so the pickers' nibs are registered along with
        // it.
        registerPickerNibs();
        ui::NibRegistry::shared().registerNib(FilterListMain::nibName, buildFilterListMain);
    });
}

}  // namespace quorin
