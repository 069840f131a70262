// The frames of an HDR bracket whose merge never reached the library (a
// quit came first, or the user closed the editor and chose to keep them):
// each a JPEG photo carrying its capture's metadata with its own exposure
// time, in the photo library, or with the refused-result keeper when the
// library does not take them. A frame the capture saved already (the
// unprocessed frames) is not kept again. Blocks until the library has
// answered: call it where waiting is allowed (the quit, a worker queue).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/photos/photos_types.h"

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// A bracket as the capture handed it over.
struct BracketFrames {
    std::vector<imageio::Image> frames;
    std::vector<float> exposureTimes;  // of the frame at the same place
    foundation::PlistDict metadata;    // of the capture
    std::vector<bool> saved;           // the capture saved the frame at the same place
};

// How many of the frames not saved before were kept, whether the library
// took them, and why it did not.
struct KeptBracketFrames {
    std::size_t unsaved = 0;
    std::size_t kept = 0;
    bool inLibrary = false;
    std::optional<photos::ErrorCode> refusal;
    bool all() const { return kept == unsaved; }
};

// `occasion` opens the console's line of what was kept ("Quitting before
// the HDR bracket was merged").
KeptBracketFrames keepBracketFrames(photos::PhotoLibrary& library, const BracketFrames& bracket,
                                    const std::string& occasion);

}  // namespace quorin
