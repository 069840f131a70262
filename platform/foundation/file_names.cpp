/*
 * Checks a name by its text alone, without asking the file system whether it exists.
 */
#include "platform/foundation/file_names.h"

namespace foundation {

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace foundation
