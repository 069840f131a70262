// The nib "MainView": the camera screen's view tree at the device
// profile's screen size, every outlet bound by name, the actions wired and
// the preview's recognisers attached.
#pragma once

namespace quorin {

void registerMainViewNib();

}  // namespace quorin
