/*
 * Arranges child views in a row or column by computing their frames directly. The setters and the
 * insert and remove calls change the state and request a layout; the layout pass then measures the
 * visible views, distributes lengths along the axis and finally places each view across it. The
 * intrinsic size comes from the same measurements, so both rest on one idea of what a view wants.
 */
#include "platform/ui/stack_view.h"

#include <algorithm>

namespace ui {

StackView::StackView(std::vector<std::shared_ptr<View>> arranged) : View(Rect{}) {
    for (auto& v : arranged) addArrangedSubview(std::move(v));
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) { insertArrangedSubview(std::move(view), arranged_.size()); }

void StackView::insertArrangedSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view) return;
    // Taking the view out first turns a repeated insert into a move, and `index` counts in the
    // list without it: moving a to 2 in [a, b, c] gives [b, c, a].
    std::erase(arranged_, view);
    index = std::min(index, arranged_.size());
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (view->superview() != this) addSubview(view);
    // The pointer is moved only here, because the lines above still need it.
    arranged_.insert(arranged_.begin() + std::ptrdiff_t(index), std::move(view));
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void StackView::removeArrangedSubview(const View* view) {
    std::erase_if(arranged_, [&](const auto& v) { return v.get() == view; });
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

// A view that leaves the hierarchy must leave the arranged list too, or it would go on taking room
// in the layout.
void StackView::willRemoveSubview(View* view) { removeArrangedSubview(view); }

void StackView::setAxis(StackAxis axis) {
    axis_ = axis;
    setNeedsLayout();
}
void StackView::setDistribution(StackDistribution distribution) {
    distribution_ = distribution;
    setNeedsLayout();
}
void StackView::setAlignment(StackAlignment alignment) {
    alignment_ = alignment;
    setNeedsLayout();
}
void StackView::setSpacing(double spacing) {
    spacing_ = spacing;
    setNeedsLayout();
}
void StackView::setLayoutMarginsRelativeArrangement(bool relative) {
    marginsRelative_ = relative;
    setNeedsLayout();
}

std::vector<View*> StackView::visibleArranged() const {
    std::vector<View*> out;
    for (const auto& v : arranged_) {
        if (!v->isHidden()) out.push_back(v.get());
    }
    return out;
}

Size StackView::wantedSize(const View& view) {
    Size wanted = view.intrinsicContentSize();
    Size current = view.frame().size;
    // A negative intrinsic length means the view has none on that axis, so its present frame
    // stands in.
    if (wanted.width < 0) wanted.width = current.width;
    if (wanted.height < 0) wanted.height = current.height;
    for (const auto& c : view.constraints()) {
        // Only constraints that tie this view to a plain constant count; one relative to a second
        // item gives no fixed length. If several fix the same axis, the last one wins.
        if (c->firstItem() != &view || c->secondItem() || c->relation() != LayoutRelation::equal) continue;
        if (c->firstAttribute() == LayoutAttribute::width) wanted.width = c->constant();
        if (c->firstAttribute() == LayoutAttribute::height) wanted.height = c->constant();
    }
    return wanted;
}

void StackView::layoutSubviews() {
    View::layoutSubviews();
    auto views = visibleArranged();
    // This also protects the unsigned `n - 1` below, which would wrap round for an empty list.
    if (views.empty()) return;
    bool horizontal = axis_ == StackAxis::horizontal;
    Rect area = marginsRelative_ ? bounds().inset(layoutMargins()) : bounds();
    double along = horizontal ? area.width() : area.height();
    double across = horizontal ? area.height() : area.width();
    std::size_t n = views.size();
    double gaps = spacing_ * double(n - 1);

    std::vector<double> lengths, acrossWanted;
    std::vector<bool> flexible;
    double sum = 0;
    for (View* v : views) {
        Size w = wantedSize(*v);
        Size intrinsic = v->intrinsicContentSize();
        lengths.push_back(horizontal ? w.width : w.height);
        acrossWanted.push_back(horizontal ? w.height : w.width);
        flexible.push_back((horizontal ? intrinsic.width : intrinsic.height) < 0);
        sum += lengths.back();
    }

    std::vector<double> starts(n);
    double gap = spacing_;
    switch (distribution_) {
        case StackDistribution::fill: {
            // The whole difference goes to one view: the first without an intrinsic length, else
            // the last. With 300 along, spacing 10 and lengths 50, 80 and 60, the extra is 300 -
            // 20 - 190 = 90 and a last view of 60 becomes 150. A negative extra shrinks that view,
            // at most to zero.
            double extra = along - gaps - sum;
            auto it = std::find(flexible.begin(), flexible.end(), true);
            std::size_t grow = it != flexible.end() ? std::size_t(it - flexible.begin()) : n - 1;
            lengths[grow] = std::max(0.0, lengths[grow] + extra);
            break;
        }
        case StackDistribution::fillEqually:
            std::fill(lengths.begin(), lengths.end(), std::max(0.0, (along - gaps) / double(n)));
            break;
        case StackDistribution::fillProportionally:
            // Lengths keep their ratio: 50 and 150 in 320 with a gap of 20 become 75 and 225. When
            // nothing wants any length, equal shares avoid a division by zero.
            for (auto& l : lengths) l = sum > 0 ? l * (along - gaps) / sum : (along - gaps) / double(n);
            break;
        case StackDistribution::equalSpacing:
            // The spacing is a minimum here: three views of 50 in 300 get gaps of 75, while views
            // that are too long keep `spacing_` and run past the end.
            gap = n > 1 ? std::max(spacing_, (along - sum) / double(n - 1)) : 0;
            break;
        case StackDistribution::equalCentering:
            break;
    }
    if (distribution_ == StackDistribution::equalCentering && n > 1) {
        // The outer views touch the ends and the centres between are evenly spaced. Lengths 40, 60
        // and 100 in 300 give centres 20, 135 and 250, hence starts 0, 105 and 200. A single view
        // takes the other branch, since `n - 1` would be zero.
        double first = lengths.front() / 2, last = along - lengths.back() / 2;
        for (std::size_t i = 0; i < n; ++i) {
            double centre = first + (last - first) * double(i) / double(n - 1);
            starts[i] = centre - lengths[i] / 2;
        }
    } else {
        double at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            starts[i] = at;
            at += lengths[i] + gap;
        }
    }

    bool mirror = horizontal && effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    for (std::size_t i = 0; i < n; ++i) {
        double size = alignment_ == StackAlignment::fill ? across : std::min(across, acrossWanted[i]);
        double offset = alignment_ == StackAlignment::center     ? (across - size) / 2
                      : alignment_ == StackAlignment::trailing ? across - size
                                                                 : 0;
        // Mirroring reflects each start within the area: a view of 50 at 0 in 300 lands at 250.
        double start = mirror ? along - starts[i] - lengths[i] : starts[i];
        Rect frame = horizontal ? Rect{area.minX() + start, area.minY() + offset, lengths[i], size}
                                : Rect{area.minX() + offset, area.minY() + start, size, lengths[i]};
        views[i]->setFrame(frame);
    }
}

Size StackView::intrinsicContentSize() const {
    auto views = visibleArranged();
    bool horizontal = axis_ == StackAxis::horizontal;
    // The empty case is tested first because `size() - 1` is unsigned.
    double along = views.empty() ? 0 : spacing_ * double(views.size() - 1), across = 0;
    for (View* v : views) {
        Size w = wantedSize(*v);
        along += horizontal ? w.width : w.height;
        across = std::max(across, horizontal ? w.height : w.width);
    }
    EdgeInsets m = marginsRelative_ ? layoutMargins() : EdgeInsets{};
    return horizontal ? Size{along + m.horizontal(), across + m.vertical()} : Size{across + m.horizontal(), along + m.vertical()};
}

}  // namespace ui
