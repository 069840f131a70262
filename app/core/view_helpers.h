// Small helpers the screens share: the height a label needs, the endless
// rotation of loader icons, pinning a view to its superview, a message
// sheet that closes itself, a message told over whatever shows, the
// application's display name, closing the keyboard, and the store-review
// prompt.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// Height the label's text needs at the label's width, on as many lines as it takes.
double fittedHeight(const ui::Label& label);

// Spins the view's layer endlessly (a full turn every 2 seconds) under the
// key "rotationAnimation".
void startRotationAnimation(ui::View& view);
// Removes every animation of the view's layer, the rotation among them.
void stopRotationAnimation(ui::View& view);

// Pins the four edges to the superview, `inset` inside; nothing without a superview.
void pinToSuperview(ui::View& view, double inset);

// Shows `message` in an action sheet from `screen`. With an OK button the
// user closes it; without, it closes itself 2 seconds later. Closing pops
// the screen from its navigation controller (without animation) when
// `popsNavigation`, else dismisses what the screen presents.
void presentMessageSheet(ui::ViewController& screen, const std::string& message, bool withOKButton, bool popsNavigation);

// Tells `message` in an alert with OK over what the user looks at now, to
// be read: for a failure whose own screen has gone or lies covered. A
// notice that closes by itself does not take it along. Without a window,
// it goes to the log. Main thread.
void tellOverWhatShows(const std::string& message);

// "CFBundleDisplayName", else "CFBundleName", else "-".
std::string appDisplayName();
std::string appDisplayName(const std::function<std::optional<std::string>(const std::string&)>& info);

// Ends editing in the screen's view (the first responder resigns). Also the
// action "dismissKeyboard" of every screen, once registerViewHelpers ran.
void dismissKeyboard(ui::ViewController& screen);

// Counts a review-worthy action; from the fifth on, asks for a review once
// per bundle version (the store decides whether anything shows) and starts
// counting again. User defaults "reviewWorthyActionCount" and
// "lastReviewRequestAppVersion".
void promptForStoreReview();
// The same for a given bundle version (none: the bundle has none).
void promptForStoreReview(const std::optional<std::string>& bundleVersion);

inline constexpr const char* reviewWorthyActionCountKey = "reviewWorthyActionCount";
inline constexpr const char* lastReviewRequestAppVersionKey = "lastReviewRequestAppVersion";

}  // namespace quorin
