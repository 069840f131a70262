/*
 * Builds the player screen in code and plays the video as a run of still pictures. While the
 * screen is up, a periodic observer on the player's clock fetches the picture for the current time
 * and puts it in the image view. The player has to be set before the screen appears, since
 * appearing without one starts nothing.
 */
#include "library/player_view_controller.h"

#include <algorithm>

#include "app/core/localization_tool.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {
constexpr double doneBarHeight = 64;
}

PlayerViewController::PlayerViewController() : ui::ViewController("AVPlayerViewController") {}

void PlayerViewController::loadView() {
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());
    // Starts below the strip kept for the button: on a screen 800 high the picture is 736 high
    // from y = 64.
    auto picture = ui::make<ui::ImageView>(ui::Rect{0, doneBarHeight, screen.width(), screen.height() - doneBarHeight});
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    picture->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(picture);
    auto done = ui::make<ui::Button>(ui::Rect{12, 20, 80, 40});
    done->setTitle(LocalizationTool::shared().lookupLocalizedString("closeButton"), ui::ControlStates::normal);
    done->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    // As wide as its title in the user's language.
    done->setFrame({12, 20, std::max(80.0, done->intrinsicContentSize().width + 16), 40});
    done->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismiss(true); });
    ui::setAccessibilityIdentifier(*done, "doneButton");
    root->addSubview(done);
    pictureView = ui::Weak<ui::ImageView>(picture.get());
    doneButton = ui::Weak<ui::Button>(done.get());
    setView(root);
}

void PlayerViewController::showCurrentPicture() {
    // Whatever is missing here or below, the picture shown last stays up.
    if (!player || !pictureView) return;
    auto item = player->currentItem();
    if (!item) return;
    auto frame = item->copyPicture(player->currentTime());
    if (!frame) return;
    if (auto pixels = imageio::imageFromPixelBuffer(*frame)) pictureView->setImage(ui::Image(std::move(*pixels)));
}

void PlayerViewController::viewDidAppear(bool) {
    if (!player) return;
    // Held weakly, so a tick that comes after the controller is gone does nothing.
    ui::Weak<PlayerViewController> self(this);
    // Ticks every thirtieth of a second of playback, on the main queue because the callback
    // changes a view.
    timeObserver_ = player->addPeriodicTimeObserver(media::MediaTime::make(1, 30), dispatch::Queue::main(),
                                                    [self](const media::MediaTime&) {
                                                        if (auto* me = self.get()) me->showCurrentPicture();
                                                    });
    // Puts a picture up at once instead of leaving black until the first tick.
    showCurrentPicture();
    player->play();
}

void PlayerViewController::viewWillDisappear(bool) {
    if (player) player->pause();
    timeObserver_ = {};
}

}  // namespace quorin
