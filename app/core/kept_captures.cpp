#include "app/core/kept_captures.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& file) {
    auto extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension;
}

bool isMovie(const fs::path& file) {
    auto e = lowerExtension(file);
    return e == ".mov" || e == ".mp4" || e == ".m4v";
}

bool isPicture(const fs::path& file) {
    auto e = lowerExtension(file);
    return e == ".jpg" || e == ".jpeg" || e == ".heic" || e == ".heif" || e == ".dng" || e == ".tif" || e == ".tiff" ||
           e == ".png";
}

}  // namespace

fs::path keptCapturesFolder() { return foundation::documentsFolder() / "Kept Captures"; }

std::vector<fs::path> keptCaptures() {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(keptCapturesFolder(), ec)) {
        std::error_code ignored;
        if (entry.symlink_status(ignored).type() != fs::file_type::regular) continue;
        if (isMovie(entry.path()) || isPicture(entry.path()))
            found.emplace_back(entry.last_write_time(ignored), entry.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> files;
    for (auto& [time, path] : found) files.push_back(std::move(path));
    return files;
}

void joinKeptCaptures(const std::shared_ptr<photos::PhotoLibrary>& library, std::function<void(int joined)> done) {
    auto files = keptCaptures();
    if (!library || library->openError() || files.empty()) {
        if (done) dispatch::Queue::main().async([done] { done(0); });
        return;
    }
    auto joined = std::make_shared<std::atomic<int>>(0);
    auto left = std::make_shared<std::atomic<std::size_t>>(files.size());
    for (const auto& file : files) {
        auto type = isMovie(file) ? photos::ResourceType::video : photos::ResourceType::photo;
        library->performChanges(
            [file, type](photos::ChangeTransaction& t) {
                photos::ResourceCreationOptions moved;
                moved.shouldMoveFile = true;
                t.creationRequestForAsset().addResource(type, file, moved);
            },
            [file, joined, left, done](bool success, const std::optional<photos::PhotosError>& error) {
                if (success) {
                    ++*joined;
                    foundation::print("Kept capture joined the library: " + file.filename().string());
                } else {
                    foundation::print("Kept capture still kept (" + (error ? photos::describe(*error) : std::string()) +
                                      "): " + file.string());
                }
                if (--*left == 0 && done) dispatch::Queue::main().async([done, n = joined->load()] { done(n); });
            });
    }
}

}  // namespace quorin
