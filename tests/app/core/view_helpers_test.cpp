/*
 * Checks the small view helpers on live ui objects, with touches sent by a TouchDriver, time moved
 * by a ManualClock and printed lines caught by a ConsoleCapture. The free-standing tests build
 * just the views they need, while the Screens fixture puts a page on a navigation stack in a
 * visible window for whatever needs a sheet, a first responder or a review request. Tests that set
 * attributes by key call registerViewHelpers first, and the fixture does so for its own.
 * Presentations and timed closings are looked at after the clock has been advanced or drained, so
 * the order of advances and expectations is part of each check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/core/button_touches.h"
#include "app/core/padding_label.h"
#include "app/core/view_decorations.h"
#include "app/core/view_helpers.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/runtime_attributes.h"
#include "platform/ui/store_review.h"
#include "platform/ui/text_field.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"

namespace {

using ui::make;
using ui::Rect;

// A view that counts the touch steps that reach it.
class TouchCounter : public ui::View {
public:
    using ui::View::View;
    int began = 0, moved = 0, ended = 0;
    // The overrides count and do not call the base class, so nothing ui::View itself does with a
    // touch runs here.
    void touchesBegan(const ui::Touches&, const ui::Event&) override { ++began; }
    void touchesMoved(const ui::Touches&, const ui::Event&) override { ++moved; }
    void touchesEnded(const ui::Touches&, const ui::Event&) override { ++ended; }
};

// One button is touched twice, before and after forwarding is installed, and the counters are not
// reset in between. Taps therefore go from 1 to 2, while the view behind stays at 0 for the first
// touch and counts the second alone.
TEST(ButtonTouches, ReachTheViewBehindAfterTheButtonAndArePrinted) {
    dispatch::ManualClock clock;
    auto window = make<ui::Window>(Rect{0, 0, 400, 800});
    window->makeKeyAndVisible();
    auto behind = make<TouchCounter>(Rect{0, 0, 400, 800});
    window->addSubview(behind);
    auto button = make<ui::Button>(Rect{100, 100, 100, 50});
    int taps = 0;
    button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
    behind->addSubview(button);

    ui::TouchDriver(*window).tap({150, 125});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(behind->began, 0) << "without forwarding a button keeps its touches";

    quorin::installButtonTouchForwarding();
    // Capturing starts after the first tap, so the lines compared below come from the drag alone.
    foundation::ConsoleCapture console;
    // Two steps give one began, two moved and one ended. The drag finishes at (160, 130), still
    // inside the button's 100 to 200 by 100 to 150, so it also counts as a touch up inside.
    ui::TouchDriver(*window).drag({150, 125}, {160, 130}, 2);
    EXPECT_EQ(taps, 2) << "the button still acts first";
    EXPECT_EQ(behind->began, 1);
    EXPECT_EQ(behind->moved, 2);
    EXPECT_EQ(behind->ended, 1);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"UIButton touchesBegan", "UIButton touchesMoved",
                                                         "UIButton touchesMoved", "UIButton touchesEnded"}));
    // The observer is set on the class, not on this button, so one left in place would reach the
    // buttons of later tests.
    ui::Button::setTouchObserver(nullptr);
}

// The cases run in order on one view, so each starts from the layer the last one left. Radius 0
// after 0.5 thus shows that masking is switched off again, and an empty borderColor after red
// shows that a colour already set is cleared.
TEST(ViewDecorations, NibKeysSetTheLayer) {
    quorin::registerViewHelpers();
    ui::View view;
    // A std::monostate value stands for no colour. The opacity is given as the double 0.4 but
    // compared with 0.4f, since the two are not equal once 0.4 has been stored as a float.
    struct Case { const char* key; ui::AttributeValue value; std::function<bool(const ui::Layer&)> holds; } cases[] = {
        {"CornerRadius", 0.5, [](const ui::Layer& l) { return l.cornerRadius() == 0.5 && l.masksToBounds(); }},
        {"CornerRadius", 0.0, [](const ui::Layer& l) { return l.cornerRadius() == 0 && !l.masksToBounds(); }},
        {"CornerWidth", 12.0, [](const ui::Layer& l) { return l.cornerRadius() == 12 && l.masksToBounds(); }},
        {"borderWidth", 2.0, [](const ui::Layer& l) { return l.borderWidth() == 2; }},
        {"borderColor", ui::Color::redColor(), [](const ui::Layer& l) { return l.borderColor() == ui::Color::redColor(); }},
        {"borderColor", std::monostate{}, [](const ui::Layer& l) { return !l.borderColor(); }},
        {"shadowRadius", 6.0, [](const ui::Layer& l) { return l.shadowRadius() == 6; }},
        {"shadowOffset", ui::Size{1, 2}, [](const ui::Layer& l) { return l.shadowOffset() == ui::Size{1, 2}; }},
        {"shadowColor", std::monostate{}, [](const ui::Layer& l) { return !l.shadowColor(); }},
        {"shadowOpacity", 0.4, [](const ui::Layer& l) { return l.shadowOpacity() == 0.4f; }},
    };
    for (const auto& c : cases) {
        // The first check says the key and the type of its value were accepted, the second that
        // the value reached the layer.
        EXPECT_TRUE(ui::RuntimeAttributes::setValue(view, c.key, c.value)) << c.key;
        EXPECT_TRUE(c.holds(view.layer())) << c.key;
    }
    EXPECT_FALSE(quorin::shadowColor(view));  // a colour read back is none when the layer has none
    // Reads back the 6 set by the shadowRadius case above; std::get throws if the value comes back
    // as another type.
    EXPECT_EQ(std::get<double>(*ui::RuntimeAttributes::value(view, "shadowRadius")), 6.0);
    // A number given as text is refused, not converted.
    EXPECT_FALSE(ui::RuntimeAttributes::setValue(view, "borderWidth", std::string("2")));
    EXPECT_EQ(quorin::cellGreenColor(), ui::Color::rgb255(60, 140, 37));
    EXPECT_EQ(quorin::cellRedColor(), ui::Color::rgb255(156, 2, 0));
    EXPECT_EQ(&quorin::cellGreyColor(), &quorin::cellGreyColor());  // made once
}

// A plain label with the same text gives the size to compare with, so no expected number depends
// on the font's own measurements.
TEST(PaddingLabel, InsetsGrowTheSizeAndShrinkTheTextArea) {
    quorin::registerViewHelpers();
    ui::Label plain;
    plain.setText("Slow-mo");
    quorin::PaddingLabel label;
    label.setText("Slow-mo");
    for (auto [key, value] : {std::pair{"topInset", 4.0}, {"bottomInset", 4.0}, {"leftInset", 8.0}, {"rightInset", 8.0}})
        ASSERT_TRUE(ui::RuntimeAttributes::setValue(label, key, value)) << key;
    // The insets add up per axis: 8 + 8 widens the label by 16, and 4 + 4 makes it 8 taller.
    ui::Size text = plain.intrinsicContentSize();
    EXPECT_EQ(label.intrinsicContentSize(), (ui::Size{text.width + 16, text.height + 8}));
    // At 200 by 40 the same insets are taken off: 200 - 16 leaves 184 for the text, 40 - 8 leaves
    // 32, and the text starts at (8, 4).
    label.setBounds({0, 0, 200, 40});
    EXPECT_EQ(label.preferredMaxLayoutWidth(), 184);
    EXPECT_EQ(label.textDrawingRect({0, 0, 200, 40}), Rect(8, 4, 184, 32));

    // The frame asks for a height of 4, but the bar's own height of 1 decides: offered 300 by 40,
    // it answers with its width of 250 and a height of 1.
    quorin::CustomProgressView bar(Rect{0, 0, 250, 4});
    EXPECT_EQ(bar.height, 1.0);
    EXPECT_EQ(bar.sizeThatFits({300, 40}), (ui::Size{250, 1}));
}

TEST(ViewHelpers, FittedHeightWrapsAtTheLabelsWidth) {
    ui::Label label(Rect{0, 0, 80, 20});
    label.setText("one two three four five six seven");
    double oneLine = std::ceil(label.font().lineHeight());
    // One line cannot pass this bound: with oneLine at 20 the height has to be above 39, so the
    // text must have wrapped at 80 wide. At 10000 wide it fits on one line again.
    EXPECT_GT(quorin::fittedHeight(label), 2 * oneLine - 1);
    label.setFrame({0, 0, 10000, 20});
    EXPECT_EQ(quorin::fittedHeight(label), oneLine);
}

TEST(ViewHelpers, RotationSpinsUntilEveryAnimationIsRemoved) {
    dispatch::ManualClock clock;
    ui::View icon;
    ui::Animation fade;
    fade.keyPath = "opacity";
    fade.toValue = 0.0;
    fade.duration = 100;
    // An animation unrelated to the rotation, long enough at 100 seconds to be still running when
    // the rotation is stopped after 60.
    icon.layer().addAnimation(fade, "fade");
    quorin::startRotationAnimation(icon);
    const ui::Animation* spin = icon.layer().animation("rotationAnimation");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->keyPath, "transform.rotation.z");
    EXPECT_EQ(std::get<double>(spin->toValue), 2 * std::numbers::pi);
    EXPECT_EQ(spin->duration, 2.0);
    EXPECT_TRUE(spin->cumulative);
    // A turn takes 2 seconds, so 60 seconds are thirty turns; the animation still being there
    // shows that it repeats and does not end after the first.
    clock.advance(60);
    EXPECT_TRUE(icon.layer().animation("rotationAnimation"));
    quorin::stopRotationAnimation(icon);
    EXPECT_TRUE(icon.layer().animationKeys().empty());  // the fade went too
}

TEST(ViewHelpers, PinToSuperviewInsetsAllFourEdges) {
    auto parent = make<ui::View>(Rect{0, 0, 300, 200});
    auto child = make<ui::View>(Rect{1, 2, 3, 4});
    quorin::pinToSuperview(*child, 10);  // no superview: nothing
    // Still on, which shows that the call without a superview changed nothing on the child.
    EXPECT_TRUE(child->translatesAutoresizingMaskIntoConstraints());
    parent->addSubview(child);
    quorin::pinToSuperview(*child, 10);
    parent->layoutIfNeeded();
    // The child's old frame no longer counts: 10 off each side leaves 300 - 20 = 280 by 200 - 20 =
    // 180. The parent holds one constraint for each edge, and none from the earlier call.
    EXPECT_EQ(child->frame(), Rect(10, 10, 280, 180));
    EXPECT_EQ(parent->constraints().size(), 4u);
}

TEST(ViewHelpers, DisplayNameFallsBackToTheNameThenADash) {
    EXPECT_EQ(quorin::appDisplayName(), "Quorin");
    // Builds a lookup that stands in for the app's own information. It captures the map by copy,
    // because the returned function outlives the parameter.
    auto info = [](std::map<std::string, std::string> values) {
        return [values](const std::string& key) -> std::optional<std::string> {
            auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional(it->second);
        };
    };
    EXPECT_EQ(quorin::appDisplayName(info({{"CFBundleName", "Short"}})), "Short");
    EXPECT_EQ(quorin::appDisplayName(info({})), "-");
}

class Screens : public ::testing::Test {
protected:
    // Leaves page above root, a stack of two, with nothing waiting on the clock; the stack sizes
    // expected in the tests count from there.
    void SetUp() override {
        quorin::registerViewHelpers();
        window = make<ui::Window>(Rect{0, 0, 390, 844});
        root = std::make_shared<ui::ViewController>("Root");
        page = std::make_shared<ui::ViewController>("Page");
        nav = std::make_shared<ui::NavigationController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(page, false);
        clock.drain();
    }
    // Runs what is still queued before the fixture's members are destroyed, so late closings do
    // not fire on controllers that are gone.
    void TearDown() override { clock.drain(); }
    // Declared before the window and the controllers, so it is made first and destroyed last.
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root, page;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(Screens, MessageSheetsCloseThemselvesOrOnOK) {
    struct Case { bool ok; bool pops; std::size_t stack; } cases[] = {
        {false, true, 1},   // closes itself and pops the page
        {false, false, 2},  // closes itself only
        {true, true, 1},    // OK closes and pops
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ok) + std::to_string(c.pops));
        // The cases share one stack. The first pops the page and leaves 1, so it is pushed again
        // for the second; the second leaves 2, and the third needs no push.
        if (nav->viewControllers().size() == 1) nav->pushViewController(page, false);
        clock.drain();
        quorin::presentMessageSheet(*page, "Saved", c.ok, c.pops);
        clock.advance(ui::ViewController::transitionDuration);
        auto* sheet = ui::presentedAlert(*window);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->preferredStyle(), ui::AlertStyle::actionSheet);
        EXPECT_EQ(sheet->message, std::optional<std::string>("Saved"));
        EXPECT_FALSE(sheet->alertTitle());
        EXPECT_EQ(sheet->actionTitles(), c.ok ? std::vector<std::string>{"OK"} : std::vector<std::string>{});
        if (c.ok) {
            sheet->tapAction("OK");
        } else {
            // The transition advanced above already counts towards the two seconds, so 1.6 more
            // stops just short of them and the next 0.05 reaches them.
            clock.advance(1.6);
            EXPECT_EQ(ui::presentedAlert(*window), sheet);  // still up just before 2 s
            clock.advance(0.05);
        }
        // Closing is animated too, so the sheet is gone one transition after the tap or the
        // timeout.
        clock.advance(ui::ViewController::transitionDuration);
        EXPECT_EQ(ui::presentedAlert(*window), nullptr);
        EXPECT_EQ(nav->viewControllers().size(), c.stack);
    }
}

// On a presented screen OK closes the sheet only: the screen stays on.
TEST_F(Screens, MessageSheetOKLeavesThePresentingScreenUp) {
    auto shown = std::make_shared<ui::ViewController>("Shown");
    page->present(shown, false);
    clock.drain();
    quorin::presentMessageSheet(*shown, "Saved", true, false);
    clock.advance(ui::ViewController::transitionDuration);
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("OK"));
    // Two transitions leave time for a second dismissal to finish, so finding the screen still up
    // means that only the sheet was closed.
    clock.advance(2 * ui::ViewController::transitionDuration);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    // The page presented this screen, but the navigation controller that holds the page is the one
    // asked for it.
    EXPECT_EQ(nav->presentedViewController(), shown.get());
}

// A message to be read that arrives while the sheet that closes by itself
// is up waits under it, and shows once the sheet has gone: it never closes
// with the sheet unread.
TEST_F(Screens, AMessageArrivingOverASelfClosingSheetShowsAfterIt) {
    quorin::presentMessageSheet(*page, "Saved", false, false);
    clock.advance(ui::ViewController::transitionDuration);
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    auto failure = ui::AlertController::make("Not saved", "Why, and what is kept", ui::AlertStyle::alert);
    failure->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle));
    ui::presentToBeRead(*window->topViewController(), failure, true);
    clock.advance(1);
    EXPECT_EQ(ui::presentedAlert(*window), sheet) << "the sheet stays its two seconds";
    // The time left of the sheet's two seconds, then one transition for it to close and one for
    // the message to open.
    clock.advance(1 + 2 * ui::ViewController::transitionDuration);
    EXPECT_EQ(ui::presentedAlert(*window), failure.get()) << "then the message shows, to be read";
    ASSERT_TRUE(failure->tapAction("OK"));
    clock.advance(2 * ui::ViewController::transitionDuration);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
}

TEST_F(Screens, DismissKeyboardIsAnActionOfEveryScreen) {
    auto field = make<ui::TextField>(Rect{0, 0, 100, 30});
    page->view().addSubview(field);
    // The field has to be editing first: the action is sent without a target and so starts at the
    // first responder, and the last two checks would prove nothing about a field that never had
    // the keyboard.
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(page->respondsToAction("dismissKeyboard"));
    EXPECT_TRUE(ui::Application::shared().sendAction("dismissKeyboard", nullptr, nullptr));  // from the first responder up
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
}

TEST_F(Screens, StoreReviewIsAskedOncePerVersionFromTheFifthAction) {
    // The count and the last version are read from the stored defaults, so the test starts from a
    // fresh folder; otherwise the first call might not give 1.
    testsupport::FreshDataFolder data;
    ui::StoreReview::reset();
    auto& defaults = foundation::UserDefaults::standard();
    auto count = [&] { return defaults.integerForKey(quorin::reviewWorthyActionCountKey); };
    for (int i = 1; i <= 4; ++i) {
        quorin::promptForStoreReview(std::string("17"));
        EXPECT_EQ(count(), i);
    }
    EXPECT_EQ(ui::StoreReview::requestCount(), 0u);
    // The fifth call for a version not yet asked about makes the request, records "17" and sets
    // the count back to 0.
    quorin::promptForStoreReview(std::string("17"));
    EXPECT_EQ(ui::StoreReview::requestCount(), 1u);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(defaults.string(quorin::lastReviewRequestAppVersionKey), std::optional<std::string>("17"));
    for (int i = 1; i <= 6; ++i) quorin::promptForStoreReview(std::string("17"));
    EXPECT_EQ(count(), 6);  // same version: keeps counting past five
    EXPECT_EQ(ui::StoreReview::requestCount(), 1u);
    // The count stood at 6, so this seventh call is already past five, and the new version alone
    // was holding the request back: it is made at once.
    quorin::promptForStoreReview(std::string("18"));
    EXPECT_EQ(ui::StoreReview::requestCount(), 2u);
    EXPECT_EQ(count(), 0);

    // Without a window the request is skipped but the prompt still resets.
    window.reset();
    // No version differs from the recorded "18", so the fifth call is due and resets the count.
    // Recording no version removes the stored key.
    for (int i = 0; i < 5; ++i) quorin::promptForStoreReview(std::nullopt);
    EXPECT_EQ(ui::StoreReview::requestCount(), 2u);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(defaults.contains(quorin::lastReviewRequestAppVersionKey));
}

}  // namespace
