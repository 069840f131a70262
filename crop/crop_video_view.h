// The video crop view: the crop surface with a player's layer as its
// content. The movie plays inside the crop box; every change of the box
// resizes the layer and its container to the box at the origin. It tells an
// optional delegate whether a reset is possible and crops a picture the
// caller supplies, returning the transformation with it.
#pragma once

#include <memory>
#include <optional>

#include "crop/crop_surface.h"
#include "platform/imageio/image.h"
#include "video/player_layer.h"

namespace quorin {

class CropVideoView;

class CropVideoViewDelegate {
public:
    virtual ~CropVideoViewDelegate() = default;
    virtual void cropVideoViewCanReset(CropVideoView& view) = 0;
    virtual void cropVideoViewCannotReset(CropVideoView& view) = 0;
};

// The view that carries the movie: a video view the size of the container,
// whose layer holds the player layer.
class VideoContainer : public ui::View {
public:
    VideoContainer();
    ui::View& videoView();
    std::shared_ptr<PlayerLayer> playerLayer;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> videoView_;
};

struct VideoCropResult {
    std::optional<imageio::Image> image;
    ui::Point offset;
    double rotation = 0;
    double scale = 1;
    bool manualZoomed = false;
    ui::Rect maskFrame;
};

class CropVideoView : public CropSurface {
public:
    CropVideoView(std::shared_ptr<PlayerLayer> playerLayer, std::shared_ptr<CropViewModel> viewModel);

    std::shared_ptr<PlayerLayer> playerLayer;
    ui::Weak<CropVideoViewDelegate> delegate;

    VideoContainer& videoContainer() const { return static_cast<VideoContainer&>(content()); }
    void layoutForCurrentVideo() { layoutForCurrentContent(); }
    // Hands a new layer to the container; the previous one stays in place.
    // A layer handed over with a size gives the movie's size anew.
    void replacePlayerLayer(std::shared_ptr<PlayerLayer> layer);
    // `picture` cropped as framed (none without pixels) and the transformation.
    VideoCropResult cropImage(const imageio::Image& picture);
    // The video view announces the turn itself (masks blurred, box and dial
    // hidden) before keeping the corners.
    void storeNormalizedCropCorners() override;

protected:
    ui::Size contentShape() const override;
    double contentRatio() const override { return 0; }
    void prepareContent() override;
    void tellResetAvailability(bool canReset) override;
    void cropBoxDidChange(const ui::Rect& box) override;

private:
    // The movie's size: the frame its layer was handed over with, before the
    // crop box took the layer over. A reset empties the box, and the layer
    // and the container with it; the box is then made again from this.
    // Zero: no box.
    ui::Size movieSize_;
};

}  // namespace quorin
