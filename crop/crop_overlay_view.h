// The crop box's chrome: a 1-point white frame, eight corner bars just
// outside it, a grid of thirds (or ninths while turning) and a 2-point hint
// line along the edge the user holds. Plain subviews that the renderer
// draws; every frame change lays them out again.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "crop/crop_geometry.h"
#include "platform/ui/view.h"

namespace quorin {

class CropOverlayView : public ui::View {
public:
    // Raw value: lines in each direction.
    enum class GridLineNumberType { none = 0, crop = 2, rotate = 8 };
    static std::optional<GridLineNumberType> gridLineNumberTypeFromRaw(int raw);

    static constexpr double cropOverLayerCornerWidth = 20;
    static constexpr double borderThickness = 1;
    static constexpr double hineLineThickness = 2;

    explicit CropOverlayView(const ui::Rect& frame);
    // An overlay without its subviews (as made from an archive).
    struct Unbuilt {};
    explicit CropOverlayView(Unbuilt);

    ui::Color boarderNormalColor = ui::Color::white();
    ui::Color boarderHintColor = ui::Color::white();
    std::shared_ptr<ui::View> hintLine = ui::make<ui::View>();
    CropViewOverlayEdge tappedEdge = CropViewOverlayEdge::none;
    bool gridHidden = true;
    ui::Color gridColor = ui::Color::gray(0.8, 1);
    GridLineNumberType gridLineNumberType = GridLineNumberType::crop;
    std::vector<std::shared_ptr<ui::View>> horizontalGridLines;
    std::vector<std::shared_ptr<ui::View>> verticalGridLines;
    std::shared_ptr<ui::View> borderLine = ui::make<ui::View>();
    std::vector<std::shared_ptr<ui::View>> corner;

    void setFrame(const ui::Rect& frame) override;
    void didMoveToSuperview() override;

    void buildSubviews();
    void relayout();
    void layoutBorderLine();
    void layoutCorners();
    void rebuildHorizontalGridLines();
    void rebuildVerticalGridLines();
    void positionGridLines();
    // Shows or hides the lines; `gridHidden` stays as it is.
    void setGridVisibility(bool hidden);
    void highlightTouchedEdge(CropViewOverlayEdge edge);

private:
    void layoutAll(bool withHint);
    void rebuildGridLines(std::vector<std::shared_ptr<ui::View>>& lines);
};

}  // namespace quorin
