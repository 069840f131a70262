/*
 * Builds the crop box's decorations as subviews and places them from the current bounds.
 * buildSubviews creates them without positions; setFrame, relayout and didMoveToSuperview then
 * lead to layoutAll, which places border, corners and grid. highlightTouchedEdge remembers the
 * held edge in tappedEdge, and layoutAll calls it again after frame changes so that the hint line
 * follows the box.
 */
#include "crop/crop_overlay_view.h"

#include "platform/ui/animation.h"

namespace quorin {

namespace {
// Parts the grid divides the box into, by type.
int gridDivisions(CropOverlayView::GridLineNumberType type) {
    // One part more than there are lines: two lines make thirds, eight make ninths.
    switch (type) {
    case CropOverlayView::GridLineNumberType::crop: return 3;
    case CropOverlayView::GridLineNumberType::rotate: return 9;
    case CropOverlayView::GridLineNumberType::none: return 1;
    }
    return 1;
}
}  // namespace

// Only the declared values pass: 2 gives `crop`, while 5 gives nullopt.
std::optional<CropOverlayView::GridLineNumberType> CropOverlayView::gridLineNumberTypeFromRaw(int raw) {
    for (auto type : {GridLineNumberType::none, GridLineNumberType::crop, GridLineNumberType::rotate}) {
        if (static_cast<int>(type) == raw) return type;
    }
    return std::nullopt;
}

// Leaves `corner` empty, which makes layoutAll do nothing until buildSubviews has run.
CropOverlayView::CropOverlayView(Unbuilt) : View(ui::Rect{}) {}

CropOverlayView::CropOverlayView(const ui::Rect& frame) : View(frame) {
    // The border and the corner bars lie outside the bounds and would be cut off by clipping.
    setClipsToBounds(false);
    buildSubviews();
}

void CropOverlayView::buildSubviews() {
    borderLine->setBackgroundColor(ui::Color::white());
    borderLine->setBackgroundColor(ui::Color::clear());
    borderLine->layer().setBorderWidth(borderThickness);
    borderLine->layer().setBorderColor(boarderNormalColor);
    addSubview(borderLine);
    for (int i = 0; i < 8; ++i) {
        auto bar = ui::make<ui::View>();
        bar->setBackgroundColor(ui::Color::white());
        addSubview(bar);
        corner.push_back(bar);
    }
    rebuildVerticalGridLines();
    rebuildHorizontalGridLines();
    // Only coloured here; highlightTouchedEdge adds it to the view when an edge is held.
    hintLine->setBackgroundColor(boarderHintColor);
}

void CropOverlayView::setFrame(const ui::Rect& frame) {
    View::setFrame(frame);
    layoutAll(true);
}

void CropOverlayView::didMoveToSuperview() {
    View::didMoveToSuperview();
    layoutAll(false);
}

void CropOverlayView::relayout() { layoutAll(true); }

void CropOverlayView::layoutAll(bool withHint) {
    // An empty `corner` means that the subviews have not been built yet.
    if (corner.empty()) return;
    if (!bounds().isEmpty()) {
        layoutBorderLine();
        layoutCorners();
        positionGridLines();
        for (auto* lines : {&horizontalGridLines, &verticalGridLines})
            for (auto& line : *lines) line->setAlpha(gridHidden ? 0 : 1);
    }
    // With an edge remembered, this also rebuilds the grid as thirds and shows it.
    if (withHint) highlightTouchedEdge(tappedEdge);
}

void CropOverlayView::layoutBorderLine() {
    const ui::Rect b = bounds();
    // One point larger on each side, so the border, drawn inside its own frame, lies just outside
    // the box: 100 x 50 gives a 102 x 52 frame at (-1, -1).
    borderLine->setFrame({-1, -1, b.width() + 2, b.height() + 2});
    borderLine->setBackgroundColor(ui::Color::clear());
    borderLine->layer().setBorderWidth(borderThickness);
    borderLine->layer().setBorderColor(boarderNormalColor);
}

void CropOverlayView::layoutCorners() {
    const double W = bounds().width(), H = bounds().height();
    // Clockwise from the top left, an upright bar and then a level one for each corner, 3 points
    // thick and 20 long. At W = 100 the top right level bar runs from 83 to 103, flush with the
    // outer side of the upright bar at 100 to 103.
    const ui::Rect frames[8] = {
        {-3, -3, 3, 20},     {-3, -3, 20, 3},     {W, -3, 3, 20},  {W - 17, -3, 20, 3},
        {W, H - 17, 3, 20},  {W - 17, H, 20, 3},  {-3, H - 17, 3, 20}, {-3, H, 20, 3},
    };
    for (std::size_t i = 0; i < corner.size() && i < 8; ++i) corner[i]->setFrame(frames[i]);
}

void CropOverlayView::rebuildGridLines(std::vector<std::shared_ptr<ui::View>>& lines) {
    for (auto& line : lines) line->removeFromSuperview();
    lines.clear();
    // The enum's raw value is the line count, so `none` creates no lines. New lines have an empty
    // frame until positionGridLines runs.
    for (int i = 0; i < static_cast<int>(gridLineNumberType); ++i) {
        auto line = ui::make<ui::View>(ui::Rect{});
        line->setBackgroundColor(ui::Color::white());
        addSubview(line);
        line->setBackgroundColor(gridColor);
        lines.push_back(line);
    }
}

void CropOverlayView::rebuildHorizontalGridLines() { rebuildGridLines(horizontalGridLines); }
void CropOverlayView::rebuildVerticalGridLines() { rebuildGridLines(verticalGridLines); }

void CropOverlayView::positionGridLines() {
    if (gridLineNumberType == GridLineNumberType::none) return;
    // A 300-point side in thirds gets its lines at 100 and 200; the outer edges are left to the
    // border.
    const double d = gridDivisions(gridLineNumberType);
    const double W = frame().width(), H = frame().height();
    for (std::size_t i = 0; i < horizontalGridLines.size(); ++i)
        horizontalGridLines[i]->setFrame({0, H * double(i + 1) / d, W, 1});
    for (std::size_t i = 0; i < verticalGridLines.size(); ++i)
        verticalGridLines[i]->setFrame({W * double(i + 1) / d, 0, 1, H});
}

// Lasts until the next layoutAll on non-empty bounds, which sets the alphas from `gridHidden`
// again.
void CropOverlayView::setGridVisibility(bool hidden) {
    for (auto* lines : {&horizontalGridLines, &verticalGridLines})
        for (auto& line : *lines) line->setAlpha(hidden ? 0 : 1);
}

void CropOverlayView::highlightTouchedEdge(CropViewOverlayEdge edge) {
    // Lets layoutAll call this unconditionally, even when no edge was ever held.
    if (edge == CropViewOverlayEdge::none) return;
    tappedEdge = edge;
    gridHidden = false;
    ui::animate(0.2, [this] { setGridVisibility(false); });
    gridLineNumberType = GridLineNumberType::crop;
    rebuildVerticalGridLines();
    rebuildHorizontalGridLines();
    positionGridLines();
    if (!hintLine->superview()) addSubview(hintLine);
    // Measured from the border's frame, so layoutBorderLine has to run first. For a box 100 wide
    // the border ends at 101 and the right hint covers 99 to 101.
    const ui::Rect B = borderLine->frame();
    const double t = hineLineThickness;
    switch (edge) {
    case CropViewOverlayEdge::top: hintLine->setFrame({B.minX(), B.minY(), B.width(), t}); break;
    case CropViewOverlayEdge::right: hintLine->setFrame({B.maxX() - t, B.minY(), t, B.height()}); break;
    case CropViewOverlayEdge::bottom: hintLine->setFrame({B.minX(), B.maxY() - t, B.width(), t}); break;
    case CropViewOverlayEdge::left: hintLine->setFrame({B.minX(), B.minY(), t, B.height()}); break;
    // The remaining values are not one of the four sides and get no hint line.
    default: hintLine->removeFromSuperview(); break;
    }
}

}  // namespace quorin
