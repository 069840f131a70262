// Image views: show an image (or its highlighted variant) scaled by the
// content mode, or cycle through animation images while animating.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(std::optional<Image> image);

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);
    const std::optional<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::optional<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image drawn now.
    const std::optional<Image>& currentImage() const;

    std::vector<Image> animationImages;
    double animationDuration = 0;  // 0: one thirtieth of a second per image
    int animationRepeatCount = 0;  // 0: endless
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    // The image's size, or no intrinsic size without an image.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(DrawingContext& context, const Rect& rect) const override;

private:
    std::optional<Image> image_;
    std::optional<Image> highlightedImage_;
    bool highlighted_ = false;
    bool animating_ = false;
};

}  // namespace ui
