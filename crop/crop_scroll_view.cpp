/*
 * Sets up a scroll view that bounces on both axes and zooms from 1 to maximumZoom, does the offset
 * arithmetic for it, and supplies the view holding the picture. Touches run the matching callback
 * first and then go on to the base scroll view, so an owner can react before scrolling does. The
 * picture's image view is made on first use and refitted at each layout.
 */
#include "crop/crop_scroll_view.h"

#include <algorithm>

namespace quorin {

CropScrollView::CropScrollView(const ui::Rect& frame) : ui::ScrollView(frame) {
    bounces = true;
    alwaysBounceHorizontal = true;
    alwaysBounceVertical = true;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setMinimumZoomScale(1);
    setMaximumZoomScale(maximumZoom);
    setClipsToBounds(false);
    setContentSize(bounds().size);
}

// The far-edge test comes last and wins over the zero limit: content 300 wide in bounds of 200
// pulls an offset of 150 back to 100, while content 100 wide gives -100.
void CropScrollView::clampContentOffset() {
    ui::Point offset = contentOffset();
    offset.x = std::max(offset.x, 0.0);
    offset.y = std::max(offset.y, 0.0);
    const ui::Size content = contentSize(), size = bounds().size;
    if (size.height >= content.height - offset.y) offset.y = content.height - size.height;
    if (content.width - offset.x <= size.width) offset.x = content.width - size.width;
    setContentOffset(offset);
}

void CropScrollView::resizeKeepingCenter(double width, double height) {
    // Read before setBounds, whose zero origin would replace the offset. Going from 200 to 300
    // wide, offset 80 becomes 30, so content point 180 stays in the middle.
    const ui::Point centre = center(), offset = contentOffset();
    const ui::Size old = bounds().size;
    setBounds({0, 0, width, height});
    setContentOffset({offset.x + (old.width - width) / 2, offset.y + (old.height - height) / 2});
    setCenter(centre);
}

void CropScrollView::touchesBegan(const ui::Touches& touches, const ui::Event& event) {
    touchesBeganCallback();
    ui::ScrollView::touchesBegan(touches, event);
}

void CropScrollView::touchesEnded(const ui::Touches& touches, const ui::Event& event) {
    touchesEndedCallback();
    ui::ScrollView::touchesEnded(touches, event);
}

void CropScrollView::touchesCancelled(const ui::Touches& touches, const ui::Event& event) {
    touchesCancelledCallback();
    ui::ScrollView::touchesCancelled(touches, event);
}

ImageContainer::ImageContainer() : ui::View(ui::Rect{}) {}

ui::ImageView& ImageContainer::imageView() {
    if (!imageView_) {
        imageView_ = ui::make<ui::ImageView>(bounds());
        imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
        addSubview(imageView_);
    }
    return *imageView_;
}

void ImageContainer::layoutSubviews() {
    ui::View::layoutSubviews();
    imageView().setFrame(bounds());
}

}  // namespace quorin
