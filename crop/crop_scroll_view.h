// The zooming scroll view under the crop box and the image content it
// zooms. The scroll view does not clip: the picture shows beyond it, under
// the masks. Its three touch callbacks let the crop view follow touches that
// start on the picture.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"

namespace quorin {

class CropScrollView : public ui::ScrollView {
public:
    static constexpr double maximumZoom = 15;

    explicit CropScrollView(const ui::Rect& frame);

    // The zoomed content (the crop view owns it through the tree).
    ui::Weak<ui::View> imageContainer;
    std::function<void()> touchesBeganCallback = [] {};
    std::function<void()> touchesCancelledCallback = [] {};
    std::function<void()> touchesEndedCallback = [] {};

    // Pulls the offset back so that the content's far edges are not inside
    // the bounds; with content smaller than the bounds it ends negative.
    void clampContentOffset();
    // New bounds size about the same centre, the offset moved by half the change.
    void resizeKeepingCenter(double width, double height);

    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;
};

// Holds the picture's image view, which always fills it.
class ImageContainer : public ui::View {
public:
    ImageContainer();
    ui::ImageView& imageView();
    std::optional<ui::Image> image;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace quorin
