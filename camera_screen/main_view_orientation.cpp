// How the device is held, from the accelerometer, and the tilt meter's
// marks. Hook until the orientation work fills it.
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::handleAccelerometerTilt(double, double, double) {}

}  // namespace quorin
