// The player screen on the program clock: it follows the player's time,
// progress and state, shows the movie's picture,
// plays from the start again after the end, and pauses when it goes.
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/playback/player_view_controller.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using playback::PlayerViewController;

// Gives an empty name when the button has no image, so a comparison fails with a readable message
// and nothing is dereferenced.
std::string buttonImage(const ui::Button& button) {
    auto image = button.image(ui::ControlStates::normal);
    return image ? image->name() : "";
}

// The movie is written once and shared by the suite, while the clock and the window are new for
// each test. Time moves only when a test advances the clock.
class PlayerScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        movie = folder->path() / "movie.mov";
        mediatest::MovieRecipe recipe;
        recipe.frames = 60;  // 2 s
        recipe.toneSeconds = 2.0;
        ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }
    // Queued work runs while the window still exists. The window is then let go before the clock,
    // which is destroyed later with the other members.
    ~PlayerScreen() override {
        clock.drain();
        window.reset();
    }

    // Builds asset, item, player and screen, then puts the screen in a visible window. The final
    // drain runs what that queued, so callers can check the label and first picture at once.
    std::shared_ptr<PlayerViewController> show(const std::filesystem::path& file) {
        auto player = media::Player::make(media::PlayerItem::make(media::Asset::make(file)));
        auto screen = std::make_shared<PlayerViewController>(player);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        clock.drain();
        return screen;
    }

    static testsupport::TempFolder* folder;
    static std::filesystem::path movie;
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
};
testsupport::TempFolder* PlayerScreen::folder = nullptr;
std::filesystem::path PlayerScreen::movie;

TEST_F(PlayerScreen, FollowsThePlayersTimeProgressAndStateOnTheClock) {
    auto screen = show(movie);
    EXPECT_EQ(screen->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(screen->timeLabel->text(), "00:00:00 / 00:00:02");
    EXPECT_EQ(screen->progressView->progress(), 0);
    EXPECT_EQ(buttonImage(*screen->playPauseButton), "play.fill");
    EXPECT_TRUE(screen->pictureView->image()) << "the first picture before playing";
    EXPECT_EQ(screen->player()->rate(), 0) << "the presenter decides when play starts";

    // Sends the button's own event to cover its wiring. Later steps call togglePlayback directly.
    screen->playPauseButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(buttonImage(*screen->playPauseButton), "pause.fill");
    // The screen refreshes every tenth of a second of play.
    clock.advance(1.05);
    // 1.05 s of play shows as 00:00:01 because the label counts whole seconds.
    EXPECT_EQ(screen->timeLabel->text(), "00:00:01 / 00:00:02");
    const double length = screen->player()->currentItem()->duration().seconds();
    // The refresh lies between 1.0 and 1.05 s, so of about 2 s the progress is 0.5 to 0.525,
    // inside the tolerance of 0.03.
    EXPECT_NEAR(screen->progressView->progress(), 1.0 / length, 0.03);

    screen->playPauseButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(screen->player()->rate(), 0);
    clock.advance(1.0);
    EXPECT_EQ(screen->timeLabel->text(), "00:00:01 / 00:00:02") << "paused, the time stands";

    screen->togglePlayback();
    // Less than a second of the movie is left, so two seconds run well past its end.
    clock.advance(2.0);
    EXPECT_EQ(screen->timeLabel->text(), "00:00:02 / 00:00:02");
    EXPECT_FLOAT_EQ(screen->progressView->progress(), 1.0f);
    EXPECT_EQ(buttonImage(*screen->playPauseButton), "play.fill") << "stopped at the end";

    screen->togglePlayback();
    // Checked without advancing the clock, so the time shown is where play restarted.
    EXPECT_LT(screen->player()->currentTime().seconds(), 0.1) << "after the end, play starts over";
    EXPECT_NE(screen->player()->rate(), 0);
}

TEST_F(PlayerScreen, LeavingTheScreenPausesThePlayer) {
    auto screen = show(movie);
    screen->togglePlayback();
    clock.advance(0.5);
    ASSERT_NE(screen->player()->rate(), 0);
    // Replacing the root controller takes the screen out of the window. The local pointer keeps it
    // alive, so its player can still be asked for its rate.
    window->setRootViewController(std::make_shared<ui::ViewController>());
    clock.drain();
    EXPECT_EQ(screen->player()->rate(), 0);
}

}  // namespace
