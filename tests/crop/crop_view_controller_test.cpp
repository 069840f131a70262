#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "crop/crop_view_controller.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/touch_driver.h"
#include "tests/crop/crop_screen_fixture.h"
#include "tests/crop/crop_view_fixture.h"

namespace croptest {
namespace {

using quorin::Config;
using quorin::CropViewControllerMode;
using quorin::ImageRotationType;
using Orientation = ui::InterfaceOrientation;

imageio::Image photo() { return gradientPicture(1200, 900, 10); }


std::vector<ui::View*> arranged(const ui::StackView& stack) {
    std::vector<ui::View*> views;
    for (const auto& v : stack.arrangedSubviews()) views.push_back(v.get());
    return views;
}

TEST_F(CropScreenTest, EmbeddedScreenLaysOutCropViewAboveTheToolbar) {
    embed(photo());
    EXPECT_EQ(screen->view().backgroundColor(), ui::Color::black());
    EXPECT_EQ(screen->stackView->axis(), ui::StackAxis::vertical);
    EXPECT_EQ(arranged(*screen->stackView), (std::vector<ui::View*>{&cropView(), &toolbar()}));
    // The crop view takes what the toolbar leaves inside the safe area.
    const ui::Rect safe = screen->view().guideRect(ui::LayoutGuide::safeArea);
    EXPECT_EQ(screen->stackView->frame(), safe);
    EXPECT_GT(cropView().bounds().height(), 600);
    EXPECT_GT(toolbar().frame().height(), 20);
    EXPECT_DOUBLE_EQ(toolbar().frame().maxY(), safe.height());
    // The box fits the 4:3 picture inside the crop area.
    EXPECT_TRUE(nearRect(box(), cropView().initialCropBoxFrame()));
    EXPECT_NEAR(box().width() / box().height(), 4.0 / 3, 1e-9);
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_TRUE(toolbar().resetButton->isHidden());
    EXPECT_TRUE(cropView().clipsToBounds());
}

TEST_F(CropScreenTest, ResetButtonFollowsChangesAndResetHidesIt) {
    embed(photo());
    auto& sv = cropView().scrollView();
    sv.setContentOffset(sv.contentOffset() + ui::Point{1, 0});
    cropView().viewModel().setViewStatus(quorin::CropViewStatus::betweenOperation());
    EXPECT_FALSE(toolbar().resetButton->isHidden());
    screen->applyFixedRatio(1);
    toolbar().resetButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(toolbar().resetButton->isHidden());
    EXPECT_FALSE(cropView().aspectRatioLockEnabled);
    EXPECT_EQ(toolbar().fixedRatioSettingButton->tintColor(), ui::Color::white());
    EXPECT_TRUE(nearRect(box(), cropView().initialCropBoxFrame()));
}

TEST_F(CropScreenTest, RatioButtonWhileLockedOnlyUnlocks) {
    embed(photo());
    screen->applyFixedRatio(1);
    clock.advance(1);
    EXPECT_TRUE(cropView().aspectRatioLockEnabled);
    toolbar().fixedRatioSettingButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_FALSE(cropView().aspectRatioLockEnabled);
    EXPECT_EQ(toolbar().fixedRatioSettingButton->tintColor(), ui::Color::white());
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    // The next tap opens the sheet; a choice locks that ratio.
    toolbar().fixedRatioSettingButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("Square"));
    clock.advance(1);
    EXPECT_TRUE(cropView().aspectRatioLockEnabled);
    EXPECT_EQ(cropView().viewModel().aspectRatio, 1);
    EXPECT_NEAR(box().width(), box().height(), 1e-6);
}

TEST_F(CropScreenTest, ASingleRatioEntryIsAppliedWithoutASheet) {
    Config config;
    config.ratioOptions = quorin::RatioOptions::square();
    embed(photo(), config);
    screen->handleSetRatio();
    clock.advance(1);
    EXPECT_EQ(ui::presentedAlert(*window), nullptr);
    EXPECT_TRUE(cropView().aspectRatioLockEnabled);
    EXPECT_EQ(cropView().viewModel().aspectRatio, 1);
    EXPECT_NEAR(box().width(), box().height(), 1e-6);
}

TEST_F(CropScreenTest, TheSameRatioLocksWithoutAnimation) {
    embed(photo());
    cropView().viewModel().aspectRatio = 1.5;
    const ui::Rect before = box();
    ui::clearAnimationLog();
    screen->applyFixedRatio(1.5);
    EXPECT_TRUE(cropView().aspectRatioLockEnabled);
    EXPECT_NE(toolbar().fixedRatioSettingButton->tintColor(), ui::Color::white());
    EXPECT_FALSE(animationOfDurationRan(quorin::CropViewController::fixedRatioDuration));
    EXPECT_EQ(box(), before);
    screen->applyFixedRatio(2);
    EXPECT_TRUE(animationOfDurationRan(quorin::CropViewController::fixedRatioDuration));
    EXPECT_NEAR(box().width() / box().height(), 2, 1e-9);
}

TEST_F(CropScreenTest, AForcedRatioIsLockedWhileTheViewLoads) {
    Config config;
    config.presetFixedRatioType = quorin::PresetFixedRatioType::alwaysUsingOnePresetFixedRatio(1.5);
    embed(photo(), config);
    EXPECT_FALSE(toolbar().fixedRatioSettingButton);
    EXPECT_TRUE(cropView().forceFixedRatio);
    EXPECT_TRUE(cropView().aspectRatioLockEnabled);
    EXPECT_EQ(cropView().viewModel().aspectRatio, 1.5);
    EXPECT_NEAR(box().width() / box().height(), 1.5, 1e-9);
    // A forced quarter turn keeps the 3:2 box.
    screen->toolbarDidTapRotate();
    clock.advance(1);
    EXPECT_NEAR(box().width() / box().height(), 1.5, 1e-9);
}

TEST_F(CropScreenTest, CustomizableModeGivesTheSimpleToolbar) {
    embed(photo(), {}, CropViewControllerMode::customizable);
    EXPECT_FALSE(toolbar().cancelButton);
    EXPECT_FALSE(toolbar().cropButton);
    EXPECT_EQ(toolbar().resetButton->currentTitle(), "Reset");
    EXPECT_EQ(toolbar().config->mode, quorin::CropToolbarMode::simple);
}

TEST_F(CropScreenTest, UpsideDownIsIgnoredOnAPhoneOnly) {
    for (auto idiom : {foundation::UserInterfaceIdiom::phone, foundation::UserInterfaceIdiom::pad}) {
        SCOPED_TRACE(int(idiom));
        setIdiom(idiom);
        ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
        embed(photo());
        screen->rotated();  // first handled orientation
        clock.advance(1);
        ASSERT_EQ(arranged(*screen->stackView), (std::vector<ui::View*>{&toolbar(), &cropView()}));
        ui::Application::shared().setInterfaceOrientation(Orientation::portraitUpsideDown);
        clock.advance(1);
        EXPECT_EQ(screen->orientation, Orientation::portraitUpsideDown);
        // Only a pad lays the screen out again, crop view above the toolbar.
        const bool pad = idiom == foundation::UserInterfaceIdiom::pad;
        EXPECT_EQ(screen->stackView->axis(), pad ? ui::StackAxis::vertical : ui::StackAxis::horizontal);
        EXPECT_EQ(arranged(*screen->stackView).front(), pad ? static_cast<ui::View*>(&cropView()) : &toolbar());
        // Either way the box and the dial, hidden while the size changed, are back.
        EXPECT_FALSE(cropView().gridOverlayView->isHidden());
        ASSERT_TRUE(cropView().rotationDial);
        EXPECT_FALSE(cropView().rotationDial->isHidden());
        EXPECT_TRUE(cropView().isOnContent(box()));
        TearDown();
        SetUp();
    }
}

TEST_F(CropScreenTest, LandscapeLeftPutsTheToolbarFirst) {
    embed(photo());
    ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
    clock.advance(1);
    EXPECT_EQ(screen->stackView->axis(), ui::StackAxis::horizontal);
    EXPECT_EQ(arranged(*screen->stackView), (std::vector<ui::View*>{&toolbar(), &cropView()}));
    EXPECT_EQ(toolbar().optionButtonStackView->axis(), ui::StackAxis::vertical);
    EXPECT_TRUE(cropView().isOnContent(box()));
    ui::Application::shared().setInterfaceOrientation(Orientation::landscapeRight);
    clock.advance(1);
    EXPECT_EQ(arranged(*screen->stackView), (std::vector<ui::View*>{&cropView(), &toolbar()}));
    EXPECT_LT(toolbar().frame().width(), cropView().frame().width());
}

TEST_F(CropScreenTest, DoneReportsThePictureWithNoTrimAndCancelIsHeard) {
    embed(photo());
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(recorder->crops.size(), 1u);
    EXPECT_EQ(recorder->crops[0].trimStart, 0);
    EXPECT_EQ(recorder->crops[0].trimEnd, 0);
    EXPECT_EQ(recorder->crops[0].info.cropSize, box().size);
    EXPECT_FALSE(recorder->crops[0].image.empty());
    toolbar().cancelButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(recorder->cancels, 1);
    // Without a delegate results are dropped.
    screen->delegate = nullptr;
    screen->performCrop();
    EXPECT_EQ(recorder->crops.size(), 1u);
}

TEST_F(CropScreenTest, APictureWithoutPixelsReportsAFailure) {
    embed(imageio::Image{});
    EXPECT_EQ(box(), ui::Rect{});
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(recorder->failures, 1);
    EXPECT_TRUE(recorder->crops.empty());
}

TEST_F(CropScreenTest, ARotateTapWhileATurnRunsIsIgnored) {
    embed(photo());
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.2);
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise90);
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise180);
    EXPECT_FALSE(toolbar().resetButton->isHidden());
}

TEST_F(CropScreenTest, DoneAndResetDuringATurnTakeTheTurnedPicture) {
    embed(photo());
    const ui::Rect first = box();
    // Done before the turn's half second is over crops the turned picture.
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.2);
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(recorder->crops.size(), 1u);
    const auto midTurn = recorder->crops[0];
    EXPECT_NEAR(midTurn.info.rotation, -3.141592653589793 / 2, 1e-12);
    EXPECT_NEAR(midTurn.info.cropSize.width / midTurn.info.cropSize.height, first.height() / first.width(), 1e-9);
    // Portrait and covered to its corners: no transparent band.
    const auto& cropped = midTurn.image;
    ASSERT_FALSE(cropped.empty());
    EXPECT_LT(cropped.pixelWidth(), cropped.pixelHeight());
    for (auto [x, y] : {std::pair{0, 0}, {cropped.pixelWidth() - 1, 0}, {0, cropped.pixelHeight() - 1},
                        {cropped.pixelWidth() - 1, cropped.pixelHeight() - 1}})
        EXPECT_EQ(cropped.pixel(x, y).a, 255) << x << " " << y;
    // The turn's own end counts nothing more: Done after it gives the same crop.
    clock.advance(1);
    EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise90);
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(recorder->crops.size(), 2u);
    EXPECT_EQ(recorder->crops[1].info, midTurn.info);

    // Reset during the next turn leaves no quarter behind.
    ASSERT_FALSE(toolbar().resetButton->isHidden());
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.2);
    toolbar().resetButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::none);
    EXPECT_TRUE(nearRect(box(), first));
    EXPECT_TRUE(toolbar().resetButton->isHidden());
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(recorder->crops.size(), 3u);
    EXPECT_EQ(recorder->crops[2].info.rotation, 0);
    EXPECT_GT(recorder->crops[2].image.pixelWidth(), recorder->crops[2].image.pixelHeight());
}

TEST_F(CropScreenTest, TurningThePhoneDuringATurnShowsWhatDoneCrops) {
    embed(photo());
    toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.2);  // the turn's half second is not over
    ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
    clock.advance(1);
    EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise90);
    // Shown turned: the picture carries the quarter turn, the box is upright on it.
    const ui::AffineTransform shown = cropView().scrollView().transform();
    EXPECT_NEAR(std::atan2(shown.b, shown.a), -3.141592653589793 / 2, 1e-9);
    EXPECT_LT(box().width(), box().height());
    EXPECT_TRUE(cropView().isOnContent(box()));
    EXPECT_FALSE(cropView().gridOverlayView->isHidden());
    // Done crops what is shown.
    toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(recorder->crops.size(), 1u);
    const auto& crop = recorder->crops[0];
    EXPECT_NEAR(crop.info.rotation, -3.141592653589793 / 2, 1e-12);
    EXPECT_NEAR(crop.info.cropSize.width / crop.info.cropSize.height, box().width() / box().height(), 1e-9);
    EXPECT_LT(crop.image.pixelWidth(), crop.image.pixelHeight());
}

// Where the box's edges and the dial lie in the window.
ui::Rect windowRectOf(const ui::View& view, const ui::Rect& rect) { return view.convertRect(rect, nullptr); }

// The crop as shown once nothing runs: a box of positive size on the
// picture, the scroll view turned by the fine angle and the quarter turns,
// the overlay and the dial back.
void expectSettledCrop(quorin::CropView& crop) {
    const ui::Rect b = crop.viewModel().cropBoxFrame.get();
    EXPECT_GT(b.width(), 20);
    EXPECT_GT(b.height(), 20);
    EXPECT_TRUE(crop.cropAreaBounds().insetBy(-0.5, -0.5).contains(b));
    EXPECT_TRUE(crop.isOnContent(b));
    const ui::AffineTransform shown = crop.scrollView().transform();
    EXPECT_NEAR(std::remainder(std::atan2(shown.b, shown.a) - crop.displayedAngle(), 2 * 3.141592653589793), 0, 1e-9);
    EXPECT_FALSE(crop.gridOverlayView->isHidden());
    if (crop.rotationDial) {
        EXPECT_FALSE(crop.rotationDial->isHidden());
    }
}

// Ratio tapped before the turn's half second is over: the sheet is made for
// the picture as the turn leaves it, upright 3 : 4.
TEST_F(CropScreenTest, TheRatioSheetOpenedDuringATurnIsForTheTurnedPicture) {
    struct Case {
        const char* entry;
        double ratio;
    };
    for (const Case& c : {Case{"Original", 3.0 / 4}, Case{"2:3", 2.0 / 3}, Case{"Square", 1}}) {
        SCOPED_TRACE(c.entry);
        embed(photo());
        toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
        clock.advance(0.2);
        toolbar().fixedRatioSettingButton->sendActions(ui::ControlEvent::touchUpInside);
        clock.advance(1);
        auto* sheet = ui::presentedAlert(*window);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->tapAction(c.entry));
        clock.advance(1);
        EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise90);
        EXPECT_NEAR(box().width() / box().height(), c.ratio, 1e-6);
        expectSettledCrop(cropView());
        TearDown();
        SetUp();
    }
}

// A finger on the straightening dial while a quarter turn still runs, or
// within the tenth of a second before the crop is restored after the phone
// turned up from either side: the picture ends turned by both, as shown,
// the dial turned the fine angle and shows it, and the box keeps its shape.
TEST_F(CropScreenTest, TheDialMovedWhileATurnOrARestoreRunsLeavesASettledCrop) {
    struct Case {
        const char* name;
        Orientation from;
        std::optional<Orientation> phone;  // none: a quarter turn
    };
    const Case cases[] = {
        {"during a quarter turn", Orientation::portrait, std::nullopt},
        {"right after the phone turned up from the left", Orientation::landscapeLeft, Orientation::portrait},
        {"right after the phone turned up from the right", Orientation::landscapeRight, Orientation::portrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().setInterfaceOrientation(c.from);
        embed(photo());
        screen->rotated();  // the first orientation handled
        clock.advance(1);
        const double shape = box().width() / box().height();
        ASSERT_NEAR(shape, 4.0 / 3, 0.01);
        if (c.phone) {
            ui::Application::shared().setInterfaceOrientation(*c.phone);
            clock.advance(0.05);  // the restore waits a tenth of a second
        } else {
            toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside);
            clock.advance(0.2);
        }
        ASSERT_TRUE(cropView().rotationDial);
        ASSERT_EQ(cropView().viewModel().degrees, 0);
        // Where the dial was before the phone turned: hidden there, it still
        // takes the finger.
        const ui::Rect dial = windowRectOf(*cropView().rotationDial, cropView().rotationDial->bounds());
        ui::TouchDriver(*window).drag({dial.midX(), dial.midY()}, {dial.midX() + 30, dial.midY()}, 6);
        clock.advance(1);
        EXPECT_EQ(cropView().viewModel().rotationType,
                  c.phone ? ImageRotationType::none : ImageRotationType::counterclockwise90);
        const double degrees = cropView().viewModel().degrees;
        EXPECT_GT(std::abs(degrees), 1) << "the dial turned the picture";
        EXPECT_LT(std::abs(degrees), 45);
        ASSERT_TRUE(cropView().rotationDial);
        EXPECT_NEAR(cropView().rotationDial->currentPlateAngle().radians, degrees * 3.141592653589793 / 180, 1e-4)
            << "the dial shows the angle";
        // The quarter turn stands the box on its side; the fine angle changes
        // nothing of its shape.
        EXPECT_NEAR(box().width() / box().height(), c.phone ? shape : 1 / shape, 0.01);
        expectSettledCrop(cropView());
        TearDown();
        SetUp();
    }
}

// A finger on the box's edge or on the picture within the tenth of a second
// before the crop is restored after the phone turned up from either side:
// the gesture starts on the restored crop and the restore waiting does not
// undo it, so the crop ends as the same gesture leaves it once the restore
// has come.
TEST_F(CropScreenTest, AGestureRightAfterThePhoneTurnsActsOnTheRestoredCrop) {
    enum class Where { topEdge, picture };
    struct Case {
        const char* name;
        Orientation from;
        Where where;
    };
    const Case cases[] = {
        {"the box's top edge, turned up from the left", Orientation::landscapeLeft, Where::topEdge},
        {"the box's top edge, turned up from the right", Orientation::landscapeRight, Where::topEdge},
        {"the picture, turned up from the left", Orientation::landscapeLeft, Where::picture},
    };
    struct Cropped {
        imageio::Size size;
        imageio::Image::RGBA centre;
        double moved;  // how far the gesture moved the box's edge or the picture, in points (after the restore)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ui::Point> grab;
        std::vector<Cropped> crops;
        // After the restore first (where the finger goes), then within its tenth of a second.
        for (double wait : {1.0, 0.05}) {
            ui::Application::shared().setInterfaceOrientation(c.from);
            embed(photo());
            screen->rotated();
            clock.advance(1);
            if (c.where == Where::picture) {
                // A smaller box first, so that the picture has room to move under it.
                const ui::Rect shown = windowRectOf(cropView(), box());
                ui::TouchDriver(*window).drag({shown.midX(), shown.minY()}, {shown.midX(), shown.minY() + 80}, 6);
                clock.advance(2);
            }
            ui::Application::shared().setInterfaceOrientation(Orientation::portrait);
            clock.advance(wait);
            if (!grab) {
                const ui::Rect shown = windowRectOf(cropView(), box());
                grab = c.where == Where::topEdge ? ui::Point{shown.midX(), shown.minY()}
                                                 : ui::Point{shown.midX(), shown.midY()};
            }
            const ui::Point to = *grab + (c.where == Where::topEdge ? ui::Point{0, 60} : ui::Point{0, 40});
            const ui::Point offset = cropView().scrollView().contentOffset();
            const double height = box().height();
            ui::TouchDriver(*window).drag(*grab, to, 6);
            const double moved = c.where == Where::topEdge ? height - box().height()
                                                           : std::abs(cropView().scrollView().contentOffset().y - offset.y);
            clock.advance(2);
            expectSettledCrop(cropView());
            toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
            ASSERT_FALSE(recorder->crops.empty());
            const auto& image = recorder->crops.back().image;
            crops.push_back({image.size(), image.pixel(image.pixelWidth() / 2, image.pixelHeight() / 2), moved});
            TearDown();
            SetUp();
        }
        ASSERT_EQ(crops.size(), 2u);
        EXPECT_GT(crops[0].moved, 20) << "the gesture acted";
        EXPECT_NEAR(crops[1].size.width, crops[0].size.width, 2);
        EXPECT_NEAR(crops[1].size.height, crops[0].size.height, 2);
        EXPECT_NEAR(crops[1].centre.r, crops[0].centre.r, 3);
        EXPECT_NEAR(crops[1].centre.g, crops[0].centre.g, 3);
        EXPECT_NEAR(crops[1].centre.b, crops[0].centre.b, 3);
    }
}

// The phone turned, and within the tenth of a second before the crop is
// restored for the new size a command comes: it starts from the restored
// crop, and the restore that was waiting does not undo it.
TEST_F(CropScreenTest, ACommandRightAfterThePhoneTurnsStartsFromTheRestoredCrop) {
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void()> check;
    };
    ui::Rect pulledIn;
    const auto onePicture = [] {
        Config config;
        config.ratioOptions = quorin::RatioOptions::square();
        return config;
    };
    const Case cases[] = {
        {"rotate", [&] { toolbar().anticlockRotateButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             EXPECT_EQ(cropView().viewModel().rotationType, ImageRotationType::counterclockwise90);
             // The box pulled in to the picture's right three quarters, turned with it.
             EXPECT_NEAR(box().width() / box().height(), pulledIn.height() / pulledIn.width(), 1e-6);
         }},
        {"ratio", [&] { toolbar().fixedRatioSettingButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             EXPECT_TRUE(cropView().aspectRatioLockEnabled);
             EXPECT_NEAR(box().width() / box().height(), 1, 1e-6);
         }},
        {"reset", [&] { toolbar().resetButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             EXPECT_TRUE(nearRect(box(), cropView().initialCropBoxFrame()));
             EXPECT_FALSE(cropView().hasChanges());
             EXPECT_TRUE(toolbar().resetButton->isHidden());
         }},
        {"done", [&] { toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside); },
         [&] {
             ASSERT_EQ(recorder->crops.size(), 1u);
             // What Done gave is what Done gives now that everything rests.
             toolbar().cropButton->sendActions(ui::ControlEvent::touchUpInside);
             ASSERT_EQ(recorder->crops.size(), 2u);
             const auto& early = recorder->crops[0].image;
             const auto& late = recorder->crops[1].image;
             EXPECT_EQ(early.pixelWidth(), late.pixelWidth());
             EXPECT_EQ(early.pixelHeight(), late.pixelHeight());
             EXPECT_NEAR(recorder->crops[0].info.cropSize.width / recorder->crops[0].info.cropSize.height,
                         box().width() / box().height(), 1e-6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        embed(photo(), std::string(c.name) == "ratio" ? onePicture() : Config{});
        // The box pulled in from the left edge by a finger.
        ui::TouchDriver fingers(*window);
        const ui::Rect shown = windowRectOf(cropView(), box());
        fingers.drag({shown.minX(), shown.midY()}, {shown.minX() + shown.width() / 4, shown.midY()}, 6);
        clock.advance(1);
        pulledIn = box();
        ASSERT_GT(pulledIn.width() / pulledIn.height(), 0.5);
        ASSERT_TRUE(cropView().hasChanges());

        ui::Application::shared().setInterfaceOrientation(Orientation::landscapeLeft);
        clock.advance(0.05);  // the restore waits a tenth of a second
        c.command();
        clock.advance(1);
        c.check();
        expectSettledCrop(cropView());
        // Its edges still follow a finger: the top edge pulled down (the
        // dial lies beside the bottom or the side edge).
        const ui::Rect before = box();
        const ui::Rect edge = windowRectOf(cropView(), before);
        fingers.drag({edge.midX(), edge.minY()}, {edge.midX(), edge.minY() + edge.height() / 5}, 6);
        clock.advance(1);
        EXPECT_NE(box(), before) << "an edge drag moves the box";
        expectSettledCrop(cropView());
        TearDown();
        SetUp();
    }
}

TEST_F(CropScreenTest, APresetTransformationIsAppliedOnAppearance) {
    Config config;
    config.presetTransformationType =
        quorin::PresetTransformationType::presetInfo({{4, 2}, 0.1, 2, true, ui::Rect{}});
    embed(photo(), config);
    EXPECT_NEAR(cropView().viewModel().degrees, 0.1 / 3.141592653589793 * 180, 1e-9);
    EXPECT_DOUBLE_EQ(cropView().scrollView().zoomScale(), 2);
    EXPECT_TRUE(cropView().manualZoomed);
}

TEST_F(CropScreenTest, ReplacingThePictureKeepsTheBox) {
    embed(photo());
    const ui::Rect before = box();
    screen->setImage(gradientPicture(1200, 900, 20));
    EXPECT_EQ(box(), before);
    EXPECT_EQ(cropView().image.pixelWidth(), 60);
    EXPECT_TRUE(cropView().imageContainer().imageView().image());
    screen->setImage(std::nullopt);
    EXPECT_EQ(cropView().image.pixelWidth(), 60);
}

}  // namespace
}  // namespace croptest
