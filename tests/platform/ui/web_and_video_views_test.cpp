/*
 * Checks that a web view keeps the request it was last given, and that a video player becomes
 * ready only after a delay. The delay runs on a manual clock, so a load stays pending until the
 * test advances it. A recorder set as the player's delegate notes the video id at each ready call,
 * which shows which load was reported.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/ui/video_player_view.h"
#include "platform/ui/web_view.h"

namespace {

TEST(WebView, KeepsTheLastRequestAndShowsItsAddress) {
    auto web = ui::make<ui::WebView>(ui::Rect{0, 0, 300, 400});
    EXPECT_FALSE(web->request());
    web->load({"https://example.org/a", ui::URLRequestCachePolicy::useProtocolCachePolicy, 60});
    // Differs from the first request in address, policy and timeout, so a field left over from the
    // first would show.
    web->load({"https://example.org/b", ui::URLRequestCachePolicy::reloadIgnoringLocalCacheData, 15});
    ASSERT_TRUE(web->request());
    EXPECT_EQ(web->request()->url, "https://example.org/b");
    EXPECT_EQ(web->request()->cachePolicy, ui::URLRequestCachePolicy::reloadIgnoringLocalCacheData);
    EXPECT_EQ(web->request()->timeoutInterval, 15);
    EXPECT_EQ(web->loadCount(), 2);
    // The address label has to be the first subview. With another kind of view there the cast
    // gives null, and the assertion stops before it is used.
    auto* address = dynamic_cast<ui::Label*>(web->subviews().front().get());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->text(), std::optional<std::string>("https://example.org/b"));
}

class Recorder : public ui::Object, public ui::VideoPlayerViewDelegate {
public:
    void playerViewDidBecomeReady(ui::VideoPlayerView& player) override { ready.push_back(player.videoId()); }
    std::vector<std::string> ready;
};

TEST(VideoPlayerView, BecomesReadyAfterLoadingAndPlaysOnlyOnceLoaded) {
    dispatch::ManualClock clock;
    auto player = ui::make<ui::VideoPlayerView>(ui::Rect{0, 0, 320, 180});
    Recorder recorder;
    player->delegate = &recorder;
    player->play();
    EXPECT_EQ(player->state(), ui::VideoPlayerView::State::empty) << "nothing to play";

    player->loadVideo("first");
    player->play();
    EXPECT_EQ(player->state(), ui::VideoPlayerView::State::loading) << "a play while loading waits";
    player->loadVideo("second");  // supersedes the first load
    // Long enough for both loads, so the first would be reported here too if the second had not
    // replaced it.
    clock.advance(ui::VideoPlayerView::readyDelay);
    EXPECT_EQ(recorder.ready, std::vector<std::string>{"second"});
    EXPECT_EQ(player->state(), ui::VideoPlayerView::State::ready);
    player->play();
    EXPECT_EQ(player->state(), ui::VideoPlayerView::State::playing);
    player->stop();
    EXPECT_EQ(player->state(), ui::VideoPlayerView::State::stopped);
    // Every call counts, including the two that started nothing while the player was empty and
    // loading.
    EXPECT_EQ(player->playCount(), 3);
    EXPECT_EQ(player->stopCount(), 1);
}

TEST(VideoPlayerView, AViewGoneBeforeReadyTellsNobody) {
    dispatch::ManualClock clock;
    Recorder recorder;
    {
        // The player is destroyed at the end of this block with its load still pending, while the
        // recorder lives on and would note a late call.
        auto player = ui::make<ui::VideoPlayerView>(ui::Rect{0, 0, 320, 180});
        player->delegate = &recorder;
        player->loadVideo("gone");
    }
    clock.advance(1);
    EXPECT_TRUE(recorder.ready.empty());
}

}  // namespace
