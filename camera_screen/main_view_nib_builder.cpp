// The builder the nib's areas share: outlets made as their kind from the
// outlet list, bound and named by name; the menus' grid and parking.
#include "camera_screen/main_view_nib_builder.h"

#include <map>
#include <type_traits>

#include "platform/ui/accessibility.h"

namespace quorin::main_view_nib {

namespace {

// Turns outlet names into placed views. A table maps each name to a maker chosen at compile time
// from the outlet's type; Builder::view runs it, binds the result to the screen and adds it to its
// parent, so parents must be built first. The menu helpers place their panels and cells through
// the same path.
template <class T>
std::shared_ptr<ui::View> makeOutletView(const Rect& frame) {
    // Outlets that are no views, such as constraints, get a maker too, so the table compiles for
    // the whole list; it yields null, which Builder::view would dereference.
    if constexpr (!std::is_base_of_v<ui::View, T>) {
        return nullptr;
    } else if constexpr (std::is_constructible_v<T, PickerNibKey, Rect>) {
        return ui::make<T>(PickerNibKey{}, frame);
    } else if constexpr (std::is_constructible_v<T, Rect>) {
        return ui::make<T>(frame);
    } else {
        auto view = ui::make<T>();
        view->setFrame(frame);
        return view;
    }
}

using OutletMaker = std::shared_ptr<ui::View> (*)(const Rect&);
const std::map<std::string_view, OutletMaker>& outletMakers() {
#define QUORIN_OUTLET_MAKER(Type, name) {#name, &makeOutletView<Type>},
    static const std::map<std::string_view, OutletMaker> makers{QUORIN_MAIN_VIEW_OUTLETS(QUORIN_OUTLET_MAKER)};
#undef QUORIN_OUTLET_MAKER
    return makers;
}

}  // namespace

ui::View* Builder::view(std::string_view name, ui::View& parent, const Rect& frame) {
    // An unknown name throws std::out_of_range here.
    auto made = outletMakers().at(name)(frame);
    owner_.setOutlet(name, made.get());
    ui::setAccessibilityIdentifier(*made, std::string(name));
    parent.addSubview(made);
    return made.get();
}

std::shared_ptr<ui::View> plain(ui::View& parent, const Rect& frame, std::optional<ui::Color> colour) {
    auto v = ui::make<ui::View>(frame);
    if (colour) v->setBackgroundColor(*colour);
    parent.addSubview(v);
    return v;
}

ui::View* parkedMenu(Builder& b, ui::View& root, const char* name, const char* bottom, double width, double height,
                     double menuHeight) {
    // The frame agrees with the bottom constraint below: with height 800 and menuHeight 300 the
    // top is 850 and the bottom 1150, 350 under the screen's edge.
    auto* menu = b.view(name, root, {0, height + 350 - menuHeight, width, menuHeight});
    menu->setBackgroundColor(panel);
    menu->layer().setCornerRadius(16);
    menu->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(&root, LayoutAttribute::bottom, menu, LayoutAttribute::bottom, -350, bottom);
    b.size(menu, LayoutAttribute::height, menuHeight);
    b.constrain(menu, LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, menu, LayoutAttribute::trailing, 0);
    return menu;
}

void menuGrid(Builder& b, ui::View& parent, const std::vector<MenuEntry>& entries, double width, double top,
              const char* action) {
    double cell = (width - 16) / 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // With width 376 a cell is 90 wide, so entry 5 lands in column 1, row 1: x 98, y top + 78.
        Rect frame{8 + cell * (i % 4), top + 78.0 * (i / 4), cell, 74};
        ui::View* container = e.container ? b.view(e.container, parent, frame) : plain(parent, frame).get();
        // An explicit tag of 0 is kept; only negative ones fall back to the index.
        int tag = e.tag >= 0 ? e.tag : static_cast<int>(i);
        if (e.button) b.button(e.button, *container, {cell / 2 - 22, 4, 44, 44}, e.image, action, tag);
        if (e.label) b.label(e.label, *container, {0, 52, cell, 18}, 10);
    }
}

}  // namespace quorin::main_view_nib
