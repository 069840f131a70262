// Saving a movie Recovery lists to the photo library. A recording a crash
// cut short is a file in fragments whose length no whole index states, so
// it is first copied whole (its samples as they are) into a temporary
// movie, which the library then takes as a new movie, dated when it was
// recorded.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// Why a movie did not reach the library.
enum class RecoveredSaveFailure {
    notAMovie,  // the file holds no movie that reads
    notCopied,  // its whole copy could not be written (no space, a write error)
    noAccess,   // the library's access was not granted
    refused,    // the library did not take the copy
};

// Adds the movie at `file` to `library`; `done` runs on the main queue with
// none once the library holds it, or with why it does not (the detail is
// logged). `file` itself is left where it is either way, and the temporary
// copy never stays behind.
void saveRecoveredMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& file,
                        std::function<void(std::optional<RecoveredSaveFailure> failure)> done);

// Whether `file` is the whole copy of a save under way (a temporary movie
// that is no leftover while it lasts).
bool isRecoveredMovieCopy(const std::filesystem::path& file);

// Removes the whole copy a save of `file` has written so far, for a quit
// that cannot wait for the save: the leftover itself stays where Recovery
// lists it, and no second copy of it is left behind.
void removeRecoveredMovieCopy(const std::filesystem::path& file);

}  // namespace quorin
