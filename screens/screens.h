// The screens of this folder, registered by class name in the controller
// registry so that start-up and other screens can make them by name.
#pragma once

namespace quorin {

// Registers every screen of this folder (once).
void registerScreens();

}  // namespace quorin
