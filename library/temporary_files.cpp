#include "library/temporary_files.h"

#include <random>
#include <system_error>

#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"

namespace quorin {

void removeFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    foundation::debug("about to delete " + name);
    std::error_code error;
    // remove() takes a link away itself, never what it points to.
    if (std::filesystem::remove(file, error))
        foundation::debug("deleted " + name);
    else
        foundation::warning("Could not remove file at url: " + name);
}

std::filesystem::path freshTemporaryFile(const std::string& prefix, const std::string& extension) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 5999);
    auto folder = foundation::temporaryFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto path = folder / (prefix + std::to_string(number(random)) + extension);
    // Only an older file of the drawn name goes; a free name has nothing to remove.
    if (std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found) removeFile(path);
    return path;
}

}  // namespace quorin
