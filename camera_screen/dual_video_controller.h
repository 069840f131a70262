// The dual-video mode of the camera screen: the three camera windows over
// the preview area (one fills it, the picture-in-picture window and the
// ultra-wide window sit at one of five places), the layout and size the
// tool panel's pickers choose, the instant swap of the two main cameras,
// and the record button that starts and stops the chosen recordings. The
// screen keeps the windows and the multi-camera manager (its life cycle
// starts and stops the session); the controller places and drives them.
#pragma once

#include "pickers/dual_window_pickers.h"
#include "platform/capture/capture_types.h"
#include "platform/ui/object.h"

namespace quorin {

class MainView;
class ModeTools;

class DualVideoController final : public ui::Object,
                                  public DualWindowSelectionListDelegate,
                                  public DualWindowSizeRulerDelegate {
public:
    // `screen` owns the controller and outlives it.
    explicit DualVideoController(MainView& screen);

    // The window bar and the size ruler of `tools` report here.
    void connectPickers(ModeTools& tools);

    // Made when the mode is first chosen, started again on later entries.
    void startDualVideoCapture();
    void showDualVideoControls(bool on);
    // The one place that sets the three windows' frames.
    void applyLayout(int layout, capture::DevicePosition position, float size);
    // The windows put into the dual container and placed by the kept choice.
    void layoutMultiCameraPreviews();
    void togglePiP();

    void didselectDualWindow(int layout) override;
    void didselectDualWindowSizeValue(float size) override;

    // Whether any dual-video stream (a camera or the mix) records.
    bool isRecording() const;
    void toggleMultiCameraRecording();
    // The record clock and the shutter's image of a started or stopped recording.
    void showRecording(bool recording);

    float multiCamSize() const { return multiCamSize_; }
    int multiCamSelectionType() const { return multiCamSelectionType_; }
    capture::DevicePosition pipDevicePosition() const { return pipDevicePosition_; }

private:
    MainView& screen_;
    float multiCamSize_ = 0.3f;
    int multiCamSelectionType_ = 0;
    capture::DevicePosition pipDevicePosition_ = capture::DevicePosition::front;
};

}  // namespace quorin
