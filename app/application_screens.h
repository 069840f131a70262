// Every screen of the application under its class name in the controller
// registry: start-up runs it before anything opens a screen by name, and so
// do test programs whose screens open others by name.
#pragma once

namespace quorin {

void registerApplicationScreens();

}  // namespace quorin
