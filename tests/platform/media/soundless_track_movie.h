// A movie whose sound track holds no sample at all: the header of a
// recording written for fragments names the track, but the microphone never
// gave it anything. Written with the demuxing library, as no writer of ours
// leaves such a track.
#pragma once

#include <filesystem>

namespace mediatest {

// Copies the picture of the movie at `source` to `path` as a fragmented
// movie with a second, empty sound track; false when it cannot.
bool copyWithEmptySoundTrack(const std::filesystem::path& source, const std::filesystem::path& path);

}  // namespace mediatest
