/*
 * Runs the three help pages: two show configured addresses in a web view, the third plays a video.
 * Each constructor registers the nibs and defines the actions that the nib builders refer to by
 * name, and viewDidLoad then starts the loading. Outlets are weak and tested before use, and a
 * missing address or video identifier leaves the page open without that content.
 */
#include "screens/help_pages.h"

#include <system_error>

#include "app/core/localization_tool.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "screens/settings_page.h"

namespace quorin {

namespace {

constexpr const char* leftoverTutorialName = "quorin_tutorial.pdf";

}  // namespace

void loadHelpPage(ui::WebView* webView, HelpAddress which) {
    // Looked up before the web view is tested, so a bad address is reported on the console even
    // when there is no view to load it in.
    auto address = helpAddress(which);
    if (!address || !webView) return;
    webView->load({*address, ui::URLRequestCachePolicy::useProtocolCachePolicy, 60});
}

void removeLeftoverTutorial(const std::filesystem::path& documents) {
    std::error_code error;
    // A fresh install has no Documents folder yet: nothing was left there.
    if (std::filesystem::symlink_status(documents, error).type() == std::filesystem::file_type::not_found) return;
    std::filesystem::directory_iterator entries(documents, error);
    if (error || !std::filesystem::is_directory(documents)) {
        foundation::debug("could not locate pdf file !!!!!!!");
        return;
    }
    // The matches are collected first and removed afterwards, because it is unspecified whether a
    // directory iterator notices entries deleted while it runs.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() == '.') continue;  // hidden files are skipped
        // This is a substring test on the whole path, so a name with something added before or
        // after the constant matches too.
        if (entry.path().string().find(leftoverTutorialName) != std::string::npos) found.push_back(entry.path());
    }
    for (const auto& path : found) {
        // Each entry has its own error code: one that cannot be removed gives a warning and the
        // loop goes on. A matching folder goes with all its contents.
        std::error_code removal;
        std::filesystem::remove_all(path, removal);
        if (removal) foundation::warning("Could not remove file at url: " + path.filename().string());
        else foundation::debug("deleted " + path.filename().string());
    }
}

// ---- user manual

UserManualView::UserManualView() : ui::ViewController("UserManualView") {
    registerHelpPageNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
}

void UserManualView::viewDidLoad() {
    // Only a path is needed here: asking for the folder would create it.
    removeLeftoverTutorial(foundation::dataFolder() / "Documents");
    auto address = helpAddress(HelpAddress::userManual);
    loadHelpPage(webView.get(), HelpAddress::userManual);
    if (auto* label = loaderLabel.get()) label->setHidden(true);
    if (auto* activity = loaderActivity.get()) activity->setHidden(true);
    if (address) foundation::debug("link : " + *address);
}

void UserManualView::backButtonAction() { popThenDismiss(*this); }

// ---- support and tutorials

TutorialView::TutorialView() : ui::ViewController("TutorialView") {
    registerHelpPageNibs();
    defineAction("supportButtonAction:", [this](ui::Object*) { supportButtonAction(); });
    defineAction("exitAction:", [this](ui::Object*) { exitAction(); });
}

void TutorialView::viewDidLoad() {
    if (auto* button = exitButton.get())
        button->setTitle(LocalizationTool::shared().lookupLocalizedString("exitButton"), ui::ControlStates::normal);
    loadHelpPage(webView.get(), HelpAddress::support);
}

// The flag is flipped before loading, so the old value decides: from true the tutorials page loads
// and the flag becomes false, and the next tap brings support back.
void TutorialView::supportButtonAction() {
    bool wasSupport = isSupport;
    isSupport = !isSupport;
    loadHelpPage(webView.get(), wasSupport ? HelpAddress::tutorials : HelpAddress::support);
}

void TutorialView::exitAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// ---- what's new

PopUPView::PopUPView() : ui::ViewController("PopUPView") {
    registerHelpPageNibs();
    defineAction("shareButtonAction:", [this](ui::Object*) { shareButtonAction(); });
    defineAction("closeButtonAction:", [this](ui::Object*) { closeButtonAction(); });
}

void PopUPView::viewDidLoad() {
    auto* player = yPlayerView.get();
    if (!player) return;
    // The delegate is set before the video is loaded, so the ready callback has somewhere to go
    // however soon it comes.
    player->delegate = this;
    if (auto video = tutorialVideoIdentifier()) player->loadVideo(*video);
}

// Covers a pop-up that is shown again with its video already loaded; playerViewDidBecomeReady
// covers a video that becomes ready only after this call.
void PopUPView::viewWillAppear(bool) {
    if (auto* player = yPlayerView.get()) player->play();
}

void PopUPView::viewWillDisappear(bool) {
    if (auto* player = yPlayerView.get()) player->stop();
}

void PopUPView::playerViewDidBecomeReady(ui::VideoPlayerView& player) { player.play(); }

void PopUPView::shareButtonAction() {
    // Without a valid store address nothing opens; helpAddress has already written the console
    // line.
    if (auto address = helpAddress(HelpAddress::store)) ui::Application::shared().openURL(*address);
}

void PopUPView::closeButtonAction() { dismiss(true); }

}  // namespace quorin
