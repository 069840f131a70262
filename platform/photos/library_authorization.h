// Implementation detail of photos: the user's answer to the access question.
// It lives in the catalogue (library_values) and, so that a catalogue
// rebuilt from the files cannot lose it, in a small file beside it
// ("Authorization"): a library that reads as never asked after a repair
// shows nothing, and one whose user said no must stay refused.
#pragma once

#include <optional>

#include "platform/photos/library_files.h"
#include "platform/photos/photos_types.h"
#include "platform/photos/sqlite_database.h"

namespace photos::detail {

// The answer the catalogue holds; none when it holds none or cannot be read.
std::optional<AuthorizationStatus> answerInCatalogue(Database& db);

// Stores the answer in the catalogue and beside it; false when the
// catalogue did not take it.
bool storeAnswer(Database& db, const LibraryFiles& files, AuthorizationStatus status);

// On opening: a catalogue without an answer (new, or rebuilt where its
// damaged predecessor's answer did not read back) takes the one kept beside
// it; a catalogue with an answer brings the file beside it in line.
void carryAnswerOver(Database& db, const LibraryFiles& files);

}  // namespace photos::detail
