// The pop-up loader: a pop-up view whose content comes from the nib of its
// class name ("PopUpLoader" for this class, a subclass's own name for a
// subclass): a progress bar that advances with a countdown, a what's-new
// label with the application's version, an icon, a label, an activity
// indicator, an animated loader image, and share, cancel and close buttons.
// A host adds it to its view under the tag 99 and sets its host screen and
// delegate; LoaderController hides it with a fade.
//
// The host screen and the delegate are non-owning references: the host owns
// the pop-up (through its view) and is usually its delegate, so owning them
// back would keep both alive forever.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/localized_controls.h"
#include "app/core/padding_label.h"
#include "platform/dispatch/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/indicators.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class PopUpDelegate {
public:
    virtual ~PopUpDelegate() = default;
    // `tag`: the tag of the button that cancelled.
    virtual void popUpDidCancel(int tag) = 0;
    virtual void popUpDidShare() = 0;
};

// A count of completed units out of a total.
struct UnitProgress {
    std::int64_t totalUnitCount = 100;
    std::int64_t completedUnitCount = 0;
    double fractionCompleted() const { return totalUnitCount > 0 ? double(completedUnitCount) / double(totalUnitCount) : 0; }
};

class PopUpLoader : public ui::View {
public:
    static constexpr int tag = 99;

    explicit PopUpLoader(const ui::Rect& frame = {});

    ui::Weak<CustomProgressView> progressView;
    UnitProgress progress;
    std::shared_ptr<dispatch::Timer> timerLoop;
    int countDown = 0;
    int countDownEnd = 100;
    ui::Weak<ui::Label> whatsNewLabel;
    ui::Weak<ui::View> transarentBG;
    ui::Weak<ui::Button> closeButton;
    ui::Weak<ui::Button> cancelButton;
    ui::Weak<ui::LayoutConstraint> buttonContainerHeight;
    ui::Weak<ui::LayoutConstraint> popUpheight;
    std::shared_ptr<ui::View> view;  // the content from the nib
    ui::Weak<ui::Label> popUpLabel;
    ui::Weak<ui::ImageView> PopUpIcon;
    ui::Weak<ui::ActivityIndicatorView> loaderActivity;
    ui::Weak<ui::ViewController> superViewController;
    ui::Weak<PopUpDelegate> delegate;
    ui::Weak<UILocalizedButton> shareButton;
    ui::Weak<ui::ImageView> loaderAnimate;
    std::vector<ui::Image> imageList;

    // Actions (also reachable by these names from the nib and timers).
    void shareButtonAction(ui::Object* sender);
    void cancelButtonAction(ui::Object* sender);
    void closeButtonAction(ui::Object* sender);
    // One countdown step.
    void runMainLoop();

    const std::string& nibName() const { return nibName_; }

protected:
    // For subclasses: their nib is the one named after them.
    PopUpLoader(const ui::Rect& frame, std::string className);

private:
    void setUp();
    std::string nibName_;
};

// "V" + short version + "." + build ("V2.4.17"); empty when either is missing.
std::string popUpVersionText(const std::function<std::optional<std::string>(const std::string&)>& info);

class LoaderController {
public:
    LoaderController();
    std::shared_ptr<PopUpLoader> popUpLoader;
    // Fades out (0.75 s) and removes the view tagged 99 in the host's view
    // tree; prints "no view found" when there is none.
    void hidePopUp(ui::ViewController* host);
};

}  // namespace quorin
