#include <gtest/gtest.h>

#include "platform/foundation/console.h"
#include "platform/ui/activity_view_controller.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/text_field.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::make;
using ui::Rect;
using uitest::LoggingController;

class Controllers : public uitest::WindowTest {
protected:
    std::shared_ptr<LoggingController> screen(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

// A label that remembers whether its nib woke it, and in which order.
class WakingLabel : public ui::Label {
public:
    void awakeFromNib() override { woke = true; }
    bool woke = false;
};

class NibOwner : public LoggingController {
public:
    explicit NibOwner(std::vector<std::string>& log) : LoggingController("NibOwner", log) {}
    void viewDidLoad() override {
        LoggingController::viewDidLoad();
        sawOutletAwake = titleLabel && static_cast<WakingLabel*>(titleLabel.get())->woke;
    }
    ui::Weak<ui::Label> titleLabel;
    bool sawOutletAwake = false;
};

TEST_F(Controllers, APlainControllerFindsItsNibByClassNameAndWakesItBeforeLoading) {
    ui::NibRegistry::shared().registerNib("NibOwner", [](ui::Object& owner) {
        auto& screen = dynamic_cast<NibOwner&>(owner);
        auto root = make<ui::View>(Rect{0, 0, 320, 480});
        auto title = make<WakingLabel>();
        title->setTag(5);
        root->addSubview(title);
        screen.titleLabel = title;
        return ui::NibContents{{root}};
    });
    NibOwner owner(log);
    EXPECT_FALSE(owner.isViewLoaded());
    EXPECT_EQ(owner.view().frame(), Rect(0, 0, 320, 480));
    EXPECT_TRUE(owner.sawOutletAwake);
    EXPECT_EQ(owner.view().viewWithTag(5), owner.titleLabel.get());
    EXPECT_EQ(take(), std::vector<std::string>{"NibOwner didLoad"});

    LoggingController noNib("Unregistered", log);  // no nib: a plain view the size of the screen
    EXPECT_EQ(noNib.view().frame(), ui::Screen::main().bounds());

    // Outlets do not keep views alive.
    owner.view().viewWithTag(5)->removeFromSuperview();
    EXPECT_FALSE(owner.titleLabel);
}

TEST_F(Controllers, TheWindowRootAppearsWhenShown) {
    auto root = screen("Root");
    window->setRootViewController(root);
    EXPECT_EQ(take(), (std::vector<std::string>{"Root didLoad", "Root willAppear"}));
    clock.drain();
    EXPECT_EQ(take(), std::vector<std::string>{"Root didAppear"});
    EXPECT_EQ(root->view().frame(), window->bounds());
    window->setRootViewController(screen("Next"));
    EXPECT_EQ(take(), (std::vector<std::string>{"Root willDisappear", "Root didDisappear", "Next didLoad", "Next willAppear"}));
}

class Navigation : public Controllers {
protected:
    void SetUp() override {
        Controllers::SetUp();
        root = screen("Root");
        nav = std::make_shared<ui::NavigationController>(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        clock.drain();
        take();
    }
    std::shared_ptr<LoggingController> root;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(Navigation, PushAndPopMoveTheStackAtOnceAndAppearOverTheTransition) {
    EXPECT_TRUE(nav->navigationBar().isHidden());
    auto second = screen("Second");
    int completions = 0;
    nav->pushViewController(second, true, [&] { ++completions; });
    EXPECT_EQ(nav->topViewController(), second.get());
    EXPECT_EQ(second->navigationController(), nav.get());
    EXPECT_EQ(take(), (std::vector<std::string>{"Second didLoad", "Root willDisappear", "Second willAppear"}));
    clock.advance(ui::ViewController::transitionDuration - 0.01);
    EXPECT_EQ(completions, 0);
    clock.advance(0.01);
    EXPECT_EQ(take(), (std::vector<std::string>{"Root didDisappear", "Second didAppear"}));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->view().superview(), nullptr);  // only the top view stays on screen

    nav->pushViewController(second, false);  // already there
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    auto third = screen("Third");
    nav->pushViewController(third, false);
    clock.drain();
    take();
    auto popped = nav->popToRootViewController(false, [&] { ++completions; });
    EXPECT_EQ(popped.size(), 2u);
    clock.drain();
    EXPECT_EQ(take(), (std::vector<std::string>{"Third willDisappear", "Root willAppear", "Third didDisappear",
                                                "Root didAppear"}));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
}

TEST_F(Navigation, SettingTheWholeStackShowsItsLastController) {
    auto albums = screen("Albums");
    auto grid = screen("Grid");
    nav->setViewControllers({root, albums, grid}, true);
    EXPECT_EQ(nav->topViewController(), grid.get());
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(take(), (std::vector<std::string>{"Grid didLoad", "Root willDisappear", "Grid willAppear",
                                                "Root didDisappear", "Grid didAppear"}));
    EXPECT_FALSE(albums->isViewLoaded());  // controllers below the top load when they are shown
    EXPECT_EQ(nav->popViewController(false).get(), grid.get());
    clock.drain();
    EXPECT_EQ(nav->topViewController(), albums.get());
}

TEST_F(Navigation, StatusBarFollowsTheTopController) {
    struct Hiding : ui::ViewController {
        bool prefersStatusBarHidden() const override { return true; }
    };
    EXPECT_FALSE(window->isStatusBarHidden());
    nav->pushViewController(std::make_shared<Hiding>(), false);
    EXPECT_TRUE(window->isStatusBarHidden());
    EXPECT_TRUE(ui::NavigationController().prefersStatusBarHidden());  // empty
}

TEST_F(Navigation, PresentAndDismissStackAndUnwindWithCompletions) {
    auto sheet = screen("Sheet");
    auto over = screen("Over");
    std::vector<std::string> done;
    root->present(sheet, true, [&] { done.push_back("sheet shown"); });
    EXPECT_EQ(nav->presentedViewController(), sheet.get());  // the container presents
    EXPECT_EQ(sheet->presentingViewController(), nav.get());
    EXPECT_TRUE(sheet->isBeingPresented());
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(done, std::vector<std::string>{"sheet shown"});
    EXPECT_EQ(take(), (std::vector<std::string>{"Sheet didLoad", "Sheet willAppear", "Sheet didAppear"}));

    {
        foundation::ConsoleCapture console;
        root->present(screen("Refused"), false);  // the container is busy presenting
        EXPECT_EQ(console.lines(),
                  std::vector<std::string>{"Attempt to present Refused on NavigationController which is already presenting Sheet"});
    }
    take();
    over->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    sheet->present(over, false, [&] { done.push_back("over shown"); });
    clock.drain();
    EXPECT_EQ(take(), (std::vector<std::string>{"Over didLoad", "Over willAppear", "Sheet willDisappear",
                                                "Over didAppear", "Sheet didDisappear"}));
    EXPECT_EQ(window->topViewController(), over.get());

    // A presenting controller closes what it presents; the sheet stays.
    sheet->dismiss(false);
    clock.drain();
    EXPECT_EQ(take(), (std::vector<std::string>{"Over willDisappear", "Sheet willAppear", "Over didDisappear",
                                                "Sheet didAppear"}));
    EXPECT_EQ(window->topViewController(), sheet.get());

    // Closing from the bottom of a stack of presentations closes them all.
    sheet->present(over, false);
    clock.drain();
    take();
    nav->dismiss(true, [&] { done.push_back("all closed"); });
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(over->view().window());  // still on screen while it animates out
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(done, (std::vector<std::string>{"sheet shown", "over shown", "all closed"}));
    EXPECT_EQ(take(), (std::vector<std::string>{"Over willDisappear", "Over didDisappear"}));  // the sheet was covered
    EXPECT_EQ(over->view().window(), nullptr);
    EXPECT_EQ(sheet->view().window(), nullptr);
    EXPECT_EQ(window->topViewController(), nav.get());

    // Nothing presented: the completion still runs.
    nav->dismiss(false, [&] { done.push_back("nothing to close"); });
    clock.drain();
    EXPECT_EQ(done.back(), "nothing to close");
}

// A message asked for while an alert is up waits instead of being refused:
// it follows once the alert has gone and its choice has run, the next one
// once that has gone; with nothing up it shows at once. Those still waiting
// when their presenter goes go with it.
TEST_F(Navigation, APresentationAskedForWhenFreeWaitsForTheOneShown) {
    auto alert = ui::AlertController::make("Title", "Message", ui::AlertStyle::alert);
    std::vector<std::string> seen;
    alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle, [&](ui::AlertAction&) {
        seen.push_back(nav->presentedViewController() ? "OK under something" : "OK");
    }));
    root->present(alert, false);
    clock.drain();
    auto first = screen("First");
    auto second = screen("Second");
    {
        foundation::ConsoleCapture console;
        root->presentWhenFree(first, false);
        root->presentWhenFree(second, false);
        clock.advance(1);
        EXPECT_TRUE(console.lines().empty());  // not refused
    }
    EXPECT_EQ(ui::presentedAlert(*window), alert.get());
    EXPECT_EQ(take(), std::vector<std::string>{});
    ASSERT_TRUE(alert->tapAction("OK"));
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(seen, std::vector<std::string>{"OK"});
    EXPECT_EQ(nav->presentedViewController(), first.get());
    EXPECT_EQ(second->presentingViewController(), nullptr);
    first->dismiss(false);
    clock.drain();
    EXPECT_EQ(nav->presentedViewController(), second.get());
    EXPECT_EQ(take(), (std::vector<std::string>{"First didLoad", "First willAppear", "First didAppear",
                                                "First willDisappear", "First didDisappear", "Second didLoad",
                                                "Second willAppear", "Second didAppear"}));

    // Nothing waits and nothing is up: at once.
    second->dismiss(false);
    clock.drain();
    auto sheet = screen("Sheet");
    root->presentWhenFree(sheet, false);
    EXPECT_EQ(nav->presentedViewController(), sheet.get());

    // The sheet presents an alert and a message waits on it; the sheet goes.
    sheet->present(ui::AlertController::make("Busy", std::nullopt, ui::AlertStyle::alert), false);
    auto orphan = screen("Orphan");
    sheet->presentWhenFree(orphan, false);
    nav->dismiss(false);
    clock.advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(orphan->isViewLoaded());
    EXPECT_EQ(orphan.use_count(), 1);  // not kept for a later presentation
}

// A message to be read waits under a short-lived alert on the screen under
// it; when that screen closes with the alert (the way a progress alert's
// end closes its screen), the message waits on the screen under it and is
// shown there. Nothing of the closed screens stays in the window.
TEST_F(Navigation, AMessageToBeReadOutlivesTheScreenItWaitedOn) {
    const auto viewsAtRest = window->subviews().size();
    auto pager = screen("Pager");
    nav->present(pager, false);
    auto progress = ui::AlertController::make("Working", std::nullopt, ui::AlertStyle::alert);
    ui::markShortLived(*progress);
    pager->present(progress, false);
    clock.drain();
    auto message = ui::AlertController::make("Failed", "Why, and what is kept", ui::AlertStyle::alert);
    message->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle));
    ui::presentToBeRead(*progress, message, true);
    clock.advance(1);
    EXPECT_EQ(ui::presentedAlert(*window), progress.get()) << "it waits under the short-lived alert";

    // The work ends: the alert closes, and then the screen under it.
    ui::Weak<LoggingController> weakPager(pager.get());
    progress->dismiss(false, [weakPager] {
        if (auto* closing = weakPager.get()) closing->dismiss(true);
    });
    pager.reset();
    progress.reset();
    clock.advance(1);
    EXPECT_FALSE(weakPager.get()) << "the closed screen is freed";
    EXPECT_EQ(nav->presentedViewController(), message.get()) << "the message shows on the screen under it";
    ASSERT_TRUE(message->tapAction("OK"));
    clock.advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), viewsAtRest) << "no view of a closed screen or alert is left in the window";
}

// A message to be read shown over a screen that something else closes is
// taken along and shows again on the screen under it; one whose own action
// has been chosen is read: it is never shown again, whether its action
// closes the screen under it or that screen was already closing when the
// action was chosen. Nothing of the closed screens stays in the window.
TEST_F(Navigation, AMessageToBeReadWhoseActionWasChosenIsNeverShownAgain) {
    const auto viewsAtRest = window->subviews().size();
    std::vector<std::string> chosen;
    auto editor = screen("Editor");
    auto message = [&](const std::string& title, std::function<void()> then = {}) {
        auto alert = ui::AlertController::make(title, std::nullopt, ui::AlertStyle::alert);
        alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle,
                                               [&chosen, title, then](ui::AlertAction&) {
                                                   chosen.push_back(title);
                                                   if (then) then();
                                               }));
        return alert;
    };
    auto showOnEditor = [&](const std::shared_ptr<ui::AlertController>& alert) {
        nav->present(editor, false);
        clock.drain();
        ui::presentToBeRead(*editor, alert, false);
        clock.drain();
        ASSERT_EQ(ui::presentedAlert(*window), alert.get());
        ASSERT_EQ(alert->presentingViewController(), editor.get());
    };

    // Taken along by something else closing the editor: shown again on the
    // screen under it, where its action closes it.
    auto failed = message("Failed");
    showOnEditor(failed);
    nav->dismiss(true);  // the editor, and what is over it
    clock.advance(1);
    EXPECT_EQ(nav->presentedViewController(), failed.get()) << "taken along: shown again under the editor";
    ASSERT_TRUE(failed->tapAction("OK"));
    clock.advance(1);
    EXPECT_EQ(chosen, std::vector<std::string>{"Failed"});
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);

    // Its own OK closes the editor under it (the way "Saved" closes the
    // editor it sits on): after the action nothing is up anywhere.
    ui::Weak<LoggingController> weakEditor(editor.get());
    auto saved = message("Saved", [weakEditor] {
        if (auto* closing = weakEditor.get()) closing->dismiss(true);
    });
    showOnEditor(saved);
    ASSERT_TRUE(saved->tapAction("OK"));
    clock.advance(1);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Failed", "Saved"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "its action ran: not shown again";
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    EXPECT_EQ(window->subviews().size(), viewsAtRest);

    // The editor is already closing (animated) when the user chooses the
    // action of the message over it: the message goes with it, once.
    auto late = message("Late");
    showOnEditor(late);
    nav->dismiss(true);
    ASSERT_TRUE(late->tapAction("OK"));
    clock.advance(1);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Failed", "Saved", "Late"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "its action was chosen: not shown again";
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    EXPECT_EQ(window->subviews().size(), viewsAtRest) << "no view of a closed screen or alert is left in the window";
}

// An alert closing over a screen that is closed and freed before the
// alert's own dismissal ends: the alert's dimmed view leaves the window
// all the same, and touches reach the screen under them again.
TEST_F(Navigation, AnAlertClosingOverAFreedScreenLeavesNoViewBehind) {
    const auto viewsAtRest = window->subviews().size();
    auto pager = screen("Pager");
    nav->present(pager, false);
    auto alert = ui::AlertController::make("Failed", std::nullopt, ui::AlertStyle::alert);
    pager->present(alert, false);
    clock.drain();
    ASSERT_EQ(window->subviews().size(), viewsAtRest + 2);
    ui::Weak<LoggingController> weakPager(pager.get());
    alert->dismiss(true);  // animated: its end comes later
    nav->dismiss(false);   // the screen under it goes at once
    pager.reset();
    alert.reset();
    clock.advance(1);
    EXPECT_FALSE(weakPager.get());
    EXPECT_EQ(window->subviews().size(), viewsAtRest) << "the alert's view is left in the window";
}

TEST_F(Controllers, LayoutHooksWrapEachLayoutOfTheRootView) {
    struct Counting : ui::ViewController {
        std::vector<std::string> calls;
        void viewWillLayoutSubviews() override { calls.push_back("will"); }
        void viewDidLayoutSubviews() override { calls.push_back("did"); }
    };
    auto screen = std::make_shared<Counting>();
    window->setRootViewController(screen);
    clock.drain();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"will", "did"}));
    screen->view().layoutIfNeeded();  // nothing marked: no pass
    window->setFrame({0, 0, 500, 800});  // the root view follows the window's size
    clock.drain();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"will", "did", "will", "did"}));
    EXPECT_EQ(screen->view().frame().width(), 500);
}

TEST_F(Controllers, ChildrenAppearWithTheirParent) {
    auto parent = screen("Parent");
    window->setRootViewController(parent);
    clock.drain();
    auto child = screen("Child");
    parent->addChild(child);
    parent->view().addSubview(child->viewPtr());
    child->didMoveToParent(parent.get());
    take();
    EXPECT_EQ(child->appearance(), ui::ViewController::Appearance::appeared);
    child->willMoveToParent(nullptr);
    child->view().removeFromSuperview();
    child->removeFromParent();
    EXPECT_EQ(take(), (std::vector<std::string>{"Child willDisappear", "Child didDisappear"}));
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(Controllers, AlertActionsRunTheirHandlerOnceTheAlertHasClosed) {
    auto host = screen("Host");
    window->setRootViewController(host);
    clock.drain();
    auto alert = ui::AlertController::make("Title", "Message", ui::AlertStyle::alert);
    std::vector<std::string> chosen;
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::cancel));
    alert->addAction(ui::AlertAction::make("Delete", ui::AlertActionStyle::destructive,
                                           [&](ui::AlertAction& a) { chosen.push_back(a.title); }));
    auto disabled = ui::AlertAction::make("Later", ui::AlertActionStyle::defaultStyle, [&](ui::AlertAction&) {
        chosen.push_back("later");
    });
    disabled->isEnabled = false;
    alert->addAction(disabled);
    ui::TextField* kept = nullptr;
    alert->addTextField([&](ui::TextField& field) {
        field.setEnabled(false);
        kept = &field;
    });
    host->present(alert, true);
    clock.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(ui::presentedAlert(*window), alert.get());
    EXPECT_EQ(alert->textFields().front().get(), kept);
    EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Cancel", "Delete", "Later"}));

    EXPECT_FALSE(alert->tapAction("Later"));
    EXPECT_FALSE(alert->tapAction("Nope"));
    EXPECT_TRUE(alert->tapAction("Delete"));
    EXPECT_FALSE(alert->tapAction("Cancel"));  // one choice per alert
    EXPECT_TRUE(chosen.empty());
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(chosen, std::vector<std::string>{"Delete"});
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
}

TEST_F(Controllers, TheShareSheetRecordsItsItemsAndWhatTheUserChose) {
    auto host = screen("Host");
    window->setRootViewController(host);
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector{ui::ActivityItem::url("file:///photos/IMG_1.jpg")});
    sheet->excludedActivityTypes = {ui::ActivityType::airDrop};
    std::vector<std::pair<std::optional<std::string>, bool>> results;
    sheet->completionWithItemsHandler = [&](std::optional<std::string> type, bool completed) {
        results.emplace_back(type, completed);
    };
    host->present(sheet, false);
    clock.drain();
    EXPECT_EQ(sheet->activityItems().front().value, "file:///photos/IMG_1.jpg");
    auto offered = sheet->availableActivityTypes();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), ui::ActivityType::airDrop), 0);
    EXPECT_FALSE(sheet->perform(ui::ActivityType::airDrop));
    EXPECT_TRUE(sheet->perform(ui::ActivityType::saveToCameraRoll));
    clock.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, std::optional<std::string>(ui::ActivityType::saveToCameraRoll));
    EXPECT_TRUE(results[0].second);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST(ControllerRegistry, RealClassesWinOverPlaceholdersWhateverTheOrder) {
    auto& registry = ui::ViewControllerRegistry::shared();
    registry.registerClass("RegistryReal", [] { return std::make_shared<ui::ViewController>("real"); });
    registry.registerPlaceholder("RegistryReal", [] { return std::make_shared<ui::ViewController>("stand-in"); });
    registry.registerPlaceholder("RegistryPlaceholder", [] { return std::make_shared<ui::ViewController>("stand-in"); });
    EXPECT_EQ(registry.make("RegistryReal")->className(), "real");
    EXPECT_EQ(registry.make("RegistryPlaceholder")->className(), "stand-in");
    EXPECT_TRUE(registry.isPlaceholder("RegistryPlaceholder"));
}

// A name nobody registered is a start-up that forgot a screen: making it
// fails loudly instead of opening an empty screen.
TEST(ControllerRegistry, UnregisteredNamesFailLoudly) {
    auto& registry = ui::ViewControllerRegistry::shared();
    EXPECT_FALSE(registry.contains("RegistryUnknown"));
    EXPECT_THROW(registry.make("RegistryUnknown"), ui::UnknownScreen);
    try {
        registry.make("RegistryUnknown");
    } catch (const ui::UnknownScreen& e) {
        EXPECT_NE(std::string(e.what()).find("RegistryUnknown"), std::string::npos);
    }
}

}  // namespace
