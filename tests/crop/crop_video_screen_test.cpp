// The video crop screen made by name and presented full screen the way an
// opener does (movie file and player layer handed over first): the movie in
// the crop box, the trimming timeline and the play button over it, play and
// pause, the crop and cancel reports, orientation changes and fixed ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "app/core/run_time_values.h"
#include "crop/crop_video_view_controller.h"
#include "platform/media/player.h"
#include "platform/ui/application.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/video/timeline_fixture.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace {

using quorin::CropVideoViewController;
using Orientation = ui::InterfaceOrientation;

struct Outcomes : ui::Object, quorin::CropVideoViewControllerDelegate {
    std::vector<imageio::Image> crops;
    std::vector<quorin::CropTransformationInfo> infos;
    int cancels = 0;
    void videoCropScreenDidCrop(CropVideoViewController&, const imageio::Image& cropped,
                                const quorin::CropTransformationInfo& info) override {
        crops.push_back(cropped);
        infos.push_back(info);
    }
    void videoCropScreenDidCancel(CropVideoViewController&) override { ++cancels; }
};

class CropVideoScreenTest : public testscreens::ScreenTest {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        movie = folder->path() / "ten.mov";
        timelinetest::ColourMovie recipe;
        recipe.width = 320;
        recipe.height = 180;
        ASSERT_TRUE(timelinetest::writeMovie(movie, recipe));
        quorin::registerCropVideoViewController();
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        ui::Application::shared().reset();
        ui::Application::shared().setInterfaceOrientation(Orientation::portrait);
    }
    void TearDown() override {
        screen.reset();
        ScreenTest::TearDown();
        ui::Application::shared().reset();
    }

    // Made by name, handed the movie and a layer of the movie's size showing
    // it, presented full screen.
    void open(quorin::Config config = {}) {
        screen = std::dynamic_pointer_cast<CropVideoViewController>(
            ui::ViewControllerRegistry::shared().make("CropVideoViewController"));
        ASSERT_TRUE(screen);
        player = media::Player::make(media::PlayerItem::make(media::Asset::make(movie)));
        auto layer = std::make_shared<quorin::PlayerLayer>(player);
        layer->setFrame({0, 0, 320, 180});
        screen->videoUrl = movie;
        screen->setPlayerLayer(layer);
        screen->config = std::move(config);
        screen->delegate = outcomes.get();
        screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        nav->present(screen, true);
        clock.advance(1);
    }
    ui::Rect boxInWindow() {
        auto& crop = screen->cropView();
        return crop.convertRect(crop.viewModel().cropBoxFrame.get(), nullptr);
    }
    ui::Rect inWindow(const ui::View& v) { return v.convertRect(v.bounds(), nullptr); }
    // After a size change: the box has `ratio`, lies in the crop area and
    // shows only the movie.
    void expectRestoredShape(double ratio) {
        auto& crop = screen->cropView();
        const ui::Rect box = crop.viewModel().cropBoxFrame.get();
        EXPECT_NEAR(box.width() / box.height(), ratio, 0.01) << box.width() << " x " << box.height();
        EXPECT_TRUE(crop.cropAreaBounds().insetBy(-0.5, -0.5).contains(box));
        EXPECT_TRUE(crop.isOnContent(box));
        const ui::Rect overlay = crop.gridOverlayView->frame();
        for (auto [a, b] : {std::pair{overlay.minX(), box.minX()}, {overlay.minY(), box.minY()},
                            {overlay.width(), box.width()}, {overlay.height(), box.height()}})
            EXPECT_NEAR(a, b, 1e-9);
    }
    static imageio::Image::RGBA at(const imageio::Image& shot, ui::Point p) {
        return shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // The shot shows the movie's middle frame (10 of 20, cyan) at each point,
    // not the red of the scroll view.
    static void expectMiddleFrame(const imageio::Image& shot, std::initializer_list<ui::Point> points) {
        const auto cyan = timelinetest::frameColour(10, 20);
        for (auto p : points) {
            const auto inside = at(shot, p);
            EXPECT_NEAR(inside.r, cyan.red * 255, 40) << p.x << " " << p.y;
            EXPECT_NEAR(inside.g, cyan.green * 255, 40) << p.x << " " << p.y;
            EXPECT_NEAR(inside.b, cyan.blue * 255, 40) << p.x << " " << p.y;
        }
    }

    static testsupport::TempFolder* folder;
    static std::filesystem::path movie;
    std::shared_ptr<CropVideoViewController> screen;
    media::PlayerRef player;
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
};

testsupport::TempFolder* CropVideoScreenTest::folder = nullptr;
std::filesystem::path CropVideoScreenTest::movie;

TEST_F(CropVideoScreenTest, ShowsTheMovieInTheBoxWithTheTrimBarAndThePlayButton) {
    open();
    // The timeline seeks the screen's player: 5 s is frame 10 of 20, cyan,
    // so the box shows the movie and not the red of the scroll view.
    screen->videoTimelineView->seekToTime(5, false);
    clock.advance(1);
    const auto shot = screenshot("crop_video_screen");
    ASSERT_EQ(shot.pixelWidth(), 430);

    const ui::Rect box = boxInWindow();
    ASSERT_GT(box.width(), 100);
    const auto inside = at(shot, {box.midX(), box.midY()});
    const auto cyan = timelinetest::frameColour(10, 20);
    EXPECT_NEAR(inside.r, cyan.red * 255, 40);
    EXPECT_NEAR(inside.g, cyan.green * 255, 40);
    EXPECT_NEAR(inside.b, cyan.blue * 255, 40);
    // The box keeps the movie's 16 : 9.
    EXPECT_NEAR(box.width() / box.height(), 16.0 / 9.0, 0.02);

    // The trim bar's orange frame at its start knob, the timeline low on the screen.
    auto& trim = *screen->videoTimelineView->timelineView->scroller->trimView;
    const ui::Rect knob = inWindow(*trim.startKnob);
    const auto orange = at(shot, {knob.midX(), knob.midY()});
    EXPECT_GT(orange.r, 200);
    EXPECT_GT(orange.g, 40);
    EXPECT_LT(orange.g, 160);
    EXPECT_LT(orange.b, 80);
    EXPECT_EQ(screen->videoTimelineView->frame(), (ui::Rect{60, 932 - 932.0 / 6, 430, 60}));

    // The white play symbol at the left, on black.
    const ui::Rect play = inWindow(*screen->playButton);
    EXPECT_EQ(play, (ui::Rect{10, 932 - 150, 60, 60}));
    int white = 0;
    for (double y = play.minY(); y < play.maxY(); ++y)
        for (double x = play.minX(); x < play.maxX(); ++x) {
            const auto p = at(shot, {x, y});
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    EXPECT_GT(white, 40);
}

TEST_F(CropVideoScreenTest, TheTrimRangeIsTheWholeMovieAndTheTimelineDrivesTheScreensPlayer) {
    open();
    auto& timeline = *screen->videoTimelineView;
    EXPECT_EQ(timeline.player, player);
    EXPECT_EQ(timeline.timelineView->trimRange().start, 0);
    EXPECT_NEAR(timeline.timelineView->trimRange().end, 10, 0.05);
    EXPECT_TRUE(timeline.repeatOn);
    EXPECT_TRUE(timeline.trimEnabled);
    // The ratio button is off whatever the configuration asked.
    EXPECT_FALSE(screen->config.cropToolbarConfig.includeFixedRatioSettingButton);
    EXPECT_EQ(screen->cropToolbar->ratioSheetAnchorView(), nullptr);
}

TEST_F(CropVideoScreenTest, TwoPressesPlayAndStopAndEndOnThePlaySymbol) {
    open();
    tap(*screen->playButton, 0.5);
    EXPECT_TRUE(screen->playButtonStatus);
    EXPECT_TRUE(screen->videoTimelineView->playing);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(screen->playButton->image(ui::ControlStates::normal)->name(), "pause.fill");
    EXPECT_EQ(screen->playButton->image(ui::ControlStates::normal)->size().height,
              CropVideoViewController::playSymbolPointSize);
    tap(*screen->playButton, 0.5);
    EXPECT_FALSE(screen->playButtonStatus);
    EXPECT_FALSE(screen->videoTimelineView->playing);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(screen->playButton->image(ui::ControlStates::normal)->name(), "play.fill");
    EXPECT_EQ(screen->playButton->image(ui::ControlStates::normal)->size().height,
              CropVideoViewController::playSymbolPointSize);
}

TEST_F(CropVideoScreenTest, LayoutFramesInLandscapeAndPortrait) {
    struct Case {
        int orientationTag;
        ui::Rect view, timeline, playButton;
    } cases[] = {
        {0, {0, 0, 844, 390}, {60, 325, 664, 60}, {10, 320, 60, 60}},
        {1, {0, 0, 844, 390}, {60, 325, 664, 60}, {10, 320, 60, 60}},  // the other landscape
        {2, {0, 0, 390, 844}, {60, 844 - 844.0 / 6, 390, 60}, {10, 694, 60, 60}},
    };
    for (const auto& c : cases) {
        quorin::MainSettings::runTimeValues.deviceOrientationMode = c.orientationTag;
        const auto frames = quorin::cropscreen::videoLayoutFrames(c.view);
        EXPECT_EQ(frames.timeline, c.timeline) << c.orientationTag;
        EXPECT_EQ(frames.playButton, c.playButton) << c.orientationTag;
    }
}

TEST_F(CropVideoScreenTest, TheCropCarriesThePictureShownAndTheTransformation) {
    open();
    screen->videoTimelineView->seekToTime(5, false);
    clock.advance(1);
    screen->toolbarDidTapCrop();
    ASSERT_EQ(outcomes->crops.size(), 1u);
    const auto& cropped = outcomes->crops.front();
    EXPECT_NEAR(double(cropped.pixelWidth()) / cropped.pixelHeight(), 16.0 / 9.0, 0.05);
    const auto middle = cropped.pixel(cropped.pixelWidth() / 2, cropped.pixelHeight() / 2);
    EXPECT_NEAR(middle.g, timelinetest::frameColour(10, 20).green * 255, 40);
    const auto& info = outcomes->infos.front();
    EXPECT_EQ(info.maskFrame, screen->cropView().viewModel().cropBoxFrame.get());
    EXPECT_DOUBLE_EQ(info.scale, screen->cropView().scrollView().zoomScale());

    screen->toolbarDidTapCancel();
    EXPECT_EQ(outcomes->cancels, 1);
}

TEST_F(CropVideoScreenTest, WithoutAPictureTheCropReportsNothing) {
    open();
    screen->setPlayerLayer(std::make_shared<quorin::PlayerLayer>());  // no player
    screen->toolbarDidTapCrop();
    EXPECT_TRUE(outcomes->crops.empty());
}

TEST_F(CropVideoScreenTest, ASizeChangeBlursTheMasksAndKeepsTheCorners) {
    open();
    auto& crop = screen->cropView();
    // The box pulled in from the left, so that its corners are not the untouched ones.
    const ui::Rect whole = crop.viewModel().cropBoxFrame.get();
    crop.viewModel().cropBoxFrame = ui::Rect{whole.minX() + whole.width() / 4, whole.minY(), whole.width() * 3 / 4,
                                             whole.height()};
    crop.viewModel().setViewStatus(quorin::CropViewStatus::betweenOperation());
    clock.advance(1);
    ASSERT_FALSE(crop.gridOverlayView->isHidden());
    // Where the box's corners lie on the movie, as shares of it.
    auto& movie = crop.videoContainer();
    const ui::Size shown = movie.bounds().size;
    const ui::Rect onMovie = crop.gridOverlayView->convertRect(crop.gridOverlayView->bounds(), &movie);
    const ui::Point leftTop{onMovie.minX() / shown.width, onMovie.minY() / shown.height};
    const ui::Point rightBottom{onMovie.maxX() / shown.width, onMovie.maxY() / shown.height};
    ASSERT_GT(std::abs(leftTop.x) + std::abs(rightBottom.x - 1), 0.1);

    // The platform tells the window's root; the presented screen hears it.
    ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
    EXPECT_TRUE(crop.gridOverlayView->isHidden());
    EXPECT_EQ(crop.cropMaskViewManager().visualEffectView->alpha(), 1);
    const auto& model = crop.viewModel();
    EXPECT_NEAR(model.cropLeftTopOnImage.x, leftTop.x, 1e-6);
    EXPECT_NEAR(model.cropLeftTopOnImage.y, leftTop.y, 1e-6);
    EXPECT_NEAR(model.cropRightBottomOnImage.x, rightBottom.x, 1e-6);
    EXPECT_NEAR(model.cropRightBottomOnImage.y, rightBottom.y, 1e-6);
    // Once the turn is over the box is shown again, in landscape, with the
    // shape the user gave it (4 : 3, not the movie's 16 : 9) and the movie in it.
    clock.advance(1);
    EXPECT_FALSE(crop.gridOverlayView->isHidden());
    EXPECT_EQ(screen->stackView->axis(), ui::StackAxis::horizontal);
    expectRestoredShape(4.0 / 3.0);
    screen->videoTimelineView->seekToTime(5, false);
    clock.advance(1);
    // The movie runs across the whole box (its layer fits the 16 : 9 picture
    // into the 4 : 3 box, so bands lie above and below it).
    const auto shot = screenshot("crop_video_turned_device");
    const ui::Rect inBox = boxInWindow();
    expectMiddleFrame(shot, {{inBox.midX(), inBox.midY()}, {inBox.minX() + 8, inBox.midY()},
                             {inBox.maxX() - 8, inBox.midY()}});
}

TEST_F(CropVideoScreenTest, ASizeChangeKeepsALockedOrQuarterTurnedBoxsShape) {
    struct Case {
        const char* name;
        std::function<void()> shape;
        double ratio;
    };
    const Case cases[] = {
        {"1 : 1 locked", [&] { screen->applyFixedRatio(1); }, 1.0},
        {"quarter turned",
         [&] { tap(*static_cast<quorin::CropToolbar&>(*screen->cropToolbar).anticlockRotateButton); }, 9.0 / 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().setInterfaceOrientation(Orientation::portrait);
        open();
        c.shape();
        clock.advance(1);
        const ui::Rect before = screen->cropView().viewModel().cropBoxFrame.get();
        ASSERT_NEAR(before.width() / before.height(), c.ratio, 0.01);
        const bool locked = screen->cropView().aspectRatioLockEnabled;
        ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
        clock.advance(1);
        expectRestoredShape(c.ratio);
        EXPECT_EQ(screen->cropView().aspectRatioLockEnabled, locked);
        screen->dismiss(false);
        clock.advance(1);
    }
}

// The phone turned, and before the crop is restored for the new size (a
// tenth of a second later) the user taps rotate, reset or done: the command
// starts from the restored box, the waiting restore does not undo it, and
// the box's edges still follow a finger. Done reports the restored box in
// the shape the user drew before the turn (half the movie's width).
TEST_F(CropVideoScreenTest, ACommandRightAfterThePhoneTurnsStartsFromTheRestoredBox) {
    auto toolbar = [&]() -> quorin::CropToolbar& { return static_cast<quorin::CropToolbar&>(*screen->cropToolbar); };
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void()> check;
    };
    double drawnRatio = 0;  // the box the user drew before done
    const Case cases[] = {
        {"rotate", [&] { toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             auto& crop = screen->cropView();
             EXPECT_EQ(crop.viewModel().rotationType, quorin::ImageRotationType::counterclockwise90);
             // The landscape box of the movie, turned upright, within the crop area.
             const ui::Rect box = crop.viewModel().cropBoxFrame.get();
             EXPECT_NEAR(box.width() / box.height(), 9.0 / 16.0, 0.01) << box.width() << " x " << box.height();
             EXPECT_TRUE(crop.cropAreaBounds().insetBy(-0.5, -0.5).contains(box));
             EXPECT_EQ(crop.gridOverlayView->frame(), box);
         }},
        {"reset", [&] { toolbar().resetButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             EXPECT_EQ(screen->cropView().viewModel().cropBoxFrame.get(), screen->cropView().initialCropBoxFrame());
             EXPECT_FALSE(screen->cropView().hasChanges());
         }},
        {"done", [&] { toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             ASSERT_EQ(outcomes->crops.size(), 1u);
             // Reported with the box restored for the new size, in the
             // shape the user drew (not the movie's 16 : 9).
             const ui::Rect reported = outcomes->infos[0].maskFrame;
             const ui::Rect box = screen->cropView().viewModel().cropBoxFrame.get();
             for (auto [a, b] : {std::pair{reported.minX(), box.minX()}, {reported.minY(), box.minY()},
                                 {reported.width(), box.width()}, {reported.height(), box.height()}})
                 EXPECT_NEAR(a, b, 1e-6);
             expectRestoredShape(drawnRatio);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().setInterfaceOrientation(Orientation::portrait);
        outcomes = std::make_shared<Outcomes>();
        open();
        screen->videoTimelineView->seekToTime(5, false);
        clock.advance(1);
        if (std::string_view(c.name) == "done") {
            // The box's right edge pulled to the middle: the movie's left half.
            auto& model = screen->cropView().viewModel();
            const ui::Rect whole = model.cropBoxFrame.get();
            model.cropBoxFrame = ui::Rect{whole.minX(), whole.minY(), whole.width() / 2, whole.height()};
            drawnRatio = whole.width() / 2 / whole.height();
            model.setViewStatus(quorin::CropViewStatus::betweenOperation());
            clock.advance(1);
        }
        ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
        clock.advance(0.05);  // the restore waits a tenth of a second
        c.command();
        clock.advance(1);
        c.check();
        auto& crop = screen->cropView();
        EXPECT_FALSE(crop.gridOverlayView->isHidden());
        ASSERT_TRUE(crop.rotationDial);
        EXPECT_FALSE(crop.rotationDial->isHidden());
        // The top edge pulled down by a finger moves it (the dial lies
        // beside the bottom or the side edge).
        const ui::Rect before = crop.viewModel().cropBoxFrame.get();
        const ui::Rect shown = boxInWindow();
        ui::TouchDriver(*window).drag({shown.midX(), shown.minY()}, {shown.midX(), shown.minY() + shown.height() / 5}, 6);
        clock.advance(1);
        const ui::Rect after = crop.viewModel().cropBoxFrame.get();
        EXPECT_NE(after, before) << "an edge drag moves the box";
        EXPECT_GT(after.width(), 20);
        EXPECT_GT(after.height(), 20);
        EXPECT_TRUE(crop.isOnContent(after));
        screen->dismiss(false);
        clock.advance(1);
        EXPECT_FALSE(screen->presentingViewController()) << "closed";
        EXPECT_EQ(outcomes->crops.size(), std::string_view(c.name) == "done" ? 1u : 0u) << "nothing reported after the close";
        EXPECT_EQ(outcomes->cancels, 0);
    }
}

TEST_F(CropVideoScreenTest, ResetRebuildsTheBoxFromTheMovie) {
    open();
    screen->videoTimelineView->seekToTime(5, false);
    clock.advance(1);
    auto& crop = screen->cropView();
    const ui::Rect first = crop.viewModel().cropBoxFrame.get();
    ASSERT_GT(first.width(), 100);
    // A quarter turn is a change to reset.
    auto& toolbar = static_cast<quorin::CropToolbar&>(*screen->cropToolbar);
    tap(*toolbar.anticlockRotateButton);
    ASSERT_NE(crop.viewModel().cropBoxFrame.get(), first);
    // This screen leaves its reset button as the toolbar built it (hidden):
    // its action is sent as the button would.
    toolbar.resetButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(crop.viewModel().rotationType, quorin::ImageRotationType::none);
    const ui::Rect box = crop.viewModel().cropBoxFrame.get();
    EXPECT_EQ(box, first);
    EXPECT_EQ(screen->playerLayer()->frame(), (ui::Rect{0, 0, box.width(), box.height()}));
    EXPECT_EQ(crop.videoContainer().frame().size, box.size);
    EXPECT_FALSE(crop.hasChanges());

    // The movie fills the box again: cyan inside it, not the scroll view's red.
    const auto shot = screenshot("crop_video_after_reset");
    const ui::Rect inBox = boxInWindow();
    expectMiddleFrame(shot, {{inBox.midX(), inBox.midY()}, {inBox.minX() + 8, inBox.minY() + 8},
                             {inBox.maxX() - 8, inBox.maxY() - 8}});
}

TEST_F(CropVideoScreenTest, LandscapeLeftPutsTheToolbarFirstAndUpsideDownChangesNothing) {
    open();
    auto& stack = *screen->stackView;
    auto first = [&] { return stack.arrangedSubviews().front().get(); };
    ASSERT_EQ(first(), &screen->cropView());

    ui::Application::shared().setInterfaceOrientation(Orientation::portraitUpsideDown);
    screen->rotated();
    EXPECT_EQ(first(), &screen->cropView());
    EXPECT_EQ(stack.axis(), ui::StackAxis::vertical);
    // The box and the dial, hidden as the size change began, come back.
    clock.advance(1);
    EXPECT_FALSE(screen->cropView().gridOverlayView->isHidden());
    ASSERT_TRUE(screen->cropView().rotationDial);
    EXPECT_FALSE(screen->cropView().rotationDial->isHidden());

    ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
    screen->rotated();
    EXPECT_EQ(first(), &screen->cropToolbar->toolbarView());
    EXPECT_EQ(stack.axis(), ui::StackAxis::horizontal);
    clock.advance(1);  // the deferred restore runs on the new size
}

TEST_F(CropVideoScreenTest, AForcedRatioLocksTheBoxAndARatioRequestOnlyUnlocks) {
    quorin::Config config;
    config.presetFixedRatioType = quorin::PresetFixedRatioType::alwaysUsingOnePresetFixedRatio(1.5);
    config.cropToolbarConfig.includeFixedRatioSettingButton = true;
    open(config);
    auto& crop = screen->cropView();
    EXPECT_TRUE(crop.forceFixedRatio);
    EXPECT_TRUE(crop.aspectRatioLockEnabled);
    EXPECT_EQ(crop.viewModel().aspectRatio, 1.5);
    EXPECT_FALSE(screen->config.cropToolbarConfig.includeFixedRatioSettingButton);
    const ui::Rect box = crop.viewModel().cropBoxFrame.get();
    EXPECT_NEAR(box.width() / box.height(), 1.5, 0.01);

    screen->handleSetRatio();
    EXPECT_FALSE(crop.aspectRatioLockEnabled);
    // Unlocked, with no ratio button to anchor a sheet: nothing opens.
    screen->handleSetRatio();
    EXPECT_FALSE(crop.aspectRatioLockEnabled);
    EXPECT_FALSE(screen->ratioPresenter);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

}  // namespace
