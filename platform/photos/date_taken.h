// When a file says it was taken, for a change that adds it to the library
// as what it is (a kept capture, a recording saved late), so that the item
// takes its place among the others by that date and not by the day it was
// added.
#pragma once

#include <filesystem>
#include <optional>

namespace photos {

// A picture's DateTimeOriginal (with its fraction of a second), a movie's
// creation date; else the file's last modification. None when there is no
// file at `file`.
std::optional<double> dateTaken(const std::filesystem::path& file);

}  // namespace photos
