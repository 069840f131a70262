// PhotosCell: one page of the item pager ("PhotosCell"): the still image in
// a scroll view that zooms 1 to 10 times (a double tap adds 2, and from 3
// up returns to 1), or for a Live Photo on a phone a Live Photo view that
// plays its movie once when it has loaded; a result that arrives after the cell was reused for
// another item is dropped.
#pragma once

#include <optional>
#include <string>

#include "platform/media_views/live_photo_view.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace quorin {

class PhotosCell : public ui::CollectionViewCell, public ui::ScrollViewDelegate {
public:
    static constexpr const char* nibName = "PhotosCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> loadinhLabel;
    ui::Weak<ui::Label> mediaType;
    ui::Weak<ui::View> livePreviewContainer;
    ui::Weak<media::LivePhotoView> livePreview;
    ui::Weak<ui::ImageView> filteredImageView;
    ui::Weak<ui::ScrollView> scrollView;
    ui::Weak<ui::Button> playButton;
    std::optional<std::string> representedAssetIdentifier;

    void awakeFromNib() override;
    void prepareForReuse() override;
    // The play button follows the page's size (a turn resizes it).
    void layoutSubviews() override;
    // The play button below the page's middle, at 72 % of its height.
    void placePlayButton();
    // The double-tap step: +2 below 3, back to 1 from 3 up, animated.
    void doubleTapped();
    // The zoom a double tap at `zoom` goes to (before the scroll view clamps it).
    static double zoomAfterDoubleTap(double zoom);

    ui::View* viewForZooming(ui::ScrollView&) override;
    // Keeps the picture centred while it is smaller than the page.
    void scrollViewDidZoom(ui::ScrollView& scroll) override;
};

}  // namespace quorin
