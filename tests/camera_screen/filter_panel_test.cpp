// The camera screen's live look panel: a look picked in the panel goes to
// the capture manager with the Metal preview, dropping it restores the plain
// preview; the rulers set the renderers' numbers; the tabs' texts; the film
// button slides the panel open and shut; landscape reaches the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera_screen/tool_panel_controller.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "platform/foundation/console.h"
#include "platform/haptics/simulated_haptics.h"
#include "platform/ui/renderer.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::FilterEntry;
using quorin::FilterListMain;
using quorin::FilterRenderer;
using quorin::FilterType;

// These are entry codes, which run two above the renderer index the controller keeps: entry 95
// selects index 93, and entry 106 selects 104. The arrays filterRenderersVideo and
// filterRenderersPhoto are read by the index, the list rows and filterEntry by the code.
constexpr int kToonCode = 95, kGaussianBlurCode = 106;

using testcamera::background;

std::string localized(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

// Each test calls showStill itself, so it can still change a setting from SetUp beforehand. The
// helpers that read capture state first wait on the queue that changes it, so call them again
// after each step instead of keeping an old result.
class LookPanelScreen : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isInfoOn = true;
        S::defaultSettings.isHapticsOn = true;
        S::defaultSettings.isSoundFXOn = true;
        // A preset whose stabilisation is switched on again (automatic).
        S::defaultSettings.selectedVideoPresetId = 1;
        S::defaultSettings.selectedVideoStabilizationId = 0;
        haptics.setSupportsHaptics(true);
    }
    // The renderers as the data queue holds them once its queued swaps ran.
    std::pair<std::shared_ptr<FilterRenderer>, std::shared_ptr<FilterRenderer>> installed() {
        // The empty block waits its turn behind the work already queued, so the reads below do not
        // race a swap. The returned pair shares ownership, so a renderer held by a test lives on
        // after it is replaced.
        manager().dataOutputQueue().sync([] {});
        return {manager().videoFilter(), manager().photoFilter()};
    }
    // An output without connections counts as off, so any other answer means that a connection
    // exists and asks for a mode.
    capture::VideoStabilizationMode stabilisation() {
        manager().sessionQueue().sync([] {});
        auto connections = manager().videoDataOutput()->connections();
        return connections.empty() ? capture::VideoStabilizationMode::off
                                   : connections.front()->preferredVideoStabilizationMode();
    }
    bool hasMovieOutput() {
        manager().sessionQueue().sync([] {});
        return manager().movieFileOutput() != nullptr;
    }
    // Counts over the whole life of the fixture, so a test that cares about one step compares with
    // a count taken before it. The space after the pattern keeps a longer name that begins the
    // same way from matching.
    std::size_t played(const std::string& pattern) {
        auto calls = haptics.calls();
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& line) {
            return line.rfind("player.start " + pattern + " ", 0) == 0;
        });
    }
    // Taps the row of the effects tab that holds `code`, as the user does.
    void tapEffect(int code) {
        auto& list = *screen->filmList->filterList;
        // Changing the tab drops the current choice, so it is done only when another tab is up.
        // Otherwise the second tap on a chosen tile would find nothing chosen and pick the look
        // again.
        if (list.filterTypes != FilterType::fxfilter) screen->filmList->filtersButtonAction(nullptr);
        const auto& shown = list.shownList();
        auto row = std::find_if(shown.begin(), shown.end(), [code](const FilterEntry& e) { return e.code() == code; });
        // The assertion leaves only this helper, which must therefore return void. The calling
        // test goes on with the failure recorded.
        ASSERT_NE(row, shown.end());
        // The row is the position in the list as shown now, not the code, hence the search after
        // the tab change.
        list.didSelectItemAt(list, {0, static_cast<int>(row - shown.begin())});
        // Runs the second ruler's animation to its end on the test clock, so callers see the panel
        // at rest.
        clock.advance(FilterListMain::secondRulerAnimation);
    }
    std::string infoText() { return screen->infoLabel->text().value_or(""); }

    haptics::SimulatedHaptics haptics;
};

TEST_F(LookPanelScreen, ALookPickedInThePanelIsInstalledAndItsDropUndoesIt) {
    showStill();
    clock.advance(2.1);
    foundation::ConsoleCapture console;
    tapEffect(kToonCode);
    // The steps' lines, in order.
    auto lines = console.lines();
    // Gives the position of the first equal line, or the number of lines when there is none, which
    // is why the first name is checked against the size before the order is compared.
    auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    ASSERT_LT(at("didselectItem name: Toon"), static_cast<long>(lines.size()));
    EXPECT_LT(at("didselectItem name: Toon"), at("didselectItem code : 95"));
    EXPECT_LT(at("didselectItem code : 95"), at("selectedFilterCode : 93"));

    EXPECT_EQ(screen->toolPanel().selectedFilterCode(), 93);
    // One index picks from both arrays: the preview frames and the photo each have a renderer of
    // their own.
    EXPECT_EQ(installed().first, screen->filterRenderersVideo[93]);
    EXPECT_EQ(installed().second, screen->filterRenderersPhoto[93]);
    EXPECT_TRUE(S::runTimeValues.isLiveFilterSelected.get());
    EXPECT_EQ(screen->previewMetalView->alpha(), 1);
    EXPECT_EQ(screen->previewView->alpha(), 0);
    EXPECT_EQ(screen->filmRollImage->image()->name(), "filmsAndFxReadyIcon") << "an effect has no roll picture";
    EXPECT_FALSE(hasMovieOutput());
    EXPECT_EQ(stabilisation(), capture::VideoStabilizationMode::off);
    EXPECT_EQ(played("filmRoll1"), 1u);
    EXPECT_EQ(infoText(), "Toon " + localized("filterSelected"));

    // A tap on the chosen tile drops the look.
    const auto droppedBefore = played("filmRoll2");  // the tab change dropped the (empty) choice once
    // The flag, the slot's alpha and the button's interaction are moved away from their resting
    // values, so the checks below pass only if the drop itself puts them back.
    screen->bwMode = true;
    screen->filmSlotView->setAlpha(0.3);
    screen->filmOpenButton->setUserInteractionEnabled(false);
    tapEffect(kToonCode);
    EXPECT_TRUE(console.contains("didFiltersReset"));
    EXPECT_EQ(played("filmRoll2"), droppedBefore + 1);
    EXPECT_EQ(installed().first, nullptr);
    EXPECT_EQ(installed().second, nullptr);
    EXPECT_FALSE(S::runTimeValues.isLiveFilterSelected.get());
    EXPECT_EQ(screen->previewView->alpha(), 1);
    EXPECT_EQ(screen->filmRollImage->image()->name(), "emptyRoll");
    EXPECT_FALSE(screen->bwMode);
    EXPECT_EQ(background(screen->nsRulerButton2.get()), "selectionButtonBlack");
    EXPECT_EQ(screen->filmSlotView->alpha(), 1);
    EXPECT_TRUE(screen->filmOpenButton->isUserInteractionEnabled());
    // The mode comes back from the preset chosen in SetUp; while the look was installed it was
    // off.
    EXPECT_EQ(stabilisation(), capture::VideoStabilizationMode::automatic);
    EXPECT_FALSE(hasMovieOutput()) << "only video mode adds the movie output again";
}

TEST_F(LookPanelScreen, AFilmStockShowsItsRollPicture) {
    showStill();
    // Goes straight to the controller, without the list. Entry 2 lands on index 0, the first
    // renderer.
    screen->toolPanel().didSelectFilm(*quorin::filterEntry(2));
    EXPECT_EQ(screen->filmRollImage->image()->name(), "KodakPortra400");
    EXPECT_EQ(installed().first, screen->filterRenderersVideo[0]);
}

// Choosing and dropping a look in the modes whose controls differ.
TEST_F(LookPanelScreen, ChoosingAndDroppingFollowTheCameraMode) {
    struct Case {
        int mode;
        bool hdrVideo;
        // Stands for two checks: 1 means opaque and enabled, 0.3 means dimmed and disabled.
        double hdrButtonAlphaAfterDrop;
        // True when the drop brings the film slot back to full alpha and frees its open button;
        // false when both stay as the loop set them.
        bool slotBack;
        bool stabilisedAfterDrop;
        bool movieOutputAfterDrop;
    };
    // Mode 5 comes twice because the HDR setting decides whether its button returns: with HDR
    // video on it goes back to 1, with it off it stays at 0.3. It is also the one mode here that
    // regains the movie output. Mode 3 shows that stabilisation can return while the slot stays
    // dimmed.
    const Case cases[] = {
        {5, true, 1, true, true, true},
        {5, false, 0.3, true, true, true},
        {7, false, 1, false, false, false},
        {0, false, 1, true, true, false},
        {3, false, 1, false, true, false},
    };
    showStill();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The screen is shown once and only the setting changes between rounds, so the controller
        // has to read the mode at each choice and each drop.
        S::defaultSettings.quorinModeTag = c.mode;
        S::defaultSettings.isHDRVideoEnable = c.hdrVideo;
        // Every round starts from the same state, because the one before may leave the button at
        // 0.3. The button starts lit to show the dimming, the slot dimmed to show the restoring.
        screen->nsRulerButton1->setAlpha(1);
        screen->nsRulerButton1->setUserInteractionEnabled(true);
        screen->filmSlotView->setAlpha(0.3);
        screen->filmOpenButton->setUserInteractionEnabled(false);

        screen->toolPanel().didSelectFilm(*quorin::filterEntry(kToonCode));
        const bool video = c.mode == 5;
        EXPECT_NEAR(screen->nsRulerButton1->alpha(), video ? 0.3 : 1, 1e-6);
        EXPECT_EQ(screen->nsRulerButton1->isUserInteractionEnabled(), !video);
        EXPECT_FALSE(hasMovieOutput());

        screen->toolPanel().didFiltersReset();
        EXPECT_NEAR(screen->nsRulerButton1->alpha(), c.hdrButtonAlphaAfterDrop, 1e-6);
        EXPECT_EQ(screen->nsRulerButton1->isUserInteractionEnabled(), c.hdrButtonAlphaAfterDrop == 1);
        EXPECT_NEAR(screen->filmSlotView->alpha(), c.slotBack ? 1 : 0.3, 1e-6);
        EXPECT_EQ(screen->filmOpenButton->isUserInteractionEnabled(), c.slotBack);
        EXPECT_EQ(stabilisation() != capture::VideoStabilizationMode::off, c.stabilisedAfterDrop);
        EXPECT_EQ(hasMovieOutput(), c.movieOutputAfterDrop);
    }
}

TEST_F(LookPanelScreen, RulerValuesSetTheRenderersAndTheBlurGetsFreshOnes) {
    showStill();
    screen->toolPanel().didSelectFilm(*quorin::filterEntry(kToonCode));
    const auto& video = screen->filterRenderersVideo[93];
    const auto& photo = screen->filterRenderersPhoto[93];
    // The second value goes to the threshold and the first to the intensity, in the video and the
    // photo renderer alike. Both are changed in place, so the installed pointers stay the same.
    screen->toolPanel().didSelectFilterValue2(12);
    screen->toolPanel().didSelectFilterValue1(0.5f);
    for (const auto& renderer : {video, photo}) {
        EXPECT_FLOAT_EQ(renderer->intensity.get(), 0.5f);
        EXPECT_FLOAT_EQ(renderer->threshold.get(), 12);
    }
    EXPECT_EQ(installed().first, video);
    EXPECT_EQ(installed().second, photo);

    screen->toolPanel().didSelectFilm(*quorin::filterEntry(kGaussianBlurCode));
    ASSERT_EQ(screen->toolPanel().selectedFilterCode(), 104);
    // Kept to show at the end that the blur in the array was never written to.
    const float shared = screen->filterRenderersVideo[104]->intensity.get();
    screen->toolPanel().didSelectFilterValue1(7);
    auto first = installed();
    ASSERT_TRUE(std::dynamic_pointer_cast<quorin::GaussianBlurFilter>(first.first));
    ASSERT_TRUE(std::dynamic_pointer_cast<quorin::GaussianBlurFilter>(first.second));
    EXPECT_NE(first.first, first.second);
    EXPECT_NE(first.first, screen->filterRenderersVideo[104]);
    EXPECT_FLOAT_EQ(first.first->intensity.get(), 7);
    // No second value has been given since Toon's 12, so the fresh blur takes that one over: ruler
    // values outlive a change of look.
    EXPECT_FLOAT_EQ(first.second->threshold.get(), 12);
    screen->toolPanel().didSelectFilterValue2(3);
    auto second = installed();
    // The first pair is still held here, so its memory cannot be reused and different pointers do
    // mean different objects.
    EXPECT_NE(second.first, first.first) << "every value brings new blurs";
    EXPECT_FLOAT_EQ(second.first->threshold.get(), 3);
    EXPECT_FLOAT_EQ(screen->filterRenderersVideo[104]->intensity.get(), shared) << "the shared blur is left alone";
}

TEST_F(LookPanelScreen, AnEntryWithoutACodeKeepsTheIndexAndACodeWithoutARendererInstallsNothing) {
    showStill();
    screen->toolPanel().didSelectFilm(*quorin::filterEntry(kToonCode));
    // A picture other than Toon's, and no installed filters, make it visible which of the two the
    // empty entry touches: it installs index 93 again and leaves the picture alone.
    screen->filmRollImage->setImage(ui::Image::named("KodakGold200"));
    manager().clearFilters();
    foundation::ConsoleCapture console;
    screen->toolPanel().didSelectFilm(FilterEntry::empty());
    EXPECT_EQ(screen->toolPanel().selectedFilterCode(), 93);
    EXPECT_EQ(installed().first, screen->filterRenderersVideo[93]);
    EXPECT_EQ(screen->filmRollImage->image()->name(), "KodakGold200") << "no picture named, none changed";
    EXPECT_FALSE(console.contains("didselectItem name: "));

    manager().clearFilters();
    // Code 200 has no renderer, so the index stays at 93 while nothing is installed.
    screen->toolPanel().didSelectFilm(FilterEntry(200, "Stray", ""));
    EXPECT_TRUE(console.contains("ignored filter code 200: no renderer"));
    EXPECT_EQ(screen->toolPanel().selectedFilterCode(), 93);
    EXPECT_EQ(installed().first, nullptr);
    EXPECT_TRUE(S::runTimeValues.isLiveFilterSelected.get()) << "the other steps run";
    EXPECT_EQ(screen->filmRollImage->image()->name(), "filmsAndFxReadyIcon");
    // A value then still has a renderer to reach.
    screen->toolPanel().didSelectFilterValue1(0.4f);
    EXPECT_FLOAT_EQ(screen->filterRenderersVideo[93]->intensity.get(), 0.4f);
}

TEST_F(LookPanelScreen, TabsShowTheirNamesOnlyWithInfoTextsOn) {
    showStill();
    struct Case {
        int tab;
        const char* key;
    } cases[] = {{0, "filmButton"}, {1, "filterButton"}, {2, "dovizazaButton"}};
    for (const auto& c : cases) {
        screen->toolPanel().didSelectFilterTab(c.tab);
        EXPECT_EQ(infoText(), localized(c.key));
        EXPECT_EQ(screen->infoView->alpha(), 1);
    }
    // A marker text: tab 3 has no name to show and must leave it standing, yet it still plays its
    // tick, which makes four with the three tabs above.
    screen->infoLabel->setText("kept");
    screen->toolPanel().didSelectFilterTab(3);
    EXPECT_EQ(infoText(), "kept");
    EXPECT_EQ(played("mec1"), 4u);

    // With info texts off nothing shows, but the controls are free and the
    // do-not-show-again pair is offered.
    S::defaultSettings.isInfoOn = false;
    // Locked controls and hidden views are set up first, so that freeing and offering them can be
    // seen.
    screen->setControlsLocked(true);
    screen->doNotShowThisMessageAgain->setHidden(true);
    screen->dontShowThisMessageAgainIcon->setHidden(true);
    screen->toolPanel().didSelectFilterTab(0);
    EXPECT_EQ(infoText(), "kept");
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
    EXPECT_FALSE(screen->doNotShowThisMessageAgain->isHidden());
    EXPECT_FALSE(screen->dontShowThisMessageAgainIcon->isHidden());
}

TEST_F(LookPanelScreen, TheFilmButtonOpensThePanelWithHelpAndClosesItQuietly) {
    // Overrides SetUp and has to come before the screen is shown.
    S::defaultSettings.isHelpOn = true;
    showStill();
    // Shown beforehand, so that opening the panel can be seen to hide it.
    screen->NDSelectionMenu->setAlpha(1);
    screen->filmOpenButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.6);
    EXPECT_EQ(screen->filmListHeight->constant(), 185);
    EXPECT_EQ(screen->exposurePanelBottom->constant(), 2);
    EXPECT_EQ(screen->filmList->frame().height(), 185);
    EXPECT_EQ(screen->helperInfoView->alpha(), 1);
    ASSERT_TRUE(screen->helperLabel->attributedText());
    EXPECT_NE(screen->helperLabel->attributedText()->string().find(localized("helpFiltersFilms")), std::string::npos);
    EXPECT_EQ(infoText(), localized("filmPanelOn"));
    EXPECT_EQ(screen->NDSelectionMenu->alpha(), 0);
    EXPECT_EQ(played("mec1"), 1u);

    // The help and the text from the opening are cleared, so anything found after closing would
    // come from the closing.
    screen->helperInfoView->setAlpha(0);
    screen->infoLabel->setText("");
    screen->filmOpenButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.6);
    EXPECT_EQ(screen->filmListHeight->constant(), 0);
    EXPECT_EQ(screen->exposurePanelBottom->constant(), 0);
    EXPECT_EQ(screen->helperInfoView->alpha(), 0);
    EXPECT_EQ(infoText(), "");
}

TEST_F(LookPanelScreen, TurningTheScreenTurnsThePanel) {
    showStill();
    screen->applyOrientationLayout(true, true, 1.5707963267948966, 750, 250);
    EXPECT_TRUE(screen->filmList->filterList->isLandscape);
    EXPECT_TRUE(screen->filmList->filterRuler->isLandscape);
    // Turning back checks that the flag follows the layout both ways and is not merely set once.
    screen->applyOrientationLayout(false, false, 0, 250, 750);
    EXPECT_FALSE(screen->filmList->filterList->isLandscape);
}

// The panel drawn after "Toon": the second ruler's ticks where the tab row
// was, and no tab left.
TEST_F(LookPanelScreen, ScreenshotOfThePanelAfterToonShowsTheSecondRulerInPlaceOfTheTabs) {
    showStill();
    clock.advance(2.1);
    screen->toolPanel().toggleFilmPanel();
    clock.advance(0.6);
    window->layoutIfNeeded();
    auto& panel = *screen->filmList;
    // Both areas are taken in window coordinates before the tap and used for both pictures, so the
    // same pixels are compared even though the panel changes its layout in between.
    const ui::Rect tabs = panel.stackViewContainer->convertRect(panel.stackViewContainer->bounds(), window.get());
    const ui::Rect second =
        panel.seconderyRulerContainer->convertRect(panel.seconderyRulerContainer->bounds(), window.get());
    // The film-stock tab is the lit one: yellow in the tab row.
    auto yellowIn = [](const imageio::Image& shot, const ui::Rect& r) {
        int n = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                const ui::Color c = shot.colorAt(x, y);
                // Adds one for each matching pixel. The low blue limit keeps white out, just as
                // the white count below needs high blue and so leaves yellow out.
                n += c.red > 0.85 && c.green > 0.7 && c.blue < 0.3;
            }
        return n;
    };
    auto whiteIn = [](const imageio::Image& shot, const ui::Rect& r) {
        int n = 0;
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                const ui::Color c = shot.colorAt(x, y);
                n += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
            }
        return n;
    };
    // At scale 1 a point is one pixel, so the window rectangles serve directly as pixel ranges.
    const auto before = ui::render(*window, 1);
    EXPECT_GT(yellowIn(before, tabs), 50) << "the lit tab shows";
    // Whatever is already white in that area is the baseline; the ticks must add more than 30
    // pixels to it.
    const int whiteBefore = whiteIn(before, second);

    tapEffect(kToonCode);
    window->layoutIfNeeded();
    const auto after = ui::render(*window, 1);
    EXPECT_EQ(yellowIn(after, tabs), 0) << "no tab row";
    EXPECT_GT(whiteIn(after, second), whiteBefore + 30) << "the second ruler's ticks";
}

}  // namespace
