// The crop screen: a crop view and a crop toolbar in a stack pinned to the
// safe area, laid out for the interface orientation, toolbar taps turned
// into crop-view commands, the ratio sheet, and the finished crop handed to
// the owner. The owner embeds it as a child and removes it itself. In video
// mode it crops a frame of a movie and lays a trimming timeline over itself;
// each seek of the timeline grabs the frame shown.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "crop/crop_config.h"
#include "crop/crop_screen_parts.h"
#include "crop/crop_toolbar.h"
#include "crop/crop_view.h"
#include "crop/ratio_presenter.h"
#include "platform/dispatch/notification_center.h"
#include "platform/imageio/image.h"
#include "platform/pix/media_time.h"
#include "platform/ui/application.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/view_controller.h"
#include "video/timeline_play_status_receiver.h"

namespace quorin {

class CropViewController;
class VideoTimelineView;

class CropViewControllerDelegate {
public:
    virtual ~CropViewControllerDelegate() = default;
    // The crop gave a picture; the trim pair is (0, 0) outside video mode.
    virtual void cropScreenDidCrop(CropViewController& screen, const imageio::Image& cropped, const CropInfo& info,
                                   double trimStart, double trimEnd) = 0;
    // The crop gave no picture: `original` is the crop view's picture.
    virtual void cropScreenDidFailToCrop(CropViewController& screen, const imageio::Image& original) = 0;
    virtual void cropScreenDidCancel(CropViewController& screen, const std::optional<imageio::Image>& original) = 0;
};

class CropViewController : public ui::ViewController,
                           public CropToolbarDelegate,
                           public CropViewDelegate,
                           public TimelinePlayStatusReceiver {
public:
    static constexpr double restoreDelay = cropscreen::restoreDelay;
    static constexpr double fixedRatioDuration = cropscreen::fixedRatioDuration;

    CropViewController(std::optional<imageio::Image> image, Config config, CropViewControllerMode mode,
                       std::shared_ptr<CropToolbarProtocol> cropToolbar);
    ~CropViewController() override;

    const std::optional<imageio::Image>& image() const { return image_; }
    // A present picture goes to the crop view at once; none changes nothing else.
    void setImage(std::optional<imageio::Image> image);

    bool isVideoCrop = false;
    std::optional<std::filesystem::path> videoUrl;
    std::shared_ptr<VideoTimelineView> videoTimelineView;
    ui::Weak<CropViewControllerDelegate> delegate;
    CropViewControllerMode mode = CropViewControllerMode::normal;
    Config config;
    // The last orientation laid out for.
    ui::InterfaceOrientation orientation = ui::InterfaceOrientation::unknown;
    CropView& cropView();
    const std::shared_ptr<CropToolbarProtocol> cropToolbar;
    std::shared_ptr<RatioPresenter> ratioPresenter;
    std::shared_ptr<ui::StackView> stackView;
    bool initialLayout = false;

    bool prefersStatusBarHidden() const override { return true; }
    // Top and bottom screen edges.
    unsigned preferredScreenEdgesDeferringSystemGestures() const { return 5; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    // The status-bar orientation changed.
    void rotated();
    void handleSetRatio();
    void applyFixedRatio(double ratio);
    void performCrop();
    void cancelCrop();
    std::optional<imageio::Image> croppedImage(const imageio::Image& picture);

    void toolbarDidTapCancel() override { cancelCrop(); }
    void toolbarDidTapCrop() override { performCrop(); }
    void toolbarDidTapRotate() override;
    void toolbarDidTapReset() override;
    void toolbarDidTapRatio() override { handleSetRatio(); }
    void cropViewCanReset(CropView&) override { cropToolbar->revealResetButton(); }
    void cropViewCannotReset(CropView&) override { cropToolbar->concealResetButton(); }

    // ---- video mode
    void timelineSeek(const pix::MediaTime& time, const pix::MediaTime& tolerance) override;
    void setUpVideoTimeline(const std::filesystem::path& url);
    // Where the timeline lies over the screen: five sixths down, 60 high,
    // narrower while the device is held in landscape.
    ui::Rect videoLayoutFrames();
    void grabVideoFrame(const std::filesystem::path& url, const pix::MediaTime& time, const pix::MediaTime& tolerance);
    void performVideoCrop();

private:
    void setUpCropView();
    void setUpToolbar();
    void setUpVideoMode();
    void layOutVideoTimeline();
    void reportCrop(const CropResult& result, bool withTrim);

    std::optional<imageio::Image> image_;
    std::shared_ptr<CropView> cropView_;
    dispatch::ObserverToken orientationObserver_;
};

}  // namespace quorin
