/*
 * Exercises the view tree through its calls: the order of subviews, conversion of points between
 * rotated or scaled views, hit testing, the layout pass, constraints and inherited appearance. A
 * test builds a small tree, changes something and compares tags, frames or pass counts. The layout
 * tests share the fixture's window and manual clock, so a pass left to the main queue runs when
 * the test drains the clock, while layoutIfNeeded runs one at once. Views that count their passes,
 * and can run a step in the middle of one, show which views a pass reached. The counts add up
 * until they are reset, so a later expectation includes the earlier passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::AffineTransform;
using ui::make;
using ui::Point;
using ui::Rect;
using ui::View;

using uitest::expectNear;

// The list runs from back to front: in {3, 1, 2} the view tagged 2 is on top.
std::vector<int> tagsOf(const View& v) {
    std::vector<int> tags;
    for (const auto& s : v.subviews()) tags.push_back(s->tag());
    return tags;
}

// The empty default frame is enough for the order and tag tests, which read no geometry.
std::shared_ptr<View> tagged(int tag, Rect frame = {}) {
    auto v = make<View>(frame);
    v->setTag(tag);
    return v;
}

TEST(ViewTree, SubviewOrderFollowsAddInsertAndRemove) {
    auto root = make<View>();
    auto a = tagged(1), b = tagged(2), c = tagged(3);
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back, so c goes beneath both views already there.
    root->insertSubview(c, 0);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 1, 2}));
    root->addSubview(c);  // already a subview: moves to the top
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{1, 2, 3}));
    // c is already a subview, so this moves it rather than adding a second entry: {1, 2, 3}
    // becomes {3, 1, 2}.
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 1, 2}));
    // An index past the end counts as the top, so 99 takes {3, 1, 2} to {3, 2, 1}.
    root->insertSubview(a, 99);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 2, 1}));
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 1}));

    auto other = make<View>();
    other->addSubview(a);  // moving to another superview leaves the first
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3}));
    EXPECT_EQ(a->superview(), other.get());
    // a is a subview of other at this point, so adding other to a would close a loop. The call
    // leaves other without a superview instead.
    a->addSubview(other);  // a cycle is refused
    EXPECT_EQ(other->superview(), nullptr);
}

TEST(ViewTree, ViewWithTagSearchesTheWholeSubtreeDepthFirst) {
    auto root = tagged(7);
    auto branch = tagged(1);
    auto deep = tagged(99);
    auto later = tagged(99);
    branch->addSubview(deep);
    root->addSubview(branch);
    root->addSubview(later);
    // The search starts with the receiver itself, not with its subviews.
    EXPECT_EQ(root->viewWithTag(7), root.get());
    // Two views carry 99. One lies two levels down in the first branch, the other directly under
    // the root but later, so a search level by level would return the wrong one here.
    EXPECT_EQ(root->viewWithTag(99), deep.get());
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    deep->removeFromSuperview();
    EXPECT_EQ(root->viewWithTag(99), later.get());
}

class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        root = make<View>(Rect{0, 0, 400, 800});
        turned = make<View>(Rect{100, 100, 200, 100});
        // The quarter turn takes an offset (dx, dy) from the centre to (-dy, dx). The local corner
        // (0, 0) is (-100, -50) from the centre, which becomes (50, -100) and lands at (250, 50)
        // in the root.
        turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));  // about its centre (200, 150)
        // The child sits at the origin of the turned view without a transform of its own, so its
        // points equal the turned view's points and the expected values need only one step.
        child = make<View>(Rect{0, 0, 20, 10});
        turned->addSubview(child);
        root->addSubview(turned);
        other = make<View>(Rect{10, 500, 50, 50});
        // Doubled about its centre (35, 525), this view covers 100 x 100 points of the root,
        // starting at (-15, 475).
        other->setTransform(AffineTransform::scale(2, 2));
        root->addSubview(other);
    }
    std::shared_ptr<View> root, turned, child, other;
};

TEST_F(Conversion, PointsPassThroughRotatedAncestors) {
    struct Case { Point local; Point inRoot; } cases[] = {
        {{0, 0}, {250, 50}},     // the turned view's top-left lands at its top-right
        {{100, 50}, {200, 150}},  // its centre stays
        {{200, 100}, {150, 250}},
    };
    // Each case is checked in both directions, so a wrong inverse shows even when the forward
    // conversion is right.
    for (const auto& c : cases) {
        expectNear(child->convertPoint(c.local, root.get()), c.inRoot);
        expectNear(child->convertPoint(c.local, nullptr), c.inRoot);  // null: the root's space
        expectNear(child->convertPointFrom(c.inRoot, root.get()), c.local);
    }
    // The two views are in different branches, so the point goes up through the rotation and down
    // through the scale: (3, 4) is (246, 53) in the root and (130.5, -211) in the other view.
    // Converting back must undo both.
    Point there = child->convertPoint({3, 4}, other.get());
    expectNear(other->convertPoint(there, child.get()), {3, 4});
    // The result is the upright box around the turned corners: (0, 0) goes to (250, 50) and (20,
    // 10) to (240, 70), so x starts at 240 and width and height change places.
    Rect r = child->convertRect({0, 0, 20, 10}, root.get());
    EXPECT_NEAR(r.x(), 240, 1e-9);
    EXPECT_NEAR(r.width(), 10, 1e-9);
    EXPECT_NEAR(r.height(), 20, 1e-9);
}

TEST_F(Conversion, BoundsOriginShiftsContentAndCollapsedViewsStayFinite) {
    // The rotation goes first, so that the shift of the bounds is the one thing left to measure.
    turned->setTransform(AffineTransform::identity());
    turned->setBounds({0, 30, 200, 100});  // scrolled down by 30
    // With the bounds starting at y 30, the content at y 30 sits on the top edge of the frame: 100
    // + 30 - 30 = 100.
    expectNear(child->convertPoint({0, 30}, root.get()), {100, 100});
    // A scale of 0 in x has no inverse. The conversion into the view must still give a finite
    // point; which one is left open.
    turned->setTransform(AffineTransform::scale(0, 1));
    Point p = child->convertPointFrom({250, 120}, nullptr);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(root->hitTest({200, 150}, nullptr), root.get());  // a collapsed view covers nothing
}

TEST(HitTest, FindsTheFrontmostVisibleInteractiveView) {
    auto root = make<View>(Rect{0, 0, 400, 400});
    auto back = make<View>(Rect{0, 0, 100, 100});
    auto front = make<View>(Rect{50, 50, 100, 100});
    // The frame is in the coordinates of front, so in the root it spans 140 to 180 on both axes,
    // while front ends at 150. Only the part from 140 to 150 can be hit, hence (145, 145) finds it
    // and (170, 170) does not.
    auto inner = make<View>(Rect{90, 90, 40, 40});  // reaches outside `front`
    front->addSubview(inner);
    root->addSubview(back);
    root->addSubview(front);

    EXPECT_EQ(root->hitTest({60, 60}, nullptr), front.get());
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), back.get());
    EXPECT_EQ(root->hitTest({145, 145}, nullptr), inner.get());
    EXPECT_EQ(root->hitTest({170, 170}, nullptr), root.get());  // inner's part outside front is not hit
    // A point outside the receiver gives null, not the receiver.
    EXPECT_EQ(root->hitTest({500, 10}, nullptr), nullptr);

    struct Case { const char* what; std::function<void(View&)> change; } cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"transparent", [](View& v) { v.setAlpha(0.005); }},
        {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    // The probe lies exactly over front and on top of it, so the hit falls through to front only
    // if the change takes the probe out of the search. An alpha of 0.005 is enough for that,
    // though it is not zero. The probe is removed again so that it cannot cover the next case.
    for (const auto& c : cases) {
        auto probe = make<View>(Rect{50, 50, 100, 100});
        root->addSubview(probe);
        c.change(*probe);
        EXPECT_EQ(root->hitTest({60, 60}, nullptr), front.get()) << c.what;
        probe->removeFromSuperview();
    }

    // Half the diagonal of the 100 x 100 square is about 70.7, so the corner now reaches up to y
    // 29.3 and (100, 31) is just inside. At (55, 55) the offsets from the centre add up to 90,
    // more than 70.7, so that point is outside front.
    front->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
    EXPECT_EQ(root->hitTest({100, 100 - 69}, nullptr), front.get());  // the turned corner points up
    EXPECT_EQ(root->hitTest({55, 55}, nullptr), back.get());          // the old corner is free now
}

// Counts how often the view is laid out. The base layout still runs, so the view behaves like a
// plain one apart from the count.
class CountingView : public View {
public:
    using View::View;
    void layoutSubviews() override {
        ++passes;
        View::layoutSubviews();
    }
    int passes = 0;
};

class Layout : public uitest::WindowTest {};

TEST_F(Layout, PassRunsOnceWhenMarkedAndFromTheMainQueueInAWindow) {
    auto v = make<CountingView>(Rect{0, 0, 100, 100});
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 1);  // new views start marked
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 1);
    v->setFrame({5, 5, 100, 100});  // moving does not change the layout
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 1);
    // The width goes from 100 to 120, and a change of size marks the view, unlike the move before.
    v->setFrame({5, 5, 120, 100});
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 2);

    window->addSubview(v);
    clock.drain();
    EXPECT_EQ(v->passes, 3);  // joining a window marks it; the run loop lays it out
    // Two marks before the queue runs lead to one pass, so the count goes from 3 to 4, not to 5.
    v->setNeedsLayout();
    v->setNeedsLayout();
    clock.drain();
    EXPECT_EQ(v->passes, 4);
}

// A counting view whose layout runs a step of the test's choosing.
class HookedView : public CountingView {
public:
    using CountingView::CountingView;
    // The hook runs last, after the count and the base layout. A hook that removes or reorders its
    // own view therefore still finds that view's pass counted.
    void layoutSubviews() override {
        CountingView::layoutSubviews();
        if (hook) hook();
    }
    std::function<void()> hook;
};

// A tree in the window, every view laid out once and the counts reset:
// root holds the branches a > b > leaf and c > d.
struct CountingTree {
    std::shared_ptr<HookedView> root = make<HookedView>(Rect{0, 0, 100, 100});
    std::shared_ptr<HookedView> a = make<HookedView>(), b = make<HookedView>(), leaf = make<HookedView>();
    std::shared_ptr<HookedView> c = make<HookedView>(), d = make<HookedView>();
    // The order is the depth-first walk, with a before c as they were added. The expected lists in
    // the tests below depend on it: root, a, b, leaf, c, d.
    std::vector<HookedView*> all() const { return {root.get(), a.get(), b.get(), leaf.get(), c.get(), d.get()}; }
    std::vector<int> passes() const {
        std::vector<int> counts;
        for (auto* v : all()) counts.push_back(v->passes);
        return counts;
    }
    void reset() {
        for (auto* v : all()) v->passes = 0;
    }
    // The branches are put together before they join the window, and one drain lays out
    // everything. The clock must be the one the window's passes are queued on; otherwise the
    // counts would still be 0 at the check.
    CountingTree(View& window, dispatch::ManualClock& clock) {
        b->addSubview(leaf);
        a->addSubview(b);
        c->addSubview(d);
        root->addSubview(a);
        root->addSubview(c);
        window.addSubview(root);
        clock.drain();
        EXPECT_EQ(passes(), (std::vector<int>{1, 1, 1, 1, 1, 1}));
        reset();
    }
};

TEST_F(Layout, PassLaysOutTheMarkedViewsDeepInTheTreeAndSkipsTheRest) {
    CountingTree tree(*window, clock);
    // Only the leaf is marked. The pass has to find it through root, a and b without laying those
    // out, so their counts stay 0.
    tree.leaf->setNeedsLayout();
    clock.drain();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 0, 1, 0, 0}));  // root, a, b, leaf, c, d
    // The marks are in two branches and set in the opposite order to the walk. The leaf keeps its
    // 1 from before: laying out b does not lay out an unmarked view beneath it.
    tree.d->setNeedsLayout();
    tree.b->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 1, 1, 0, 1}));
    window->layoutIfNeeded();  // nothing marked is left
    clock.drain();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 1, 1, 0, 1}));
    tree.a->layoutIfNeeded();  // a branch asked directly: nothing marked in it
    tree.leaf->setNeedsLayout();
    tree.b->layoutIfNeeded();  // a branch asked directly lays out its marked view
    EXPECT_EQ(tree.leaf->passes, 2);
    // The leaf was already laid out by the direct call, so the pass its mark asked for finds
    // nothing to do and the count stays at 2.
    clock.drain();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 1, 2, 0, 1}));
}

TEST_F(Layout, ViewsMarkedDuringAPassAreLaidOutWhereverTheyStand) {
    CountingTree tree(*window, clock);
    // Behind the walk (a > b > leaf is walked before c): by the next pass.
    tree.c->hook = [&] { tree.leaf->setNeedsLayout(); };
    tree.c->setNeedsLayout();
    // The walk has gone past the leaf when c marks it. The mark must survive that walk, and the
    // leaf gets its pass within this same drain, without a second one for c.
    clock.drain();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 0, 1, 1, 0}));
    // Ahead of the walk, under a branch already marked: in the same pass.
    tree.reset();
    // Left in place, this hook would mark the leaf again when c is laid out below, and the leaf's
    // expected 0 would become 1.
    tree.c->hook = nullptr;
    tree.b->hook = [&] { tree.d->setNeedsLayout(); };
    tree.b->setNeedsLayout();
    tree.c->setNeedsLayout();
    // One direct call and no drain before the check, so the 1 for d can only come from this pass.
    window->layoutIfNeeded();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 1, 0, 1, 1}));
    // A layout that lays out the window again (as screens do to read
    // frames) finds the marked views the outer walk has not reached yet.
    tree.reset();
    // The nested call runs while the outer walk is still at b, and d must be done when it returns.
    // b itself ends at 1: if the nested call entered b again, the hook would recurse without end.
    tree.b->hook = [&] {
        window->layoutIfNeeded();
        EXPECT_EQ(tree.d->passes, 1);
    };
    tree.b->setNeedsLayout();
    tree.d->setNeedsLayout();
    clock.drain();
    EXPECT_EQ(tree.passes(), (std::vector<int>{0, 0, 1, 0, 0, 1}));
}

// A layout that changes its superview's subviews does not make the walk
// miss a marked sibling.
TEST_F(Layout, ALayoutThatMovesItsSiblingsLeavesNoMarkedSiblingBehind) {
    struct Case {
        const char* what;
        std::function<void(View& parent, View& self, View& last)> change;
    };
    // Each change shifts positions under a walk in progress. With a plain index, removing middle
    // at position 1 would move last from 2 to 1, and the walk would go on at 2 and miss it.
    const Case cases[] = {
        {"removes itself", [](View&, View& self, View&) { self.removeFromSuperview(); }},
        {"sends the last to the back", [](View& parent, View&, View& last) { parent.sendSubviewToBack(&last); }},
        {"comes to the front", [](View& parent, View& self, View&) { parent.bringSubviewToFront(&self); }},
        {"adds one at the bottom", [](View& parent, View&, View&) { parent.insertSubview(make<View>(), 0); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto parent = make<HookedView>(Rect{0, 0, 100, 100});
        auto first = make<HookedView>(), middle = make<HookedView>(), last = make<HookedView>();
        for (auto& v : {first, middle, last}) parent->addSubview(v);
        window->addSubview(parent);
        clock.drain();
        // The hook is set after the first drain, so building the tree does not use it up. It acts
        // once, so any further layout of middle would be counted without changing the order again.
        middle->hook = [&, once = true]() mutable {
            if (std::exchange(once, false)) test.change(*parent, *middle, *last);
        };
        for (auto& v : {first, middle, last}) {
            v->passes = 0;
            v->setNeedsLayout();
        }
        window->layoutIfNeeded();
        // Exactly 1 rules out both mistakes: a sibling that was skipped, and one met twice because
        // it moved ahead of the walk.
        EXPECT_EQ(first->passes, 1);
        EXPECT_EQ(middle->passes, 1);
        EXPECT_EQ(last->passes, 1);
        parent->removeFromSuperview();
    }
}

TEST_F(Layout, AViewMarkedBeforeItIsAttachedIsLaidOut) {
    auto container = make<CountingView>(Rect{0, 0, 100, 100});
    auto parent = make<CountingView>(), child = make<CountingView>();
    parent->addSubview(child);
    // Both branches are laid out first, so that the mark set on the child below is the only one
    // the test sets itself.
    parent->layoutIfNeeded();
    container->layoutIfNeeded();
    ASSERT_EQ(child->passes, 1);
    // The container is not yet an ancestor and cannot learn of the mark now. Attaching the parent
    // has to bring the news along, or the container's pass would skip the branch.
    child->setNeedsLayout();  // marked while its branch stands alone
    container->addSubview(parent);
    container->layoutIfNeeded();
    EXPECT_EQ(child->passes, 2);

    // The same through the window's own pass, into a branch laid out before.
    auto holder = make<View>();
    window->addSubview(holder);
    clock.drain();
    // The mark is set before the branch leaves its old container, and it has to last through the
    // removal and the new attachment.
    child->setNeedsLayout();
    parent->removeFromSuperview();
    holder->addSubview(parent);
    clock.drain();
    EXPECT_EQ(child->passes, 3);
}

TEST_F(Layout, AnImageOfTheSizeShownLeavesTheLayoutAlone) {
    auto holder = make<CountingView>(Rect{0, 0, 100, 100});
    auto picture = make<ui::ImageView>();
    holder->addSubview(picture);
    window->addSubview(holder);
    picture->setImage(ui::Image({40, 30}));
    clock.drain();
    holder->passes = 0;
    // A different image of equal size: the picture needs drawing again, but the room it asks for
    // is unchanged.
    picture->setImage(ui::Image({40, 30}));
    EXPECT_FALSE(picture->needsLayout());
    EXPECT_TRUE(picture->needsDisplay());
    clock.drain();
    EXPECT_EQ(holder->passes, 0);
    picture->setImage(ui::Image({60, 30}));  // a new size moves the layout
    EXPECT_TRUE(picture->needsLayout());
    clock.drain();
    EXPECT_EQ(holder->passes, 1);
    // Taking the image away changes the size as well, so the holder is laid out once more.
    picture->setImage(std::nullopt);
    clock.drain();
    EXPECT_EQ(holder->passes, 2);
}

TEST_F(Layout, AutoresizingFollowsTheSuperview) {
    auto parent = make<View>(Rect{0, 0, 200, 100});
    auto stretch = make<View>(Rect{10, 10, 180, 20});
    stretch->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    auto pinnedRight = make<View>(Rect{170, 50, 20, 20});
    pinnedRight->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleTopMargin);
    parent->addSubview(stretch);
    parent->addSubview(pinnedRight);
    // The parent grows by 100 x 50. The flexible width takes the 100, from 180 to 280. The
    // flexible margins take both, moving the other view from (170, 50) to (270, 100) at its old
    // size. The frames follow at once, without a layout pass.
    parent->setFrame({0, 0, 300, 150});
    EXPECT_EQ(stretch->frame(), Rect(10, 10, 280, 20));
    EXPECT_EQ(pinnedRight->frame(), Rect(270, 100, 20, 20));
}

TEST_F(Layout, ConstraintsPinEdgesAndFollowConstantsAndPriorities) {
    auto parent = make<View>(Rect{0, 0, 300, 200});
    auto box = make<View>();
    // Otherwise the box's own frame would also be turned into constraints and compete with the
    // ones below.
    box->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(box);
    auto top = box->topAnchor().constraintEqualTo(parent->topAnchor(), 10);
    // Read as parent bottom = box bottom + 20, so the box ends at 180 and its height is 180 - 10 =
    // 170. With the constant at 50 it ends at 150, and the height is 140.
    auto bottom = parent->bottomAnchor().constraintEqualTo(box->bottomAnchor(), 20);  // superview first
    ui::LayoutConstraint::activate({top, bottom, box->leadingAnchor().constraintEqualTo(parent->leadingAnchor(), 5),
                                    box->widthAnchor().constraintEqualToConstant(100)});
    parent->layoutIfNeeded();
    EXPECT_EQ(box->frame(), Rect(5, 10, 100, 170));

    bottom->setConstant(50);
    parent->layoutIfNeeded();
    EXPECT_EQ(box->frame(), Rect(5, 10, 100, 140));

    // Two competing heights: the higher priority wins, and they can swap.
    auto tall = box->heightAnchor().constraintEqualToConstant(150);
    auto shortOne = box->heightAnchor().constraintEqualToConstant(30);
    tall->setPriority(750);
    shortOne->setPriority(250);
    // Top and bottom together fix a height of their own, so bottom has to go before the two
    // heights can compete with each other alone.
    bottom->setActive(false);
    ui::LayoutConstraint::activate({tall, shortOne});
    parent->layoutIfNeeded();
    EXPECT_EQ(box->frame().height(), 150);
    // Both constraints stay active while the priorities change. Between these two lines they are
    // equal, which does not matter because the layout is solved only when asked for.
    tall->setPriority(250);
    shortOne->setPriority(750);
    parent->layoutIfNeeded();
    EXPECT_EQ(box->frame().height(), 30);
    EXPECT_FALSE(bottom->isActive());
}

TEST_F(Layout, LeadingFollowsTheLayoutDirectionAndSiblingsChain) {
    auto parent = make<View>(Rect{0, 0, 300, 100});
    auto first = make<ui::Label>();
    first->setText("Hello");
    auto second = make<View>();
    // The cast gives both list elements the type View*; with a Label* and a View* the list type
    // could not be deduced.
    for (auto* v : {static_cast<View*>(first.get()), second.get()}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    // second is added first although its position depends on first, so the result cannot rest on
    // the order of the subviews.
    parent->addSubview(second);
    parent->addSubview(first);
    ui::LayoutConstraint::activate({
        first->leadingAnchor().constraintEqualTo(parent->leadingAnchor(), 10),
        first->topAnchor().constraintEqualTo(parent->topAnchor()),
        second->leadingAnchor().constraintEqualTo(first->trailingAnchor(), 8),
        second->topAnchor().constraintEqualTo(parent->topAnchor()),
        second->widthAnchor().constraintEqualToConstant(40),
        second->heightAnchor().constraintEqualToConstant(40),
    });
    parent->layoutIfNeeded();
    ui::Size label = first->intrinsicContentSize();
    EXPECT_EQ(first->frame(), Rect(10, 0, label.width, label.height));  // size from the text
    EXPECT_EQ(second->frame().x(), 10 + label.width + 8);

    // Leading now means the right edge and the constants count inwards from it: 300 - 10 = 290 for
    // first, and second ends 8 points left of where first begins. The constraints themselves are
    // not touched.
    parent->setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    parent->layoutIfNeeded();
    EXPECT_EQ(first->frame().maxX(), 290);
    EXPECT_EQ(second->frame().maxX(), 290 - label.width - 8);
}

TEST_F(Layout, RemovingAViewDropsTheConstraintsThatReachIt) {
    auto parent = make<View>(Rect{0, 0, 100, 100});
    auto box = make<View>();
    parent->addSubview(box);
    auto pin = box->topAnchor().constraintEqualTo(parent->topAnchor(), 4);
    pin->setActive(true);
    EXPECT_TRUE(pin->isActive());
    // The constraint names both views, so removing one must switch it off and also clear it from
    // the superview's list.
    box->removeFromSuperview();
    EXPECT_FALSE(pin->isActive());
    EXPECT_TRUE(parent->constraints().empty());
}

TEST_F(Layout, SafeAreaReachesIntoViewsThatOverlapIt) {
    window->setSafeAreaInsets({59, 0, 34, 0});
    auto full = make<View>(Rect{0, 0, 400, 800});
    auto middle = make<View>(Rect{0, 100, 400, 400});
    window->addSubview(full);
    window->addSubview(middle);
    // The full view gets the insets of 59 at the top and 34 at the bottom, leaving 800 - 59 - 34 =
    // 707. The middle view spans 100 to 500, clear of the top 59 points and of the bottom area
    // that starts at 766.
    EXPECT_EQ(full->safeAreaInsets(), (ui::EdgeInsets{59, 0, 34, 0}));
    EXPECT_EQ(middle->safeAreaInsets(), (ui::EdgeInsets{}));
    EXPECT_EQ(full->guideRect(ui::LayoutGuide::safeArea), Rect(0, 59, 400, 707));
}

TEST(Appearance, SemanticAttributeOfTheProxyReachesLaterViewsOnly) {
    auto before = make<View>();
    View::appearance().semanticContentAttribute = ui::SemanticContentAttribute::forceRightToLeft;
    auto after = make<View>();
    auto inside = make<View>();
    after->addSubview(inside);
    // The proxy is shared by the whole process, so it is put back for later tests. Doing so before
    // the checks also shows that the views keep the value they took earlier.
    View::appearance().semanticContentAttribute = ui::SemanticContentAttribute::unspecified;
    EXPECT_EQ(before->effectiveLayoutDirection(), ui::LayoutDirection::leftToRight);
    EXPECT_EQ(after->effectiveLayoutDirection(), ui::LayoutDirection::rightToLeft);
    EXPECT_EQ(inside->effectiveLayoutDirection(), ui::LayoutDirection::rightToLeft);
}

TEST(Appearance, InterfaceStyleIsTheNearestOverride) {
    auto root = make<View>();
    auto leaf = make<View>();
    root->addSubview(leaf);
    EXPECT_EQ(leaf->effectiveUserInterfaceStyle(), ui::UserInterfaceStyle::light);
    root->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
    EXPECT_EQ(leaf->effectiveUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
    // Light is also what a view without overrides reports, but here it is set explicitly and so
    // beats the dark of the superview.
    leaf->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::light);
    EXPECT_EQ(leaf->effectiveUserInterfaceStyle(), ui::UserInterfaceStyle::light);
}

}  // namespace
