/*
 * Tries a file's recorded date as a photo, then as a video, before its modification time.
 */
#include "platform/photos/date_taken.h"

#include <sys/stat.h>

#include "platform/photos/resource_inspection.h"

namespace photos {

std::optional<double> dateTaken(const std::filesystem::path& file) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes; a directory gives none.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    for (ResourceType kind : {ResourceType::photo, ResourceType::video})
        if (auto content = detail::inspect(file, kind); content && content->recordedDate) return content->recordedDate;
    // 10 s and 500000000 ns give 10.5.
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

}  // namespace photos
