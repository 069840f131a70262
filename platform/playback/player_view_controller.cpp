/*
 * Shows a media player's state on a full-screen view and passes taps back to the player. loadView
 * builds the controls and keeps weak handles to them; refresh then reads the player and writes
 * what it finds into those views. While the screen is up, a periodic observer on the main queue
 * calls refresh, and so does togglePlayback, so the player remains the one source of state.
 */
#include "platform/playback/player_view_controller.h"

#include <cmath>

#include "platform/foundation/duration_text.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/device.h"

namespace playback {

namespace {

constexpr double kBarHeight = 64;
constexpr double kControlsHeight = 120;
constexpr double kRefreshInterval = 0.1;

// Turns a time that is not finite, or is negative, into 0, so that the comparisons and the
// division in refresh get plain numbers.
double seconds(const media::MediaTime& time) {
    const double s = time.seconds();
    return std::isfinite(s) && s > 0 ? s : 0;
}

}  // namespace

PlayerViewController::PlayerViewController(media::PlayerRef player)
    : ui::ViewController("PlayerViewController"), player_(std::move(player)) {
    modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
}

std::string PlayerViewController::timeText(double played, double length) {
    return foundation::positionalDurationText(played) + " / " + foundation::positionalDurationText(length);
}

// Frames are worked out from the screen's size, and the autoresizing masks adapt them later. On a
// 390x844 screen the picture takes 844 - 64 - 120 = 660 points from y 64, and the controls start
// at y 724.
void PlayerViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double width = screen.width(), height = screen.height();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());

    auto picture = ui::make<ui::ImageView>(ui::Rect{0, kBarHeight, width, height - kBarHeight - kControlsHeight});
    picture->setContentMode(ui::ContentMode::scaleAspectFit);
    picture->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(picture);

    auto done = ui::make<ui::Button>(ui::Rect{12, 20, 80, 40});
    done->setTitle("Done", ui::ControlStates::normal);
    done->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    done->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { dismiss(true); });
    root->addSubview(done);

    const double controlsTop = height - kControlsHeight;
    auto progress = ui::make<ui::ProgressView>(ui::Rect{24, controlsTop + 8, width - 48, ui::ProgressView::defaultHeight});
    progress->setTrackTintColor(ui::Color::gray(0.3));
    progress->setProgressTintColor(ui::Color::white());
    // The flexible top margin keeps the controls at the bottom edge when the height changes.
    progress->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    root->addSubview(progress);

    auto time = ui::make<ui::Label>(ui::Rect{24, controlsTop + 18, width - 48, 20});
    time->setTextColor(ui::Color::gray(0.85));
    time->setFont(ui::Font::system(13));
    time->setTextAlignment(ui::TextAlignment::center);
    time->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    root->addSubview(time);

    auto toggle = ui::make<ui::Button>(ui::Rect{width / 2 - 28, controlsTop + 46, 56, 56});
    toggle->imageView().setContentMode(ui::ContentMode::scaleAspectFit);
    toggle->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin |
                                ui::Autoresizing::flexibleTopMargin);
    toggle->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { togglePlayback(); });
    root->addSubview(toggle);

    // The view tree keeps the controls alive once the local references go; these handles only
    // observe them, which is why refresh tests each before use.
    pictureView = ui::Weak<ui::ImageView>(picture.get());
    doneButton = ui::Weak<ui::Button>(done.get());
    progressView = ui::Weak<ui::ProgressView>(progress.get());
    timeLabel = ui::Weak<ui::Label>(time.get());
    playPauseButton = ui::Weak<ui::Button>(toggle.get());
    setView(root);
}

void PlayerViewController::togglePlayback() {
    if (!player_) return;
    if (player_->rate() != 0) {
        player_->pause();
    } else {
        auto item = player_->currentItem();
        // At 12 of 12 seconds play starts again from zero; at 5 of 12 it goes on from 5.
        if (item && seconds(player_->currentTime()) >= seconds(item->duration())) player_->seek(media::MediaTime::zero());
        player_->play();
    }
    // Shows the new button image at once, not at the next tick.
    refresh();
}

void PlayerViewController::refresh() {
    if (!isViewLoaded() || !player_) return;
    auto item = player_->currentItem();
    const double length = item ? seconds(item->duration()) : 0;
    // Capped at the length, so the label never reads past the end and the progress stays within 0
    // to 1: 3 of 12 seconds gives 0.25. A length of 0 skips the division and shows an empty bar.
    const double played = std::min(seconds(player_->currentTime()), length);
    if (timeLabel) timeLabel->setText(timeText(played, length));
    if (progressView) progressView->setProgress(length > 0 ? static_cast<float>(played / length) : 0);
    if (playPauseButton)
        playPauseButton->setImage(ui::Image::named(player_->rate() != 0 ? "pause.fill" : "play.fill"),
                                  ui::ControlStates::normal);
    // The label, bar and button are already up to date here; only the picture needs an item. When
    // no frame comes or its conversion fails, the last picture stays.
    if (!item || !pictureView) return;
    if (auto frame = item->copyPicture(player_->currentTime())) {
        if (auto pixels = imageio::imageFromPixelBuffer(*frame)) pictureView->setImage(ui::Image(std::move(*pixels)));
    }
}

void PlayerViewController::viewWillAppear(bool) {
    if (!player_) return;
    // The observer holds the controller weakly, so it neither keeps it alive nor calls refresh on
    // one that is gone.
    ui::Weak<PlayerViewController> self(this);
    timeObserver_ = player_->addPeriodicTimeObserver(media::MediaTime::makeWithSeconds(kRefreshInterval, 600),
                                                     dispatch::Queue::main(), [self](const media::MediaTime&) {
                                                         if (auto* me = self.get()) me->refresh();
                                                     });
    // Fills the screen before the first tick, which also covers a player that is still paused.
    refresh();
}

void PlayerViewController::viewWillDisappear(bool) {
    if (player_) player_->pause();
    // Drops the token that viewWillAppear stored; the next appearance registers a new observer.
    timeObserver_ = {};
}

}  // namespace playback
