/*
 * Checks how the timeline view seeks, plays, loops, stops and scrubs, by driving it on a manual
 * clock and comparing three things: the player's time, the time under the strip's centre, and what
 * the recorder noted. Each test loads a ten-second asset first, sets a trim range where it needs
 * one, then calls the view or moves a finger. Playback reacts in clock ticks, so a result is read
 * after the clock has been advanced, often by a single 0.01 s step.
 */
#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

double playerTime(const quorin::VideoTimelineView& v) { return v.player->currentTime().seconds(); }

TEST_F(TimelineTest, SeekToleranceIsTheDistanceFromThePreviousSeek) {
    // One view serves all the cases, so their order matters: each tolerance is measured from the
    // case before, the first from 0. Both values are rounded to hundredths: 4.0 after 1.234 is
    // 2.766 away, which becomes 2.77, and a repeated time gives 0.
    load(tenSeconds);
    struct Case {
        double time;
        double tolerance;
    } cases[] = {{1.234, 1.23}, {1.234, 0}, {4.0, 2.77}, {3.5, 0.5}, {3.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        view->seekToTime(c.time, false);
        ASSERT_FALSE(recorder->seeks.empty());
        const auto& seek = recorder->seeks.back();
        EXPECT_EQ(seek.time, pix::MediaTime::makeWithSeconds(c.time, 100));
        EXPECT_EQ(seek.tolerance.timescale, 100);
        EXPECT_NEAR(seek.tolerance.seconds(), c.tolerance, 1e-9);
        // The remembered time is the unrounded one, 1.234 and not 1.23.
        EXPECT_EQ(view->previousSeektime, c.time);
    }
}

TEST_F(TimelineTest, SetTrimRangeWithAndWithoutASeekTime) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    view->setTrimRange(0, 10, std::nullopt, false);
    EXPECT_TRUE(recorder->seeks.empty());
    EXPECT_EQ(timeline().trimRange().end, 10);

    // This seek is the first of the two counted below. It also leaves the previous seek 3.5 s away
    // from 4.5, so a zero tolerance shows that the trim seek does not use the distance rule.
    view->seekToTime(1, false);  // a loose seek before
    int finger = fingers->down(inWindow({215, 40}));
    view->setTrimRange(2, 6, 4.5, false);
    ASSERT_EQ(recorder->seeks.size(), 2u);
    EXPECT_NEAR(recorder->seeks.back().time.seconds(), 4.5, 1e-9);
    EXPECT_EQ(recorder->seeks.back().tolerance.seconds(), 0);  // exact
    EXPECT_NEAR(timeUnderCentre(), 4.5, 1e-9);                  // forced past the finger
    EXPECT_EQ(timeline().trimRange().start, 2);
    EXPECT_EQ(timeline().trimRange().end, 6);
    fingers->up(finger);
}

TEST_F(TimelineTest, PlayStartsWhereTheRulesSay) {
    struct Case {
        const char* name;
        double centre;
        bool manualAfterEnd;
        double expectedStart;
    } cases[] = {
        {"at the trim end", 6, false, 2},
        {"after the asset end", 10, false, 0},
        {"inside the range", 3, false, 3},
        {"scrolled past the trim end by hand", 7, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(tenSeconds, {0, 400, 430, 50}, true);
        // With the range 2 to 5, a centre of 6 starts again at 2, but 10, the asset's end, starts
        // at 0 and not at the trim start. A centre of 7 is kept because the flag marks it as
        // scrolled there by hand.
        view->setTrimRange(2, 5, std::nullopt, false);
        timeline().scrollToTime(c.centre, true);
        view->seekToTime(c.centre, false);
        timeline().manualScrolledAfterEnd = c.manualAfterEnd;
        view->play();
        EXPECT_TRUE(view->playing);
        EXPECT_NEAR(playerTime(*view), c.expectedStart, 1e-9);
        view->stop();
    }
}

TEST_F(TimelineTest, RepeatLoopsToExactlyTheTrimStart) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    view->setTrimRange(2, 5, 4.5, false);
    view->play();
    // Taken before the loop so that the restart tick can be shown to report nothing; the report
    // comes one tick later, when the player runs again.
    int changed = recorder->positionChanged;
    // Run ticks until the loop restart.
    for (int i = 0; i < 100 && !view->reachFlg; ++i) clock.advance(0.01);
    ASSERT_TRUE(view->reachFlg);
    EXPECT_EQ(playerTime(*view), 2);
    EXPECT_EQ(recorder->seeks.back().tolerance.seconds(), 0);
    EXPECT_NEAR(timeUnderCentre(), 2, 1e-9);
    EXPECT_EQ(view->player->timeControlStatus(), media::TimeControlStatus::paused);
    EXPECT_EQ(recorder->positionChanged, changed);
    clock.advance(0.01);
    EXPECT_EQ(view->player->timeControlStatus(), media::TimeControlStatus::playing);
    EXPECT_EQ(recorder->positionChanged, changed + 1);
    EXPECT_FALSE(view->reachFlg);
    clock.advance(0.5);
    EXPECT_EQ(recorder->positionChanged, changed + 1);  // once
    EXPECT_TRUE(view->playing);
    EXPECT_EQ(recorder->stopped, 0);
}

TEST_F(TimelineTest, WithoutRepeatPlaybackStopsAtTheTrimEnd) {
    load(tenSeconds, {0, 400, 430, 50}, true);
    view->repeatOn = false;
    view->setTrimRange(2, 5, 4.5, false);
    view->play();
    clock.advance(1);
    EXPECT_FALSE(view->playing);
    EXPECT_EQ(recorder->stopped, 1);
    // The end is noticed on a tick, so the player may be up to one 0.01 s step off 5.
    EXPECT_NEAR(playerTime(*view), 5, 0.011);
    EXPECT_NEAR(timeUnderCentre(), playerTime(*view), 1e-9);
    clock.advance(0.5);
    EXPECT_NEAR(playerTime(*view), 5, 0.011);  // the timer is gone
}

TEST_F(TimelineTest, ScrolledPastTheTrimEndPlaysToTheAssetEnd) {
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        load(tenSeconds, {0, 400, 430, 50}, true);
        view->repeatOn = repeat;
        view->setTrimRange(0, 5, std::nullopt, false);
        // The strip's width stands for ten seconds, so this drag to the left, centred on 215,
        // moves about 7 s under the centre, past the trim end at 5.
        double dx = 7 * stripWidth() / 10;
        fingers->drag(inWindow({215 + dx / 2, 40}), inWindow({215 - dx / 2, 40}), 40);
        clock.advance(2);
        ASSERT_TRUE(timeline().manualScrolledAfterEnd);
        view->play();
        // Stops 0.2 s short of the asset end; the next 0.5 s crosses it. Playback ends there even
        // with repeat on.
        clock.advance(view->duration - view->currentTime - 0.2);
        EXPECT_TRUE(view->playing);
        clock.advance(0.5);
        EXPECT_FALSE(view->playing);
        EXPECT_EQ(recorder->stopped, 1);
        EXPECT_NEAR(timeUnderCentre(), 10, 1e-6);
        // Zeroed so that the second pass can again expect exactly one stop.
        recorder->stopped = 0;
    }
}

TEST_F(TimelineTest, TrimOffOnlyTheAssetEndEndsPlayback) {
    load(tenSeconds);  // the editor's scrubber: trim 0 to 10, trim off
    view->setTrimRange(0, 3, std::nullopt, false);
    view->play();
    // At 5 s playback is well past the trim end of 3 and still runs; 6 s more passes the asset's
    // 10.
    clock.advance(5);
    EXPECT_TRUE(view->playing);
    clock.advance(6);
    EXPECT_FALSE(view->playing);
}

TEST_F(TimelineTest, ATouchHoldsPlaybackWithinATick) {
    load(tenSeconds);
    view->play();
    clock.advance(1);
    int finger = fingers->down(inWindow({100, 40}));
    clock.advance(0.01);
    EXPECT_EQ(view->player->timeControlStatus(), media::TimeControlStatus::paused);
    // The touch pauses the player but not the view's playing state, which is what lets playback
    // resume after the finger lifts.
    EXPECT_TRUE(view->playing);
    double held = playerTime(*view);
    clock.advance(0.5);
    EXPECT_EQ(playerTime(*view), held);
    fingers->up(finger);
    clock.advance(0.01);
    EXPECT_EQ(view->player->timeControlStatus(), media::TimeControlStatus::playing);
}

TEST_F(TimelineTest, ScrubSnippetsTakeTurnsAndKeepTheirGap) {
    load(tenSeconds);
    clock.advance(1);  // past the gap after construction
    std::vector<std::pair<double, int>> starts;
    // A snippet counts as started when its own time stamp changes during the call, so calls that
    // are refused leave no entry.
    auto record = [&] {
        double s1 = view->scrubed1, s2 = view->scrubed2;
        view->playScrubSounds();
        if (view->scrubed1 != s1) starts.push_back({clock.now(), 1});
        if (view->scrubed2 != s2) starts.push_back({clock.now(), 2});
        clock.drain();
    };
    // Three calls within 0.08 s fall inside one gap, so a single start is expected.
    for (int i = 0; i < 3; ++i) {
        record();
        clock.advance(0.04);
    }
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(view->audioPlayer->timeControlStatus(), media::TimeControlStatus::playing);
    clock.advance(1);
    starts.clear();
    for (int i = 0; i < 6; ++i) {
        record();
        clock.advance(0.1);
    }
    ASSERT_GE(starts.size(), 2u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_NE(starts[i].second, starts[i - 1].second);
        // Calls come 0.1 s apart, so a gap above 0.16 means that no two calls in a row both start
        // a snippet.
        EXPECT_GT(starts[i].first - starts[i - 1].first, 0.16);
    }
    clock.advance(1);
    EXPECT_TRUE(view->canScrub1);
    EXPECT_TRUE(view->canScrub2);
    EXPECT_EQ(view->audioPlayer->timeControlStatus(), media::TimeControlStatus::paused);
}

}  // namespace
}  // namespace timelinetest
