// The guide overlays clip themselves, each time they are drawn, to what the
// views above them leave free. A view covers when it shows something: a
// background colour, an image, a text; plain containers let the grid
// through, and the other guide overlay never hides this one.
#include "camera_screen/grid_overlay_view.h"

#include "platform/ui/button.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/label.h"
#include "platform/ui/path.h"

namespace quorin {

namespace {

// Below this alpha a view or a fill counts as not shown.
constexpr double shownAlpha = 0.01;

bool showsSomething(const ui::View& view) {
    if (auto colour = view.backgroundColor(); colour && colour->alpha > shownAlpha) return true;
    if (auto* image = dynamic_cast<const ui::ImageView*>(&view)) return image->currentImage().has_value();
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text() && !label->text()->empty();
    if (auto* button = dynamic_cast<const ui::Button*>(&view)) return button->currentBackgroundImage().has_value();
    return false;
}

// `r` less `hole`: up to four disjoint pieces.
void subtract(const ui::Rect& r, const ui::Rect& hole, std::vector<ui::Rect>& out) {
    auto cut = r.intersection(hole);
    if (!cut || cut->width() <= 0 || cut->height() <= 0) {
        out.push_back(r);
        return;
    }
    const ui::Rect pieces[] = {
        {r.minX(), r.minY(), r.width(), cut->minY() - r.minY()},                    // above
        {r.minX(), cut->maxY(), r.width(), r.maxY() - cut->maxY()},                 // below
        {r.minX(), cut->minY(), cut->minX() - r.minX(), cut->height()},             // left
        {cut->maxX(), cut->minY(), r.maxX() - cut->maxX(), cut->height()}};         // right
    for (const auto& piece : pieces)
        if (piece.width() > 0 && piece.height() > 0) out.push_back(piece);
}

// Walks the tree in drawing order; once `self` has been passed, every view
// that shows something cuts its rectangle (clipped by its clipping
// ancestors, in window coordinates) out of `free`.
struct CoverWalk {
    const ui::View* self;
    std::vector<ui::Rect>& free;
    bool passed = false;

    void visit(const ui::View& view, const ui::Rect& clip) {
        if (&view == self) {
            passed = true;
            return;  // what this view holds is its own
        }
        if (view.isHidden() || view.alpha() <= shownAlpha) return;
        const ui::Rect area = view.convertRect(view.bounds(), nullptr);
        auto shown = area.intersection(clip);
        if (passed && shown && !dynamic_cast<const GridOverlayView*>(&view) && showsSomething(view)) cut(*shown);
        const ui::Rect inner = view.clipsToBounds() ? shown.value_or(ui::Rect{}) : clip;
        if (view.clipsToBounds() && !shown) return;
        for (const auto& child : view.subviews()) visit(*child, inner);
    }
    void cut(const ui::Rect& hole) {
        std::vector<ui::Rect> pieces;
        for (const auto& r : free) subtract(r, hole, pieces);
        free.swap(pieces);
    }
};

}  // namespace

std::vector<ui::Rect> GridOverlayView::uncoveredArea() const {
    const ui::View* root = this;
    while (root->superview()) root = root->superview();
    std::vector<ui::Rect> free{convertRect(bounds(), nullptr)};
    CoverWalk walk{this, free};
    walk.visit(*root, root->convertRect(root->bounds(), nullptr));
    for (auto& r : free) r = convertRectFrom(r, nullptr);
    return free;
}

void GridOverlayView::draw(ui::DrawingContext& context, const ui::Rect& rect) const {
    const auto free = uncoveredArea();
    if (free.empty()) return;
    ui::Path area;
    for (const auto& r : free) area.append(ui::Path::rect(r));
    context.saveState();
    context.clip(area);
    ui::ImageView::draw(context, rect);
    context.restoreState();
}

}  // namespace quorin
