#include "library/recovered_movie_save.h"

#include "library/temporary_files.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

using Done = std::function<void(std::optional<std::string>)>;

void finish(const Done& done, std::optional<std::string> failure) {
    if (failure) foundation::error("Recovery: the movie was not saved: " + *failure);
    dispatch::Queue::main().async([done, failure] { done(failure); });
}

void addWholeMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& whole, Done done) {
    library->performChanges(
        [whole](photos::ChangeTransaction& changes) {
            photos::ResourceCreationOptions options;
            options.shouldMoveFile = true;
            changes.creationRequestForAsset().addResource(photos::ResourceType::video, whole, options);
        },
        [whole, done](bool success, const std::optional<photos::PhotosError>& error) {
            // A refused copy is only ours: it goes.
            if (!success) {
                std::error_code ignored;
                std::filesystem::remove(whole, ignored);
            }
            finish(done, success ? std::nullopt
                                 : std::optional<std::string>(error ? photos::describeKind(*error)
                                                                    : std::string("The library did not take the movie")));
        });
}

}  // namespace

void saveRecoveredMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& file, Done done) {
    // The copy is read and written off the main queue: a long movie takes a while.
    static dispatch::Queue copying("recovered movie copy");
    copying.async([library = std::move(library), file, done = std::move(done)] {
        const auto whole = freshTemporaryFile("recovered", ".mov");
        if (auto error = media::rewriteMovieWhole(file, whole)) return finish(done, error->description());
        library->requestAuthorization([library, whole, done](photos::AuthorizationStatus status) {
            if (status == photos::AuthorizationStatus::authorized) return addWholeMovie(library, whole, done);
            std::error_code ignored;
            std::filesystem::remove(whole, ignored);
            finish(done, std::string("Photo library access was not granted"));
        });
    });
}

}  // namespace quorin
