// The camera screen's shutter: every photo request, and the self-timer in
// front of it. The timer button arms or disarms the self-timer; an armed
// shutter press starts the 1 s countdown (digits over the preview, a torch
// blink on each tick where chosen) and a second press cancels it. With
// continuous shooting chosen, photo and depth photo take one photo each time
// the countdown ends and start the next one, until a press ends the series.
#pragma once

#include <memory>
#include <string>

#include "pickers/timer_bars.h"
#include "platform/ui/object.h"

namespace dispatch {
class Timer;
}

namespace quorin {

class MainView;

class ShutterController final : public ui::Object, public ShutterTimerDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit ShutterController(MainView& screen);
    ~ShutterController() override;

    // A photo now; a RAW format at a zoom other than 1 resets the zoom and
    // warns instead.
    void takePhoto();
    // The shutter press: a photo, or with the self-timer armed a countdown
    // started or cancelled.
    void handleShutterWithTimer();
    // The timer button: isSelfTimerOn flips, a running countdown goes on.
    void toggleSelfTimer();
    // A new timer type: disarmed, and a countdown or series under the old one ends.
    void disarm();
    // Ends a countdown or series: timer stopped, torch off, the shutter image
    // the countdown replaced, unlocked.
    void stopCountdown();
    // stopCountdown when a countdown or series runs (a mode switch, the
    // screen left); else nothing.
    void endCountdown();
    // An HDR shot that was refused or failed: the label no longer asks the
    // user to hold still.
    void endHoldStill();
    // The seconds picker's choice, stored.
    void didSelectTimerValue(float seconds) override;

    bool isSelfTimerOn() const { return isSelfTimerOn_; }
    bool isSelfTimerRunning() const { return isSelfTimerRunning_; }
    // Whether the 1 s tick is scheduled (a countdown, or a series between photos).
    bool isTicking() const { return countdown_ != nullptr; }
    // The countdown length: the stored value as a whole number in 1 ... 60.
    static float countdownSeconds();

private:
    void startSelfTimerTicks();
    void selfTimerTick();
    void blinkTorch();
    // The countdown's end in HDR: the bracket keeps the screen locked.
    void endCountdownIntoBracket();

    MainView& screen_;
    std::shared_ptr<dispatch::Timer> countdown_;
    float secondsLeft_ = 0;
    bool isSelfTimerOn_ = false, isSelfTimerRunning_ = false;
    // The shutter's image before the countdown replaced it.
    std::string imageBeforeCountdown_ = "shutterButton";
};

}  // namespace quorin
