// The status refresh every 2 s while the screen shows, the thermal state and
// the record timers. Hooks until the status and record work fills them.
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::runMainLoop() {}
void MainView::thermalStateChanged() {}

}  // namespace quorin
