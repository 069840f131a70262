/*
 * Builds the pop-up from its nib, passes its buttons' actions on to the delegate and fades it out.
 * Construction registers the nib, defines the actions and then loads the content, which fills the
 * outlets used afterwards. Cancel and close both end in `hideTaggedPopUp`, which finds the pop-up
 * by its tag in the host's view tree; share leaves it on screen.
 */
#include "app/core/pop_up_loader.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/nib.h"

namespace quorin {

void registerPopUpLoaderNib();  // pop_up_loader_nib.cpp

namespace {
void hideTaggedPopUp(ui::ViewController* host) {
    // Checked before `view()` is asked for, so hiding does not make a host load its view.
    if (!host || !host->isViewLoaded()) return;
    ui::View* found = host->view().viewWithTag(PopUpLoader::tag);
    if (!found) {
        foundation::debug("no view found");
        return;
    }
    // The view may be removed and released during the fade, so the completion holds it weakly.
    std::weak_ptr<ui::View> weak = found->weak_from_this();
    ui::animate(0.75, 0, ui::AnimationOptions::none, [found] { found->setAlpha(0); }, [weak](bool) {
        if (auto v = weak.lock()) v->removeFromSuperview();
    });
}
}  // namespace

std::string popUpVersionText(const std::function<std::optional<std::string>(const std::string&)>& info) {
    auto shortVersion = info("CFBundleShortVersionString");
    auto build = info("CFBundleVersion");
    if (!shortVersion || !build) return {};
    return "V" + *shortVersion + "." + *build;
}

PopUpLoader::PopUpLoader(const ui::Rect& frame) : PopUpLoader(frame, "PopUpLoader") {}

// The class name comes in as an argument because a base constructor cannot see the subclass being
// built.
PopUpLoader::PopUpLoader(const ui::Rect& frame, std::string className) : ui::View(frame), nibName_(std::move(className)) {
    setUp();
}

void PopUpLoader::setUp() {
    registerPopUpLoaderNib();
    setBackgroundColor(ui::Color::clear());
    defineAction("shareButtonAction:", [this](ui::Object* sender) { shareButtonAction(sender); });
    defineAction("cancelButtonAction:", [this](ui::Object* sender) { cancelButtonAction(sender); });
    defineAction("closeButtonAction:", [this](ui::Object* sender) { closeButtonAction(sender); });
    defineAction("runMainLoop", [this](ui::Object*) { runMainLoop(); });

    view = ui::loadPinnedContent(*this, nibName_);
    if (auto* label = whatsNewLabel.get()) {
        label->setText("What's new in " +
                       popUpVersionText([](const std::string& key) { return foundation::Bundle::main().infoValue(key); }));
    }
}

void PopUpLoader::shareButtonAction(ui::Object*) {
    if (auto* d = delegate.get()) d->popUpDidShare();
}

void PopUpLoader::cancelButtonAction(ui::Object* sender) {
    if (auto* d = delegate.get()) {
        auto* button = dynamic_cast<ui::View*>(sender);
        // A sender that is not a view is reported as tag 0.
        d->popUpDidCancel(button ? button->tag() : 0);
    }
    hideTaggedPopUp(superViewController.get());
}

void PopUpLoader::closeButtonAction(ui::Object*) { hideTaggedPopUp(superViewController.get()); }

// With the defaults, step 25 sets the bar to 25 / 100 = 0.25. Step 100 fills it, sets the count
// back to 0 and stops the timer; the bar stays full.
void PopUpLoader::runMainLoop() {
    countDown += 1;
    foundation::debug("countDown : " + std::string(" ") + std::to_string(countDown));  // the label, a blank, the value
    progress.completedUnitCount = countDown;
    if (auto* bar = progressView.get()) bar->setProgress(float(progress.fractionCompleted()), true);
    if (countDown == countDownEnd) {
        countDown = 0;
        if (timerLoop) {
            timerLoop->invalidate();
            timerLoop.reset();
        }
    }
}

LoaderController::LoaderController() : popUpLoader(ui::make<PopUpLoader>()) {}

void LoaderController::hidePopUp(ui::ViewController* host) { hideTaggedPopUp(host); }

}  // namespace quorin
