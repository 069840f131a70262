/*
 * A page showing one photo that zooms by pinch or double tap. awakeFromNib makes the cell its
 * scroll view's delegate, so each zoom step comes back to scrollViewDidZoom, which keeps the
 * picture centred. prepareForReuse undoes zoom and pictures before the cell serves another item.
 */
#include "library/photos_cell.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

void PhotosCell::awakeFromNib() {
    auto* scroll = scrollView.get();
    if (!scroll) return;
    scroll->setMinimumZoomScale(1);
    scroll->setZoomScale(1);
    scroll->setMaximumZoomScale(10);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>();
    doubleTap->numberOfTapsRequired = 2;
    doubleTap->addAction([this](ui::GestureRecognizer&) { doubleTapped(); });
    scroll->addGestureRecognizer(doubleTap);
    scroll->setDelegate(this);
}

void PhotosCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    // Without this the next item would open at the zoom the last one was left at.
    if (auto* scroll = scrollView.get()) scroll->setZoomScale(1);
    if (auto* view = filteredImageView.get()) view->setImage(std::nullopt);
    if (auto* view = livePreview.get()) view->setLivePhoto(std::nullopt);
}

void PhotosCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    placePlayButton();
}

void PhotosCell::placePlayButton() {
    auto* play = playButton.get();
    if (!play) return;
    const ui::Rect page = contentView().bounds();
    // On a page 800 high starting at 0, the button's centre sits at 576.
    play->setCenter({page.midX(), page.minY() + page.height() * 0.72});
}

// From 1 a double tap goes to 3, and the next returns to 1; a pinched 2.5 goes to 4.5. Results
// stay below 5, within the maximum of 10.
double PhotosCell::zoomAfterDoubleTap(double zoom) { return zoom >= 3 ? 1 : zoom + 2; }

void PhotosCell::doubleTapped() {
    auto* scroll = scrollView.get();
    if (!scroll) return;
    double target = zoomAfterDoubleTap(scroll->zoomScale());
    ui::Weak<PhotosCell> self(this);
    ui::animate(0.55, 0, ui::AnimationOptions::none, [self, target] {
        auto* cell = self.get();
        if (!cell) return;
        if (auto* s = cell->scrollView.get()) s->setZoomScale(target);
        cell->layoutIfNeeded();
    });
}

ui::View* PhotosCell::viewForZooming(ui::ScrollView&) { return filteredImageView.get(); }

void PhotosCell::scrollViewDidZoom(ui::ScrollView& scroll) {
    const ui::Size content = scroll.contentSize();
    // Half the spare space goes on each side: content 300 high in bounds of 800 gets 250 above and
    // below. Content larger than the bounds would give a negative inset, so it is held at 0.
    const double vertical = std::max(0.0, (scroll.bounds().height() - content.height) / 2);
    const double horizontal = std::max(0.0, (scroll.bounds().width() - content.width) / 2);
    scroll.setContentInset({vertical, horizontal, vertical, horizontal});
    layoutIfNeeded();
}

}  // namespace quorin
