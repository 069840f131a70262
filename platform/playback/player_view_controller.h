// The platform's player screen: a modal view controller that shows one
// media player, its picture when the item has one, the time played and the
// length, a progress bar, a play/pause button and "Done". It follows the
// player on the program clock; whoever presents it decides when play
// starts. It pauses the player when it goes.
#pragma once

#include <string>

#include "platform/dispatch/notification_center.h"
#include "platform/media/player.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/indicators.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace playback {

class PlayerViewController : public ui::ViewController {
public:
    explicit PlayerViewController(media::PlayerRef player);

    const media::PlayerRef& player() const { return player_; }

    ui::Weak<ui::ImageView> pictureView;
    ui::Weak<ui::Label> timeLabel;
    ui::Weak<ui::ProgressView> progressView;
    ui::Weak<ui::Button> playPauseButton;
    ui::Weak<ui::Button> doneButton;

    // Plays a paused player (from the start once it has reached the end)
    // and pauses a playing one.
    void togglePlayback();
    // The time label, the progress bar, the button's image and the picture
    // from the player's current state.
    void refresh();

    // "0:03 / 0:12": the time played and the length, positional.
    static std::string timeText(double played, double length);

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    media::PlayerRef player_;
    dispatch::ObserverToken timeObserver_;
};

}  // namespace playback
