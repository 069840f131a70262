// ND photo mode's exposure on the camera screen: the two ruler buttons
// (frames per second and seconds) with their rulers' answers, the
// shutter-type menu, and the exposure it starts: the bulb, which takes an ND
// photo at each shutter press, or the countdown, which takes one each time
// it reaches zero; the stop button ends either.
#pragma once

#include <memory>

#include "pickers/frame_count_rulers.h"
#include "pickers/timer_bars.h"
#include "platform/ui/object.h"

namespace dispatch {
class Timer;
}

namespace quorin {

class MainView;
class ModeTools;

class NDExposureController final : public ui::Object, public NDsecondsListDelegate, public NDFrameListDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit NDExposureController(MainView& screen);
    ~NDExposureController() override;

    // The seconds and frame rulers of `tools` report here.
    void connectRulers(ModeTools& tools);
    // The ruler buttons with the stored values (shown), or every ND control
    // faded out (hidden).
    void setNDRulerButtonsVisible(bool visible);
    void didSelectNDFrameValue(float frames) override;
    void didSelectNDSecondsValue(float seconds) override;

    // The shutter-type menu.
    void showNDSelectionMenu();
    void hideNDSelectionMenu();
    // The menu's choice `tag`: 0 the bulb, 1, 2 and 3 a countdown of 5, 15
    // or 30 seconds, which replaces a running one.
    void selectShutterType(int tag);
    // The exposure running since the bulb was chosen, taken now.
    void takeBulbPhoto();
    // The exposure under way ends without a picture: the stack is dropped
    // and the camera's own preview comes back.
    void endExposure();
    // The visible preview blinks once (an ND photo taken).
    void playCaptureBlink();

    bool isBulbActive() const { return bulbActive_; }
    bool isCountingDown() const;
    // Whether the frame path is blending frames into the ND stack (the
    // run-time flag it reads on every frame).
    static bool isNDStackingActive();

private:
    void placeMenuButtonBesideStop(bool beside);
    // Starts the 1 s countdown, ending any running one.
    void startCountdown();
    void updateNDTimer();
    void takeStackedPhoto();

    MainView& screen_;
    std::shared_ptr<dispatch::Timer> ndTimer;
    float ndTime = 0;
    float selectedNDTime = 0;
    bool bulbActive_ = false;
};

}  // namespace quorin
