/*
 * Checks the pop-up view from its nib to its removal. The fixture puts one pop-up into a host
 * controller's view; the host also acts as delegate and records what it is told. A manual clock
 * drives the countdown timer and the fade, so the tests can look at the moment just before and
 * just after each one ends. Console captures check the logged lines.
 */
#include <gtest/gtest.h>

#include "app/core/localization_tool.h"
#include "app/core/pop_up_loader.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/nib.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"

namespace {

using quorin::PopUpLoader;
using ui::make;
using ui::Rect;

// Keeps the delegate calls as strings in one list, so a test can check their order, their number
// and the tag passed along in a single comparison.
class Host : public ui::ViewController, public quorin::PopUpDelegate {
public:
    Host() : ui::ViewController("Host") {}
    void popUpDidCancel(int tag) override { events.push_back("cancel " + std::to_string(tag)); }
    void popUpDidShare() override { events.push_back("share"); }
    std::vector<std::string> events;
};

class PopUp : public ::testing::Test {
protected:
    void SetUp() override {
        // The language comes first because the pop-up translates its nib keys while it is being
        // constructed.
        quorin::LocalizationTool().loadLanguageTable("en");
        window = make<ui::Window>(Rect{0, 0, 390, 844});
        host = std::make_shared<Host>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        popUp = make<PopUpLoader>(host->view().bounds());
        popUp->setTag(PopUpLoader::tag);
        popUp->superViewController = host.get();
        popUp->delegate = host.get();
        host->view().addSubview(popUp);
        // Clears what showing the window has scheduled, so each test counts time from an idle
        // clock.
        clock.drain();
    }
    void TearDown() override { clock.drain(); }

    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Host> host;
    std::shared_ptr<PopUpLoader> popUp;
};

TEST_F(PopUp, ItsNibFillsItAndConnectsTheOutlets) {
    EXPECT_EQ(popUp->nibName(), "PopUpLoader");
    EXPECT_EQ(popUp->backgroundColor(), ui::Color::clear());
    ASSERT_TRUE(popUp->view);
    EXPECT_EQ(popUp->view->superview(), popUp.get());
    EXPECT_EQ(popUp->view->frame(), popUp->bounds());
    // Each outlet is converted to bool because the outlets have different types and could not
    // share one list.
    for (bool connected : {bool(popUp->progressView), bool(popUp->whatsNewLabel), bool(popUp->transarentBG),
                           bool(popUp->closeButton), bool(popUp->cancelButton), bool(popUp->buttonContainerHeight),
                           bool(popUp->popUpheight), bool(popUp->popUpLabel), bool(popUp->PopUpIcon),
                           bool(popUp->loaderActivity), bool(popUp->shareButton), bool(popUp->loaderAnimate)})
        EXPECT_TRUE(connected);
    EXPECT_EQ(popUp->whatsNewLabel->text(), std::optional<std::string>("What's new in V1.0.0.1"));
    EXPECT_EQ(popUp->shareButton->title(ui::ControlStates::normal),
              std::optional<std::string>(quorin::localizedText("shareButton")));  // translated from its nib key
    EXPECT_TRUE(popUp->PopUpIcon->image());
    EXPECT_EQ(popUp->PopUpIcon->image()->size(), (ui::Size{64, 64}));
    EXPECT_EQ(popUp->closeButton->image(ui::ControlStates::normal)->size(), (ui::Size{30, 30}));

    // The card follows its height constraint outlet.
    ui::View* card = popUp->progressView->superview();
    // Only the constraint changes; the layout pass then resizes the card, which must stay centred
    // vertically.
    popUp->popUpheight->setConstant(400);
    popUp->layoutIfNeeded();
    EXPECT_EQ(card->frame().height(), 400);
    EXPECT_EQ(card->frame().midY(), popUp->bounds().midY());
}

TEST(PopUpVersionText, NeedsBothVersionValues) {
    // Builds a lookup in place of the bundle's info values: CFBundleVersion gives the build, and
    // any other key gives the short version.
    auto info = [](std::optional<std::string> shortVersion, std::optional<std::string> build) {
        return [=](const std::string& key) { return key == "CFBundleVersion" ? build : shortVersion; };
    };
    // The parts are joined with a dot after a "V": "2.4" and "17" give "V2.4.17". If either is
    // absent, the whole text is empty, never a partial version.
    EXPECT_EQ(quorin::popUpVersionText(info("2.4", "17")), "V2.4.17");
    EXPECT_EQ(quorin::popUpVersionText(info(std::nullopt, "17")), "");
    EXPECT_EQ(quorin::popUpVersionText(info("2.4", std::nullopt)), "");
}

TEST_F(PopUp, TheCountdownFillsTheBarAndStopsItsTimer) {
    foundation::ConsoleCapture console;
    // An eighth of a second is exact in binary, so 99 steps add up to exactly 12.375 and no tick
    // slips across the boundary.
    popUp->timerLoop = dispatch::Timer::scheduled(0.125, true, [this](dispatch::Timer&) { popUp->runMainLoop(); });
    clock.advance(12.375);  // 99 steps of an eighth of a second
    EXPECT_EQ(popUp->countDown, 99);
    EXPECT_FLOAT_EQ(popUp->progressView->progress(), 0.99f);
    EXPECT_TRUE(ui::animationLog().back().changed(popUp->progressView->fillView().layer(), "bounds"));  // animated
    clock.advance(0.125);
    // The hundredth step sets the counter back to 0 but leaves the bar full, and it also releases
    // the timer.
    EXPECT_EQ(popUp->countDown, 0);
    EXPECT_FLOAT_EQ(popUp->progressView->progress(), 1.0f);
    EXPECT_FALSE(popUp->timerLoop);
    // A timer still running would fire eight more times here and push the line count below past
    // 100.
    clock.advance(1);
    // The label "countDown : " keeps its own trailing blank; one more blank separates the value.
    EXPECT_EQ(console.count("countDown :  1"), 1u);
    EXPECT_EQ(console.count("countDown : 1"), 0u);
    EXPECT_EQ(console.lines().size(), 100u);
    EXPECT_EQ(console.lines().back(), "countDown :  100");

    popUp->runMainLoop();  // a new run starts again from one
    // The counter was left at 0, so this call counts to 1 and shows 1 / 100.
    EXPECT_FLOAT_EQ(popUp->progressView->progress(), 0.01f);
}

TEST_F(PopUp, ButtonsTellTheDelegateAndFadeThePopUpOut) {
    ui::TouchDriver fingers(*window);
    fingers.tap(*popUp->shareButton);
    EXPECT_EQ(host->events, std::vector<std::string>{"share"});
    EXPECT_EQ(popUp->superview(), &host->view());  // sharing keeps it up

    fingers.tap(*popUp->cancelButton);
    EXPECT_EQ(host->events, (std::vector<std::string>{"share", "cancel 1"}));
    EXPECT_EQ(ui::animationLog().back().duration, 0.75);
    // The alpha is final at once, but the view leaves its superview only when the fade ends: still
    // there at 0.74 seconds, gone at 0.75.
    EXPECT_EQ(popUp->alpha(), 0);
    clock.advance(0.74);
    EXPECT_EQ(popUp->superview(), &host->view());
    clock.advance(0.01);
    EXPECT_EQ(popUp->superview(), nullptr);

    foundation::ConsoleCapture console;
    popUp->closeButtonAction(nullptr);  // closing twice: nothing left to close
    EXPECT_EQ(console.lines(), std::vector<std::string>{"no view found"});
    EXPECT_EQ(host->events.size(), 2u);  // close never tells the delegate
}

TEST_F(PopUp, HostAndDelegateAreNotKeptAlive) {
    std::weak_ptr<Host> weakHost = host;
    auto keep = popUp;
    // The window holds the host as its root controller, so both this and the fixture's own
    // reference must go before the host can expire. The pop-up itself is still held.
    window.reset();
    host.reset();
    EXPECT_TRUE(weakHost.expired());
    EXPECT_FALSE(keep->delegate);
    EXPECT_FALSE(keep->superViewController);
    foundation::ConsoleCapture console;
    keep->cancelButtonAction(nullptr);
    EXPECT_TRUE(console.lines().empty());  // no host: nothing to hide, nobody to tell
    // Hiding must also accept having no host at all.
    quorin::LoaderController().hidePopUp(nullptr);
}

class LoaderSubclass : public PopUpLoader {
public:
    LoaderSubclass() : PopUpLoader(Rect{0, 0, 100, 100}, "LoaderSubclass") {}
};

TEST(PopUpSubclass, LoadsTheNibNamedAfterItself) {
    // Registered before the loader is made, since the constructor already loads the nib. The
    // builder ignores the owner and so connects no outlets; tag 7 merely makes its view
    // recognizable.
    ui::NibRegistry::shared().registerNib("LoaderSubclass", [](ui::Object&) {
        auto content = make<ui::View>();
        content->setTag(7);
        return ui::NibContents{{content}};
    });
    LoaderSubclass loader;
    EXPECT_EQ(loader.nibName(), "LoaderSubclass");
    ASSERT_TRUE(loader.view);
    EXPECT_EQ(loader.view->tag(), 7);
    EXPECT_FALSE(loader.whatsNewLabel);  // its nib has none: that step is skipped
}

}  // namespace
