// Presentations the program closes by itself once its work ends (a progress
// alert): a message put over one would be taken along when it closes,
// unread, and the one closing would stay under it. What must be read waits
// under such a presentation instead, until it has gone. Main thread.
#pragma once

#include <memory>

namespace ui {

class ViewController;

void markShortLived(ViewController& controller);
bool isShortLived(const ViewController& controller);

// Presents `message` over `top` (what the user looks at): straight away,
// or, when `top` and what lies under it are short-lived presentations, on
// the first screen under them once they have gone (as `presentWhenFree`).
// A message still waiting when the screen it waits on closes waits on the
// screen under that one instead.
void presentToBeRead(ViewController& top, std::shared_ptr<ViewController> message, bool animated);
// Whether `controller` is such a message.
bool isToBeRead(const ViewController& controller);
// The message asked to close itself (its action was chosen): it has been
// read, and is not shown again whatever dismissal takes it along.
void markRead(const ViewController& controller);

}  // namespace ui
