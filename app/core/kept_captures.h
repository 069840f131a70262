// Captures the photo library did not take (it could not be opened, or it
// refused the change): kept in one folder of Documents, listed by the
// recovery screen, and added to the library once it opens again.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// Documents/Kept Captures.
std::filesystem::path keptCapturesFolder();

// The pictures and movies kept there, oldest first.
std::vector<std::filesystem::path> keptCaptures();

// Adds each kept capture to `library` (moved in, one change each, so that
// a file the library refuses holds back no other) when the library is open;
// files it refuses stay kept, logged. `done` runs on the main queue with the
// number that joined.
void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(int joined)> done = {});

}  // namespace quorin
