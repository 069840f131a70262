/*
 * Plays a one-second movie, written once for the whole suite, and checks where the playback time
 * stands after seeks, rate changes, pauses and the end. Time moves only when a test advances its
 * manual clock, so each expected position is the start plus the sum of advance times rate.
 * Completions and observer calls are collected in local variables, and draining the clock delivers
 * those still queued before they are checked. The tests share the movie file, so the one that
 * needs a damaged file cuts a copy.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/notification_center.h"
#include "platform/media/player.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using media::Asset;
using media::Player;
using media::PlayerItem;
using media::TimeControlStatus;
using pix::MediaTime;

// The folder and movie are static because writing the movie is needed once, while the clock is a
// plain member, so every test gets a new one, built before any player in its body.
class Playback : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        clip = folder->path() / "clip.mov";
        mediatest::MovieRecipe recipe;  // 1 s, key frames at 0, 1/3 and 2/3 s
        recipe.toneSeconds = 1.0;
        ASSERT_EQ(mediatest::writeMovie(clip, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }
    static testsupport::TempFolder* folder;
    static std::filesystem::path clip;
    dispatch::ManualClock clock;
};
testsupport::TempFolder* Playback::folder = nullptr;
std::filesystem::path Playback::clip;

// With 600 units a second the times used here are exact (0.45 s is 270 units, 1/3 s is 200), so
// landings can be compared with EXPECT_EQ.
MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

TEST_F(Playback, SeekLandsOnAKeyFrameInsideTheTolerance) {
    const MediaTime any = MediaTime::positiveInfinity();
    // The landing must lie between time - before and time + after. For 0.5 with 0.2 before, 0.3 to
    // 0.5 holds the key frame at 1/3; with 0.1 before and 0.2 after, 0.4 to 0.7 holds only 2/3.
    // Zero tolerances give the exact time, key frame or not.
    struct Case {
        double time;
        MediaTime before, after;
        MediaTime landing;
    } cases[] = {
        {0.5, MediaTime::zero(), MediaTime::zero(), seconds(0.5)},
        {0.5, seconds(0.2), MediaTime::zero(), MediaTime::make(1, 3)},
        {0.5, seconds(0.1), seconds(0.2), MediaTime::make(2, 3)},
        {0.45, any, any, MediaTime::make(1, 3)},  // the nearest key frame
        {0.6, any, any, MediaTime::make(2, 3)},
        {5.0, MediaTime::zero(), MediaTime::zero(), MediaTime::make(1, 1)},  // held at the end
    };
    auto player = Player::make(PlayerItem::make(Asset::make(clip)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        int finished = 0;
        // Adds 1 only for a completion with true. The new time is checked before the drain, as it
        // is in place before the completion has to have run.
        player->seek(seconds(c.time), c.before, c.after, [&](bool done) { finished += done; });
        EXPECT_EQ(player->currentTime(), c.landing);
        clock.drain();
        EXPECT_EQ(finished, 1);
    }
    // Both flags start opposite to the expected result, so a completion that is never called fails
    // the test too.
    bool first = true, second = false;
    player->seek(seconds(0.1), [&](bool done) { first = done; });
    player->seek(seconds(0.2), [&](bool done) { second = done; });
    clock.drain();
    EXPECT_FALSE(first);  // overtaken by the next seek
    EXPECT_TRUE(second);
}

TEST_F(Playback, TimeRunsAtTheRateOnTheClock) {
    auto player = Player::make(PlayerItem::make(Asset::make(clip)));
    EXPECT_EQ(player->timeControlStatus(), TimeControlStatus::paused);
    player->play();
    EXPECT_EQ(player->timeControlStatus(), TimeControlStatus::playing);
    // The advances add up by rate: 0.25 x 1 = 0.25, then 0.1 x 2 makes 0.45, then 0.2 x 0.5 makes
    // 0.55. A rate change must not rescale the time already played.
    clock.advance(0.25);
    EXPECT_NEAR(player->currentTime().seconds(), 0.25, 1e-9);
    player->setRate(2);
    clock.advance(0.1);
    EXPECT_NEAR(player->currentTime().seconds(), 0.45, 1e-9);
    player->setRate(0.5f);
    clock.advance(0.2);
    EXPECT_NEAR(player->currentTime().seconds(), 0.55, 1e-9);
    player->pause();
    clock.advance(1);
    EXPECT_NEAR(player->currentTime().seconds(), 0.55, 1e-9);
    EXPECT_EQ(player->timeControlStatus(), TimeControlStatus::paused);

    // An item that cannot play slowly plays a slow rate at normal speed.
    struct NoSlowItem : PlayerItem {
        explicit NoSlowItem(media::AssetRef a) : PlayerItem(std::move(a)) {}
        bool canPlaySlowForward() const override { return false; }
    };
    auto fast = Player::make(std::make_shared<NoSlowItem>(Asset::make(clip)));
    fast->setRate(0.5f);
    // At the rate asked for, 0.2 s on the clock would give 0.1; 0.2 shows that normal speed was
    // used.
    clock.advance(0.2);
    EXPECT_NEAR(fast->currentTime().seconds(), 0.2, 1e-9);
}

TEST_F(Playback, TheEndIsNotifiedOnceAndPauses) {
    auto item = PlayerItem::make(Asset::make(clip));
    auto player = Player::make(item);
    int ends = 0;
    auto token = dispatch::NotificationCenter::defaultCenter().addObserver(
        media::player_notification::itemDidPlayToEndTime, item.get(), nullptr, [&](const auto&) { ++ends; });
    player->seek(seconds(0.8), MediaTime::zero(), MediaTime::zero());
    player->play();
    // From 0.8 this reaches 0.9, short of the end; the next step would reach 1.05, so the time is
    // held at the duration.
    clock.advance(0.1);
    EXPECT_EQ(ends, 0);
    clock.advance(0.15);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->currentTime(), item->duration());
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(player->timeControlStatus(), TimeControlStatus::paused);
    clock.advance(1);
    EXPECT_EQ(ends, 1);

    // Without the pause at the end the rate stays and the time waits at the end.
    player->setActionAtItemEnd(media::ActionAtItemEnd::none);
    // Seeking back from the end lets the same item report its end again: 0.9 + 0.5 passes it and
    // the count goes from 1 to 2.
    player->seek(seconds(0.9), MediaTime::zero(), MediaTime::zero());
    player->play();
    clock.advance(0.5);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(player->currentTime(), item->duration());
}

TEST_F(Playback, PeriodicObserverFollowsPlayback) {
    auto player = Player::make(PlayerItem::make(Asset::make(clip)));
    std::vector<double> calls;
    {
        // The inner block bounds the token's life, which is what ends the observing. Besides the
        // multiples of 1/4 s, a start and a stop each give a call, hence 0, 0.25, 0.5 and 0.6.
        auto token = player->addPeriodicTimeObserver(MediaTime::make(1, 4), dispatch::Queue::main(),
                                                     [&](const MediaTime& t) { calls.push_back(t.seconds()); });
        player->play();  // a start
        clock.advance(0.6);
        player->pause();  // a stop
        clock.drain();
        EXPECT_EQ(calls.size(), 4u);
        // EXPECT_EQ does not leave the test, so this guard keeps the indexing inside the vector
        // when the count is wrong.
        if (calls.size() == 4) {
            EXPECT_NEAR(calls[0], 0.0, 1e-9);
            EXPECT_NEAR(calls[1], 0.25, 1e-9);
            EXPECT_NEAR(calls[2], 0.5, 1e-9);
            EXPECT_NEAR(calls[3], 0.6, 1e-9);
        }
    }
    player->play();  // the token is gone
    // Goes from 0.6 to 0.9, past 0.75, where a live observer would have been called.
    clock.advance(0.3);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(Playback, ABrokenFileGivesAFailedItemThatNeverPlays) {
    auto cut = folder->path() / "cut.mov";
    std::filesystem::copy_file(clip, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, 100);
    auto item = PlayerItem::make(Asset::make(cut));
    EXPECT_EQ(item->status(), media::PlayerItemStatus::failed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->code, media::ErrorCode::damagedFile);
    auto player = Player::make(item);
    int ends = 0;
    auto token = dispatch::NotificationCenter::defaultCenter().addObserver(
        media::player_notification::itemDidPlayToEndTime, item.get(), nullptr, [&](const auto&) { ++ends; });
    player->play();
    // Playing was asked for but cannot begin, so the status is waiting and not paused. The two
    // seconds that follow are twice the movie's length, enough to reach the end if time ran.
    EXPECT_EQ(player->timeControlStatus(), TimeControlStatus::waitingToPlayAtSpecifiedRate);
    clock.advance(2);
    EXPECT_EQ(player->currentTime(), MediaTime::zero());
    EXPECT_EQ(ends, 0);
}

TEST_F(Playback, ItemGivesThePictureAtATime) {
    auto item = PlayerItem::make(Asset::make(clip));
    auto picture = item->copyPicture(seconds(0.5));
    ASSERT_TRUE(picture);
    // Frame 15 at 0.5 s lies between the key frames at 1/3 and 2/3 s, so the picture is the one
    // for that time and not a neighbouring key frame.
    EXPECT_EQ(mediatest::frameNumber(*picture), 15);
}

}  // namespace
