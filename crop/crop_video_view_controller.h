// The video crop screen: the movie playing in the crop box of a video crop
// view, the crop toolbar beside it (no ratio button), and over the picture
// a looping, trimming timeline that drives the same player, with a play /
// pause button. The crop action crops the picture the player shows and
// hands it with the crop's transformation to the delegate.
//
// Made by `makeCropVideoViewController` with a movie and a layer showing
// it, or by name ("CropVideoViewController"): an opener then sets
// `videoUrl` and the player layer before the view loads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "crop/crop_config.h"
#include "crop/crop_screen.h"
#include "crop/crop_screen_parts.h"
#include "crop/crop_video_view.h"
#include "platform/dispatch/notification_center.h"
#include "platform/imageio/image.h"
#include "platform/ui/button.h"
#include "video/player_layer.h"
#include "video/timeline_play_status_receiver.h"

namespace quorin {

class CropVideoViewController;
class VideoTimelineView;

class CropVideoViewControllerDelegate {
public:
    virtual ~CropVideoViewControllerDelegate() = default;
    // The player's picture cropped as framed, with the crop's transformation.
    virtual void videoCropScreenDidCrop(CropVideoViewController& screen, const imageio::Image& cropped,
                                        const CropTransformationInfo& info) = 0;
    virtual void videoCropScreenDidCancel(CropVideoViewController& screen) = 0;
};

class CropVideoViewController : public CropScreen, public TimelinePlayStatusReceiver, public CropVideoViewDelegate {
public:
    static constexpr double playSymbolPointSize = 20;

    // No movie and no layer yet: what the registry makes.
    CropVideoViewController();
    CropVideoViewController(std::optional<std::filesystem::path> videoUrl, std::shared_ptr<PlayerLayer> playerLayer,
                            Config config, CropViewControllerMode mode,
                            std::shared_ptr<CropToolbarProtocol> cropToolbar);
    ~CropVideoViewController() override;

    const std::shared_ptr<PlayerLayer>& playerLayer() const { return playerLayer_; }
    // Hands the layer to the crop view once it exists.
    void setPlayerLayer(std::shared_ptr<PlayerLayer> layer);

    const std::shared_ptr<ui::Button> playButton;
    ui::Weak<CropVideoViewControllerDelegate> delegate;
    CropVideoView& cropView();
    // The timeline plays.
    bool playButtonStatus = false;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    void rotated() override;
    void playButtonAction();
    void handleSetRatio() override;
    void applyFixedRatio(double ratio) override;
    void performCrop() override;
    void cancelCrop() override;
    // `picture` cropped as framed; none without pixels.
    std::optional<imageio::Image> croppedImage(const imageio::Image& picture);

    void toolbarDidTapRotate() override;
    void toolbarDidTapReset() override { cropscreen::resetCrop(*cropToolbar, cropView()); }
    void cropVideoViewCanReset(CropVideoView&) override {}
    void cropVideoViewCannotReset(CropVideoView&) override {}

    void setUpVideoTimeline(const std::filesystem::path& url);
    cropscreen::VideoLayoutFrames videoLayoutFrames() { return cropscreen::videoLayoutFrames(view().frame()); }

private:
    void setUpCropView();
    void setUpToolbar();
    void updatePlayButton();
    // The picture the player shows now; none without one.
    std::optional<imageio::Image> currentPicture() const;

    std::shared_ptr<PlayerLayer> playerLayer_;
    std::shared_ptr<CropVideoView> cropView_;
    dispatch::ObserverToken orientationObserver_;
};

void registerCropVideoViewController();

}  // namespace quorin
