// The frame strip of the manual HDR bracket: three cells, one per bracket
// frame, each showing that frame's shutter value ("%.2f"). The cell that
// comes to rest under the middle is the frame the shutter and ISO rulers
// edit: with a delegate set, the strip publishes its row as
// runTimeValues.hdrBracketFrameIndex. The host writes the values and
// reloads.
#pragma once

#include <memory>
#include <string>

#include "pickers/video_format_bars.h"

namespace quorin {

// Adopted by the host panel; the strip calls nothing of it, a set delegate
// is only the condition under which the frame index is published.
class HdrModeSelectorDelegate {
public:
    virtual ~HdrModeSelectorDelegate() = default;
};

class HdrModeSelectorList : public TextSelectionBar {
public:
    HdrModeSelectorList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : TextSelectionBar(frame, layout) {}
    HdrModeSelectorList(PickerNibKey key, const ui::Rect& frame);

    // The host panel holds the strip; the strip does not hold the host.
    ui::Weak<HdrModeSelectorDelegate> selectDelegate;
    float shrt1val = 0, iso1val = 0;
    float shrt2val = 0, iso2val = 0;
    float shrt3val = 0, iso3val = 0;

protected:
    int rowCount() const override { return 3; }
    std::string tileText(int row) const override;
    void reportRow(int row) override;
};

}  // namespace quorin
