// The nib "MainView" is built area by area, one file each: this header
// holds what the areas share (the builder that makes, binds and names the
// outlets, the menus' grid and parking) and the areas' builders.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "camera_screen/main_view.h"

namespace quorin::main_view_nib {

using ui::LayoutAttribute;
using ui::LayoutRelation;
using ui::Rect;

inline const ui::Color panel = ui::Color::gray(0.08, 0.92);
inline const ui::Color chip = ui::Color::gray(0.0, 0.45);

class Builder {
public:
    explicit Builder(MainView& owner) : owner_(owner) {}

    // Makes the outlet `name` as its kind, binds it and adds it to `parent`.
    ui::View* view(std::string_view name, ui::View& parent, const Rect& frame);
    ui::Label* label(std::string_view name, ui::View& parent, const Rect& frame, double size = 11,
                     ui::TextAlignment alignment = ui::TextAlignment::center) {
        auto* l = static_cast<ui::Label*>(view(name, parent, frame));
        l->setFont(ui::Font::system(size));
        l->setTextColor(ui::Color::white());
        l->setTextAlignment(alignment);
        return l;
    }
    ui::Button* button(std::string_view name, ui::View& parent, const Rect& frame, const char* image,
                       const char* action = nullptr, int tag = 0) {
        auto* b = static_cast<ui::Button*>(view(name, parent, frame));
        if (image) b->setImage(ui::Image::named(image), ui::ControlStates::normal);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        b->setTag(tag);
        if (action) b->addTarget(&owner_, action, ui::ControlEvent::touchUpInside);
        return b;
    }
    ui::ImageView* image(std::string_view name, ui::View& parent, const Rect& frame, const char* image = nullptr) {
        auto* v = static_cast<ui::ImageView*>(view(name, parent, frame));
        if (image) v->setImage(ui::Image::named(image));
        v->setContentMode(ui::ContentMode::scaleAspectFit);
        return v;
    }
    ui::View* hidden(std::string_view name, ui::View& parent, const Rect& frame) {
        auto* v = view(name, parent, frame);
        v->setAlpha(0);
        return v;
    }
    // A constraint `first.a = second.b + constant`, bound to the outlet
    // `name` when one is given; active unless told otherwise.
    std::shared_ptr<ui::LayoutConstraint> constrain(ui::View* first, LayoutAttribute a, ui::View* second,
                                                    LayoutAttribute b, double constant, const char* name = nullptr,
                                                    bool active = true) {
        auto c = ui::LayoutConstraint::make({first, a}, LayoutRelation::equal, {second, b}, 1, constant);
        if (active) c->setActive(true);
        else kept_.push_back(c);
        if (name) owner_.setOutlet(name, c.get());
        return c;
    }
    std::shared_ptr<ui::LayoutConstraint> size(ui::View* view, LayoutAttribute a, double constant,
                                               const char* name = nullptr) {
        return constrain(view, a, nullptr, LayoutAttribute::notAnAttribute, constant, name);
    }
    // Inactive constraints live as long as the screen's view.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> kept_;

private:
    MainView& owner_;
};

// A view the layout needs that is no outlet.
std::shared_ptr<ui::View> plain(ui::View& parent, const Rect& frame, std::optional<ui::Color> colour = {});

struct MenuEntry {
    const char* container;  // null: a plain container, no outlet
    const char* button;
    const char* label;  // null: the entry has no label outlet
    const char* image;
    int tag = -1;  // -1: the entry's place in the menu
};

// A menu parked below the screen: its bottom sits `constant` under the
// screen's bottom edge (a negative constant parks it).
ui::View* parkedMenu(Builder& b, ui::View& root, const char* name, const char* bottom, double width, double height,
                     double menuHeight);
// Entries of a menu in a grid of four columns, 78 points a row.
void menuGrid(Builder& b, ui::View& parent, const std::vector<MenuEntry>& entries, double width, double top,
              const char* action);

// The areas, in the order the screen stacks them.
void buildPreview(Builder& b, ui::View& root, MainView& owner, double width, double height);
void buildStatusStrip(Builder& b, ui::View& root, double width);
void buildTopRow(Builder& b, ui::View& root, double width);
void buildDeck(Builder& b, ui::View& root, double width, double height);
void buildModesMenu(Builder& b, ui::View& root, double width, double height);
void buildSettingsMenu(Builder& b, MainView& owner, ui::View& root, double width, double height);
void buildParked(Builder& b, MainView& owner, ui::View& root);
void buildMessageCards(MainView& owner);
void buildNDSelectionMenu(MainView& owner);
void wireSettingsMenu(MainView& owner);
void buildProgramAddView(MainView& owner);

}  // namespace quorin::main_view_nib
