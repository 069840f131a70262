// What a person sees of a screen's controls, in window coordinates: the
// text of every visible label (a button's title included) and every image,
// background image or filled background drawn, in drawing order. The
// checks built on it say which texts something else covers and which
// controls run off the window.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/accessibility.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace testcamera {

struct Drawn {
    const ui::View* view;
    const ui::View* control;  // the cell, control or view it belongs to
    ui::Rect frame;           // in window coordinates, clipped by its ancestors
    ui::Rect unclipped;
    bool text;
};

inline std::string describe(const Drawn& d) {
    std::string name;
    for (const ui::View* v = d.view; v && name.empty(); v = v->superview()) name = ui::accessibilityIdentifier(*v);
    if (auto* label = dynamic_cast<const ui::Label*>(d.view); label && label->text()) name += " \"" + *label->text() + "\"";
    const auto& f = d.frame;
    return name + " at " + std::to_string(int(f.minX())) + "," + std::to_string(int(f.minY())) + " " +
           std::to_string(int(f.width())) + "x" + std::to_string(int(f.height()));
}

namespace detail {

// Where a label's text is set inside it: its natural size within the
// label, placed by the alignment, centred vertically.
inline ui::Rect textRect(const ui::Label& label) {
    const ui::Rect b = label.bounds();
    const ui::Size natural = label.intrinsicContentSize();
    const double w = std::min(natural.width, b.width()), h = std::min(natural.height, b.height());
    double x = b.minX();
    if (label.textAlignment() == ui::TextAlignment::center) x += (b.width() - w) / 2;
    if (label.textAlignment() == ui::TextAlignment::right) x += b.width() - w;
    return {x, b.minY() + (b.height() - h) / 2, w, h};
}

// `owner`: the nearest cell or control holding `view`, if any; what a
// plain view draws belongs to itself.
inline void collect(const ui::View& view, const ui::Rect& clip, const ui::View* owner, std::vector<Drawn>& out) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    if (dynamic_cast<const ui::CollectionViewCell*>(&view) || dynamic_cast<const ui::Control*>(&view)) owner = &view;
    const ui::View* control = owner ? owner : &view;
    const ui::Rect area = view.convertRect(view.bounds(), nullptr);
    auto add = [&](const ui::Rect& local, bool text) {
        const ui::Rect whole = view.convertRect(local, nullptr);
        if (auto shown = whole.intersection(clip); shown && shown->width() > 0.5 && shown->height() > 0.5)
            out.push_back({&view, control, *shown, whole, text});
    };
    if (auto colour = view.backgroundColor(); colour && colour->alpha > 0.3) add(view.bounds(), false);
    if (auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->currentImage()) add(view.bounds(), false);
    if (auto* button = dynamic_cast<const ui::Button*>(&view); button && button->currentBackgroundImage())
        add(view.bounds(), false);
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && label->text() && !label->text()->empty())
        add(textRect(*label), true);
    ui::Rect inner = clip;
    if (view.clipsToBounds()) {
        auto shown = area.intersection(clip);
        if (!shown) return;
        inner = *shown;
    }
    for (const auto& child : view.subviews()) collect(*child, inner, owner, out);
}

}  // namespace detail

// Everything drawn in `root` (a window), in drawing order.
inline std::vector<Drawn> drawnContent(const ui::View& root) {
    std::vector<Drawn> out;
    detail::collect(root, root.convertRect(root.bounds(), nullptr), nullptr, out);
    return out;
}

inline bool overlaps(const ui::Rect& a, const ui::Rect& b) {
    auto cut = a.intersection(b);
    return cut && cut->width() > 0.5 && cut->height() > 0.5;
}

// "X covers Y" for each text Y that a text, image or fill of another
// control drawn after it overlaps, or that another control's text overlaps.
inline std::vector<std::string> coveredTexts(const ui::View& root) {
    const auto drawn = drawnContent(root);
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = 0; j < drawn.size(); ++j) {
            const Drawn& under = drawn[i];
            const Drawn& over = drawn[j];
            if (i == j || !under.text || under.control == over.control) continue;
            // A text under an earlier image or fill is simply on it.
            if (j < i && !over.text) continue;
            if (j < i && over.text) continue;  // each pair of texts once
            if (overlaps(under.frame, over.frame)) faults.push_back(describe(over) + " covers " + describe(under));
        }
    return faults;
}

inline bool inScrolledList(const ui::View* view) {
    for (; view; view = view->superview())
        if (dynamic_cast<const ui::ScrollView*>(view)) return true;
    return false;
}

// The controls shown in part only because they run off the window (a
// scrolled list's items pass its edges by design).
inline std::vector<std::string> controlsOffTheWindow(const ui::View& root) {
    const ui::Rect window = root.convertRect(root.bounds(), nullptr);
    std::vector<std::string> faults;
    for (const Drawn& d : drawnContent(root))
        if (!window.contains(d.unclipped) && !inScrolledList(d.view) &&
            d.frame == d.unclipped.intersection(window).value_or(ui::Rect{}))
            faults.push_back(describe(d) + " runs off the window");
    return faults;
}

}  // namespace testcamera
