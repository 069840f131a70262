/*
 * Builds constraints from anchors and moves them in and out of the view that holds them.
 * Activation picks the nearest common ancestor of the two items and hands the constraint over to
 * it; deactivation asks that owner to let it go. Later changes to the constant or priority only
 * store the value and request layout, so the frames move when layout next runs.
 */
#include "platform/ui/layout_constraint.h"

#include "platform/ui/view.h"

namespace ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(Item first, LayoutRelation relation, Item second,
                                                         double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(first, relation, second, multiplier, constant);
}

// Without a second view its attribute is dropped, whatever the caller passed, so a fixed size
// reads as `notAnAttribute` on that side.
LayoutConstraint::LayoutConstraint(Item first, LayoutRelation relation, Item second, double multiplier, double constant)
    : first_(first.view),
      second_(second.view),
      firstAttribute_(first.attribute),
      secondAttribute_(second.view ? second.attribute : LayoutAttribute::notAnAttribute),
      firstGuide_(first.guide),
      secondGuide_(second.guide),
      relation_(relation),
      multiplier_(multiplier),
      constant_(constant) {}

LayoutConstraint::~LayoutConstraint() = default;

// A view is placed by its superview's layout, so both items' superviews are marked as well as the
// owner, which may sit higher in the tree. The items are held weakly and may be gone, hence the
// null checks.
void LayoutConstraint::invalidateLayout() {
    if (owner_) owner_->setNeedsLayout();
    for (View* item : {firstItem(), secondItem()}) {
        if (item && item->superview()) item->superview()->setNeedsLayout();
    }
}

void LayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    invalidateLayout();
}

void LayoutConstraint::setPriority(float priority) {
    priority_ = priority;
    invalidateLayout();
}

namespace {
// With no second view the first is its own owner, which suits a fixed size. Otherwise the walk
// climbs from `a` until it meets a view that contains `b`: two siblings give their shared
// superview.
View* commonAncestor(View* a, View* b) {
    if (!a) return nullptr;
    if (!b) return a;
    for (View* v = a; v; v = v->superview()) {
        if (b->isDescendantOf(v)) return v;
    }
    return nullptr;
}
}  // namespace

bool LayoutConstraint::setActive(bool active) {
    if (!active) {
        if (owner_) owner_->removeConstraint(this);
        return true;
    }
    // The owner is worked out from the tree as it stands now, so both views must be in it before
    // activation.
    View* owner = commonAncestor(firstItem(), secondItem());
    if (!owner) return false;
    // Only a constraint owned by a shared pointer can be handed to a view.
    auto self = weak_from_this().lock();
    if (!self) return false;
    owner->addConstraint(self);
    return true;
}

// Null entries are skipped, and one that cannot be activated does not stop the rest.
void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) {
        if (c) c->setActive(true);
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) {
        if (c) c->setActive(false);
    }
}

ConstraintPtr LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::equal, other.item_, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::greaterThanOrEqual, other.item_, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::lessThanOrEqual, other.item_, 1, constant);
}

// The number of arguments selects the overload: `(b, 8)` adds 8 to the other item, while `(b, 0.5,
// 8)` takes half of it plus 8.
ConstraintPtr LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::equal, other.item_, multiplier, constant);
}

// The empty second item leaves the multiplier nothing to scale, so the constant alone is the
// target.
ConstraintPtr LayoutAnchor::constraintEqualToConstant(double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::equal, {}, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::greaterThanOrEqual, {}, 1, constant);
}

ConstraintPtr LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const {
    return LayoutConstraint::make(item_, LayoutRelation::lessThanOrEqual, {}, 1, constant);
}

}  // namespace ui
