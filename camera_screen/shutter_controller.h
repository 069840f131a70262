// The camera screen's shutter: every photo request, and the self-timer in
// front of it. The timer button arms or disarms the self-timer; an armed
// press of the photo's button starts the 1 s countdown (digits over the
// preview, a torch blink on each tick where chosen), that button shows a
// stop image and stays usable under the lock, and its second press cancels.
// The photo's button is the shutter, or the still button where the shutter
// records (video, sound); the record button keeps showing what it does. With
// continuous shooting chosen, photo and depth photo take one photo each time
// the countdown ends and start the next one, until a press ends the series.
#pragma once

#include <memory>
#include <string>

#include "pickers/timer_bars.h"
#include "platform/ui/button.h"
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

    // A photo now, unless refusesRawAtZoom.
    void takePhoto();
    // A photo that would be a Bayer RAW at a zoom other than 1 is refused
    // before any work starts: a warning, the zoom set back to 1 unless a
    // recording runs under it. True when refused.
    bool refusesRawAtZoom();
    // A mode entered: where its photo would be a Bayer RAW, the zoom another
    // mode left (a zoomed recording) goes back to 1x now, not at the press.
    void zoomOutForRaw();
    // The shutter press: a running countdown or series cancelled (armed or
    // not), else a photo, or with the self-timer armed a countdown started.
    void handleShutterWithTimer();
    // Where a press comes from. Every source passes the same gate.
    enum class PressSource { screen, watch, volumeKeys };
    // Whether a press from `source` may reach the camera: not while the
    // application quits, nor while another screen (the library, the
    // settings, an editor) covers it, whose camera is stopped; the refusal
    // is logged.
    bool acceptsPressFrom(PressSource source) const;
    // Another screen is pushed over the camera or presented over it; a
    // notice that closes by itself does not cover it.
    bool isCameraCovered() const;
    // The timer button: isSelfTimerOn flips, a running countdown goes on
    // (its stop image still cancels it).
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
    // The button whose press cancels the running countdown or series; none
    // when nothing runs or where only the watch's shutter takes photos.
    ui::Button* countdownButton() const;
    // The countdown length: the stored value as a whole number in 1 ... 60.
    static float countdownSeconds();

private:
    void refuseRawAtZoom();
    // Shows the stop image on the photo's button of the mode, keeping the one it replaces.
    void markCountdownButton();
    void unmarkCountdownButton();
    void startSelfTimerTicks();
    void selfTimerTick();
    void blinkTorch();
    // The countdown's end in HDR: the bracket keeps the screen locked.
    void endCountdownIntoBracket();

    MainView& screen_;
    std::shared_ptr<dispatch::Timer> countdown_;
    float secondsLeft_ = 0;
    bool isSelfTimerOn_ = false, isSelfTimerRunning_ = false;
    // The countdown's button and its image before the stop image replaced it.
    ui::Weak<ui::Button> countdownButton_;
    std::string imageBeforeCountdown_;
};

}  // namespace quorin
