// The panels the screen hosts and what its pickers report (hooks until the
// panels' work fills them).
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::didSelectTorchLevel(float) {}
void MainView::didSelectVideoPreset(int) {}
void MainView::didselectBrightnessValue(float) {}
void MainView::didSelectTimerValue(float) {}
void MainView::didselectCameraFramerateListValue(float) {}
void MainView::didSelectNDSecondsValue(float) {}
void MainView::didSelectNDFrameValue(float) {}
void MainView::didselectSlowMotionMode(int) {}
void MainView::didSelectTimeLapseInterval(int) {}

}  // namespace quorin
