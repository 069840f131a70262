/*
 * Gathers independent helpers for labels, views and screens; what outlasts a call in storage is
 * the review prompt's count and version in user defaults. The two ways to show a message differ in
 * their host: the sheet belongs to a given screen and may pop it on closing, while the alert finds
 * the topmost screen of the key window itself and falls back to the log. Where a function has a
 * second overload without the looked-up value, that one reads the main bundle and hands over to
 * the other, which holds the logic.
 */
#include "app/core/view_helpers.h"

#include <limits>
#include <numbers>

#include "app/core/localization_tool.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/store_review.h"
#include "platform/ui/window.h"

namespace quorin {

// Measures on a throwaway label, so the one on screen is not resized. The probe keeps the real
// width, has practically unlimited height, and 0 lines lifts the line limit.
double fittedHeight(const ui::Label& label) {
    ui::Label probe(ui::Rect{0, 0, label.frame().width(), std::numeric_limits<double>::max()});
    probe.setNumberOfLines(0);
    probe.setLineBreakMode(ui::LineBreakMode::byWordWrapping);
    probe.setFont(label.font());
    probe.setText(label.text());
    probe.setAttributedText(label.attributedText());
    probe.sizeToFit();
    return probe.frame().height();
}

void startRotationAnimation(ui::View& view) {
    ui::Animation rotation;
    rotation.keyPath = "transform.rotation.z";
    rotation.toValue = 2 * std::numbers::pi;
    rotation.duration = 2.0;
    // Each repeat builds on the angle the last one reached, so the turn runs on at pi radians a
    // second.
    rotation.cumulative = true;
    rotation.repeatCount = ui::Animation::repeatForever;
    view.layer().addAnimation(rotation, "rotationAnimation");
}

void stopRotationAnimation(ui::View& view) { view.layer().removeAllAnimations(); }

// The view must already be in its superview. The far edges take the negated inset: with 8 in a
// superview 100 wide, the view runs from 8 to 92. Autoresizing constraints are switched off first,
// as they would conflict with these.
void pinToSuperview(ui::View& view, double inset) {
    ui::View* parent = view.superview();
    if (!parent) return;
    view.setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({
        view.topAnchor().constraintEqualTo(parent->topAnchor(), inset),
        view.leadingAnchor().constraintEqualTo(parent->leadingAnchor(), inset),
        view.bottomAnchor().constraintEqualTo(parent->bottomAnchor(), -inset),
        view.trailingAnchor().constraintEqualTo(parent->trailingAnchor(), -inset),
    });
}

void presentMessageSheet(ui::ViewController& screen, const std::string& message, bool withOKButton, bool popsNavigation) {
    auto sheet = ui::AlertController::make(std::nullopt, message, ui::AlertStyle::actionSheet);
    // On a pad an action sheet is shown as a popover and needs an anchor: here an empty rectangle
    // at the middle of the bottom edge, (384, 1024) for bounds of 768 by 1024 at the origin.
    if (ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::pad) {
        auto& popover = sheet->popoverPresentationController();
        ui::Rect b = screen.view().bounds();
        popover.sourceView = screen.viewPtr();
        popover.sourceRect = {b.midX(), b.maxY(), 0, 0};
    }
    // The OK action is owned by the sheet and holds the close closure; a strong reference to the
    // sheet in it would be a cycle that keeps the sheet alive.
    ui::Weak<ui::ViewController> weakScreen(&screen);
    ui::Weak<ui::AlertController> weakSheet(sheet.get());
    auto close = [weakScreen, weakSheet, popsNavigation] {
        auto* host = weakScreen.get();
        if (!host) return;
        auto* sheet = weakSheet.get();
        bool up = sheet && sheet->presentingViewController();
        if (!popsNavigation) {
            // OK has closed the sheet already: asking the screen to dismiss
            // then would close the screen itself when it was presented.
            if (up) host->dismiss(true);
            return;
        }
        // The sheet closes with the screen it was shown from.
        if (up) sheet->dismiss(false);
        // Runs whether or not the sheet was still up, so the OK button, which has already closed
        // the sheet, pops the screen too.
        if (auto* nav = host->navigationController()) nav->popViewController(false);
    };
    // Shown now when the screen is free, ahead of what waits there; with
    // another presentation up (a message that took the screen first), it
    // waits for that one rather than being dropped.
    ui::ViewController* host = &screen;
    while (host->parent()) host = host->parent();
    // Whether the screen is free is decided here, once, on the outermost parent, so a presentation
    // made by a container counts as well. The screen is captured by reference, which holds because
    // show is called before this function returns.
    auto show = [&screen, sheet, free = !host->presentedViewController()](std::function<void()> shown) {
        if (free) screen.present(sheet, true, std::move(shown));
        else screen.presentWhenFree(sheet, true, std::move(shown));
    };
    if (withOKButton) {
        sheet->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle, [close](ui::AlertAction&) { close(); }));
        return show({});
    }
    // It closes by itself, 2 seconds after it begins to show: a message
    // meant to be read waits under it.
    ui::markShortLived(*sheet);
    // The timer starts from the shown callback, not from this call, so a sheet that had to wait
    // its turn still gets its full time; the transition's length is taken off the 2 seconds.
    show([close] { dispatch::Queue::main().asyncAfter(2.0 - ui::ViewController::transitionDuration, close); });
}

void tellOverWhatShows(const std::string& message) {
    auto* window = ui::Application::shared().keyWindow();
    auto* top = window ? window->topViewController() : nullptr;
    if (!top) return foundation::error(message);
    auto alert = ui::AlertController::make(std::nullopt, message, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(localizedText("alertOKButton"), ui::AlertActionStyle::defaultStyle));
    ui::presentToBeRead(*top, alert, true);
}

// The first key that is present wins, even if its text is empty; the lookup is passed in, so the
// source of the values is the caller's choice.
std::string appDisplayName(const std::function<std::optional<std::string>(const std::string&)>& info) {
    if (auto name = info("CFBundleDisplayName")) return *name;
    if (auto name = info("CFBundleName")) return *name;
    return "-";
}

std::string appDisplayName() {
    return appDisplayName([](const std::string& key) { return foundation::Bundle::main().infoValue(key); });
}

void dismissKeyboard(ui::ViewController& screen) {
    // Asking for the view of a screen that has not loaded it would load it just to end editing.
    if (screen.isViewLoaded()) screen.view().endEditing(true);
}

void promptForStoreReview(const std::optional<std::string>& bundleVersion) {
    auto& defaults = foundation::UserDefaults::standard();
    std::int64_t count = defaults.integerForKey(reviewWorthyActionCountKey) + 1;
    defaults.setInteger(reviewWorthyActionCountKey, count);
    // Counts 1 to 4 stop here. If the fifth action comes under the version last asked about, the
    // count is kept and goes on to 6, 7 and so on, so the first action under a new version asks at
    // once.
    if (count < 5) return;
    auto last = defaults.string(lastReviewRequestAppVersionKey);
    // Without a bundle version this test cannot match, so the prompt then comes at every fifth
    // action.
    if (bundleVersion && last && *bundleVersion == *last) return;
    auto windows = ui::Application::shared().windows();
    if (!windows.empty()) ui::StoreReview::requestReview(*windows.front());
    defaults.setInteger(reviewWorthyActionCountKey, 0);
    if (bundleVersion) defaults.setString(lastReviewRequestAppVersionKey, *bundleVersion);
    else defaults.removeObject(lastReviewRequestAppVersionKey);
}

void promptForStoreReview() { promptForStoreReview(foundation::Bundle::main().infoValue("CFBundleVersion")); }

}  // namespace quorin
