// The shutter's and self-timer's entry points on the camera screen, each
// forwarding to its controller (shutter_controller.h); what the shutter does
// in each mode is that mode's file.
#include "camera_screen/main_view.h"
#include "camera_screen/shutter_controller.h"

namespace quorin {

float MainView::selfTimerSeconds() { return ShutterController::countdownSeconds(); }

}  // namespace quorin
