// ND photo mode's exposure on the camera screen: the two ruler buttons
// (frames per second and seconds) with their rulers' answers, the
// shutter-type menu, and the exposure it starts: the bulb, which takes an ND
// photo at each shutter press, or the countdown, which takes one each time
// it reaches zero; the stop button ends either.
//
// The exposure is one entry of the work ledger from its start to its end:
// a quit makes the stack so far the photo, as the countdown's end would,
// and keeps the stack among the kept captures when that photo cannot end.
// A photo taken is its own work (the camera's still, then the stack's
// save): Stop hands it the stack as it is, and the quit waits for it
// rather than taking the same stack a second time.
#pragma once

#include <memory>

#include "app/core/work_ledger.h"
#include "pickers/frame_count_rulers.h"
#include "pickers/timer_bars.h"
#include "platform/ui/object.h"

namespace dispatch {
class Timer;
}

namespace pix {
class PixelBuffer;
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
    // or 30 seconds, which replaces a running one. A choice the shutter
    // refuses (a RAW photo at a zoom) starts nothing.
    void selectShutterType(int tag);
    // The exposure running since the bulb was chosen, taken now; the
    // watch's shutter takes a timed exposure's so too.
    void takeBulbPhoto();
    // The exposure under way ends without a further picture: the stack is
    // dropped (a photo still in the camera keeps it for its save) and the
    // camera's own preview comes back.
    void endExposure();
    // The visible preview blinks once (an ND photo taken).
    void playCaptureBlink();
    // The photo of the stack has been taken: the stack so far (or as it was
    // at Stop) is saved into the library (kept when the library refuses it).
    void saveStackedPhoto();
    // Whether an exposure is open work in the ledger.
    bool holdsStackInLedger() const { return stackTicket_ && stackTicket_->isOpen(); }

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
    // A photo's save has ended.
    void stackedPhotoSaved();
    void holdStackInLedger();
    // The quit: the stack so far is taken as the photo, and the exposure
    // ends once it is saved.
    void finishForQuit();
    bool keepStackForQuit();

    MainView& screen_;
    WorkTicketRef stackTicket_;
    bool finishingForQuit_ = false;
    // ND photos taken whose save has not ended yet.
    int photosUnsaved_ = 0;
    // The stack as Stop found it, for the photos still unsaved then.
    std::shared_ptr<pix::PixelBuffer> stackAtStop_;
    std::shared_ptr<dispatch::Timer> ndTimer;
    float ndTime = 0;
    float selectedNDTime = 0;
    bool bulbActive_ = false;
};

}  // namespace quorin
