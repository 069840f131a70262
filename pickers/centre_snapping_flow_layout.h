// The centre-snapping flow layouts of the picker family: horizontal strips
// whose scrolls come to rest with one item exactly on the vertical centre
// line, so that the item in the middle is the chosen one.
//
// Each preparation makes the layout's own item size current and sets the
// left and right section insets to half of (strip width - item width), so
// that the first and the last item can reach the centre. A release heads
// for the item whose centre lies nearest the proposed centre line (the
// earlier item on a tie); the vertical offset stays as proposed. Lists that
// answer with wider cells than the layout's item size (45-point cells on a
// 35-point layout) still rest centred: the insets follow the layout's own
// size, the snapping the cells' real centres.
#pragma once

#include "platform/ui/flow_layout.h"

namespace quorin {

class CentreSnappingFlowLayout : public ui::FlowLayout {
public:
    // Item size, line spacing and section insets as made; inter-item spacing 0.
    CentreSnappingFlowLayout(ui::Size itemSize, double lineSpacing, ui::EdgeInsets sectionInset);

    void prepare() override;
    ui::Point targetContentOffset(ui::Point proposed, ui::Point velocity) const override;

    // What the whole-item mode does with a row short enough to fit the strip.
    enum class FittingRow {
        // Sized into slots like a longer row, so that any item can still be
        // scrolled onto the centre line and chosen there.
        snaps,
        // Centred as a whole and still: for a host whose items choose by tap.
        staysStill,
    };
    // Turns on the whole-item mode (below), off until a host asks, from
    // `itemSize` rather than the layout's own size.
    void showWholeItems(ui::Size itemSize, FittingRow fittingRow);
    bool showsWholeItems() const { return wholeItems_; }

private:
    ui::Size ownItemSize_;
    // A strip that never cuts an item at its edges when at rest: its items
    // are resized (to the nearest odd count across) so that the centred item
    // and its neighbours fill the strip exactly; a row that fits may instead
    // stay still, centred as a whole.
    bool wholeItems_ = false;
    FittingRow fittingRow_ = FittingRow::snaps;
    void fitWholeItems(double stripWidth, double spacing);
};

// The codec lists' layout (150 x 50 items), also the language list's.
class CodecTypeListFlowLayoutHoeizontal : public CentreSnappingFlowLayout {
public:
    CodecTypeListFlowLayoutHoeizontal() : CentreSnappingFlowLayout({150, 50}, 5, ui::EdgeInsets::all(5)) {}
};

}  // namespace quorin
