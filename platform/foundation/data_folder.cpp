/*
 * Keeps one root path behind a mutex, picks it from the environment when first asked, and derives
 * the sub-folders from it at each call. A root set before the first read keeps the environment
 * from being consulted.
 */
#include "platform/foundation/data_folder.h"

#include <cstdlib>
#include <mutex>

namespace foundation {

namespace {
std::mutex mutex;
std::filesystem::path root;

std::filesystem::path defaultRoot() {
    // A variable set to empty text counts as unset and falls through to the next choice.
    if (const char* dir = std::getenv("QUORIN_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quorin";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "quorin";
    return std::filesystem::temp_directory_path() / "quorin";
}

std::filesystem::path sub(const char* name) {
    auto path = dataFolder() / name;
    std::error_code ec;
    // An existing folder is no error. A failure is not reported: the path comes back either way.
    std::filesystem::create_directories(path, ec);
    return path;
}
}  // namespace

std::filesystem::path dataFolder() {
    std::lock_guard lock(mutex);
    if (root.empty()) root = defaultRoot();
    return root;
}

void setDataFolder(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    // An empty path makes the next dataFolder call choose the default again.
    root = path;
}

std::filesystem::path documentsFolder() { return sub("Documents"); }
std::filesystem::path temporaryFolder() { return sub("tmp"); }
std::filesystem::path libraryFolder() { return sub("Library"); }

}  // namespace foundation
