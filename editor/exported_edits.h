// The movies the video editor's exports put into the photo library, each
// noted with its video and its edit: one small file each in
// Documents/Exported Edits. A Save of an edit whose movie the library still
// holds exports nothing, also when the editor is opened again later.
#pragma once

#include <filesystem>
#include <string>

#include "editor/adjustment_model.h"

namespace quorin {

std::filesystem::path exportedEditsFolder();

// Notes that the library took `movieIdentifier`, the export of `edit`
// through the video `videoIdentifier`. False when it cannot be written (the
// next Save of that edit then exports it again).
bool noteExportedEdit(const std::string& videoIdentifier, const AdjustmentModelEncode& edit,
                      const std::string& movieIdentifier);

// The library holds a movie exported from `videoIdentifier` through an edit
// that draws as `edit` does. A note whose movie the library no longer holds
// goes; one that cannot be read is passed over, left for the launch.
bool libraryHoldsExportedEdit(const std::string& videoIdentifier, const AdjustmentModelEncode& edit);

// At launch: a note that cannot be read (not a small JSON object, a field
// missing or of the wrong kind, an edit that does not decode) is removed
// with a warning naming it. A note is written whole once its movie is in,
// so none is of work still running.
void tidyExportedEdits();

}  // namespace quorin
