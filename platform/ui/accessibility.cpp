/*
 * Keeps view names in a side table keyed by address and finds the named views a tap would reach.
 * The search first collects matches from the visible tree, then hit-tests each one's centre and
 * sorts what is left. The table has no lock, so calls belong on the main thread.
 */
#include "platform/ui/accessibility.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

struct Name {
    // A new view can get the address of a destroyed one; the expired token keeps it from
    // inheriting the old name.
    std::weak_ptr<const void> life;  // the view's; expired once it is gone
    std::string name;
};

// Views are made and named on the main thread only.
std::unordered_map<const View*, Name>& names() {
    static std::unordered_map<const View*, Name> table;
    return table;
}

void collect(View& view, std::string_view name, std::vector<View*>& out) {
    // Returning here leaves out the whole subtree, so a shown child of a hidden view is not found.
    if (view.isHidden() || view.alpha() < 0.01) return;
    if (accessibilityIdentifier(view) == name) out.push_back(&view);
    for (const auto& sub : view.subviews()) collect(*sub, name, out);
}

}  // namespace

void setAccessibilityIdentifier(View& view, std::string name) {
    auto& table = names();
    // Each call sweeps out the entries of destroyed views, so they don't pile up.
    std::erase_if(table, [](const auto& entry) { return entry.second.life.expired(); });
    if (name.empty()) table.erase(&view);
    else table[&view] = Name{view.lifetime(), std::move(name)};
}

std::string accessibilityIdentifier(const View& view) {
    auto& table = names();
    auto found = table.find(&view);
    if (found == table.end() || found->second.life.expired()) return {};
    return found->second.name;
}

std::vector<NamedView> reachableViewsNamed(Window& window, std::string_view name) {
    std::vector<View*> named;
    collect(window, name, named);
    std::vector<NamedView> reachable;
    for (View* view : named) {
        Point centre = view->convertPoint(view->bounds().center(), nullptr);
        View* hit = window.hitTest(centre, nullptr);
        // A hit on a descendant counts, such as a label inside a button; a view covered at its
        // centre by another is left out.
        if (hit && (hit == view || hit->isDescendantOf(view))) reachable.push_back({view, centre});
    }
    // Centres (200,50), (20,90) and (10,50) come out as (10,50), (200,50), (20,90); equal centres
    // keep their tree order.
    std::stable_sort(reachable.begin(), reachable.end(), [](const NamedView& a, const NamedView& b) {
        return a.centre.y != b.centre.y ? a.centre.y < b.centre.y : a.centre.x < b.centre.x;
    });
    return reachable;
}

}  // namespace ui
