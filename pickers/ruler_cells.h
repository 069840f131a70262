// The cells of the rulers and of the white-balance preset strip, built by
// their nibs ("RulerCell", "HRulerCell", "WbRulerCell"): a value label over
// a tick, or a preset icon over a background. The lists set the texts,
// colours and images; the nibs set everything else.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class RulerCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "RulerCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> cellLabel;
    ui::Weak<ui::ImageView> cellBar;
};

// The same cell with a shorter tick, for the brightness ruler.
class HRulerCell : public RulerCell {
public:
    static constexpr const char* nibName = "HRulerCell";
    using RulerCell::RulerCell;
};

class WbRulerCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "WbRulerCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::ImageView> cellBg;
    ui::Weak<ui::ImageView> wbType;
};

// Animates (0.5 s) `view` to a quarter turn in landscape, upright otherwise.
void turnForLandscape(ui::View& view, bool landscape);

// The quarter turn landscape takes: clockwise (pi / 2, the phone turned to
// the left, the default) or anticlockwise (-pi / 2, turned to the right).
// The host sets it before it tells its pickers and panels to lay out for
// landscape; they all turn their labels and buttons by it.
void setLandscapeTurn(double radians);
double landscapeTurn();

// The item whose frame holds the middle of the visible rectangle; none over
// a gap or outside every item.
std::optional<int> itemUnderCentre(ui::CollectionView& list);

// Registers the cell nibs and the nibs of every ruler (once; later calls do
// nothing). Hosts call it before they load a nib that holds a ruler.
void registerPickerNibs();

// Stops the program after writing `message`: for the ways of making a
// picker that are programming errors.
[[noreturn]] void stopProgram(const std::string& message);

}  // namespace quorin
