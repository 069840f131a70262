// Registers the library's screens by class name ("VelmoraLite",
// "VelmoraLiteDetail") with the controller registry (once).
#pragma once

namespace quorin {

void registerLibraryScreens();

}  // namespace quorin
