// The photo crop view: the crop surface with a picture as its content. It
// tells its owner whether a reset is possible, helps the ratio sheet with the
// picture's shape as shown, and crops the picture as the user framed it.
#pragma once

#include <memory>
#include <optional>

#include "crop/crop_geometry.h"
#include "crop/crop_scroll_view.h"
#include "crop/crop_surface.h"
#include "platform/imageio/image.h"
#include "platform/ui/image.h"

namespace quorin {

class CropView;

class CropViewDelegate {
public:
    virtual ~CropViewDelegate() = default;
    virtual void cropViewCanReset(CropView& cropView) = 0;
    virtual void cropViewCannotReset(CropView& cropView) = 0;
};

class CropView : public CropSurface {
public:
    // A picture without pixels gives a zero crop box and crops to nothing.
    CropView(imageio::Image image, std::shared_ptr<CropViewModel> viewModel);
    ~CropView() override;

    imageio::Image image;
    ui::Weak<CropViewDelegate> delegate;

    ImageContainer& imageContainer() const { return static_cast<ImageContainer&>(content()); }
    void layoutForCurrentImage() { layoutForCurrentContent(); }
    // Shows `image` after it was replaced; nothing else is laid out again.
    void showImageInContainer();
    // Width ÷ height of the picture as shown: its orientation applied (a
    // phone photo stored landscape and tagged to turn is portrait), then
    // the quarter turns.
    double displayedImageRatio() const;
    // True when the picture, its orientation applied, is wider than high.
    bool imageIsLandscape() const;
    bool displayedImageIsPortrait(bool imageIsLandscape) const;
    // The picture cropped as framed, clipped to the crop shape, and the
    // description of the crop.
    CropResult cropImage(const imageio::Image& picture);

protected:
    ui::Size contentShape() const override;
    double contentRatio() const override { return displayedImageRatio(); }
    void prepareContent() override;
    void tellResetAvailability(bool canReset) override;
    bool hasResetListener() const override { return static_cast<bool>(delegate); }
};

// A cropped picture cut to an ellipse or rounded rectangle unless the shape
// only masks the view; a rectangle leaves it as it is.
std::optional<imageio::Image> clippedToCropShape(std::optional<imageio::Image> cropped, const CropShapeType& shape);

// The picture as the view tree shows it; none without pixels.
std::optional<ui::Image> displayableImage(const imageio::Image& image);

}  // namespace quorin
