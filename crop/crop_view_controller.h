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
#include "crop/crop_screen.h"
#include "crop/crop_screen_parts.h"
#include "crop/crop_view.h"
#include "platform/dispatch/notification_center.h"
#include "platform/imageio/image.h"
#include "platform/pix/media_time.h"
#include "platform/ui/application.h"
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

class CropViewController : public CropScreen, public CropViewDelegate, public TimelinePlayStatusReceiver {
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
    ui::Weak<CropViewControllerDelegate> delegate;
    CropView& cropView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    void rotated() override;
    void handleSetRatio() override;
    void applyFixedRatio(double ratio) override;
    void performCrop() override;
    void cancelCrop() override;
    std::optional<imageio::Image> croppedImage(const imageio::Image& picture);

    void toolbarDidTapRotate() override;
    void toolbarDidTapReset() override;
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
