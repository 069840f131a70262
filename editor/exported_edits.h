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
// goes; one that cannot be read is passed over and left alone.
bool libraryHoldsExportedEdit(const std::string& videoIdentifier, const AdjustmentModelEncode& edit);

}  // namespace quorin
