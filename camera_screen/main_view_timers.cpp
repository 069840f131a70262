// The thermal state and the two record clocks: the primary one counts
// recording seconds, the secondary one the length of the movie when that
// differs (time-lapse, slow motion).
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"
#include "platform/foundation/duration_text.h"

namespace quorin {

namespace {
constexpr const char* clockStartText = "00:00:00";
}  // namespace


bool MainView::isRecordClockShown() const { return timerView && timerView->alpha() != 0; }

void MainView::startPrimaryRecordClock() {
    timerRecordLabel->setText(clockStartText);
    if (recordTimer) recordTimer->invalidate();
    ui::Weak<MainView> weak(this);
    recordTimer = dispatch::Timer::scheduled(1.0, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->updatePrimaryRecordingTimer();
    });
}

void MainView::stopPrimaryRecordClock() {
    if (recordTimer) recordTimer->invalidate();
    recordTimer.reset();
    timerRecordLabel->setText(std::string());
    recordTimerTime = 0;
}

void MainView::stopSecondaryRecordClock() {
    if (recordSecondaryTimer) recordSecondaryTimer->invalidate();
    recordSecondaryTimer.reset();
    secondaryTimerRecordLabel->setText(std::string());
    seconderyRecordTimerTime = 0;
}

void MainView::startSecondaryRecordTimer(bool timeLapse, double divider) {
    secondaryTimerRecordLabel->setText(clockStartText);
    foundation::debug("withDivider : " + std::to_string(divider));
    // Time-lapse keeps every divider-th frame: one movie second per divider
    // seconds at 30 fps. Slow motion plays divider times slower.
    if (!(divider > 0)) {
        foundation::debug("withDivider : no tick for a divider below 1");
        return;
    }
    double interval = timeLapse ? divider : 1.0 / divider;
    if (recordSecondaryTimer) recordSecondaryTimer->invalidate();
    ui::Weak<MainView> weak(this);
    recordSecondaryTimer = dispatch::Timer::scheduled(interval, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->updateSeconderyRecordingTimer();
    });
}

void MainView::updatePrimaryRecordingTimer() {
    ++recordTimerTime;
    timerRecordLabel->setText(foundation::positionalDurationText(recordTimerTime));
}

void MainView::updateSeconderyRecordingTimer() {
    ++seconderyRecordTimerTime;
    secondaryTimerRecordLabel->setText(foundation::positionalDurationText(seconderyRecordTimerTime));
}

}  // namespace quorin
