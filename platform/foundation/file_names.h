// Names read from outside the code (a record, a plist, a caller's text)
// that are to name one entry of one folder.
#pragma once

#include <string_view>

namespace foundation {

// A name that stays inside one folder: not empty, not "." or "..", with no
// '/' and no NUL (which would end the name early where the system reads it).
bool isPlainFileName(std::string_view name);

}  // namespace foundation
