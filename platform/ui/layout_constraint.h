// Layout constraints as value objects: "this edge of this view equals that
// edge of that view times a multiplier plus a constant", with a priority and
// an active flag. Screens keep them as outlets and change their constants
// and priorities (a menu slides by changing its bottom constant; two
// competing constraints swap priorities 250 and 750).
//
// There is no general solver. A view's default layout places each direct
// subview that does not translate its autoresizing mask from the active
// constraints between it and its superview, its siblings or nothing (a
// fixed size): per axis, the highest-priority equalities for the two edges,
// the centre and the size decide the frame, missing sizes come from the
// intrinsic content size, inequalities clamp. A constraint between two
// siblings places its first item from its second; one between a view and its
// superview places the view, whichever item comes first. Leading and
// trailing follow the view's layout direction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/object.h"

namespace ui {

class View;

enum class LayoutAttribute { notAnAttribute, left, right, top, bottom, leading, trailing, width, height, centerX, centerY };
enum class LayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };
// Which rectangle of an item an attribute measures.
enum class LayoutGuide { bounds, safeArea, margins };

namespace LayoutPriority {
inline constexpr float required = 1000;
inline constexpr float defaultHigh = 750;
inline constexpr float defaultLow = 250;
inline constexpr float fittingSizeLevel = 50;
}  // namespace LayoutPriority

class LayoutConstraint : public Object, public std::enable_shared_from_this<LayoutConstraint> {
public:
    struct Item {
        View* view = nullptr;
        LayoutAttribute attribute = LayoutAttribute::notAnAttribute;
        LayoutGuide guide = LayoutGuide::bounds;
    };

    static std::shared_ptr<LayoutConstraint> make(Item first, LayoutRelation relation, Item second,
                                                  double multiplier = 1, double constant = 0);
    LayoutConstraint(Item first, LayoutRelation relation, Item second, double multiplier, double constant);
    ~LayoutConstraint() override;

    View* firstItem() const { return first_.get(); }
    View* secondItem() const { return second_.get(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    LayoutGuide firstGuide() const { return firstGuide_; }
    LayoutGuide secondGuide() const { return secondGuide_; }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant);
    float priority() const { return priority_; }
    void setPriority(float priority);
    bool isActive() const { return owner_ != nullptr; }
    // Activating hands the constraint to the nearest common ancestor of its
    // items (it keeps it alive); false when the items share no ancestor.
    bool setActive(bool active);
    std::string identifier;

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // Whether `view` is one of the two items.
    bool involves(const View* view) const { return firstItem() == view || secondItem() == view; }
    View* owner() const { return owner_; }

private:
    friend class View;
    void invalidateLayout();

    Weak<View> first_;
    Weak<View> second_;
    LayoutAttribute firstAttribute_;
    LayoutAttribute secondAttribute_;
    LayoutGuide firstGuide_;
    LayoutGuide secondGuide_;
    LayoutRelation relation_;
    double multiplier_;
    double constant_;
    float priority_ = LayoutPriority::required;
    View* owner_ = nullptr;  // the view that holds it while active
};

using ConstraintPtr = std::shared_ptr<LayoutConstraint>;

// One edge, centre or dimension of a view (or of its safe area or margins),
// to build constraints from: `a.leadingAnchor().constraintEqualTo(b.leadingAnchor(), 8)`.
class LayoutAnchor {
public:
    LayoutAnchor(View* view, LayoutAttribute attribute, LayoutGuide guide = LayoutGuide::bounds)
        : item_{view, attribute, guide} {}

    ConstraintPtr constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    ConstraintPtr constraintGreaterThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    ConstraintPtr constraintLessThanOrEqualTo(const LayoutAnchor& other, double constant = 0) const;
    // Dimensions only.
    ConstraintPtr constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const;
    ConstraintPtr constraintEqualToConstant(double constant) const;
    ConstraintPtr constraintGreaterThanOrEqualToConstant(double constant) const;
    ConstraintPtr constraintLessThanOrEqualToConstant(double constant) const;

    const LayoutConstraint::Item& item() const { return item_; }

private:
    LayoutConstraint::Item item_;
};

}  // namespace ui
