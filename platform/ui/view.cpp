/*
 * Implements the view tree: geometry kept in a backing layer, parent and child links, layout,
 * coordinate conversion and touch targeting. Changes mark views as needing layout, and one pass
 * queued on the main queue lays out the marked views of every window, parents before children.
 * During layout a view places its subviews by their constraints, while subviews using autoresizing
 * masks are adjusted at once when the parent's size changes. Parents own their subviews through
 * shared pointers, and the links back up are raw pointers that must be cleared whenever a view
 * leaves or dies.
 */
#include "platform/ui/view.h"

#include <algorithm>

#include "platform/dispatch/queue.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
LayoutDirection appDirection = LayoutDirection::leftToRight;
// Shared by all views: one queued pass serves every window.
bool layoutPassScheduled = false;
}  // namespace

LayoutDirection applicationLayoutDirection() { return appDirection; }
void setApplicationLayoutDirection(LayoutDirection direction) { appDirection = direction; }

ViewAppearance& View::appearance() {
    static ViewAppearance proxy;
    return proxy;
}

View::View() : View(Rect{}) {}

// The appearance's direction attribute is copied here, so later changes to the shared appearance
// do not reach this view. The layer stores size and centre rather than a frame: {10, 20, 100, 40}
// becomes bounds {0, 0, 100, 40} and position (60, 40).
View::View(const Rect& frame)
    : layer_(std::make_shared<Layer>()), semanticContentAttribute_(appearance().semanticContentAttribute) {
    layer_->view_ = this;
    Rect f = frame.standardized();
    layer_->bounds_ = {0, 0, f.width(), f.height()};
    layer_->position_ = f.center();
}

View::~View() {
    // Subviews, constraints and the layer may have other owners and outlive this view, so their
    // raw pointers back to it are cleared.
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& c : constraints_) c->owner_ = nullptr;
    if (layer_ && layer_->view_ == this) layer_->view_ = nullptr;
}

void View::setBackingLayer(std::shared_ptr<Layer> layer) {
    if (!layer) return;
    // The new layer takes over the old one's bounds and position, so the view stays where it was.
    layer->bounds_ = layer_->bounds_;
    layer->position_ = layer_->position_;
    layer->view_ = this;
    layer_->view_ = nullptr;
    layer_ = std::move(layer);
    setNeedsDisplay();
}

// ---- geometry

void View::setFrame(const Rect& frame) {
    // Read before the layer changes. Only a new size marks layout and adjusts the subviews; a
    // plain move leaves the inside alone.
    Size old = bounds().size;
    layer_->setFrame(frame);
    if (!(bounds().size == old)) {
        setNeedsLayout();
        autoresizeSubviews(old);
    }
}

void View::setBounds(const Rect& bounds) {
    Size old = this->bounds().size;
    layer_->setBounds(bounds.standardized());
    if (!(this->bounds().size == old)) {
        setNeedsLayout();
        autoresizeSubviews(old);
    }
}

namespace {
// Grows the flexible parts of one axis (leading margin, length, trailing
// margin) in proportion to their sizes (evenly when they are all zero).
void resizeAxis(double& pos, double& len, double oldTotal, double newTotal, bool flexStart, bool flexLen, bool flexEnd) {
    // With position 20, length 60 and all three parts flexible, growing from 100 to 200 shares the
    // extra 100 as 20, 60 and 20, giving position 40 and length 120. Parts that are not flexible
    // get weight zero and keep their size.
    double delta = newTotal - oldTotal;
    if (delta == 0 || !(flexStart || flexLen || flexEnd)) return;
    double end = oldTotal - pos - len;
    double ws = flexStart ? std::max(0.0, pos) : 0, wl = flexLen ? std::max(0.0, len) : 0,
           we = flexEnd ? std::max(0.0, end) : 0;
    double sum = ws + wl + we;
    // There are no sizes to share by, so the flexible parts get equal shares. A view filling 100
    // with both margins flexible moves by 20 when the total becomes 140, which keeps it centred.
    if (sum <= 0) {
        int n = int(flexStart) + int(flexLen) + int(flexEnd);
        ws = flexStart ? 1.0 / n : 0;
        wl = flexLen ? 1.0 / n : 0;
        sum = 1;
    }
    pos += delta * ws / sum;
    len += delta * wl / sum;
}
}  // namespace

void View::autoresizeSubviews(Size oldSize) {
    Size newSize = bounds().size;
    for (auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask_;
        // Subviews placed by constraints are left to `resolveConstraints`; moving them here as
        // well would give them two sources of position.
        if (!sub->translatesAutoresizing_ || m == Autoresizing::none) continue;
        Rect f = sub->frame();
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        resizeAxis(x, w, oldSize.width, newSize.width, m & Autoresizing::flexibleLeftMargin, m & Autoresizing::flexibleWidth,
                   m & Autoresizing::flexibleRightMargin);
        resizeAxis(y, h, oldSize.height, newSize.height, m & Autoresizing::flexibleTopMargin,
                   m & Autoresizing::flexibleHeight, m & Autoresizing::flexibleBottomMargin);
        // Going through `setFrame` carries the resize down to the subview's own subviews.
        // Shrinking may push a length below zero, hence the clamp.
        sub->setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
    }
}

void View::setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    if (contentMode_ == mode) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::draw(DrawingContext&, const Rect&) const {}

void View::drawOverlay(DrawingContext&, const Rect&) const {}

// The nearest view up the tree with its own tint wins, starting with this one; system blue is the
// fallback.
Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_) return *v->tintColor_;
    }
    return Color::systemBlue();
}

// ---- tree

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    // Refusing this view and its ancestors keeps the tree free of cycles, on which every walk up
    // `superview_` would never end.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing shifts the later entries down by one. Moving a to index 2 in [a, b, c] leaves
        // [b, c], so index 1 gives [b, a, c]. A reorder under the same parent sends no move
        // callbacks.
        if (index > from) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
        ++subviewChanges_;
        setNeedsDisplay();
        return;
    }
    // A view has one parent at a time. Leaving a parent inside a window also takes the view out of
    // that window, so a move between parents of one window still passes through no window, and a
    // first responder in it resigns.
    if (view->superview_) view->removeFromSuperview();
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->willMoveToSuperview(this);
    index = std::min(index, subviews_.size());
    View* raw = view.get();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), std::move(view));
    ++subviewChanges_;
    // The parent link is set before `moveToWindow` and the did-callbacks, so `window()` and walks
    // up the tree already give the new place there.
    raw->superview_ = this;
    if (oldWindow != newWindow) raw->moveToWindow(oldWindow, newWindow);
    didAddSubview(raw);
    raw->didMoveToSuperview();
    raw->setNeedsLayout();
    setNeedsLayout();
    setNeedsDisplay();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // When the sibling is not found the view goes in front of all others; `insertSubviewBelow`
    // puts it behind them instead.
    insertSubview(std::move(view), it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    insertSubview(std::move(view), it == subviews_.end() ? 0 : std::size_t(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // The parent's list may hold the last reference, and erasing it would destroy this view in the
    // middle of the method.
    auto keepAlive = weak_from_this().lock();
    Window* oldWindow = window();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    // Must come before `superview_` is cleared, because the ancestors are found by following that
    // link. The window above is read early for the same reason.
    detachConstraintsFromAncestors();
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }), list.end());
    ++parent->subviewChanges_;
    superview_ = nullptr;
    if (oldWindow) moveToWindow(oldWindow, nullptr);
    didMoveToSuperview();
    parent->setNeedsLayout();
    parent->setNeedsDisplay();
}

void View::detachConstraintsFromAncestors() {
    // A constraint held by an ancestor that touches anything in the departing subtree is dropped
    // for good; adding the view again does not bring it back. Constraints held inside the subtree
    // travel with it.
    auto inSubtree = [this](const View* v) { return v && (v == this || v->isDescendantOf(this)); };
    for (View* a = superview_; a; a = a->superview_) {
        std::vector<ConstraintPtr> keep;
        for (auto& c : a->constraints_) {
            if (inSubtree(c->firstItem()) || inSubtree(c->secondItem())) c->owner_ = nullptr;
            else keep.push_back(c);
        }
        a->constraints_ = std::move(keep);
    }
}

void View::moveToWindow(Window* from, Window* to) {
    willMoveToWindow(to);
    if (!to) {
        // A view outside a window cannot stay first responder. The cast gives null when the
        // responder is not a view.
        if (auto* fr = dynamic_cast<View*>(Responder::firstResponder()); fr == this) resignFirstResponder();
    }
    // A copy, since the callbacks below may add or remove subviews. The will-callback runs from
    // parent to child, the did-callback from child to parent.
    auto subs = subviews_;
    for (auto& s : subs) s->moveToWindow(from, to);
    didMoveToWindow();
    if (auto* vc = viewController_.get()) vc->viewMovedToWindow(to != nullptr);
    // Marks made outside a window schedule no pass, so entering one marks the view again.
    if (to) setNeedsLayout();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // Holds the view while it is out of the list, as the erase could otherwise drop its last
    // reference. The end of the list is the front.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(std::move(keep));
    ++subviewChanges_;
    setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), std::move(keep));
    ++subviewChanges_;
    setNeedsDisplay();
}

// A view counts as its own descendant. `insertSubview`, `detachConstraintsFromAncestors` and
// `endEditing` rely on this.
bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

// Checks this view first, then each subview's whole subtree in back-to-front order, so the first
// match in depth-first order wins.
View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& sub : subviews_) {
        if (View* found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// Nothing is cached: each call climbs to the root, and the result is null unless that root is a
// window. A window returns itself.
Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

// ---- layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    // An ancestor already marked has its own ancestors marked: stop there.
    for (View* a = superview_; a && !a->subtreeNeedsLayout_; a = a->superview_) a->subtreeNeedsLayout_ = true;
    if (window()) scheduleLayoutPass();
}

// Stands in for the end of a run-loop turn: whatever was marked is laid out
// the next time the main queue runs.
void View::scheduleLayoutPass() {
    if (layoutPassScheduled) return;
    layoutPassScheduled = true;
    dispatch::Queue::main().async([] {
        // Reset before the layouts run, so that a view marked during this pass can queue another
        // one.
        layoutPassScheduled = false;
        for (Window* w : Window::allWindows()) {
            if (auto keep = w->weak_from_this().lock()) keep->layoutIfNeeded();
        }
    });
}

void View::layoutIfNeeded() {
    if (!layoutPending()) return;
    // Layout code may remove this view from its parent, so a reference is held until the pass
    // through it is done.
    auto keepAlive = weak_from_this().lock();
    layOutMarked();
}

void View::layOutMarked() {
    // Called again while a pass is under way here (a layout that lays out an
    // ancestor), it walks the subviews once more: marked views below that the
    // outer walk has not reached yet are laid out now, as the caller expects.
    const bool outer = !layingOut_;
    layingOut_ = true;
    if (needsLayout_) {
        // Cleared before the layout runs, so a mark this view puts on itself during it survives
        // for the next pass.
        needsLayout_ = false;
        // Subviews this layout marks stop their marking here: the walk below
        // reaches them.
        subtreeNeedsLayout_ = true;
        runLayout();
    }
    // Cleared before the walk: a view marked behind it marks this one again,
    // and the next pass lays it out.
    subtreeNeedsLayout_ = false;
    // The list itself, not a copy, while no layout changes it.
    const unsigned changes = subviewChanges_;
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        View* s = subviews_[i].get();
        if (!s->layoutPending()) continue;
        // The subview's layout may take it out of the list, so it is kept alive until that
        // returns.
        std::shared_ptr<View> keep = subviews_[i];
        s->layOutMarked();
        // The counter goes up with every insertion, removal and reorder, so an equal value means
        // the index still points into the same list.
        if (subviewChanges_ == changes) continue;
        // That layout added, removed or moved subviews here: walk what the
        // list holds now (views already laid out return at once).
        auto now = subviews_;
        for (auto& v : now) v->layoutIfNeeded();
        break;
    }
    if (outer) layingOut_ = false;
}

void View::runLayout() {
    ViewController* vc = viewController_.get();
    if (vc) vc->viewWillLayoutSubviews();
    layoutSubviews();
    if (vc) vc->viewDidLayoutSubviews();
}

void View::layoutSubviews() { resolveConstraints(); }

void View::invalidateIntrinsicContentSize() {
    setNeedsLayout();
    // The superview sizes this view from its intrinsic size when resolving constraints, so it has
    // to lay out again too.
    if (superview_) superview_->setNeedsLayout();
    // What changed the size changed the look too.
    setNeedsDisplay();
}

// By default the current size fits, which makes `sizeToFit` keep the size until a subclass
// overrides this.
Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds().size);
    Rect f = frame();
    setFrame({f.origin, s});
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesAutoresizing_ = translates;
    if (superview_) superview_->setNeedsLayout();
}

void View::setLayoutMargins(const EdgeInsets& margins) {
    layoutMargins_ = margins;
    setNeedsLayout();
}

EdgeInsets View::safeAreaInsets() const {
    Window* w = window();
    if (!w || w == this) return {};
    // The window's safe rectangle is brought into this view's space and each inset is the part of
    // the view sticking out of it. With a top inset of 50, a view starting at y = 20 gets 30; one
    // starting at 60 gets 0.
    Rect safe = w->bounds().inset(w->safeAreaInsets());
    Rect mine = convertRectFrom(safe, w);
    Rect b = bounds();
    return {std::max(0.0, mine.minY() - b.minY()), std::max(0.0, mine.minX() - b.minX()),
            std::max(0.0, b.maxY() - mine.maxY()), std::max(0.0, b.maxX() - mine.maxX())};
}

Rect View::guideRect(LayoutGuide guide) const {
    switch (guide) {
        case LayoutGuide::safeArea: return bounds().inset(safeAreaInsets());
        case LayoutGuide::margins: return bounds().inset(layoutMargins_);
        case LayoutGuide::bounds: break;
    }
    return bounds();
}

void View::addConstraint(ConstraintPtr constraint) {
    if (!constraint) return;
    if (constraint->owner_ == this) return;
    // A constraint has one owner at a time, so the previous holder drops it first. The parameter
    // keeps it alive meanwhile.
    if (constraint->owner_) constraint->owner_->removeConstraint(constraint.get());
    constraint->owner_ = this;
    constraints_.push_back(std::move(constraint));
    constraints_.back()->invalidateLayout();
}

void View::removeConstraint(const LayoutConstraint* constraint) {
    auto it = std::find_if(constraints_.begin(), constraints_.end(), [&](const auto& c) { return c.get() == constraint; });
    if (it == constraints_.end()) return;
    auto keep = *it;
    constraints_.erase(it);
    keep->invalidateLayout();
    keep->owner_ = nullptr;
}

// ---- constraint resolution

namespace {

enum class Axis { horizontal, vertical };
enum class Part { min, max, center, size };

// The strongest equality found for one part of an axis. A priority of -1 means empty, so the first
// constraint with a priority of zero or more takes the slot.
struct Slot {
    double value = 0;
    float priority = -1;
    bool set() const { return priority >= 0; }
};

struct Bound {
    LayoutRelation relation;
    double value;
};

// Everything known about one subview on one axis: one equality for each part, and any number of
// inequalities, which carry no priority.
struct AxisSpec {
    Slot slots[4];  // by Part
    std::vector<Bound> bounds[4];
};

// Right to left, leading is the right edge and trailing the left one. A false result leaves `axis`
// and `part` unwritten, so the caller must stop there.
bool classify(LayoutAttribute attribute, bool rtl, Axis& axis, Part& part) {
    switch (attribute) {
        case LayoutAttribute::left: axis = Axis::horizontal; part = Part::min; return true;
        case LayoutAttribute::right: axis = Axis::horizontal; part = Part::max; return true;
        case LayoutAttribute::leading: axis = Axis::horizontal; part = rtl ? Part::max : Part::min; return true;
        case LayoutAttribute::trailing: axis = Axis::horizontal; part = rtl ? Part::min : Part::max; return true;
        case LayoutAttribute::centerX: axis = Axis::horizontal; part = Part::center; return true;
        case LayoutAttribute::width: axis = Axis::horizontal; part = Part::size; return true;
        case LayoutAttribute::top: axis = Axis::vertical; part = Part::min; return true;
        case LayoutAttribute::bottom: axis = Axis::vertical; part = Part::max; return true;
        case LayoutAttribute::centerY: axis = Axis::vertical; part = Part::center; return true;
        case LayoutAttribute::height: axis = Axis::vertical; part = Part::size; return true;
        case LayoutAttribute::notAnAttribute: break;
    }
    return false;
}

// Value of an item's attribute in `container`'s bounds space.
double attributeValue(const View* item, LayoutAttribute attribute, LayoutGuide guide, const View* container) {
    // The container's own guide is already in its bounds space; any other item has to be converted
    // into it.
    Rect r = item == container ? container->guideRect(guide) : item->convertRect(item->guideRect(guide), container);
    // Leading and trailing grow in the reading direction: right to left they
    // measure x negated, so that constants keep their meaning.
    bool rtl = item->effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    // Right to left, an item spanning x 20 to 100 has leading -100 and trailing -20, so trailing
    // minus leading is still its width of 80.
    switch (attribute) {
        case LayoutAttribute::left: return r.minX();
        case LayoutAttribute::right: return r.maxX();
        case LayoutAttribute::leading: return rtl ? -r.maxX() : r.minX();
        case LayoutAttribute::trailing: return rtl ? -r.minX() : r.maxX();
        case LayoutAttribute::centerX: return r.midX();
        case LayoutAttribute::width: return r.width();
        case LayoutAttribute::top: return r.minY();
        case LayoutAttribute::bottom: return r.maxY();
        case LayoutAttribute::centerY: return r.midY();
        case LayoutAttribute::height: return r.height();
        case LayoutAttribute::notAnAttribute: break;
    }
    return 0;
}

// Used when both sides change sign or swap places: "at least" becomes "at most", while an equality
// stays as it is.
LayoutRelation flipped(LayoutRelation r) {
    return r == LayoutRelation::equal ? r
         : r == LayoutRelation::greaterThanOrEqual ? LayoutRelation::lessThanOrEqual
                                                   : LayoutRelation::greaterThanOrEqual;
}

// Works out the length first, as a position taken from the far edge or the centre depends on it.
// On entry `pos` and `len` hold the current frame and remain where nothing decides them.
void solveAxis(AxisSpec& spec, double& pos, double& len, double intrinsic) {
    // At most two equalities decide an axis: keep the two of highest priority.
    int count = 0;
    for (auto& s : spec.slots) count += s.set();
    while (count > 2) {
        Slot* lowest = nullptr;
        // The strict comparison makes this order break ties: centre goes first, then size, far
        // edge and near edge. With left, right and width at equal priority the width is dropped
        // and the edges decide.
        for (Part p : {Part::center, Part::size, Part::max, Part::min}) {
            Slot& s = spec.slots[int(p)];
            if (s.set() && (!lowest || s.priority < lowest->priority)) lowest = &s;
        }
        lowest->priority = -1;
        --count;
    }
    const Slot &mn = spec.slots[int(Part::min)], &mx = spec.slots[int(Part::max)],
               &ce = spec.slots[int(Part::center)], &sz = spec.slots[int(Part::size)];
    // An explicit size wins, then any pair of positions: a near edge at 10 and a centre at 60 give
    // 100. A negative intrinsic size means there is none, and the current length stays.
    if (sz.set()) len = sz.value;
    else if (mn.set() && mx.set()) len = mx.value - mn.value;
    else if (mn.set() && ce.set()) len = 2 * (ce.value - mn.value);
    else if (mx.set() && ce.set()) len = 2 * (mx.value - ce.value);
    else if (intrinsic >= 0) len = intrinsic;
    // Inequalities are applied after the equalities and can override them, whatever their
    // priorities.
    for (const Bound& b : spec.bounds[int(Part::size)]) {
        if (b.relation == LayoutRelation::greaterThanOrEqual) len = std::max(len, b.value);
        else if (b.relation == LayoutRelation::lessThanOrEqual) len = std::min(len, b.value);
    }
    len = std::max(0.0, len);
    // The near edge comes first, so when a size bound has changed the length, it is the far edge
    // that gives way.
    if (mn.set()) pos = mn.value;
    else if (mx.set()) pos = mx.value - len;
    else if (ce.set()) pos = ce.value - len / 2;
    for (const Bound& b : spec.bounds[int(Part::min)]) {
        if (b.relation == LayoutRelation::greaterThanOrEqual) pos = std::max(pos, b.value);
        else if (b.relation == LayoutRelation::lessThanOrEqual) pos = std::min(pos, b.value);
    }
    // Far-edge limits move the view and keep its length: position 80 and length 50 with a limit of
    // 100 give position 50.
    for (const Bound& b : spec.bounds[int(Part::max)]) {
        if (b.relation == LayoutRelation::greaterThanOrEqual && pos + len < b.value) pos = b.value - len;
        else if (b.relation == LayoutRelation::lessThanOrEqual && pos + len > b.value) pos = b.value - len;
    }
}

}  // namespace

void View::resolveConstraints() {
    // Subviews placed by their autoresizing masks take no part: with no other
    // (a grid of cells), there is nothing to resolve and no list to copy.
    if (std::all_of(subviews_.begin(), subviews_.end(), [](const auto& s) { return s->translatesAutoresizing_; }))
        return;
    // A subview may depend on a sibling later in the list that has not been placed yet. The second
    // pass computes it again from the sibling's new frame.
    for (int pass = 0; pass < 2; ++pass) {
        auto subs = subviews_;
        for (auto& subPtr : subs) {
            View* s = subPtr.get();
            if (s->translatesAutoresizing_) continue;
            AxisSpec specs[2];
            bool any = false;
            // Rewrites a constraint as a relation between one attribute of `s` and a number in
            // this view's space, then files it by axis and part.
            auto consider = [&](const LayoutConstraint& c) {
                LayoutAttribute attr;
                LayoutRelation rel = c.relation();
                double value;
                View *first = c.firstItem(), *second = c.secondItem();
                if (first == s) {
                    attr = c.firstAttribute();
                    if (!second) value = c.constant();
                    else if (second == s) return;  // ratios of one view are not resolved
                    else value = c.multiplier() * attributeValue(second, c.secondAttribute(), c.secondGuide(), this) +
                                 c.constant();
                } else if (second == s && first == this) {
                    if (c.multiplier() == 0) return;
                    attr = c.secondAttribute();
                    // Solves first = multiplier * s + constant for `s`: if this view's right edge
                    // at 320 equals the subview's plus 16, the subview's is 304. A zero multiplier
                    // says nothing about `s` and was turned away above.
                    value = (attributeValue(first, c.firstAttribute(), c.firstGuide(), this) - c.constant()) / c.multiplier();
                    // Swapping the sides turns the relation round. Dividing by a negative
                    // multiplier turns it round once more, so then it stays.
                    if (c.multiplier() > 0) rel = flipped(rel);
                } else {
                    return;
                }
                bool rtl = s->effectiveLayoutDirection() == LayoutDirection::rightToLeft;
                if (rtl && (attr == LayoutAttribute::leading || attr == LayoutAttribute::trailing)) {
                    // Undoes the negation made by `attributeValue`. In a right-to-left container
                    // 320 wide, leading plus 16 gives -320 + 16 = -304, so the subview's right
                    // edge belongs at 304, and "at least" becomes "at most".
                    value = -value;
                    rel = flipped(rel);
                }
                Axis axis;
                Part part;
                if (!classify(attr, rtl, axis, part)) return;
                AxisSpec& spec = specs[int(axis)];
                if (rel == LayoutRelation::equal) {
                    Slot& slot = spec.slots[int(part)];
                    // On equal priority the constraint seen first stays, and this view's
                    // constraints are read before the subview's own.
                    if (c.priority() > slot.priority) slot = {value, c.priority()};
                } else {
                    spec.bounds[int(part)].push_back({rel, value});
                }
                any = true;
            };
            for (const auto& c : constraints_) consider(*c);
            for (const auto& c : s->constraints_) consider(*c);
            // Without a usable constraint the subview keeps its frame, and its intrinsic size is
            // not applied either.
            if (!any) continue;
            Rect f = s->frame();
            Size intrinsic = s->intrinsicContentSize();
            double x = f.x(), w = f.width(), y = f.y(), h = f.height();
            solveAxis(specs[0], x, w, intrinsic.width);
            solveAxis(specs[1], y, h, intrinsic.height);
            Rect target{x, y, w, h};
            // An unchanged frame is not set again, so a second pass that finds the same result
            // touches nothing.
            if (!(target == f)) s->setFrame(target);
        }
    }
}

// ---- direction and style

void View::setSemanticContentAttribute(SemanticContentAttribute attribute) {
    semanticContentAttribute_ = attribute;
    setNeedsLayout();
}

LayoutDirection View::effectiveLayoutDirection() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->semanticContentAttribute_ == SemanticContentAttribute::forceLeftToRight) return LayoutDirection::leftToRight;
        if (v->semanticContentAttribute_ == SemanticContentAttribute::forceRightToLeft) return LayoutDirection::rightToLeft;
        // An attribute that is set but forces no direction ends the search, so forced directions
        // further up do not apply and the application's direction is used.
        if (v->semanticContentAttribute_ != SemanticContentAttribute::unspecified) break;
    }
    return appDirection;
}

UserInterfaceStyle View::effectiveUserInterfaceStyle() const {
    for (const View* v = this; v; v = v->superview_) {
        // At each level the view's own override comes before its controller's, and the nearest
        // level with either one wins. Light is the fallback.
        if (v->overrideStyle_ != UserInterfaceStyle::unspecified) return v->overrideStyle_;
        if (auto* vc = v->viewController_.get()) {
            if (vc->overrideUserInterfaceStyle() != UserInterfaceStyle::unspecified) return vc->overrideUserInterfaceStyle();
        }
    }
    return UserInterfaceStyle::light;
}

// ---- coordinates

AffineTransform View::transformToRootParent() const {
    AffineTransform m;
    // Applies this view's transform first, then each ancestor's including the root's, so the
    // result lies in the space around the root, not in the root's bounds.
    for (const View* v = this; v; v = v->superview_) m = m.concatenating(v->layer_->transformToParent());
    return m;
}

namespace {
const View* rootOf(const View* v) {
    while (v->superview()) v = v->superview();
    return v;
}
}  // namespace

Point View::convertPoint(Point point, const View* to) const {
    Point shared = transformToRootParent().apply(point);
    if (to) return to->transformToRootParent().inverted().apply(shared);
    // A null target means the root's bounds space, normally the window's, so only the root's own
    // transform is undone. `convertPointFrom` and the rectangle versions read null the same way.
    return rootOf(this)->layer().transformToParent().inverted().apply(shared);
}

Point View::convertPointFrom(Point point, const View* from) const {
    Point shared = from ? from->transformToRootParent().apply(point) : rootOf(this)->layer().transformToParent().apply(point);
    return transformToRootParent().inverted().apply(shared);
}

Rect View::convertRect(const Rect& rect, const View* to) const {
    AffineTransform m = transformToRootParent();
    m = m.concatenating(to ? to->transformToRootParent().inverted() : rootOf(this)->layer().transformToParent().inverted());
    return rect.applying(m);
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const {
    AffineTransform m = from ? from->transformToRootParent() : rootOf(this)->layer().transformToParent();
    m = m.concatenating(transformToRootParent().inverted());
    return rect.applying(m);
}

// ---- touches

View* View::hitTest(Point point, const Event* event) {
    // A view ruled out here, or by the bounds test that follows, takes its whole subtree with it,
    // including subviews that stick out of its bounds.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // Goes from last to first because later subviews lie in front. If none takes the point, this
    // view does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        auto inverse = sub->layer_->transformToParent().invert();
        if (!inverse) continue;  // a collapsed view covers no point
        if (View* hit = sub->hitTest(inverse->apply(point), event)) return hit;
    }
    return this;
}

bool View::pointInside(Point point, const Event*) const { return bounds().contains(point); }

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recogniser belongs to one view at a time, so it leaves the old one before `view_` is
    // pointed here.
    if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end()) return;
    recognizer->view_ = this;
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& g) { return g.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_ = nullptr;
    gestureRecognizers_.erase(it);
}

// ---- responder chain

Responder* View::nextResponder() const {
    // A view with a controller hands events to it before they go on to the superview.
    if (auto* vc = viewController_.get()) return vc;
    return superview_;
}

bool View::becomeFirstResponder() {
    // Matches `moveToWindow`, which makes a view resign as it leaves its window.
    if (!window()) return false;
    return Responder::becomeFirstResponder();
}

bool View::endEditing(bool) {
    auto* current = dynamic_cast<View*>(Responder::firstResponder());
    // True here means there was nothing to end below this view. Otherwise the answer is the
    // responder's own, which may refuse to resign.
    if (!current || !current->isDescendantOf(this)) return true;
    return current->resignFirstResponder();
}

}  // namespace ui
