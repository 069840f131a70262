// A bracket's frames kept after the HDR editor closed over them (× and
// "Keep the Frames"): on a queue of their own, so that the screen closes at
// once and the main thread never waits for the library. One entry in the
// work ledger holds them from the choice until they are in the library or
// kept, so that a quit meanwhile waits for the keeping and never starts a
// second one.
#pragma once

#include <functional>
#include <string>

#include "app/core/kept_bracket_frames.h"

namespace quorin {

// `told` runs on the main queue with what was kept, before the entry closes.
void keepBracketFramesInBackground(BracketFrames bracket, std::string occasion,
                                   std::function<void(const KeptBracketFrames&)> told);

}  // namespace quorin
