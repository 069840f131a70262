// The video crop view: the crop box made from the player layer's frame, the
// layer and its container following the box, and the crop result.
#include <gtest/gtest.h>

#include "crop/crop_video_view.h"
#include "platform/ui/application.h"
#include "tests/crop/crop_view_fixture.h"

namespace croptest {
namespace {

using Orientation = ui::InterfaceOrientation;

class CropVideoViewTest : public CropViewTest {
protected:
    // The orientation is set before the layout because the layout reads it: an unknown one leaves
    // the box empty. Each call builds a fresh layer, model and view, so a test may call this twice
    // without carrying over the first box.
    void makeVideoView(ui::Size layerSize, Orientation orientation = Orientation::portrait) {
        ui::Application::shared().setInterfaceOrientation(orientation);
        layer = std::make_shared<quorin::PlayerLayer>();
        layer->setFrame({{0, 0}, layerSize});
        video = ui::make<quorin::CropVideoView>(layer, std::make_shared<quorin::CropViewModel>());
        video->setFrame({0, 0, 400, 800});
        video->layoutForCurrentVideo();
        clock.drain();
    }
    ui::Rect videoBox() const { return video->viewModel().cropBoxFrame.get(); }
    std::shared_ptr<quorin::PlayerLayer> layer;
    std::shared_ptr<quorin::CropVideoView> video;
};

TEST_F(CropVideoViewTest, TheBoxFitsTheVideoAndTheLayerFollowsIt) {
    makeVideoView({1920, 1080});
    EXPECT_EQ(video->cropAreaBounds(), (ui::Rect{64, 64, 272, 612}));
    // The video's 16 : 9 is fitted to the area's width: 272 * 9 / 16 = 153 high, centred at 64 +
    // (612 - 153) / 2 = 293.5. The layer and its container take the box's size but start at zero,
    // since they lie in the scrolled content and not in the view's coordinates.
    EXPECT_TRUE(nearRect(videoBox(), {64, 293.5, 272, 153}));
    EXPECT_TRUE(nearRect(layer->frame(), {0, 0, 272, 153}));
    EXPECT_TRUE(nearRect(video->videoContainer().frame(), {0, 0, 272, 153}));
    EXPECT_EQ(layer->superlayer(), &video->videoContainer().videoView().layer());
    EXPECT_EQ(video->scrollView().backgroundColor(), ui::Color::redColor());

    // No clock runs between this write and the checks, so the overlay, the layer and the container
    // must follow within the assignment itself.
    video->viewModel().cropBoxFrame = ui::Rect{80, 300, 200, 100};
    EXPECT_EQ(video->gridOverlayView->frame(), (ui::Rect{80, 300, 200, 100}));
    EXPECT_EQ(layer->frame(), (ui::Rect{0, 0, 200, 100}));
    EXPECT_EQ(video->videoContainer().frame(), (ui::Rect{0, 0, 200, 100}));
}

TEST_F(CropVideoViewTest, NoBoxWithoutAnOrientationOrALayerSize) {
    makeVideoView({1920, 1080}, Orientation::unknown);
    EXPECT_EQ(videoBox(), ui::Rect{});
    // The orientation is portrait again here, so the layer's zero width alone keeps the box empty.
    makeVideoView({0, 1080});
    EXPECT_EQ(videoBox(), ui::Rect{});
}

TEST_F(CropVideoViewTest, TheCropResultCarriesTheTransformationWithOrWithoutAPicture) {
    makeVideoView({1920, 1080});
    // An empty picture does not fail the call: the image is left out, while the mask frame and the
    // zoom are still filled in from the view.
    auto empty = video->cropImage(imageio::Image{});
    EXPECT_FALSE(empty.image);
    EXPECT_TRUE(nearRect(empty.maskFrame, videoBox()));
    EXPECT_DOUBLE_EQ(empty.scale, video->scrollView().zoomScale());
    EXPECT_FALSE(empty.manualZoomed);

    // The picture has the size of the untouched box, so the crop keeps all of it, give or take a
    // pixel of rounding.
    auto frame = video->cropImage(gradientPicture(272, 153));
    ASSERT_TRUE(frame.image);
    EXPECT_NEAR(frame.image->size().width, 272, 1);
    EXPECT_NEAR(frame.image->size().height, 153, 1);
}

TEST_F(CropVideoViewTest, AReplacedLayerJoinsTheContainer) {
    makeVideoView({1920, 1080});
    auto second = std::make_shared<quorin::PlayerLayer>();
    // The view and its container each hold a reference to the layer, and a replacement has to
    // reach both.
    video->replacePlayerLayer(second);
    EXPECT_EQ(video->playerLayer, second);
    EXPECT_EQ(video->videoContainer().playerLayer, second);
    EXPECT_EQ(second->superlayer(), &video->videoContainer().videoView().layer());
    EXPECT_EQ(layer->superlayer(), &video->videoContainer().videoView().layer());  // the old one stays
}

}  // namespace
}  // namespace croptest
