// The camera's depth effects: the tool panel's depth pickers report to the
// screen, which installs the chosen effect's renderers, sets their numbers
// and the depth mix's strength, and opens the depth tools by its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/work_ledger.h"
#include "camera_screen/depth_effects_controller.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "pickers/ruler_values.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/scene.h"
#include "platform/foundation/console.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/filters/core/frames.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::DepthFilterSelectorType;
using quorin::FilterRenderer;
using quorin::MainView;
using quorin::ModeTools;

float selected(const quorin::RulerList& r) {
    return r.filterListSelected >= 0 ? r.valuesArray.at(static_cast<std::size_t>(r.filterListSelected)) : -1e9f;
}

class DepthEffects : public testcamera::ShownCameraScreen {
protected:
    std::shared_ptr<MainView> show() {
        auto s = showStill();
        clock.advance(2);  // the rulers' start-up guard
        return s;
    }
    ModeTools& tools() { return *screen->modeTools; }
    // A tap by the touch driver, its animations run.
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        clock.advance(0.6);
    }
    // The depth photo mode, chosen in the modes menu.
    void enterDepthPhotoMode() {
        tap(*screen->modeSlectionButton);
        tap(*screen->photoDepthButton);
        clock.advance(2);
    }
    void tapRow(int row) {
        auto& strip = *tools().depthFilterTypeList;
        strip.didSelectItemAt(strip, {0, row});
    }
    // The renderers as the data queue holds them once its queued swaps ran.
    std::pair<std::shared_ptr<FilterRenderer>, std::shared_ptr<FilterRenderer>> installed() {
        auto& manager = screen->cameraFeedManager();
        manager.dataOutputQueue().sync([] {});
        return {manager.videoFilter(), manager.photoFilter()};
    }
};

TEST_F(DepthEffects, TheScreenAnswersEveryDepthPickerOfTheToolPanel) {
    show();
    auto& t = tools();
    ASSERT_TRUE(t.depthFilterTypeList && t.depthRulerList && t.depthFilterList1 && t.depthFilterList2);
    EXPECT_EQ(t.depthFilterTypeList->selectDelegate.get(), static_cast<quorin::DepthFilterListDelegate*>(&screen->depthEffects()));
    EXPECT_EQ(t.depthRulerList->selectDelegate.get(), static_cast<quorin::DepthRulerListDelegate*>(&screen->depthEffects()));
    EXPECT_EQ(t.depthFilterList1->selectDelegate.get(), static_cast<quorin::DepthFilterList1Delegate*>(&screen->depthEffects()));
    EXPECT_EQ(t.depthFilterList2->selectDelegate.get(), static_cast<quorin::DepthFilterList2Delegate*>(&screen->depthEffects()));
    // Set up as the tool panel sets them up: the strength over 0 ... 3 until
    // an effect is chosen, one parameter ruler.
    EXPECT_EQ(t.depthRulerList->valuesArray.back(), 3);
    EXPECT_TRUE(t.depthFilterList2->isHidden());
    EXPECT_TRUE(t.centerView->isHidden());
}

TEST_F(DepthEffects, EachRowInstallsItsEffectWithItsLabelRulersAndNumbers) {
    struct Case {
        int row;
        const char* label;
        int code;
        const char* renderer;
        bool firstShown, twoRulers;
        float first, second;  // the numbers the rulers report (second: 0 when it stays)
    };
    const Case cases[] = {
        {0, "Blur", 0, "GaussianBlurFilter", true, false, 10, 0},
        {1, "Color", 1, "MonochromeFilter", true, false, 1, 0},
        {2, "Comic", 2, "ToonFilter", true, true, 0.2f, 10},
        {3, "Sketch", 3, "SketchFilter", true, false, 1.3f, 0},
        {4, "Pixellate", 4, "PixellateFilter", true, false, 0.001f, 0},
        {5, "Posterize", 5, "PosterizeFilter", true, false, 10, 0},
        {6, "ZoomBlur", 6, "ZoomBlurFilter", true, false, 5, 0},
        {7, "MotionBlur", 7, "MotionBlurFilter", true, true, 10, 90},
        {8, "Inversion", 8, "ColorInversionFilter", false, false, 0, 0},
        {9, "Swirl", 9, "SwirlFilter", true, true, 0.5f, 1},
        {10, "SobelEdge", 10, "SobelEdgeDetectionFilter", true, false, 1.3f, 0},
        {11, "BoxBlur", 11, "BoxBlurFilter", false, false, 0, 0},
        {12, "PolarPixellate", 12, "PolarPixellateFilter", true, false, 0.02f, 0},
        {13, "PolkaDot", 13, "PolkaDotFilter", true, true, 0.02f, 0.9f},
        {14, "Halftone", 14, "HalftoneFilter", true, false, 0.01f, 0},
    };
    for (const Case& c : cases) {
        show();
        auto& t = tools();
        tapRow(c.row);
        const std::string what = c.label;
        EXPECT_TRUE(S::runTimeValues.isDepthEffectActive.get()) << what;
        EXPECT_EQ(screen->selectedDepthLabel->text(), c.label) << what;
        EXPECT_EQ(screen->depthEffects().selectedCode(), c.code) << what;
        EXPECT_TRUE(screen->isMetalPreviewInUse()) << what;
        EXPECT_EQ(selected(*t.depthRulerList), 0.1f) << what;
        EXPECT_EQ(t.depthRulerList->valuesArray.size(), 21u) << what;
        EXPECT_EQ(t.depthFilterList1->isHidden(), !c.firstShown) << what;
        EXPECT_EQ(t.depthFilterList2->isHidden(), !c.twoRulers) << what;
        EXPECT_EQ(t.centerView->isHidden(), !c.twoRulers) << what;
        EXPECT_EQ(t.depthFilterList1CenterContrait->priority(), c.twoRulers ? 750 : 250) << what;
        EXPECT_EQ(t.depthFilterListSuperViewConstrait->priority(), c.twoRulers ? 250 : 750) << what;
        auto [video, photo] = installed();
        ASSERT_TRUE(video && photo) << what;
        EXPECT_EQ(video->description(), std::string(c.renderer) + " (Metal)") << what;
        EXPECT_EQ(photo->description(), std::string(c.renderer) + " (Metal)") << what;
        if (c.code != 0) {
            // The prepared-at-creation renderers of the code, not new ones.
            const auto at = static_cast<std::size_t>(c.code);
            EXPECT_EQ(video, screen->depthEffects().filterRenderersDepthVideo()[at]) << what;
            EXPECT_EQ(photo, screen->depthEffects().filterRenderersDepthPhoto()[at]) << what;
        }
        EXPECT_EQ(screen->selectedFilterValue2, c.second) << what;
        // An effect without rulers reports nothing: its renderers keep their numbers.
        if (c.firstShown) {
            EXPECT_EQ(screen->selectedFilterValue1, c.first) << what;
            EXPECT_EQ(float(video->intensity), c.first) << what;
            EXPECT_EQ(float(photo->intensity), c.first) << what;
            EXPECT_EQ(float(video->threshold), c.second) << what;
        }
        window.reset();
        screen.reset();
        nav.reset();
        resetSettings();
    }
}

TEST_F(DepthEffects, PolkaDotSetsItsSecondRulerBeforeTheFirst) {
    show();
    tapRow(13);
    // The first ruler's report came last: the installed pair carries both.
    auto [video, photo] = installed();
    EXPECT_EQ(float(video->intensity), 0.02f);
    EXPECT_EQ(float(video->threshold), 0.9f);
    EXPECT_EQ(selected(*tools().depthFilterList2), 0.9f);
}

TEST_F(DepthEffects, TheChosenRowAgainClearsEverything) {
    show();
    tapRow(8);
    tapRow(8);
    EXPECT_FALSE(S::runTimeValues.isDepthEffectActive.get());
    EXPECT_EQ(screen->selectedDepthLabel->text(), "Empty");
    EXPECT_EQ(screen->filmRollImage->image(), ui::Image::named("emptyRoll"));
    EXPECT_EQ(screen->selectedDepthImage->image(), ui::Image::named("depthCellIcon"));
    EXPECT_FALSE(screen->isMetalPreviewInUse());
    auto [video, photo] = installed();
    EXPECT_FALSE(video);
    EXPECT_FALSE(photo);
}

// A filtered still asked for (by a depth photo) is not coming once the
// effect is cleared or the mode left: its entry in the work ledger closes at
// once, not at a next frame that may never come, and the request goes.
TEST_F(DepthEffects, ClearingTheEffectOrLeavingTheModeEndsTheFilteredStillAskedFor) {
    struct Case {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"the chosen row again", [this] { tapRow(8); }},
        {"another mode", [this] { screen->selectCameraMode(quorin::photoMode); }},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enterDepthPhotoMode();
        tapRow(8);
        ASSERT_TRUE(S::runTimeValues.isDepthEffectActive.get());
        auto& manager = screen->cameraFeedManager();
        manager.askForFilteredDepthStill();
        ASSERT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::photo), 1);
        c.end();
        EXPECT_FALSE(manager.saveCurrentFilteredDepth);
        EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::photo), 0);
        clock.advance(2);
    }
}

TEST_F(DepthEffects, AModeChangeEmptiesTheStripSoTheNextTapChooses) {
    show();
    enterDepthPhotoMode();
    tapRow(8);
    ASSERT_EQ(tools().depthFilterTypeList->filterListSelected, 8);
    // Out to photo and back: no effect applied, none shown as chosen.
    tap(*screen->modeSlectionButton);
    tap(*screen->photoModeButton);
    clock.advance(2);
    EXPECT_FALSE(S::runTimeValues.isDepthEffectActive.get());
    EXPECT_EQ(tools().depthFilterTypeList->filterListSelected, -1);
    EXPECT_EQ(screen->selectedDepthLabel->text(), "Empty");
    enterDepthPhotoMode();
    EXPECT_EQ(screen->selectedDepthLabel->text(), "Empty");
    EXPECT_FALSE(installed().first) << "no effect renders into the depth mode";
    // The same row chooses its effect again rather than clearing.
    tapRow(8);
    EXPECT_TRUE(S::runTimeValues.isDepthEffectActive.get());
    EXPECT_NE(screen->selectedDepthLabel->text(), "Empty");
    EXPECT_TRUE(installed().first);
}

TEST_F(DepthEffects, EveryBlurNumberBringsTwoNewBlursWithThatSigma) {
    show();
    tapRow(0);
    auto [before, beforePhoto] = installed();
    screen->depthEffects().didSelectDepthFilterList1Value(20);
    auto [video, photo] = installed();
    ASSERT_TRUE(video && photo);
    EXPECT_NE(video, before);
    EXPECT_NE(video, photo);
    EXPECT_NE(video, screen->depthEffects().filterRenderersDepthVideo()[0]);
    auto* blur = dynamic_cast<quorin::GaussianBlurFilter*>(video.get());
    ASSERT_TRUE(blur);
    EXPECT_EQ(float(blur->intensity), 20);
    EXPECT_EQ(float(photo->intensity), 20);
    // The sigma is the first number once a frame went through.
    blur->prepareFilter(testframes::bgra(21, 21), 3);
    ASSERT_TRUE(blur->renderPixelBuffer(testframes::solid(21, 21, {40, 80, 120, 255})));
    EXPECT_EQ(blur->kernelSigma(), 20.0f);
    // The second ruler brings new ones again, with the first number's sigma.
    screen->depthEffects().didSelectDepthFilterList2Value(3);
    auto [again, againPhoto] = installed();
    EXPECT_NE(again, video);
    EXPECT_EQ(float(again->intensity), 20);
    EXPECT_EQ(float(again->threshold), 3);
}

TEST_F(DepthEffects, TheStrengthGoesToTheDepthMixAndTheLog) {
    show();
    foundation::ConsoleCapture console;
    screen->depthEffects().didSelectDepthRulerValue(1.5f);
    EXPECT_EQ(float(screen->cameraFeedManager().depthMixFilter().intensity), 1.5f);
    EXPECT_TRUE(console.contains("didGetRulerValue : 1.5"));
}

TEST_F(DepthEffects, ThePreviewMirrorsForTheFrontCameraOnly) {
    struct Case {
        int camera;
        bool mirrored;
    } cases[] = {{9, true}, {1, false}, {9, true}, {2, false}};
    show();
    for (const auto& c : cases) {
        S::runTimeValues.currentCameraCode = c.camera;
        tapRow(5);  // a new choice each time: the strip clears a repeated row
        EXPECT_EQ(screen->previewMetalView->mirroring(), c.mirrored) << c.camera;
        tapRow(5);
    }
}

TEST_F(DepthEffects, TheDepthButtonOpensWithTheTextAndClosesWithout) {
    show();
    S::defaultSettings.isInfoOn = true;
    screen->infoLabel->setText("");
    screen->openDepthRulerButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.6);
    EXPECT_EQ(screen->modeToolsHeight->constant(), 172);
    EXPECT_EQ(screen->exposurePanelBottom->constant(), 2);
    const std::string text = quorin::LocalizationTool::shared().lookupLocalizedString("depthTypeAndAdjustActive");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(screen->infoLabel->text(), text);
    EXPECT_EQ(tools().depthTypeView->alpha(), 1);
    EXPECT_EQ(tools().depthFilterCont->alpha(), 1);
    EXPECT_FALSE(screen->doNotShowThisMessageAgain->isHidden());

    screen->infoLabel->setText("");
    screen->openDepthRulerButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.6);
    EXPECT_EQ(screen->modeToolsHeight->constant(), 0);
    EXPECT_EQ(screen->exposurePanelBottom->constant(), 0);
    EXPECT_EQ(screen->infoLabel->text(), "");
}

TEST_F(DepthEffects, TheFilmViewFades) {
    show();
    screen->depthEffects().setDepthFilmViewVisible(true);
    clock.advance(0.6);
    EXPECT_EQ(screen->depthFilmView->alpha(), 1);
    screen->depthEffects().setDepthFilmViewVisible(false);
    clock.advance(0.6);
    EXPECT_EQ(screen->depthFilmView->alpha(), 0);
}

// In the depth photo mode, reached by the modes menu: the depth button opens
// the tool panel, a tap on Comic's cell shows both parameter rulers with
// the divider between them, and the effect's name under the preview.
TEST_F(DepthEffects, TheDepthToolsOpenInTheDepthModeAndShowTheChosenEffect) {
    showStill();
    enterDepthPhotoMode();
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), 3);
    screen->depthEffects().setDepthFilmViewVisible(true);
    clock.advance(0.6);
    tap(*screen->openDepthRulerButton);
    ASSERT_EQ(screen->modeToolsHeight->constant(), 172);
    auto& strip = *tools().depthFilterTypeList;
    window->layoutIfNeeded();
    const auto* cell = strip.cellForItem({0, 2});
    ASSERT_TRUE(cell) << "Comic's cell shows";
    tap(*cell);
    ASSERT_EQ(screen->selectedDepthLabel->text(), "Comic");

    imageio::Image picture = screenshot("camera_depth_tools");
    auto place = [](const ui::View& v) { return v.convertRect(v.bounds(), nullptr); };
    auto litPixels = [&picture](const ui::Rect& r, auto&& test) {
        int n = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) n += test(picture.colorAt(x, y));
        return n;
    };
    auto bright = [](const ui::Color& c) { return c.red > 0.7 && c.green > 0.7 && c.blue > 0.7; };
    // The divider, yellow, at the middle of the parameter row.
    const ui::Rect divider = place(*tools().centerView);
    const ui::Color middle = picture.colorAt(int(divider.midX()), int(divider.midY()));
    EXPECT_GT(middle.red, 0.9);
    EXPECT_NEAR(middle.green, 0.8, 0.05);
    EXPECT_LT(middle.blue, 0.3);
    // Each ruler draws its ticks and numbers in its own half of the row.
    const ui::Rect second = place(*tools().depthFilterList2), first = place(*tools().depthFilterList1);
    EXPECT_LE(second.maxX(), divider.midX() + 1);
    EXPECT_GE(first.minX(), divider.midX() - 1);
    EXPECT_GT(litPixels(second, bright), 30);
    EXPECT_GT(litPixels(first, bright), 30);
    // The strip's cells and the strength ruler lie inside the open panel.
    const ui::Rect panel = place(*screen->modeTools);
    EXPECT_NEAR(panel.height(), 172, 0.5);
    for (const ui::View* v : {static_cast<const ui::View*>(&strip), static_cast<const ui::View*>(tools().depthRulerList.get())}) {
        const ui::Rect r = place(*v);
        EXPECT_TRUE(panel.contains(r.origin) && r.maxY() <= panel.maxY() + 0.5);
        EXPECT_GT(litPixels(r, bright), 30);
    }
    // The depth film view stays clear of the open panel, its button usable.
    EXPECT_LE(place(*screen->depthFilmView).maxY(), panel.minY());
    // The effect's name, white, under the preview.
    EXPECT_GT(litPixels(place(*screen->selectedDepthLabel), bright), 20);
}

// The running camera in the depth photo mode, Inversion chosen: the near
// zone (the figure, the block) shows inverted and the wall as the scene, the
// effect's name under the preview. The same frame path with the strength at
// its top (no depth passes it) is the scene to compare with.
// Held in landscape, the effect's name ("Empty" before one is chosen)
// turns with the other controls, either way, and back in portrait.
TEST_F(DepthEffects, TheEffectNameTurnsWithTheControlsInLandscape) {
    show();
    enterDepthPhotoMode();
    ASSERT_EQ(screen->selectedDepthLabel->text().value_or(""), "Empty");
    auto hold = [this](double x, double y) {
        motion::SimulatedMotion::shared().setAcceleration({x, y, 0});
        clock.advance(1.6);
    };
    const struct {
        double x, y;
        ui::AffineTransform turn;
    } holds[] = {{-0.9, 0, ui::AffineTransform::rotation(std::numbers::pi / 2)},
                 {0.9, 0, ui::AffineTransform::rotation(-std::numbers::pi / 2)},
                 {0, -0.9, ui::AffineTransform::identity()}};
    for (const auto& h : holds) {
        SCOPED_TRACE(testing::Message() << h.x << " " << h.y);
        hold(h.x, h.y);
        EXPECT_EQ(screen->selectedDepthLabel->transform(), h.turn);
        EXPECT_EQ(screen->selectedDepthLabel->transform(), screen->shutterButton->transform());
        if (h.x < 0) screenshot("depth-empty-label-landscape");
    }
    motion::SimulatedMotion::shared().reset();
}

TEST_F(DepthEffects, InversionShowsTheNearZoneInvertedAndTheWallAsTheScene) {
    // No help card or info text over the preview.
    S::defaultSettings.isHelpOn = false;
    S::defaultSettings.isInfoOn = false;
    showStill();
    enterDepthPhotoMode();
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), 3);
    capture::scene::setMotionEnabled(false);
    auto& manager = screen->cameraFeedManager();
    manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    manager.startSession();
    manager.sessionQueue().sync([] {});
    clock.drain();
    ASSERT_TRUE(manager.isSessionRunning());
    tap(*screen->openDepthRulerButton);
    tapRow(8);
    ASSERT_EQ(screen->selectedDepthLabel->text(), "Inversion");
    auto frames = [&] {
        for (int i = 0; i < 3; ++i) {
            manager.session().deliverFrames(1);
            manager.dataOutputQueue().sync([] {});
        }
        clock.advance(0.1);
    };
    frames();
    const imageio::Image effect = screenshot("camera_depth_inversion");
    screen->depthEffects().didSelectDepthRulerValue(2);
    frames();
    const imageio::Image scene = screenshot("camera_depth_inversion_scene");
    manager.stopSession();
    manager.sessionQueue().sync([] {});
    capture::scene::resetForTesting();

    const ui::View& preview = *screen->previewMetalView;
    const ui::Rect r = preview.convertRect(preview.bounds(), nullptr);
    int inverted = 0, same = 0, total = 0;
    for (int y = int(r.minY()) + 2; y < int(r.maxY()) - 2; y += 2)
        for (int x = int(r.minX()) + 2; x < int(r.maxX()) - 2; x += 2) {
            const ui::Color a = effect.colorAt(x, y), b = scene.colorAt(x, y);
            double asScene = 0, asInverse = 0;
            for (auto [u, v] : {std::pair{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}}) {
                asScene = std::max(asScene, std::abs(u - v));
                asInverse = std::max(asInverse, std::abs(u - (1 - v)));
            }
            ++total;
            // Mid greys read both ways: they count for neither.
            if (asScene < 0.08 && asInverse > 0.2) ++same;
            if (asInverse < 0.08 && asScene > 0.2) ++inverted;
        }
    ASSERT_GT(total, 1000);
    // The figure and the block are a few hundredths of the view; the wall,
    // the panels over the preview and the ball (half way) the rest.
    EXPECT_GT(inverted, total / 100) << inverted << " of " << total;
    EXPECT_LT(inverted, total / 5) << inverted << " of " << total;
    EXPECT_GT(same, total * 3 / 4) << same << " of " << total;
    // The label, white, under the preview.
    const ui::Rect label = screen->selectedDepthLabel->convertRect(screen->selectedDepthLabel->bounds(), nullptr);
    int lit = 0;
    for (int y = int(label.minY()); y < int(label.maxY()); ++y)
        for (int x = int(label.minX()); x < int(label.maxX()); ++x) {
            const ui::Color c = effect.colorAt(x, y);
            lit += c.red > 0.7 && c.green > 0.7 && c.blue > 0.7;
        }
    EXPECT_GT(lit, 20);
}

}  // namespace
