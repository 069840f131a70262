// Implementation detail of photos: finishing or undoing what processes that
// died mid-change left behind, and checking that catalogue and files agree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/photos/library_state.h"

namespace photos::detail {

// Run when a library opens, inside one write transaction: finishes the file
// moves of changes that committed, removes staged files of changes that did
// not, files no catalogue row names, and rows whose file is gone.
std::optional<PhotosError> sweep(PhotoLibrary::State& state);

// What is out of place, one line each; empty when all agrees.
std::vector<std::string> findInconsistencies(PhotoLibrary::State& state);

}  // namespace photos::detail
