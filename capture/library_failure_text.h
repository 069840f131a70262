// The kind of a photo library failure as the user reads it, in the
// interface language: the reason shown after "could not save" messages (the
// library's own text, in English, goes to the log only).
#pragma once

#include <string>

#include "platform/photos/photos_types.h"

namespace quorin {

std::string libraryFailureText(photos::ErrorCode code);

// What the user reads of a photo the library refused: that it could not
// be saved, and why.
std::string photoRefusalText(photos::ErrorCode code);

}  // namespace quorin
