// The player screen the pager presents for a library video (registered as
// "AVPlayerViewController"): the player's current picture over black, a
// button that dismisses it ("closeButton", in the user's language). It starts playing once on screen and
// pauses when it goes.
#pragma once

#include <filesystem>

#include "platform/dispatch/notification_center.h"
#include "platform/media/player.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class PlayerViewController : public ui::ViewController {
public:
    PlayerViewController();

    media::PlayerRef player;
    // What the pager handed over: the file played and the factor it was slowed by.
    std::filesystem::path url;
    double slowMotionFactor = 1;

    ui::Weak<ui::ImageView> pictureView;
    ui::Weak<ui::Button> doneButton;

    // Shows the player's picture at its current time.
    void showCurrentPicture();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    dispatch::ObserverToken timeObserver_;
};

}  // namespace quorin
