// What a run added to the photo library, for the person who ran it: one
// line per file of each item added or changed since a point in the
// library's change log (kind, size, format or codecs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// The library's latest change so far (0 for a new library).
std::int64_t latestLibraryChange(photos::PhotoLibrary& library);

// "Added to the library:" then a line per file of the items inserted or
// updated after `sinceChange`, e.g.
//   "  photo  IMG_0001.JPG  1.4 MB  public.jpeg 4032 x 3024"
//   "  video  IMG_0002.MOV  3.1 MB  h264 1920 x 1080 + aac, 3.0 s, 90 frames"
// Only a heading and "  nothing" when none was.
std::vector<std::string> describeLibraryAdditions(photos::PhotoLibrary& library, std::int64_t sinceChange);

}  // namespace quorin
