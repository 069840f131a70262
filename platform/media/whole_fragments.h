// Implementation detail: a movie in fragments (a recording's twin) whose
// writing stopped part-way through a fragment, because the storage filled
// or the process died, ends in bytes no index describes whole: a fragment's
// index without all of its samples, or a part of the index itself. What
// comes before that fragment is a whole movie. Readers read such a file up
// to there, and a recording that failed is cut back to there when it is
// kept. Only the file's top-level boxes are looked at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace media {

// The bytes of the file at `file` a reader reads: the whole file, or, for a
// movie in fragments that stops part-way through one, the bytes up to the
// end of its last whole fragment (or of its header, when no fragment is
// whole). None when the file cannot be read.
std::optional<std::uintmax_t> readableLength(const std::filesystem::path& file);

// Cuts a movie in fragments that stops part-way through one back to its
// last whole fragment; false when the file could not be read or cut.
bool cutToWholeFragments(const std::filesystem::path& file);

}  // namespace media
