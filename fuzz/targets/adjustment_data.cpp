// Adjustment data read back from the library (the editor's model, the crop
// record alone, the library's selection sections).
#include <string_view>

#include "editor/adjustment_model.h"
#include "fuzz/fuzz_target.h"

QUORIN_FUZZ_TARGET(adjustment_data) {
    quorin::fuzz::scratchFolder();
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // What the strict reader accepts writes again and reads back the same.
    if (auto model = quorin::decodeAdjustmentModel(text)) {
        auto written = quorin::encodeAdjustmentModel(*model);
        if (!written) quorin::fuzz::fail("an accepted model does not write: " + written.error().description());
        auto again = quorin::decodeAdjustmentModel(*written);
        if (!again || *again != *model) quorin::fuzz::fail("a written model does not read back the same");
        if (model->selectedFilterId < -1 || model->selectedFilterId > quorin::lastEditorFilterIndex)
            quorin::fuzz::fail("a read filter index is outside the editor's list");
    }
    (void)quorin::decodeCropInfos(text);
    (void)quorin::decodeAdjustmentModelCrop(text);
    if (auto section = quorin::decodeSelectedSection(text)) {
        auto written = quorin::encodeSelectedSection(*section);
        if (!written) quorin::fuzz::fail("an accepted selection section does not write");
        auto again = quorin::decodeSelectedSection(*written);
        if (!again || *again != *section) quorin::fuzz::fail("a selection section does not read back the same");
    }
}
