// EditView: zooming the picture. Pinching scales the Metal view between 1
// and 20; a double tap steps the zoom up by 2 until 3 or more, then back to 1.
#include <algorithm>

#include "editor/edit_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/layout_constraint.h"

namespace quorin {

namespace {

constexpr double minimumZoom = 1;
constexpr double maximumZoom = 20;
// A double tap at this zoom or more goes back to 1, below it adds the step.
constexpr double zoomBackThreshold = 3;
constexpr double zoomStep = 2;
constexpr double zoomSeconds = 0.55;

}  // namespace

void EditView::setUpZoom() {
    if (!scrollView) return;
    scrollView->setMinimumZoomScale(minimumZoom);
    scrollView->setZoomScale(1);
    scrollView->setMaximumZoomScale(maximumZoom);
    scrollView->setDelegate(this);
    if (metalView && !imageViewTopConstraint) {
        using A = ui::LayoutAttribute;
        auto edge = [&](A attribute) {
            return ui::LayoutConstraint::make({metalView.get(), attribute}, ui::LayoutRelation::equal,
                                              {scrollView.get(), attribute});
        };
        imageViewTopConstraint = edge(A::top);
        imageViewBottomConstraint = edge(A::bottom);
        imageViewLeadingConstraint = edge(A::leading);
        imageViewTrailingConstraint = edge(A::trailing);
    }
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->numberOfTapsRequired = 2;
    tap->addAction([weak = ui::Weak<EditView>(this)](ui::GestureRecognizer&) {
        if (auto* self = weak.get()) self->doubleTapped();
    });
    scrollView->addGestureRecognizer(tap);
}

// The bottom menu hears as the same delegate: only the picture zooms.
ui::View* EditView::viewForZooming(ui::ScrollView& scroll) {
    return &scroll == scrollView.get() ? metalView.get() : nullptr;
}

void EditView::scrollViewDidZoom(ui::ScrollView& scroll) {
    if (&scroll == scrollView.get()) updateZoomConstraints(view().bounds().size);
}

void EditView::updateZoomConstraints(ui::Size size) {
    const ui::Rect frame = view().frame();
    const double vertical = std::max(0.0, (size.height - frame.height()) / 2);
    const double horizontal = std::max(0.0, (size.width - frame.width()) / 2);
    for (auto* c : {imageViewTopConstraint.get(), imageViewBottomConstraint.get()})
        if (c) c->setConstant(vertical);
    for (auto* c : {imageViewLeadingConstraint.get(), imageViewTrailingConstraint.get()})
        if (c) c->setConstant(horizontal);
    view().layoutIfNeeded();
}

void EditView::doubleTapped() { toggleZoom(); }

void EditView::toggleZoom() {
    if (!scrollView) return;
    const double zoom = scrollView->zoomScale();
    ui::animate(zoomSeconds, 0, ui::AnimationOptions::none, [weak = ui::Weak<EditView>(this), zoom] {
        auto* self = weak.get();
        if (!self || !self->scrollView) return;
        self->scrollView->setZoomScale(zoom >= zoomBackThreshold ? 1 : zoom + zoomStep);
        self->view().layoutIfNeeded();
    });
}

}  // namespace quorin
