// A bracket's frames kept in the background: after the HDR editor closed
// over them (× and "Keep the Frames"), or single frames the camera screen
// set aside when a bracket of its own arrived. On a queue of their own, so
// that the screen goes on at once and the main thread never waits for the
// library. One entry in the work ledger holds them from the choice until
// they are in the library or kept, so that a quit meanwhile waits for the
// keeping and never starts a second one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/kept_bracket_frames.h"

namespace quorin {

// `told` runs on the main queue with what was kept, before the entry closes.
// Into `library` (none: the shared one).
void keepBracketFramesInBackground(BracketFrames bracket, std::string occasion,
                                   std::function<void(const KeptBracketFrames&)> told,
                                   std::shared_ptr<photos::PhotoLibrary> library = nullptr);

}  // namespace quorin
