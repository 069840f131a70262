// Saving a movie Recovery lists to the photo library. A recording a crash
// cut short is a file in fragments whose length no whole index states, so
// it is first copied whole (its samples as they are) into a temporary
// movie, which the library then takes as a new movie.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace photos {
class PhotoLibrary;
}

namespace quorin {

// Adds the movie at `file` to `library`; `done` runs on the main queue with
// none once the library holds it, or with why it does not. `file` itself is
// left where it is either way, and the temporary copy never stays behind.
void saveRecoveredMovie(std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& file,
                        std::function<void(std::optional<std::string> failure)> done);

}  // namespace quorin
