/*
 * Drives time in two directions between a video timeline and its players. Seeks go through
 * seekToTime, which tells the receiver, moves the main player and records previousSeektime as the
 * base for the next tolerance. During playback the flow reverses: play starts a repeating timer,
 * and each tick reads the player's time and scrolls the timeline to it, loops or stops. Both play
 * and the tick rely on endState to decide whether the end has been reached. play does nothing
 * until loadAsset has supplied an asset.
 */
#include "video/video_timeline_view.h"

#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "video/center_line.h"
#include "video/frame_images_view.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"

namespace quorin {

namespace {

constexpr double scrubGap = 0.16;     // a scrub player starts only this long after the other
constexpr double scrubSnippet = 0.22; // seconds a snippet sounds
constexpr double tickInterval = 0.01;

pix::MediaTime atTimescale100(double seconds) { return pix::MediaTime::makeWithSeconds(seconds, 100); }

}  // namespace

VideoTimelineView::VideoTimelineView(const ui::Rect& frame)
    : ui::View(frame), timelineView(ui::make<TimelineView>(ui::Rect{})) {
    // Counting from construction keeps both scrub players silent for the first 0.16 s.
    scrubed1 = scrubed2 = dispatch::now();
    timelineView->mainView = this;
    timelineView->centerLine->mainView = this;
    timelineView->scroller->frameImagesView->mainView = this;
    timelineView->scroller->trimView->mainView = this;
    addSubview(timelineView);
}

VideoTimelineView::~VideoTimelineView() {
    if (playerTimer) playerTimer->invalidate();
}

// Timer and queue callbacks capture this weak pointer, so pending work does not keep the view
// alive; they must lock it before use.
std::weak_ptr<VideoTimelineView> VideoTimelineView::weakSelf() {
    return std::static_pointer_cast<VideoTimelineView>(shared());
}

void VideoTimelineView::loadAsset(media::AssetRef newAsset) {
    if (!newAsset) return;
    asset = std::move(newAsset);
    double seconds = asset->duration().seconds();
    // An unreadable or empty file has no length; the timeline then stays empty.
    duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    player = media::Player::make(media::PlayerItem::make(asset));
    audioPlayer = media::Player::make(media::PlayerItem::make(asset));
    audioPlayer->setVolume(1.0f);
    audioPlayer2 = media::Player::make(media::PlayerItem::make(asset));
    audioPlayer2->setVolume(1.0f);
    timelineView->prepareForAsset();
}

void VideoTimelineView::setTrimRange(double start, double end, std::optional<double> seekTime, bool animated) {
    TrimView& trim = *timelineView->scroller->trimView;
    if (animated) {
        // Without a seek time, the animation is given the time now under the centre line.
        trim.animateRange(std::pair{start, end}, seekTime.value_or(currentTime));
        return;
    }
    trim.startKnob->knobTimePoint = start;
    trim.endKnob->knobTimePoint = end;
    trim.layoutKnobs();
    if (seekTime) {
        // Setting this first makes the distance in seekToTime zero, so the seek is exact.
        previousSeektime = *seekTime;
        seekToTime(*seekTime, false);
        timelineView->scrollToTime(*seekTime, true);
    }
}

// The tolerance is the distance from the last seek: going from 2.0 to 2.5 allows 0.5 s either way,
// while a step from 2.0 to 2.02 allows only 0.02 s. Callers that need an exact position set
// previousSeektime to the target beforehand.
void VideoTimelineView::seekToTime(double time, bool playScrub) {
    // Small steps seek almost exactly, large ones loosely.
    pix::MediaTime tolerance = atTimescale100(std::fabs(time - previousSeektime));
    pix::MediaTime target = atTimescale100(time);
    if (auto* receiver = playStatusReceiver.get()) receiver->timelineSeek(target, tolerance);
    if (player) player->seek(target, tolerance, tolerance);
    previousSeektime = time;
    if (playScrub) playScrubSounds();
}

void VideoTimelineView::playScrubSounds() {
    if (!player) return;
    double now = dispatch::now();
    auto self = weakSelf();
    // The two players take turns. If player 1 starts at 1.00, player 2 may start once 1.16 has
    // passed, while the first snippet is still sounding until about 1.22. Setting scrubed1 here
    // also makes the second check fail in the same call, so one call starts at most one player.
    if (now - scrubed2 > scrubGap && canScrub1) {
        canScrub1 = false;
        scrubed1 = now;
        dispatch::Queue::main().async([self] {
            if (auto view = self.lock()) view->startScrubSound(1);
        });
    }
    if (now - scrubed1 > scrubGap && canScrub2) {
        canScrub2 = false;
        scrubed2 = now;
        dispatch::Queue::main().async([self] {
            if (auto view = self.lock()) view->startScrubSound(2);
        });
    }
}

void VideoTimelineView::startScrubSound(int which) {
    media::PlayerRef& scrub = which == 1 ? audioPlayer : audioPlayer2;
    bool& free = which == 1 ? canScrub1 : canScrub2;
    if (!scrub || !player) {
        free = true;
        return;
    }
    // A player that is still sounding is paused and released instead of being restarted.
    if (scrub->timeControlStatus() == media::TimeControlStatus::playing) {
        scrub->pause();
        free = true;
        return;
    }
    scrub->seek(player->currentTime());
    scrub->play();
    auto self = weakSelf();
    // The player's flag stays false until this delayed call, which keeps playScrubSounds from
    // starting it again mid-snippet.
    dispatch::Queue::main().asyncAfter(scrubSnippet, [self, which] {
        if (auto view = self.lock()) view->endScrubSound(which);
    });
}

void VideoTimelineView::endScrubSound(int which) {
    media::PlayerRef& scrub = which == 1 ? audioPlayer : audioPlayer2;
    bool& free = which == 1 ? canScrub1 : canScrub2;
    if (scrub) {
        scrub->pause();
        if (player) scrub->seek(player->currentTime());
    }
    free = true;
}

// With a duration of 10 and a trim end of 8, time 8 gives trim end only, and time 10 gives asset
// end only. With the trim end also at 10, time 10 sets both. Once manualScrolledAfterEnd is set,
// the trim end is ignored and only the asset end counts.
VideoTimelineView::EndState VideoTimelineView::endState(double time) const {
    if (!asset) return {};
    double end = timelineView->trimRange().end;
    if (trimEnabled && !timelineView->manualScrolledAfterEnd && time >= end) {
        if (time < duration) return {true, true, false};
        return {true, end >= duration, true};
    }
    if (time >= duration) return {true, false, true};
    return {};
}

void VideoTimelineView::play() {
    if (!asset) return;
    EndState flags = endState(timelineView->centerLine->currentTime);
    if (flags.atTrimEnd || flags.atAssetEnd) {
        // Restarts from the trim start after a trim end, otherwise from zero.
        double start = flags.atTrimEnd ? timelineView->trimRange().start : 0;
        previousSeektime = start;
        seekToTime(start, false);
        timelineView->manualScrolledAfterEnd = false;
    }
    if (player) player->play();
    // Drops the timer of an earlier play call, so that repeated calls do not leave two ticking.
    if (playerTimer) playerTimer->invalidate();
    auto self = weakSelf();
    playerTimer = dispatch::Timer::scheduled(tickInterval, true, [self](dispatch::Timer& timer) {
        if (auto view = self.lock())
            view->playerTimerBody();
        else
            timer.invalidate();
    });
    playing = true;
}

void VideoTimelineView::stop() {
    playing = false;
    if (!asset || !player) return;
    player->pause();
    if (playerTimer) playerTimer->invalidate();
    if (auto* receiver = playStatusReceiver.get()) receiver->timelinePlaybackStopped();
}

void VideoTimelineView::playerTimerBody() {
    if (!player) return;
    TimelineView& timeline = *timelineView;
    double t = player->currentTime().seconds();
    double trimStart = timeline.trimRange().start;
    EndState flags = endState(t);
    // A finger on the timeline holds playback; the next free tick resumes it.
    if (!timeline.allTouches.empty() || timeline.scroller->isTracking() || timeline.scroller->isDecelerating()) {
        // The timer keeps running while the player is paused, which is what lets a later tick
        // resume playback.
        if (player->timeControlStatus() == media::TimeControlStatus::playing) player->pause();
        return;
    }
    if (flags.reachedEnd) {
        // Looping needs the trim end; reaching only the asset end stops playback even with
        // repeatOn set.
        if (repeatOn && flags.atTrimEnd) {
            if (player->timeControlStatus() == media::TimeControlStatus::playing) player->pause();
            previousSeektime = trimStart;
            seekToTime(trimStart, false);
            reachFlg = true;
            timeline.scrollToTime(trimStart, false);
        } else {
            stop();
            timeline.scrollToTime(t, false);
        }
        timeline.manualScrolledAfterEnd = false;
        return;
    }
    // While the timeline animates, a tick neither scrolls it nor resumes a paused player.
    if (timeline.animating) return;
    timeline.scrollToTime(t, false);
    // Also restarts the player after the pause made for a loop or a touch.
    if (player->timeControlStatus() == media::TimeControlStatus::paused) player->play();
    if (reachFlg) {
        if (auto* receiver = playStatusReceiver.get()) receiver->timelinePositionChanged();
        reachFlg = false;
    }
}

}  // namespace quorin
