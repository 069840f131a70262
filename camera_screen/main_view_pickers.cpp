// The panels the screen hosts and what its pickers report (hooks until the
// panels' work fills them).
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::didSelectTorchLevel(float) {}
void MainView::didSelectVideoPreset(int) {}
void MainView::didselectBrightnessValue(float) {}
void MainView::didSelectTimerValue(float) {}
void MainView::didSelectNDSecondsValue(float) {}
void MainView::didSelectNDFrameValue(float) {}
// The frame-rate and time-lapse choices are with the video controls
// (main_view_previews.cpp, main_view_recording.cpp).

}  // namespace quorin
