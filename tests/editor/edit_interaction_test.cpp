// The edit screen between loading and saving: zoom, the embedded crop
// screen, and a video's timeline with the frame under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/media/geometry.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/media/image_generator.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/touch_driver.h"
#include "tests/editor/edit_screen_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace {

using editortest::EditScreenTest;
using editortest::Rgba;

using editortest::texel;

Rgba shotPixel(const imageio::Image& shot, ui::Point at) {
    auto c = shot.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    return {c.r, c.g, c.b, c.a};
}

bool isRed(Rgba c) { return c.r > 150 && c.g < 60 && c.b < 60; }
bool isBlue(Rgba c) { return c.b > 150 && c.r < 60 && c.g < 60; }
bool isBlack(Rgba c) { return c.r < 20 && c.g < 20 && c.b < 20; }
bool isWhite(Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// The number a numbered movie frame carries, read from the middle of the picture.
int frameNumber(const gpu::Texture& t) {
    return static_cast<int>(std::lround((texel(t, t.width() / 2, t.height() / 2).g - 20) / 7.0));
}

// ---- zoom

TEST_F(EditScreenTest, DoubleTapsStepTheZoomUpByTwoAndBackToOneFromThree) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    auto& scroll = *edit->scrollView;
    EXPECT_EQ(scroll.minimumZoomScale(), 1);
    EXPECT_EQ(scroll.maximumZoomScale(), 20);
    EXPECT_EQ(scroll.zoomScale(), 1);

    // A real double tap on the picture goes through the screen's recogniser.
    ui::TouchDriver touches(*window);
    touches.tap(scroll, 2);
    settle();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 3);
    touches.tap(scroll, 2);
    settle();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1);

    struct Case {
        double from, to;
    };
    // 3 or more always goes back to 1, so 19 gives 1 (not the maximum).
    for (Case c : {Case{2.5, 4.5}, Case{1.2, 3.2}, Case{19, 1}, Case{3, 1}, Case{20, 1}}) {
        scroll.setZoomScale(c.from);
        ASSERT_DOUBLE_EQ(scroll.zoomScale(), c.from);
        edit->doubleTapped();
        settle();
        EXPECT_DOUBLE_EQ(scroll.zoomScale(), c.to) << "from " << c.from;
    }
    // Pinching stops at the maximum.
    scroll.setZoomScale(25);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 20);
    // The root view fills the screen: the zoomed view stands off no edge.
    for (auto* constraint : {edit->imageViewTopConstraint.get(), edit->imageViewBottomConstraint.get(),
                             edit->imageViewLeadingConstraint.get(), edit->imageViewTrailingConstraint.get()}) {
        ASSERT_TRUE(constraint);
        EXPECT_EQ(constraint->constant(), 0);
    }
    // Only the picture zooms: the bottom menu has nothing to zoom.
    EXPECT_EQ(edit->viewForZooming(*edit->bottomMenu), nullptr);
}

TEST_F(EditScreenTest, ZoomThreeScalesThePictureAboutTheCentre) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    auto& scroll = *edit->scrollView;
    const ui::Rect area = scroll.convertRect(scroll.bounds(), nullptr);
    // Near the top of the picture area, a quarter in from each side.
    const ui::Point left{area.minX() + area.width() / 4, area.minY() + 10};
    const ui::Point right{area.maxX() - area.width() / 4, area.minY() + 10};
    auto before = screenshot("edit_zoom_1");
    EXPECT_TRUE(isBlack(shotPixel(before, left)));  // the bar above the fitted picture
    EXPECT_TRUE(isBlack(shotPixel(before, right)));

    edit->toggleZoom();
    settle();
    auto after = screenshot("edit_zoom_3");
    // Three times as tall, the picture now reaches the top; red stays left, blue right.
    EXPECT_TRUE(isRed(shotPixel(after, left)));
    EXPECT_TRUE(isBlue(shotPixel(after, right)));
    EXPECT_TRUE(isRed(shotPixel(after, {area.midX() - 20, area.midY()})));
    EXPECT_TRUE(isBlue(shotPixel(after, {area.midX() + 20, area.midY()})));
    // Clipped to the picture area: the top bar and the panel area stay black.
    EXPECT_TRUE(isBlack(shotPixel(after, {left.x, area.minY() - 8})));
    EXPECT_TRUE(isBlack(shotPixel(after, {right.x, area.maxY() + 8})));
}

// ---- the embedded crop screen

TEST_F(EditScreenTest, CropBeforeThePictureMakesNothingAndTheNextTapMakesTheScreen) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    auto picture = edit->uiImageForCrop;
    ASSERT_TRUE(picture);
    edit->uiImageForCrop.reset();  // as before the picture has come
    edit->didTapBottomMenuItem(3);
    settle();
    EXPECT_FALSE(edit->isCropViewPrepared);
    EXPECT_FALSE(edit->cropViewControllersImage);
    EXPECT_TRUE(edit->cropView->subviews().empty());

    edit->uiImageForCrop = picture;
    edit->didTapBottomMenuItem(3);
    settle();
    ASSERT_TRUE(edit->isCropViewPrepared);
    auto crop = edit->cropViewControllersImage;
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->parent(), edit.get());
    EXPECT_EQ(crop->delegate.get(), edit.get());
    EXPECT_EQ(crop->mode, quorin::CropViewControllerMode::normal);
    EXPECT_EQ(crop->view().superview(), edit->cropView.get());
    EXPECT_EQ(crop->view().frame(), edit->cropView->bounds());
    EXPECT_EQ(edit->cropContainer->alpha(), 1);

    // A second tap shows the same screen again.
    edit->didTapBottomMenuItem(3);
    settle();
    EXPECT_EQ(edit->cropViewControllersImage, crop);

    // The crop box's white corner bars lie inside the container.
    auto shot = screenshot("edit_crop_embedded");
    const ui::Rect box = crop->cropView().convertRect(crop->cropView().viewModel().cropBoxFrame.get(), nullptr);
    const ui::Rect container = edit->cropContainer->convertRect(edit->cropContainer->bounds(), nullptr);
    EXPECT_TRUE(container.contains(box));
    EXPECT_TRUE(isWhite(shotPixel(shot, {box.minX() - 1.5, box.minY() + 8})));
    EXPECT_TRUE(isWhite(shotPixel(shot, {box.maxX() + 1.5, box.maxY() - 8})));
}

TEST_F(EditScreenTest, TheEmbeddedCropGivesTheCroppedPictureAndCancelKeepsTheModel) {
    open(addPhoto(editortest::redBlueJPEG(200, 100)));
    edit->didTapBottomMenuItem(3);
    settle();
    auto crop = edit->cropViewControllersImage;
    ASSERT_TRUE(crop);
    const auto model = edit->adjustmentModel;
    const auto picture = edit->editMetalTexture;
    edit->isUnsaved = false;
    crop->cancelCrop();
    settle();
    EXPECT_EQ(edit->adjustmentModel, model);
    EXPECT_EQ(edit->editMetalTexture, picture);
    EXPECT_FALSE(edit->isUnsaved);

    // A box a quarter of the picture's width, from its left: all red.
    auto& view = crop->cropView();
    const ui::Rect whole = view.viewModel().cropBoxFrame.get();
    view.viewModel().cropBoxFrame.set({whole.origin, {whole.width() / 4, whole.height()}});
    crop->performCrop();
    settle();
    EXPECT_TRUE(edit->isUnsaved);
    EXPECT_TRUE(edit->isAdjusted);
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_NEAR(edit->editMetalTexture->width(), 50, 2);
    EXPECT_NEAR(edit->editMetalTexture->height(), 100, 2);
    EXPECT_TRUE(isRed(texel(*edit->editMetalTexture, edit->editMetalTexture->width() - 2, 50)));
    ASSERT_TRUE(edit->cropInfo);
}

// A photo another app edited (green) reverted to its original (red and
// blue): the crop screen made before the revert crops the original after it.
TEST_F(EditScreenTest, CropAfterARevertCropsTheRevertedPicture) {
    auto asset = addPhoto(editortest::redBlueJPEG(200, 100));
    giveEdit(asset, editortest::plainJPEG(200, 100, {0, 200, 0}),
             {"org.example.other", "1.0", foundation::dataFromString("{}")});
    open(refreshed(asset));
    settle(3);  // past the rulers' start-up guard
    tapMenuItem(3);
    settle();
    ASSERT_TRUE(edit->cropViewControllersImage);
    ASSERT_GT(texel(*edit->editMetalTexture, 20, 50).g, 150) << "the other app's picture is edited";
    tapMenuItem(2);
    runUntil([&] { return !refreshed(asset)->hasAdjustments && !edit->isPhotoEditRunning(); });
    ASSERT_TRUE(isRed(texel(*edit->editMetalTexture, 20, 50)));

    tapMenuItem(3);
    settle();
    auto crop = edit->cropViewControllersImage;
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->view().superview(), edit->cropView.get());
    // A box a quarter of the picture's width, from its left: all red.
    auto& view = crop->cropView();
    const ui::Rect whole = view.viewModel().cropBoxFrame.get();
    view.viewModel().cropBoxFrame.set({whole.origin, {whole.width() / 4, whole.height()}});
    tap(*static_cast<quorin::CropToolbar&>(*crop->cropToolbar).cropButton, 0);
    settle();
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_NEAR(edit->editMetalTexture->width(), 50, 2);
    EXPECT_TRUE(isRed(texel(*edit->editMetalTexture, edit->editMetalTexture->width() / 2, 50)));
}

// ---- the crop screen on a phone photo: stored landscape, shown portrait

class EditCropTest : public EditScreenTest {
protected:
    void TearDown() override {
        ui::Device::current().setOrientation(ui::DeviceOrientation::portrait);
        EditScreenTest::TearDown();
    }
    // A 400 x 300 bitmap tagged to turn right: shown 300 x 400, red on top.
    void openPortraitPhoto() {
        asset = addPhoto(editortest::redBlueJPEG(400, 300, 6));
        open(asset);
        settle(3);
        edit->didTapBottomMenuItem(3);
        settle();
        crop = edit->cropViewControllersImage;
        ASSERT_TRUE(crop);
        window->layoutIfNeeded();
        settle();
    }
    ui::Rect box() { return crop->cropView().convertRect(crop->cropView().viewModel().cropBoxFrame.get(), nullptr); }
    // The box's corners on the picture, as shares of its width and height.
    ui::Rect boxOnPicture() {
        auto& view = crop->cropView();
        auto& content = view.content();
        const ui::Rect r = view.convertRect(view.viewModel().cropBoxFrame.get(), &content);
        const ui::Rect b = content.bounds();
        return {r.x() / b.width(), r.y() / b.height(), r.width() / b.width(), r.height() / b.height()};
    }
    std::shared_ptr<quorin::CropViewController> crop;
    photos::AssetRef asset;
};

// Red on the left half and blue on the right of a picture (a texture).
void expectRedLeftBlueRight(const gpu::Texture& t) {
    EXPECT_GT(t.width(), t.height());
    EXPECT_TRUE(isRed(texel(t, t.width() / 4, t.height() / 2)));
    EXPECT_TRUE(isBlue(texel(t, t.width() * 3 / 4, t.height() / 2)));
}

TEST_F(EditCropTest, ATurnDoneMidwayIsSavedAndReopensTurnedUpright) {
    // Shown upright (300 x 400, red above blue), turned a quarter to the
    // left: red comes to the left. Done lands inside the turn's half second.
    openPortraitPhoto();
    auto& tools = static_cast<quorin::CropToolbar&>(*crop->cropToolbar);
    tap(*tools.anticlockRotateButton, 0.2);
    tap(*tools.cropButton, 0);
    settle();
    ASSERT_TRUE(edit->cropInfo);
    EXPECT_NEAR(edit->cropInfo->rotation, -M_PI / 2, 1e-9);
    ASSERT_TRUE(edit->editMetalTexture);
    expectRedLeftBlueRight(*edit->editMetalTexture);
    EXPECT_EQ(edit->cropContainer->alpha(), 0);
    // The editor shows the turned picture, filled to its corners.
    auto shot = screenshot("edit_crop_turned_mid_turn");
    const ui::Rect area = edit->scrollView->convertRect(edit->scrollView->bounds(), nullptr);
    EXPECT_TRUE(isRed(shotPixel(shot, {area.minX() + area.width() / 4, area.midY()})));
    EXPECT_TRUE(isBlue(shotPixel(shot, {area.maxX() - area.width() / 4, area.midY()})));

    edit->didTapBottomMenuItem(0);  // Save
    settle();
    ASSERT_FALSE(edit->isUnsaved);
    ASSERT_TRUE(refreshed(asset)->hasAdjustments);
    closeScreen();
    // Opened again, the stored crop goes onto the photo as it is shown.
    open(refreshed(asset));
    settle(3);
    ASSERT_TRUE(edit->adjustmentModel);
    EXPECT_NEAR(edit->adjustmentModel->cropInfos.rotation, -M_PI / 2, 1e-6);
    ASSERT_TRUE(edit->editMetalTexture);
    expectRedLeftBlueRight(*edit->editMetalTexture);
    shot = screenshot("edit_crop_turned_reopened");
    EXPECT_TRUE(isRed(shotPixel(shot, {area.minX() + area.width() / 4, area.midY()})));
    EXPECT_TRUE(isBlue(shotPixel(shot, {area.maxX() - area.width() / 4, area.midY()})));
}

TEST_F(EditCropTest, APortraitPhotoGetsUprightRatiosAndAnUprightOriginalBox) {
    openPortraitPhoto();
    EXPECT_NEAR(crop->cropView().displayedImageRatio(), 3.0 / 4, 1e-9);
    ASSERT_TRUE(crop->cropToolbar->ratioSheetAnchorView());
    tap(*crop->cropToolbar->ratioSheetAnchorView());
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    const auto titles = sheet->actionTitles();
    for (const char* upright : {"2:3", "3:4", "9:16"})
        EXPECT_NE(std::find(titles.begin(), titles.end(), upright), titles.end()) << upright;
    for (const char* landscape : {"3:2", "4:3", "16:9"})
        EXPECT_EQ(std::find(titles.begin(), titles.end(), landscape), titles.end()) << landscape;
    ASSERT_TRUE(sheet->tapAction("Original"));
    settle(2);
    EXPECT_NEAR(crop->cropView().viewModel().aspectRatio, 3.0 / 4, 1e-9);
    const ui::Rect b = box();
    EXPECT_NEAR(b.width() / b.height(), 3.0 / 4, 0.01);
    // The whole picture framed: the box lies on it from edge to edge.
    const ui::Rect onPicture = boxOnPicture();
    EXPECT_NEAR(onPicture.width(), 1, 0.01);
    EXPECT_NEAR(onPicture.height(), 1, 0.01);
    auto shot = screenshot("edit_crop_portrait_original");
    // Red above, blue below, as the photo is shown.
    EXPECT_TRUE(isRed(shotPixel(shot, {b.midX(), b.minY() + b.height() / 4})));
    EXPECT_TRUE(isBlue(shotPixel(shot, {b.midX(), b.maxY() - b.height() / 4})));

    // A narrower upright ratio fits the portrait picture by its height.
    tap(*crop->cropToolbar->ratioSheetAnchorView());  // unlocks
    tap(*crop->cropToolbar->ratioSheetAnchorView());
    sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("9:16"));
    settle(2);
    const ui::Rect tall = boxOnPicture();
    EXPECT_NEAR(tall.width(), (9.0 / 16) / (3.0 / 4), 0.01);
    EXPECT_NEAR(tall.height(), 1, 0.01);
}

TEST_F(EditCropTest, TurningThePhoneKeepsTheCropAndBlursTheMasksMeanwhile) {
    openPortraitPhoto();
    // The finger pulls the box's top-left corner in.
    const ui::Rect whole = box();
    ui::TouchDriver(*window).drag({whole.minX() + 3, whole.minY() + 3}, {whole.minX() + 70, whole.minY() + 110});
    settle(2);
    const ui::Rect framed = boxOnPicture();
    ASSERT_GT(framed.x(), 0.1);
    ASSERT_GT(framed.y(), 0.1);
    auto& view = crop->cropView();
    auto& masks = view.cropMaskViewManager();
    ASSERT_FALSE(view.gridOverlayView->isHidden());
    ASSERT_FALSE(view.rotationDial->isHidden());

    ui::Device::current().setOrientation(ui::DeviceOrientation::landscapeLeft);
    ASSERT_EQ(ui::Application::shared().interfaceOrientation(), ui::InterfaceOrientation::landscapeRight);
    clock.advance(0.05);  // mid-turn, before the restore
    EXPECT_EQ(masks.visualEffectView->alpha(), 1);
    EXPECT_EQ(masks.dimmingView->alpha(), 0);
    EXPECT_TRUE(view.gridOverlayView->isHidden());
    EXPECT_TRUE(view.rotationDial->isHidden());
    screenshot("edit_crop_turning");
    settle(2);
    const ui::Rect kept = boxOnPicture();
    EXPECT_NEAR(kept.x(), framed.x(), 0.01);
    EXPECT_NEAR(kept.y(), framed.y(), 0.01);
    EXPECT_NEAR(kept.width(), framed.width(), 0.01);
    EXPECT_NEAR(kept.height(), framed.height(), 0.01);
    EXPECT_FALSE(view.gridOverlayView->isHidden());
    EXPECT_FALSE(view.rotationDial->isHidden());
    screenshot("edit_crop_turned");

    ui::Device::current().setOrientation(ui::DeviceOrientation::portrait);
    settle(2);
    const ui::Rect back = boxOnPicture();
    EXPECT_NEAR(back.x(), framed.x(), 0.01);
    EXPECT_NEAR(back.height(), framed.height(), 0.01);
}

// ---- a video's timeline and frames

class EditVideoTest : public EditScreenTest {
protected:
    // A movie of `frames` numbered key frames at 30 fps, opened in the editor.
    void openMovie(int frames, media::AffineTransform transform = {}) {
        mediatest::MovieRecipe recipe;
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 36);
        recipe.frames = frames;
        recipe.keyFrameInterval = 1;
        recipe.transform = transform;
        const auto movie = folder.path() / "numbered.mov";
        ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
        open(addVideo(movie));
        ASSERT_TRUE(edit->videoTimelineView);
    }
    testsupport::TempFolder folder;
};

TEST_F(EditVideoTest, TheFirstFrameShowsUnaskedAndASeekShowsTheFrameThere) {
    openMovie(33);
    auto& timeline = *edit->videoTimelineView;
    EXPECT_EQ(timeline.superview(), edit->timeLineContainer.get());
    EXPECT_EQ(timeline.frame(), (ui::Rect{0, 0, edit->timeLineContainer->frame().width(), 50}));
    EXPECT_TRUE(timeline.repeatOn);
    EXPECT_FALSE(timeline.trimEnabled);
    auto& trim = *timeline.timelineView->scroller->trimView;
    EXPECT_TRUE(trim.isHidden());
    EXPECT_EQ(trim.alpha(), 0.5);
    EXPECT_FALSE(trim.startKnob->isUserInteractionEnabled());
    EXPECT_FALSE(trim.endKnob->isUserInteractionEnabled());
    // The knobs at 0 and 10 s, whatever the movie's length.
    EXPECT_EQ(trim.startKnob->knobTimePoint, 0);
    EXPECT_EQ(trim.endKnob->knobTimePoint, 10);

    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_EQ(frameNumber(*edit->editMetalTexture), 0);
    ASSERT_TRUE(edited());  // rendered through the edit onto the display
    EXPECT_EQ(edit->metalView->metalTexture(), edited());

    timeline.seekToTime(1.0, false);
    settle();
    EXPECT_EQ(frameNumber(*edit->editMetalTexture), 30);
    // Past the end: the last frame.
    timeline.seekToTime(5.0, false);
    settle();
    EXPECT_EQ(frameNumber(*edit->editMetalTexture), 32);
}

TEST_F(EditVideoTest, TheScreenShowsTheFrameOverTheTimelinesThumbnails) {
    // Green frames: the picture and the thumbnails are told from the black screen.
    mediatest::MovieRecipe recipe;
    recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 36);
    recipe.frames = 30;
    recipe.frame = [](int w, int h, int) {
        auto frame = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = frame->row(y) + 4 * x;
                p[0] = 40, p[1] = 200, p[2] = 40, p[3] = 255;
            }
        return frame;
    };
    const auto movie = folder.path() / "green.mov";
    ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
    open(addVideo(movie));
    // The thumbnails come from the generator's worker, which answers in order.
    auto fence = media::AssetImageGenerator::make(media::Asset::make(movie));
    mediatest::waitFor([&](auto done) {
        fence->generateImagesAsynchronously({pix::MediaTime::zero()}, [done](auto&&...) { done(); });
    });
    settle();
    auto shot = screenshot("edit_video_frame_and_timeline");
    auto green = [](Rgba c) { return c.g > 140 && c.r < 100 && c.b < 100; };
    const ui::Rect area = edit->scrollView->convertRect(edit->scrollView->bounds(), nullptr);
    EXPECT_TRUE(green(shotPixel(shot, {area.midX(), area.midY()})));
    EXPECT_TRUE(isBlack(shotPixel(shot, {area.midX(), area.minY() + 10})));  // the bar above the wide frame
    const ui::Rect strip = edit->videoTimelineView->convertRect(edit->videoTimelineView->bounds(), nullptr);
    int thumbnails = 0;
    for (double x = strip.minX(); x < strip.maxX(); x += 2) thumbnails += green(shotPixel(shot, {x, strip.maxY() - 12}));
    EXPECT_GT(thumbnails, 20);
}

TEST_F(EditVideoTest, AFailedGrabKeepsTheFrameShown) {
    openMovie(33);
    const auto shown = edit->editMetalTexture;
    ASSERT_TRUE(shown);
    std::filesystem::remove(*edit->mediaFile);
    edit->videoTimelineView->seekToTime(1.0, false);
    settle();
    EXPECT_EQ(edit->editMetalTexture, shown);
}

TEST_F(EditVideoTest, ARotatedMovieGivesUprightFrames) {
    openMovie(10, media::AffineTransform::rotation(M_PI / 2));
    ASSERT_TRUE(edit->editMetalTexture);
    EXPECT_EQ(edit->editMetalTexture->width(), 36);
    EXPECT_EQ(edit->editMetalTexture->height(), 64);
}

}  // namespace
