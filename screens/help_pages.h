// The help screens: UserManualView (the online manual; opening it also
// removes the tutorial document old installations left in Documents),
// TutorialView (the support page, switching to the tutorials page and
// back) and PopUPView (the what's-new pop-up: a tutorial video that plays
// while it is shown, a button to the store page, a close button).
#pragma once

#include <filesystem>

#include "platform/ui/button.h"
#include "platform/ui/indicators.h"
#include "platform/ui/label.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/video_player_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"
#include "screens/help_addresses.h"

namespace quorin {

// Loads one of the help addresses in a web view: the protocol's cache
// policy and a 60-second timeout. A missing address loads nothing.
void loadHelpPage(ui::WebView* webView, HelpAddress which);

// Removes every entry of `documents` whose path contains
// "quorin_tutorial.pdf", printing each. A missing folder (a fresh install)
// holds nothing to remove and prints nothing; one that cannot be listed
// prints "could not locate pdf file !!!!!!!" (debug).
void removeLeftoverTutorial(const std::filesystem::path& documents);

class UserManualView : public ui::ViewController, public ui::WebNavigationDelegate {
public:
    UserManualView();
    ui::Weak<ui::Label> loaderLabel;
    ui::Weak<ui::ActivityIndicatorView> loaderActivity;
    ui::Weak<ui::WebView> webView;

    void viewDidLoad() override;
    void backButtonAction();
};

class TutorialView : public ui::ViewController {
public:
    TutorialView();
    ui::Weak<ui::Button> exitButton;
    ui::Weak<ui::WebView> webView;
    bool isSupport = true;

    void viewDidLoad() override;
    void supportButtonAction();
    void exitAction();
};

class PopUPView : public ui::ViewController, public ui::VideoPlayerViewDelegate {
public:
    PopUPView();
    ui::Weak<ui::StackView> buttons;
    ui::Weak<ui::VideoPlayerView> yPlayerView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void playerViewDidBecomeReady(ui::VideoPlayerView& player) override;
    void shareButtonAction();
    void closeButtonAction();
};

void registerHelpPageNibs();

}  // namespace quorin
