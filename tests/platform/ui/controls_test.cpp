/*
 * Drives labels, buttons, value controls, text fields, stack views and indicators through their
 * public calls, then checks the text, state, frames and events that result. Tests that need no
 * window build the view directly and read its sizes or lay it out by hand. Those that need touches
 * or focus add it to the fixture's window and send input through a touch driver. Handlers write to
 * a local counter or list, which shows that an accepted input was reported and a refused one was
 * not. Checks build on state left by earlier lines, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/indicators.h"
#include "platform/ui/label.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/touch_driver.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

namespace ControlStates = ui::ControlStates;
using ui::make;
using ui::Point;
using ui::Rect;
using ui::Size;

// Supplies the window that touch and first responder tests add their views to; the plain TEST
// cases do without it.
class Controls : public uitest::WindowTest {};

TEST(Label, TextAndAttributedTextStayInStepAndSizeThemselves) {
    ui::Label label;
    EXPECT_EQ(label.intrinsicContentSize(), (Size{0, 0}));
    label.setText("Wide text here");
    Size one = label.intrinsicContentSize();
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.height, std::ceil(label.font().lineHeight()));
    EXPECT_EQ(label.attributedText()->string(), "Wide text here");
    EXPECT_EQ(label.attributedText()->runs().front().attributes.font, label.font());

    // Zero lifts the limit on lines, so offering half the one-line width forces at least two.
    label.setNumberOfLines(0);
    Size wrapped = label.sizeThatFits({one.width / 2, 1000});
    EXPECT_LE(wrapped.width, one.width / 2);
    // The 1 allows for rounding: with a line height of 20.3, two lines rounded up singly give 42,
    // while their sum of 40.6 rounds up to 41.
    EXPECT_GE(wrapped.height, 2 * std::ceil(label.font().lineHeight()) - 1);

    ui::TextAttributes big;
    big.font = ui::Font::system(40);
    ui::AttributedString rich("Big", big);
    // An attachment takes up one placeholder character in the string and has a run of its own,
    // hence the two runs checked below.
    rich.append(ui::AttributedString::withAttachment({"notificatiınIcon", Rect{0, 0, 30, 12}}));
    label.setAttributedText(rich);
    EXPECT_EQ(*label.text(), "Big" + std::string(ui::AttributedString::attachmentCharacter));
    ASSERT_EQ(label.attributedText()->runs().size(), 2u);
    EXPECT_EQ(label.attributedText()->runs()[1].attributes.attachment->imageName, "notificatiınIcon");
    EXPECT_GT(label.intrinsicContentSize().height, one.height);  // the larger font run counts
    // Clearing the plain text must clear the attributed text too, as both describe the same
    // content.
    label.setText(std::nullopt);
    EXPECT_FALSE(label.attributedText());
}

TEST(Label, ShrinksItsFontToFitItsWidthWhenAsked) {
    ui::Label label(Rect{0, 0, 60, 20});
    label.setText("A rather long caption");
    // The caption is too wide for 60 points, yet the font keeps its size until shrinking is
    // switched on.
    EXPECT_EQ(label.effectiveFontSize(), 17);
    label.setAdjustsFontSizeToFitWidth(true);
    EXPECT_LT(label.effectiveFontSize(), 17);
    label.setMinimumScaleFactor(0.9);
    // The minimum scale is a floor: the text would need a still smaller font, but 17 * 0.9 = 15.3
    // is as low as it may go.
    EXPECT_DOUBLE_EQ(label.effectiveFontSize(), 17 * 0.9);
    label.setFrame({0, 0, 1000, 20});
    // The size is worked out from the current width, so a wide frame brings back the full 17.
    EXPECT_EQ(label.effectiveFontSize(), 17);
}

TEST(Button, StateValuesFallBackToNormal) {
    ui::Button button;
    button.setTitle("Play", ControlStates::normal);
    button.setTitle("Pause", ControlStates::selected);
    button.setTitleColor(ui::Color::redColor(), ControlStates::highlighted);
    EXPECT_EQ(*button.title(ControlStates::highlighted), "Play");
    // title() falls back to the normal value, while hasTitle() tells whether the state has one of
    // its own.
    EXPECT_FALSE(button.hasTitle(ControlStates::highlighted));
    EXPECT_EQ(*button.titleLabel().text(), "Play");
    button.setSelected(true);
    EXPECT_EQ(*button.currentTitle(), "Pause");
    EXPECT_EQ(*button.titleLabel().text(), "Pause");
    // Selection is cleared first so that the button is purely highlighted, the state the red was
    // stored for.
    button.setSelected(false);
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitleColor(), ui::Color::redColor());
    button.setImage(ui::Image({24, 24}, 1, nullptr, "play"), ControlStates::normal);
    EXPECT_EQ(button.imageView().image()->name(), "play");
    // The image's 24 points come on top of the title's width; at least, because the button may add
    // spacing.
    EXPECT_GE(button.intrinsicContentSize().width, 24 + button.titleLabel().intrinsicContentSize().width);
}

TEST_F(Controls, SwitchSliderSegmentsAndPagesChangeByTouchAndReportIt) {
    int changes = 0;
    // One counter serves all four controls, so each expected total below includes the events of
    // the controls before it.
    auto count = [&](ui::Control&) { ++changes; };
    ui::TouchDriver fingers(*window);

    auto toggle = make<ui::Switch>(Rect{10, 10, 0, 0});
    toggle->addAction(ui::ControlEvent::valueChanged, count);
    window->addSubview(toggle);
    fingers.tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    toggle->setOn(false);  // in code: no event
    EXPECT_EQ(changes, 1);

    auto slider = make<ui::Slider>(Rect{0, 100, 228, 31});
    slider->setMaximumValue(10);
    slider->addAction(ui::ControlEvent::valueChanged, count);
    window->addSubview(slider);
    Point thumb = slider->convertPoint(slider->thumbRect().center(), nullptr);
    fingers.drag(thumb, {thumb.x + 100, thumb.y}, 2);
    // Moving 100 points gives half of the 0 to 10 range, so the thumb's full travel is 200 of the
    // slider's 228 points.
    EXPECT_FLOAT_EQ(slider->value(), 5);
    // The drag is made in 2 moves and each reports a change, which takes the count from 1 to 3.
    EXPECT_EQ(changes, 3);
    // Values past the maximum are clamped, which also leaves the thumb at the right end for the
    // next drag.
    slider->setValue(40);
    EXPECT_EQ(slider->value(), 10);
    fingers.drag({20, 115}, {100, 115});  // not on the thumb: no tracking
    EXPECT_EQ(slider->value(), 10);

    auto segments = make<ui::SegmentedControl>(std::vector<std::string>{"HDR", "ProRes", "Off"});
    segments->setFrame({0, 200, 300, 32});
    segments->setEnabled(false, 2);
    segments->addAction(ui::ControlEvent::valueChanged, count);
    window->addSubview(segments);
    // Three segments share 300 points, so x = 150 falls in the middle one and x = 250 in the last.
    fingers.tap(Point{150, 216});
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    fingers.tap(Point{250, 216});  // disabled segment
    fingers.tap(Point{150, 216});  // already selected
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // Three taps add only one event, since neither the disabled segment nor the one already
    // selected reports a change.
    EXPECT_EQ(changes, 4);
    // Inserting before the selected segment moves its index from 1 to 2, so the same segment stays
    // selected.
    segments->insertSegment("Auto", 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    // There are four segments now, so 9 is out of range and clears the selection instead of being
    // clamped.
    segments->setSelectedSegmentIndex(9);
    EXPECT_EQ(segments->selectedSegmentIndex(), ui::SegmentedControl::noSegment);

    auto pager = make<ui::PageControl>(Rect{0, 300, 200, 26});
    pager->setNumberOfPages(2);
    pager->addAction(ui::ControlEvent::valueChanged, count);
    window->addSubview(pager);
    // A tap near the right end goes one page forward; the second has nowhere to go and must not
    // report a change.
    fingers.tap(Point{180, 310});
    fingers.tap(Point{180, 310});  // no page after the last
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(changes, 5);
    pager->setCurrentPage(-3);
    EXPECT_EQ(pager->currentPage(), 0);
}

// Refuses a lone exclamation mark and gives up focus when return is pressed, so the test can see
// both answers take effect.
class EditingLog : public ui::TextFieldDelegate {
public:
    bool shouldChangeCharacters(ui::TextField&, std::size_t, std::size_t, const std::string& text) override {
        return text != "!";
    }
    bool textFieldShouldReturn(ui::TextField& field) override {
        field.resignFirstResponder();
        return true;
    }
};

TEST_F(Controls, TextFieldEditsThroughItsEventsAndAnswersTheEditMenu) {
    auto field = make<ui::TextField>(Rect{10, 10, 200, 30});
    // The field is given the address of this local, which therefore has to outlive the editing
    // done below.
    EditingLog delegate;
    field->delegate = &delegate;
    std::vector<std::string> events;
    // The returned handler copies the name but refers to the test's list, so the events are kept
    // in the order they fire.
    auto note = [&](const char* name) { return [&events, name](ui::Control&) { events.push_back(name); }; };
    field->addAction(ui::ControlEvent::editingDidBegin, note("begin"));
    field->addAction(ui::ControlEvent::editingChanged, note("changed"));
    field->addAction(ui::ControlEvent::editingDidEnd, note("end"));
    field->addAction(ui::ControlEvent::editingDidEndOnExit, note("exit"));

    EXPECT_FALSE(field->becomeFirstResponder());  // not in a window yet
    window->addSubview(field);
    ui::TouchDriver(*window).tap(*field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    field->insertText("ab");
    field->insertText("!");  // refused by the delegate
    field->insertText("ç");
    field->deleteBackward();  // removes the whole two-byte letter
    EXPECT_EQ(*field->text(), "ab");

    // This relies on the general pasteboard being empty at the start.
    EXPECT_FALSE(field->canPerformAction("paste:", nullptr));
    ui::Pasteboard::general().setString("x");
    EXPECT_TRUE(field->canPerformAction("paste:", nullptr));
    EXPECT_TRUE(field->canPerformAction("copy:", nullptr));
    // Copying is refused for secure entry even though the field still holds text.
    field->isSecureTextEntry = true;
    EXPECT_FALSE(field->canPerformAction("copy:", nullptr));
    // The pasteboard is shared by the whole process, so it is emptied again for tests that expect
    // nothing to paste.
    ui::Pasteboard::general().setString(std::nullopt);

    field->pressReturn();
    // The three changes are "ab", "ç" and the deletion; the refused text adds none.
    EXPECT_FALSE(field->isEditing());
    // The delegate ends editing from its return answer, before the exit event.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "changed", "end", "exit"}));
}

TEST_F(Controls, TextFieldPlacesItsSideViewsAndText) {
    auto field = make<ui::TextField>(Rect{0, 0, 200, 40});
    field->setLeftView(make<ui::View>(Rect{0, 0, 20, 20}));
    field->leftViewMode = ui::TextFieldViewMode::always;
    field->setRightView(make<ui::View>(Rect{0, 0, 30, 10}));
    field->rightViewMode = ui::TextFieldViewMode::whileEditing;
    field->layoutIfNeeded();
    // Side views are centred vertically: (40 - 20) / 2 = 10.
    EXPECT_EQ(field->leftView()->frame(), Rect(0, 10, 20, 20));
    EXPECT_TRUE(field->rightView()->isHidden());
    // The left view takes 20 of the 200 points. The right view is hidden while the field isn't
    // editing, so it takes no room.
    EXPECT_EQ(field->textRect(field->bounds()), Rect(20, 0, 180, 40));
    field->setPlaceholder("Name");
    EXPECT_EQ(field->attributedPlaceholder()->string(), "Name");
}

TEST(StackView, ArrangesAlongItsAxisSkippingHiddenViews) {
    // Constant width and height constraints give each plain view the size that the stack works
    // from.
    auto sized = [](double w, double h) {
        auto v = make<ui::View>();
        v->widthAnchor().constraintEqualToConstant(w)->setActive(true);
        v->heightAnchor().constraintEqualToConstant(h)->setActive(true);
        return v;
    };
    auto a = sized(40, 10), b = sized(60, 20), c = sized(30, 30);
    ui::StackView stack({a, b, c});
    stack.setFrame({0, 0, 200, 50});
    stack.setSpacing(10);
    stack.setDistribution(ui::StackDistribution::fillEqually);
    stack.layoutIfNeeded();
    // Equal filling overrides the views' own widths: (200 - 2 * 10) / 3 = 60 each, which puts the
    // third at 2 * (60 + 10) = 140.
    EXPECT_EQ(a->frame(), Rect(0, 0, 60, 50));
    EXPECT_EQ(c->frame(), Rect(140, 0, 60, 50));

    b->setHidden(true);
    stack.setDistribution(ui::StackDistribution::equalSpacing);
    stack.setAlignment(ui::StackAlignment::center);
    stack.layoutIfNeeded();
    // With b hidden, the other two go to the ends, c at 200 - 30 = 170, and are centred across:
    // (50 - 10) / 2 = 20 for a and (50 - 30) / 2 = 10 for c.
    EXPECT_EQ(a->frame(), Rect(0, 20, 40, 10));
    EXPECT_EQ(c->frame(), Rect(170, 10, 30, 30));

    stack.setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    stack.layoutIfNeeded();
    // Right to left reverses the order along the axis, so the first view now ends at the right
    // edge.
    EXPECT_EQ(a->frame().maxX(), 200);

    stack.setAxis(ui::StackAxis::vertical);
    stack.setDistribution(ui::StackDistribution::fill);
    stack.setAlignment(ui::StackAlignment::leading);
    stack.layoutIfNeeded();
    EXPECT_EQ(a->frame(), Rect(0, 0, 40, 10));
    EXPECT_EQ(c->frame(), Rect(0, 20, 30, 30));  // the last view takes what is left
    // This only ends the arranging: a remains a subview, and the hidden b still counts among the
    // two arranged views left.
    stack.removeArrangedSubview(a.get());
    EXPECT_EQ(stack.arrangedSubviews().size(), 2u);
    EXPECT_EQ(a->superview(), &stack);
}

TEST_F(Controls, ProgressAndActivityIndicatorsShowTheirState) {
    auto bar = make<ui::ProgressView>(Rect{0, 0, 200, 4});
    bar->setProgress(0.25f);
    EXPECT_EQ(bar->fillView().frame().width(), 50);
    // Progress is clamped to 1, and the animated change must be the newest entry in the log, so
    // nothing else may animate before the check.
    bar->setProgress(2.0f, true);
    EXPECT_EQ(bar->progress(), 1.0f);
    EXPECT_TRUE(ui::animationLog().back().changed(bar->fillView().layer(), "bounds"));
    EXPECT_EQ(bar->sizeThatFits({300, 40}), (Size{300, ui::ProgressView::defaultHeight}));

    ui::ActivityIndicatorView spinner;
    // The spinner is visible only while it animates, and stopping also removes its layer
    // animation.
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_FALSE(spinner.isHidden());
    EXPECT_TRUE(spinner.layer().animation("spin"));
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_FALSE(spinner.layer().animation("spin"));
}

}  // namespace
