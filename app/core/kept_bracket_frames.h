// The frames of an HDR bracket whose merge never reached the library (a
// quit came first, or the user closed the editor and chose to keep them):
// each a JPEG photo carrying its capture's metadata with its own exposure
// time, in the photo library, or among the kept captures when the library
// does not take them. Blocks until the library has answered: call it where
// waiting is allowed (the quit, a worker queue).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// How many of the frames were kept, and whether the library took them.
struct KeptBracketFrames {
    std::size_t kept = 0;
    bool inLibrary = false;
};

// `occasion` opens the console's line of what was kept ("Quitting before
// the HDR bracket was merged").
KeptBracketFrames keepBracketFrames(photos::PhotoLibrary& library, const std::vector<imageio::Image>& frames,
                                    const std::vector<float>& exposureTimes, const foundation::PlistDict& metadata,
                                    const std::string& occasion);

}  // namespace quorin
