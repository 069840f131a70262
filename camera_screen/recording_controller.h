// The camera screen's recording: the record toggles the shutter drives in
// the video modes (video, ND video, time-lapse, depth video, slow motion),
// the record clocks and their looks, and the recording choices made from the
// tool panel and the settings menu (time-lapse interval, slow motion, frame
// rate, video preset).
//
// The record clock (the alpha of timerView) says whether a recording runs;
// each toggle stops or starts the recorder by it, so the recorder and the
// clock cannot drift apart. A start that does not begin (the manager reports
// why) leaves the clock and the controls idle.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "pickers/frame_count_rulers.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "platform/capture/capture_types.h"
#include "platform/dispatch/notification_center.h"
#include "platform/ui/object.h"

namespace quorin {
class WorkTicket;
}

namespace dispatch {
class Timer;
}

namespace quorin {

class MainView;
class ModeTools;
class QuorinCameraFeedManager;

// A code of the slow-motion bar as a session preset and a frame rate;
// codes outside 0 to 7 choose the high preset at 120.
struct SlowMotionChoice {
    capture::SessionPreset preset = capture::SessionPreset::high;
    int frameRate = 120;
};
SlowMotionChoice slowMotionChoice(int code);

class RecordingController final : public ui::Object,
                                  public TimeLapseIntervalDelegate,
                                  public SlowMotionListDelegate,
                                  public CameraFramerateListDelegate,
                                  public VideoPresetSelectionListDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit RecordingController(MainView& screen);
    ~RecordingController() override;

    // The slow-motion bar, the frame-rate ruler and the time-lapse bar of
    // `tools` report here.
    void connectPickers(ModeTools& tools);

    // ---- the record toggles (what the shutter does in each recording mode)
    void toggleVideoRecording();
    void toggleDepthVideoRecording();
    void toggleTimeLapseRecording();
    void toggleNDVideoRecording();
    void toggleSlowMotionRecording();
    // ND video's preview back from the stacked frames to the camera's, with
    // no stacked frame kept: at a stop (around `stopRecorder`, whose answer
    // it returns) or after a recording that ended by itself.
    bool endNDVideoPreview(const std::function<bool()>& stopRecorder = {});

    // ---- the take and its record press
    // Whether a record press (the screen, the watch, the quit) may toggle:
    // while a take of any mode is unfinished (recording, or stopped and not
    // yet in the library) it starts nothing, and a take on screen can still
    // stop. A Stop acts once: a press that comes with it (a double tap)
    // starts nothing either (a take that ended by itself leaves the next
    // press free). The mode menu and the camera ask the capture gate
    // (MainView::accepts).
    bool letsRecordPress() const;
    // A record press that `letsRecordPress`: a Stop is remembered, on the clock.
    void notePress();
    // Whether this screen holds a take that records.
    bool isTakeRunning() const { return take_ != nullptr; }
    // Whether a free of the screen's controls asked for now (`asked`) may
    // happen: not while work that holds the controls (a take, an ND
    // exposure) is unfinished; it follows when the last of it ends. A lock
    // asked for drops a free that waited.
    bool mayFreeControls(bool asked);

    // ---- the record clocks
    // Whether the record clock shows (a recording runs, as the screen sees it).
    bool isClockShown() const;
    // Whether a recorder still takes the recording (the camera's movie file,
    // the movie writer, or the sound mode's recorder), whatever the clock
    // shows: a capture error that did not end it leaves its look alone.
    bool isRecorderRunning() const;
    // Started with "00:00:00" and a tick, stopped with the label emptied and
    // the count at zero. The primary clock is the take on screen: its start
    // opens the take's entry, its stop closes it (after the recorder's stop,
    // whose own hold carries the take on).
    void startPrimaryClock();
    void stopPrimaryClock();
    void stopSecondaryClock();
    // The movie's length: time-lapse keeps every divider-th second, slow
    // motion plays divider times slower; no tick for a divider below 1.
    void startSecondaryClock(bool timeLapse, double divider);
    // The idle record look: controls unlocked, the clock box faded out, the
    // shutter's video image (the clocks as they are).
    void showIdleLook();

    // ---- the controls the recording modes show
    void setVideoModeControls(bool visible);
    void prepareTimeLapseControls();
    void prepareNDVideoControls();

    // ---- the pickers' answers
    void didSelectTimeLapseInterval(int interval) override;
    void didselectSlowMotionMode(int code) override;
    void didselectCameraFramerateListValue(float fps) override;
    void didSelectVideoPreset(int presetId) override;
    // In video mode, reconfigures the session for the stored video preset.
    void applySelectedVideoPreset();

    int recordTimerTime() const { return recordTimerTime_; }
    int seconderyRecordTimerTime() const { return seconderyRecordTimerTime_; }
    bool isRecordTimerTicking() const { return recordTimer != nullptr; }
    bool isSecondaryTimerTicking() const { return recordSecondaryTimer != nullptr; }
    int currentSlowMotionFrameRate() const { return currentSlowMotionFrameRate_; }
    // Slow motion entered afresh records at 120 fps until the bar chooses.
    void resetSlowMotionFrameRate() { currentSlowMotionFrameRate_ = 120; }

private:
    enum class Recorder { movieFile, writer };
    void beginTake();
    void endTake();
    // Stops the recorder, or starts it. True when a start began, or when a
    // stop reached a recorder, whose end the capture side then reports.
    static bool runRecorder(QuorinCameraFeedManager& manager, Recorder recorder, bool stopping);
    // The video and depth-video toggles: the recorder, then the clock
    // without its second line. Whether a recording runs afterwards.
    bool toggleClocked(Recorder recorder);
    void showRecording(bool withSecondary);
    // After a stop: waiting for the recorder's end, or idle at once.
    void showStopped(bool stopReachedRecorder);
    void hideClock();
    void updatePrimaryRecordingTimer();
    void updateSeconderyRecordingTimer();
    // On the session queue: the run-time values and the manager here, the
    // controller through the main queue.
    static void finishSlowMotionPreset(ui::Weak<RecordingController> controller, QuorinCameraFeedManager& manager,
                                       capture::Dimensions size, std::optional<double> highestRate,
                                       SlowMotionChoice choice);
    void finishVideoPreset(capture::SessionPreset preset, bool cameraChanged);

    MainView& screen_;
    std::shared_ptr<WorkTicket> take_;
    // A free of the controls asked for while a take was unfinished.
    bool freeAfterTakes_ = false;
    dispatch::ObserverToken holdEndedObservation_;
    dispatch::ObserverToken heldWorkObservation_;
    // When the last Stop was pressed, on the clock: a start pressed with it
    // is no new take.
    std::optional<double> stoppedAt_;
    // The recorder the running video or depth-video take uses: its Stop
    // ends that one, whatever look is chosen meanwhile.
    Recorder takeRecorder_ = Recorder::movieFile;
    std::shared_ptr<dispatch::Timer> recordTimer, recordSecondaryTimer;
    int recordTimerTime_ = 0, seconderyRecordTimerTime_ = 0;
    int currentSlowMotionFrameRate_ = 120;
};

}  // namespace quorin
