#include "library/recovered_movie_save.h"

#include <mutex>
#include <map>
#include <string>

#include "library/temporary_files.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/date_taken.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

using Done = std::function<void(std::optional<RecoveredSaveFailure>)>;

std::mutex copiesMutex;
std::map<std::filesystem::path, std::filesystem::path> copies;  // the whole copies of the saves under way, to their files

// Marks a whole copy as one under way for as long as it lives.
class CopyUnderWay {
public:
    CopyUnderWay(std::filesystem::path file, std::filesystem::path source) : file_(std::move(file)) {
        std::lock_guard lock(copiesMutex);
        copies.emplace(file_, std::move(source));
    }
    ~CopyUnderWay() {
        std::lock_guard lock(copiesMutex);
        copies.erase(file_);
    }
    CopyUnderWay(const CopyUnderWay&) = delete;
    CopyUnderWay& operator=(const CopyUnderWay&) = delete;

private:
    std::filesystem::path file_;
};

void finish(const Done& done, std::optional<RecoveredSaveFailure> failure, const std::string& detail = {}) {
    if (failure) foundation::error("Recovery: the movie was not saved: " + detail);
    dispatch::Queue::main().async([done, failure] { done(failure); });
}

// What a failed whole copy says of the file: that it is no movie, or that
// the copy could not be written.
RecoveredSaveFailure copyFailure(const media::Error& error) {
    switch (error.code) {
        case media::ErrorCode::fileNotFound:
        case media::ErrorCode::notMediaFile:
        case media::ErrorCode::damagedFile:
        case media::ErrorCode::unsupportedFileType:
        case media::ErrorCode::noSuchTrack:
            return RecoveredSaveFailure::notAMovie;
        default:
            return RecoveredSaveFailure::notCopied;
    }
}

void addWholeMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& whole,
                   std::optional<double> recorded, Done done) {
    library->performChanges(
        [whole, recorded](photos::ChangeTransaction& changes) {
            photos::ResourceCreationOptions options;
            options.shouldMoveFile = true;
            auto& request = changes.creationRequestForAsset();
            request.addResource(photos::ResourceType::video, whole, options);
            request.creationDate = recorded;
        },
        [whole, done](bool success, const std::optional<photos::PhotosError>& error) {
            if (success) return finish(done, std::nullopt);
            // A refused copy is only ours: it goes.
            std::error_code ignored;
            std::filesystem::remove(whole, ignored);
            finish(done, RecoveredSaveFailure::refused,
                   error ? photos::describe(*error) : std::string("the library did not take the movie"));
        });
}

}  // namespace

void saveRecoveredMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& file, Done done) {
    // The copy is read and written off the main queue: a long movie takes a while.
    static dispatch::Queue copying("recovered movie copy");
    copying.async([library = std::move(library), file, done = std::move(done)] {
        // Dated when it was recorded: the copy is new, the leftover is not.
        const auto recorded = photos::dateTaken(file);
        const auto whole = freshTemporaryFile("recovered", ".mov");
        // Under way until the end has been told.
        auto underWay = std::make_shared<CopyUnderWay>(whole, file);
        Done told = [done, underWay](std::optional<RecoveredSaveFailure> failure) { done(failure); };
        if (auto error = media::rewriteMovieWhole(file, whole))
            return finish(told, copyFailure(*error), error->description());
        library->requestAuthorization([library, whole, recorded, done = told](photos::AuthorizationStatus status) {
            if (status == photos::AuthorizationStatus::authorized) return addWholeMovie(library, whole, recorded, done);
            std::error_code ignored;
            std::filesystem::remove(whole, ignored);
            finish(done, RecoveredSaveFailure::noAccess, "photo library access was not granted");
        });
    });
}

bool isRecoveredMovieCopy(const std::filesystem::path& file) {
    std::lock_guard lock(copiesMutex);
    return copies.count(file) > 0;
}

void removeRecoveredMovieCopy(const std::filesystem::path& file) {
    std::lock_guard lock(copiesMutex);
    for (const auto& [whole, source] : copies)
        if (source == file) {
            std::error_code ignored;
            std::filesystem::remove(whole, ignored);
        }
}

}  // namespace quorin
