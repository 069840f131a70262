// DownloadProgressAlert: the small alert the item pager shows while the
// photo library delivers an item's file (downloading it first when it is
// not on the device): the "loadingTitle" text, a cancel action that only
// closes the alert (the request goes on), and a disabled, centred field
// with the progress as "%" and the percentage ("%37.5" ... "%100.0").
// Progress may be reported from any queue; the field is updated on the
// main queue. One alert per request.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/alert_controller.h"
#include "platform/ui/text_field.h"

namespace quorin {

class DownloadProgressAlert : public std::enable_shared_from_this<DownloadProgressAlert> {
public:
    DownloadProgressAlert();

    // Presents the alert over `host`, animated.
    void show(ui::ViewController& host);
    // A fraction from 0 to 1, from any queue.
    void progress(double fraction);
    // Closes the alert without animation, then runs `next` (main queue).
    // An alert the user already closed runs `next` at once.
    void closeAndContinue(std::function<void()> next);

    ui::AlertController& alert() const { return *alert_; }
    ui::TextField* textField() const { return textField_.get(); }

private:
    std::shared_ptr<ui::AlertController> alert_;
    ui::Weak<ui::TextField> textField_;
};

}  // namespace quorin
