// The camera screen answering its exposure panel on the simulated camera:
// the section events' info lines and help, the over-exposure flash on the
// manual clock, white-balance presets, zoom presets per mode, the panel
// height, and focus peaking started once.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/core/help_topics.h"
#include "app/core/localization_tool.h"
#include "camera_screen/button_images.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/watch_remote_controller.h"
#include "capture/preview_metal_view.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/capture/scene.h"
#include "platform/capture/scene_renderer.h"
#include "platform/foundation/console.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "screens/capture_option_pages.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::ExposurePanelEvent;

// Fixture on top of the shown camera screen. Its tests call showStill() first, then drive the
// screen's event handler or the exposure panel controller directly, move the manual clock forward,
// and read the outcome from the labels, the shared settings or the simulated camera.
class ExposureAnswers : public testcamera::ShownCameraScreen {
protected:
    // A label with no text at all reads as an empty string here, so a comparison with "" cannot
    // tell the two apart.
    std::string infoText() { return screen->infoLabel->text().value_or(""); }
    std::string helpShown() {
        auto text = screen->helperLabel->attributedText();
        return text ? text->string() : "";
    }
    // Draining the clock first lets scheduled work that still touches the camera finish before the
    // counters are read. Equal totals alone could hide an unlock that ran before its lock, since
    // one of each still gives 1 and 1, so unbalanced unlocks are checked separately.
    void expectBalanced() {
        clock.drain();
        auto counters = screen->activeVideoDevice()->lockCounters();
        EXPECT_EQ(counters.locks, counters.unlocks);
        EXPECT_EQ(counters.unbalancedUnlocks, 0);
    }
};

TEST_F(ExposureAnswers, TheScreenIsThePanelsOwner) {
    showStill();
    // The cast takes the address of the controller's delegate base, which is what the panel's
    // reference holds. In a class with several bases, that address can differ from the
    // controller's own.
    EXPECT_EQ(screen->exposurePanel->delegate.get(), static_cast<quorin::ExposurePanelDelegate*>(&screen->exposurePanelController()));
}

TEST_F(ExposureAnswers, EachEventShowsItsInfoLineAndHelp) {
    showStill();
    // The events are raw integers, not enumerators, so the table pins the number of each code as
    // well as its key. Renumbering the enum breaks this test even where the names still match.
    struct Case {
        int event;
        const char* key;
        int help;  // -1: none
    } cases[] = {{0, "focusLocked", -1},   {1, "focusUnlocked", -1},   {2, "programPanelOpened", 53},
                 {3, "zoomAndFocus", 4},   {4, "exposurePanel", 0},    {5, "shutterSpeed", 1},
                 {6, "isoPanel", 2},       {7, "whiteBalancePanel", 3}, {8, "wbAuto", -1},
                 {9, "wbSunny", -1},       {10, "wbCloudy", -1},       {11, "wbTungsten", -1},
                 {12, "wbShade", -1},      {13, "wbFlash", -1},        {14, "wbCustom", -1}};
    auto& words = quorin::LocalizationTool::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_STREQ(quorin::exposurePanelEventKey(c.event), c.key);
        // The help of the previous event has to go first. Event 7 leaves a heading in the label,
        // and event 8 expects none, so without the reset the check for an empty help text would
        // fail on leftovers.
        screen->helperLabel->setAttributedText(ui::AttributedString(""));
        screen->handleExposurePanelEvent(static_cast<ExposurePanelEvent>(c.event));
        clock.advance(0.6);
        // If the key were missing and looked up as an empty string, the next line could still pass
        // against an empty label. This check rules that out.
        EXPECT_FALSE(words.lookupLocalizedString(c.key).empty());
        EXPECT_EQ(infoText(), words.lookupLocalizedString(c.key));
        if (c.help >= 0)
            EXPECT_NE(helpShown().find(quorin::helpHeading(static_cast<quorin::QuorinHelp>(c.help))), std::string::npos);
        else
            EXPECT_EQ(helpShown(), "");
    }
    // 15 is the first code past the table. It has no key, and the handler must leave the info
    // label alone: the text "before" is a marker that any write would replace.
    EXPECT_EQ(quorin::exposurePanelEventKey(15), nullptr);
    screen->infoLabel->setText("before");
    screen->handleExposurePanelEvent(static_cast<ExposurePanelEvent>(15));
    clock.advance(0.6);
    EXPECT_EQ(infoText(), "before") << "codes above 14 show nothing";
    expectBalanced();
}

// Each section and preset has a message of its own, short enough for the
// one-line info bar, in every interface language.
TEST_F(ExposureAnswers, EachEventsMessageIsItsOwnAndFitsTheBarInEveryLanguage) {
    // The width check at the end of the test needs texts measured the way they are drawn, so the
    // metrics go in before the screen is shown. The label's width is then read once, after a
    // layout pass, and serves for all languages.
    ui::installDrawingTextMetrics();
    showStill();
    window->layoutIfNeeded();
    const double room = screen->infoLabel->bounds().width();
    for (const auto& language : quorin::interfaceLanguages) {
        SCOPED_TRACE(language.code);
        quorin::LocalizationTool().loadLanguageTable(language.code);
        // A fresh set for each language: two languages may share a text, but within one language
        // the 15 events need 15 different texts. insert() reports false in its second member when
        // the text is already there, which names the repeated message.
        std::set<std::string> texts;
        for (int event = 0; event <= 14; ++event) {
            screen->handleExposurePanelEvent(static_cast<ExposurePanelEvent>(event));
            clock.advance(0.6);
            const std::string shown = infoText();
            EXPECT_FALSE(shown.empty()) << quorin::exposurePanelEventKey(event);
            EXPECT_TRUE(texts.insert(shown).second) << quorin::exposurePanelEventKey(event) << " repeats " << shown;
            // The intrinsic width is what the text would take on one line, whatever the label's
            // present size, so a message that would be cut off fails here.
            EXPECT_LE(screen->infoLabel->intrinsicContentSize().width, room) << shown;
        }
    }
}

TEST_F(ExposureAnswers, EventTwoShowsProgramHelpWithInfoLinesOff) {
    showStill();
    // The info line and the help are separate outputs of one event. Turning the info lines off
    // must stop only the first, so the marker text stays while the help heading still appears.
    S::defaultSettings.isInfoOn = false;
    screen->infoLabel->setText("before");
    screen->handleExposurePanelEvent(ExposurePanelEvent::programStripOpened);
    clock.advance(0.6);
    EXPECT_EQ(infoText(), "before");
    EXPECT_NE(helpShown().find(quorin::helpHeading(quorin::QuorinHelp::presetBar)), std::string::npos);
}

TEST_F(ExposureAnswers, AnEventFreesTheControlsOnlyWhileNoRecordingShows) {
    showStill();
    screen->setControlsLocked(true);
    // The recording is represented by the timer view's opacity alone. While it is 1 the event
    // leaves the menu button locked; at 0 the very same event frees it.
    screen->timerView->setAlpha(1);
    screen->handleExposurePanelEvent(ExposurePanelEvent::exposureChosen);
    EXPECT_FALSE(screen->menuButton->isUserInteractionEnabled()) << "recording keeps the lock";
    screen->timerView->setAlpha(0);
    screen->handleExposurePanelEvent(ExposurePanelEvent::exposureChosen);
    EXPECT_TRUE(screen->menuButton->isUserInteractionEnabled());
}

TEST_F(ExposureAnswers, TheOverExposureFlashEndsThreeSecondsAfterTheLastChange) {
    showStill();
    auto& active = S::runTimeValues.isOverexposureActive;
    screen->exposurePanelController().didselectExposureValue(-1);
    EXPECT_TRUE(active.get());
    EXPECT_EQ(S::runTimeValues.exposureOffsetText.get(), "-1");
    EXPECT_FLOAT_EQ(screen->activeVideoDevice()->exposureTargetBias(), -1);
    // On the manual clock the bias change comes at 0 s and alone would end the flash at 3 s. The
    // shutter change at 2 s moves the end to 5 s, so the flash is still on at 4 s and off at 5 s.
    clock.advance(2);
    screen->exposurePanelController().didSelectShutterSpeedValue(0.3f);
    clock.advance(2);
    EXPECT_TRUE(active.get()) << "the second change restarted the countdown";
    clock.advance(1);
    EXPECT_FALSE(active.get());

    // The flash has just ended, so an ISO change would normally start it again. With a live filter
    // selected it must stay off, and the flag is cleared afterwards.
    S::runTimeValues.isLiveFilterSelected = true;
    screen->exposurePanelController().didSelectISOValue(400);
    EXPECT_FALSE(active.get()) << "never over a live look";
    S::runTimeValues.isLiveFilterSelected = false;
    expectBalanced();
}

// The colour a user picks on the capture options page (pushed over the
// camera, as the settings push it, then left) is the pattern the
// over-exposure overlay shows after the next ISO change: every colour in
// turn, each one's stripes on its own picture and not on the others'.
TEST_F(ExposureAnswers, TheOverExposureOverlayShowsTheColourChosenInTheCaptureOptions) {
    // Help, info line and histogram are switched off before the screen shows, so that none of them
    // is drawn into the screenshots whose pixels are counted below.
    S::defaultSettings.isHelpOn = false;
    S::defaultSettings.isInfoOn = false;
    S::defaultSettings.isHistorgramOn = false;
    showStill();
    // A still scene makes the five pictures comparable: what differs between them is the colour of
    // the pattern, not the position of the scene's own objects.
    capture::scene::setMotionEnabled(false);
    auto& manager = screen->cameraFeedManager();
    // With manual delivery frames arrive only when the test calls deliverFrames(), so it can tell
    // exactly which frames were rendered after the overlay was set.
    manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    manager.startSession();
    settle();
    ASSERT_TRUE(manager.isSessionRunning());

    using Swatch = ui::Weak<ui::Button> quorin::AdvancedSettingsView::*;
    // One row per colour. The swatch is a pointer to a member, because each round builds a new
    // page and has to find the same button on it. The stripe tests exclude one another: red needs
    // green below 0.3 where orange needs it above 0.4, so no pixel counts for two colours.
    struct Colour {
        const char* name;
        Swatch swatch;
        bool (*stripe)(ui::Color);
    } colours[] = {
        {"green", &quorin::AdvancedSettingsView::greenButton,
         [](ui::Color c) { return c.green > 0.5 && c.red < 0.3 && c.blue < 0.45; }},
        {"blue", &quorin::AdvancedSettingsView::blueButton,
         [](ui::Color c) { return c.blue > 0.75 && c.red < 0.3 && c.green < 0.5; }},
        {"orange", &quorin::AdvancedSettingsView::orangeButton,
         [](ui::Color c) { return c.red > 0.85 && c.green > 0.4 && c.green < 0.7 && c.blue < 0.2; }},
        {"black", &quorin::AdvancedSettingsView::backButton,
         [](ui::Color c) { return c.red < 0.1 && c.green < 0.1 && c.blue < 0.1; }},
        {"red", &quorin::AdvancedSettingsView::redButton,
         [](ui::Color c) { return c.red > 0.75 && c.green < 0.3 && c.blue < 0.3; }},
    };
    std::vector<imageio::Image> shots;
    for (const auto& colour : colours) {
        SCOPED_TRACE(colour.name);
        // The local pointer keeps the page alive through the push, the tap and the pop, so its
        // weakly held swatch button can still be read for its tag.
        auto page = std::make_shared<quorin::AdvancedSettingsView>();
        nav->pushViewController(page, false);
        settle(ui::ViewController::transitionDuration);
        ui::TouchDriver(*window).tap(*(page.get()->*colour.swatch));
        // The button's tag is the value that goes into the settings. The same number is then
        // followed from the setting to the overlay filter, so a failure shows at which step the
        // choice was lost.
        const std::int64_t chosen = (page.get()->*colour.swatch)->tag();
        ASSERT_EQ(S::defaultSettings.overexposureColor.get(), chosen);
        nav->popViewController(false);
        // The camera back on top has taken the choice: it takes it on
        // appearing, however long the way back takes.
        settle(ui::ViewController::transitionDuration);
        ASSERT_EQ(screen->appearance(), ui::ViewController::Appearance::appeared);
        auto* overlay = dynamic_cast<quorin::ChromaKeyBlendFilter*>(screen->exposurePeak.get());
        ASSERT_TRUE(overlay);
        ASSERT_EQ(overlay->overexposureColor.get(), chosen);
        // A high ISO burns the wall out: the pattern shows over most of it,
        // once the frame path holds the overlay.
        screen->exposurePanelController().didSelectISOValue(2000);
        // An empty block run synchronously acts as a barrier: once it returns, work queued earlier
        // on the frame queue is done, including the handover of the new renderer.
        manager.dataOutputQueue().sync([] {});
        ASSERT_EQ(manager.videoFilter(), screen->exposurePeak);
        // The shot waits for frames rendered after that, each drawn: the
        // preview shows a buffer the overlay made with the chosen colour.
        const auto before = screen->previewMetalView->pixelBuffer();
        // Delivers at least three frames and goes on until the preview holds a different buffer
        // from the one before the ISO change. The limit of 30 turns a stalled frame path into a
        // failure instead of an endless loop, and the barrier after each frame lets it finish
        // rendering first.
        for (int frame = 0; frame < 3 || screen->previewMetalView->pixelBuffer() == before; ++frame) {
            ASSERT_LT(frame, 30) << "no new frame reaches the preview";
            ASSERT_EQ(manager.session().deliverFrames(1), 1);
            manager.dataOutputQueue().sync([] {});
        }
        // A new pixel buffer does not yet mean a new picture on screen. Waiting one frame period
        // of the preview and seeing the drawable change shows that it was drawn before the
        // screenshot is taken.
        const auto drawn = screen->previewMetalView->currentDrawable();
        settle(1.0 / quorin::PreviewMetalView::preferredFramesPerSecond);
        ASSERT_NE(screen->previewMetalView->currentDrawable(), drawn) << "the preview drew the new frame";
        // The flash lasts three seconds, so it must still be on at this point; otherwise the
        // picture would show the plain preview and the colour counts would mean nothing.
        ASSERT_TRUE(S::runTimeValues.isOverexposureActive.get());
        shots.push_back(screenshot(std::string("camera_overexposure_") + colour.name));
    }
    manager.stopSession();
    settle();

    const ui::View& preview = *screen->previewMetalView;
    // Converting to a null view gives window coordinates, the ones the screenshot's pixels are
    // addressed by.
    const ui::Rect r = preview.convertRect(preview.bounds(), nullptr);
    auto count = [&](const imageio::Image& shot, bool (*stripe)(ui::Color)) {
        // Looks at every second pixel in both directions and stays two pixels inside the preview's
        // edges, so that border pixels mixed with the surroundings do not count.
        int n = 0;
        for (int y = int(r.minY()) + 2; y < int(r.maxY()) - 2; y += 2)
            for (int x = int(r.minX()) + 2; x < int(r.maxX()) - 2; x += 2) n += stripe(shot.colorAt(x, y));
        return n;
    };
    // About the number of pixels that count() visits. For a preview of 400 by 800 it is 200 * 400
    // = 80000, so the chosen colour must be found at more than 4000 of them.
    const int samples = int(r.width() / 2) * int(r.height() / 2);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(colours[i].name);
        const int chosen = count(shots[i], colours[i].stripe);
        EXPECT_GT(chosen, samples / 20) << "the chosen stripes over the burnt-out wall";
        for (std::size_t j = 0; j < shots.size(); ++j) {
            if (j != i) {
                // The scene itself may hold some pixels of the same colour, so the other pictures
                // need not be free of it, only below half. With 10000 hits in its own picture,
                // 4999 elsewhere pass and 5000 do not.
                EXPECT_LT(count(shots[j], colours[i].stripe) * 2, chosen) << "not with " << colours[j].name;
            }
        }
    }
}

TEST_F(ExposureAnswers, UnsupportedShutterValuesChangeNothing) {
    showStill();
    // 0.2 is a marker that a rejected value must not overwrite. Zero, a negative value and one
    // above 1 are each refused with one console message, hence the count of three, and none of
    // them starts the over-exposure flash.
    screen->currentShutter = 0.2f;
    foundation::ConsoleCapture console;
    for (float value : {0.0f, -0.5f, 1.2f}) screen->exposurePanelController().didSelectShutterSpeedValue(value);
    EXPECT_EQ(console.count("found unsupported shutter value"), 3u);
    EXPECT_EQ(screen->currentShutter, 0.2f);
    EXPECT_FALSE(S::runTimeValues.isOverexposureActive.get());
}

TEST_F(ExposureAnswers, IsoInDepthVideoChangesNothing) {
    showStill();
    screen->currentIso = 100;
    // Mode 10 is the one that refuses the ISO change. The same call is repeated in mode 0 and must
    // get through, which shows that the mode, and not the value 800, was the reason.
    S::defaultSettings.quorinModeTag = 10;
    screen->exposurePanelController().didSelectISOValue(800);
    EXPECT_EQ(screen->currentIso, 100);
    S::defaultSettings.quorinModeTag = 0;
    screen->exposurePanelController().didSelectISOValue(800);
    EXPECT_EQ(screen->currentIso, 800);
    EXPECT_FLOAT_EQ(screen->activeVideoDevice()->iso(), 800);
}

TEST_F(ExposureAnswers, WhiteBalancePresetsSetTheirTemperatureAndText) {
    showStill();
    auto& text = S::runTimeValues.whiteBalanceText;
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::sunny);
    EXPECT_EQ(text.get(), "5200");
    EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, 5200, 60);
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::tungsten);
    EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, 3000, 40);
    // The reading is kept rather than the nominal 3000, because the camera may sit slightly off
    // the preset. Custom is then judged against what the camera really had just before.
    const float kept = screen->currentTemperatureAndTint().temperature;
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::custom);
    EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, kept, 40) << "custom keeps the temperature";
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::automatic);
    auto& camera = *screen->activeVideoDevice();
    EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
    // Automatic drops the last Kelvin value: the line reads the camera's.
    const auto reading = [&] {
        return quorin::wholeNumberText(camera.temperatureAndTintValues(camera.deviceWhiteBalanceGains()).temperature);
    };
    EXPECT_NE(text.get(), "3000");
    EXPECT_EQ(text.get(), reading());
    // The state line is read only after the main loop has run, so that it has caught up with the
    // new white balance. It must show the camera's own reading and no trace of the tungsten value.
    screen->runMainLoop();
    EXPECT_EQ(screen->cameraStateLabel->text().value_or("").find("WB:3000"), std::string::npos);
    EXPECT_NE(screen->cameraStateLabel->text().value_or("").find("WB:" + reading()), std::string::npos);
    expectBalanced();
}

TEST_F(ExposureAnswers, TheWatchsAutomaticWhiteBalanceDropsTheKelvinText) {
    showStill();
    screen->exposurePanelController().didselectWBValue(4100);
    ASSERT_EQ(S::runTimeValues.whiteBalanceText.get(), "4100");
    // The watch takes another route than the panel's preset, through a message keyed by name. Both
    // must end with automatic mode on the camera and the old Kelvin text gone.
    screen->watchRemote().handleWatchMessage(foundation::PlistDict{{"wbAuto", foundation::PlistValue{true}}});
    clock.drain();
    EXPECT_EQ(screen->activeVideoDevice()->whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
    EXPECT_NE(S::runTimeValues.whiteBalanceText.get(), "4100");
}

TEST_F(ExposureAnswers, TheBiasRulerWritesTheOffsetReadingAndLeavesTheBias) {
    showStill();
    auto& values = S::runTimeValues;
    // "0.00" marks the bias reading. The ruler's value belongs in the offset reading, which the
    // status line shows as ETO, while EB must keep this text through the ruler change and the
    // saved program alike.
    values.exposureBiasText = "0.00";
    screen->exposurePanelController().didselectExposureValue(1.5f);
    EXPECT_EQ(values.exposureOffsetText.get(), "1.5");
    EXPECT_EQ(values.exposureBiasText.get(), "0.00");
    EXPECT_FLOAT_EQ(screen->currentExposure, 1.5f);
    screen->showStatusLines();
    EXPECT_NE(screen->cameraStateLabel->text().value_or("").find("ETO:1.5   EB:0.00"), std::string::npos);
    // A saved program's bias goes to the same reading.
    screen->applyProgram(1, {-0.5f, 0.5f, 0.0f, 1.0f});
    clock.advance(1);
    settle();
    EXPECT_EQ(values.exposureOffsetText.get(), "-0.5");
    EXPECT_EQ(values.exposureBiasText.get(), "0.00");
}

TEST_F(ExposureAnswers, TheSectionEventsSetTheExposureModeAndCentreTheRulersOnTheCamera) {
    showStill();
    auto& camera = *screen->activeVideoDevice();
    auto& panel = *screen->exposurePanel;
    auto event = [&](ExposurePanelEvent e) {
        screen->handleExposurePanelEvent(e);
        clock.advance(0.6);
    };
    event(ExposurePanelEvent::shutterSpeedChosen);
    EXPECT_EQ(camera.exposureMode(), capture::ExposureMode::custom);
    event(ExposurePanelEvent::exposureChosen);
    EXPECT_EQ(camera.exposureMode(), capture::ExposureMode::continuousAutoExposure);

    // The ISO ruler centres the camera's ISO, or the next entry above it.
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::iso);
    auto& iso = *panel.isoPanelList;
    ASSERT_FALSE(iso.valuesArray.empty());
    // -1 stands for no selection. Starting from it, an index of 0 or more can only come from the
    // event itself.
    iso.filterListSelected = -1;
    event(ExposurePanelEvent::isoChosen);
    ASSERT_GE(iso.filterListSelected, 0);
    const float chosen = iso.valuesArray[static_cast<std::size_t>(iso.filterListSelected)];
    EXPECT_GE(chosen, camera.iso());
    // The entry before the chosen one must lie below the camera's ISO, which makes the chosen one
    // the first that is high enough. With entries 100, 125 and 150 and a camera at 130, only 150
    // passes. The first entry has nothing before it to compare.
    if (iso.filterListSelected > 0) {
        EXPECT_LT(iso.valuesArray[static_cast<std::size_t>(iso.filterListSelected - 1)], camera.iso());
    }

    // Custom white balance puts both rulers on the camera's temperature and tint.
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::cloudy);
    // Read after the cloudy preset and before the event, so these are the values both rulers have
    // to find.
    const auto now = screen->currentTemperatureAndTint();
    panel.wbRulerList->filterListSelected = -1;
    panel.tiltRulerList->filterListSelected = -1;
    event(ExposurePanelEvent::wbCustom);
    // The casts bring both rulers to their common base, since the braced list needs one element
    // type.
    for (auto* ruler : {static_cast<quorin::RulerList*>(panel.wbRulerList.get()),
                        static_cast<quorin::RulerList*>(panel.tiltRulerList.get())}) {
        ASSERT_GE(ruler->filterListSelected, 0);
    }
    // Each ruler on the first entry at or above the camera's value.
    const std::pair<const quorin::RulerList*, float> rulers[] = {{panel.wbRulerList.get(), now.temperature},
                                                                 {panel.tiltRulerList.get(), now.tint}};
    for (const auto& [ruler, value] : rulers) {
        const auto row = static_cast<std::size_t>(ruler->filterListSelected);
        EXPECT_GE(ruler->valuesArray[row], value);
        if (row > 0) {
            EXPECT_LT(ruler->valuesArray[row - 1], value);
        }
    }
    expectBalanced();
}

TEST_F(ExposureAnswers, EachMenuTypeSetsItsRulersRangeAndThePhotoPriority) {
    showStill();
    auto& camera = *screen->activeVideoDevice();
    auto& panel = *screen->exposurePanel;
    // The priority is changed on the session queue, so the empty synchronous block waits for a
    // pending change before the value is read.
    auto priority = [&] {
        manager().sessionQueue().sync([] {});
        return manager().photoQualityPrioritizationMode();
    };
    using Q = capture::QualityPrioritization;
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::exposure);
    EXPECT_EQ(priority(), Q::quality) << "JPEG asks for quality";
    EXPECT_FLOAT_EQ(panel.selectionList->valuesArray.front(), camera.minExposureTargetBias());
    EXPECT_NEAR(panel.selectionList->valuesArray.back(), camera.maxExposureTargetBias(), 1e-4);
    S::defaultSettings.selectedFileFormatId = 3;
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::exposure);
    EXPECT_EQ(priority(), Q::speed) << "RAW asks for speed";

    // Back to the first format, which asked for quality above. The speed seen next therefore comes
    // from the shutter section and not from RAW.
    S::defaultSettings.selectedFileFormatId = 0;
    screen->currentShutter = 0.3f;
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::shutterSpeed);
    EXPECT_EQ(priority(), Q::speed);
    EXPECT_FLOAT_EQ(panel.shutterSpeedPanelList->valuesArray.back(), quorin::ExposurePanelController::shutterRulerMaximum);

    // Passing through the exposure section again, where this format asks for quality, keeps the
    // ISO check from merely seeing the speed left by the shutter section.
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::exposure);
    screen->currentIso = 400;
    screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::iso);
    EXPECT_EQ(priority(), Q::speed);
    const auto format = camera.activeFormat();
    // The ISO ruler begins 100 above the format's minimum and ends no higher than maximum minus
    // minimum. For limits of 50 and 3200 that means a first entry of 150 and a last one of at most
    // 3150.
    EXPECT_FLOAT_EQ(panel.isoPanelList->valuesArray.front(), format->minISO + 100);
    EXPECT_LE(panel.isoPanelList->valuesArray.back(), format->maxISO - format->minISO);
}

TEST_F(ExposureAnswers, TemperatureAndTintRulersLockTheCamerasGains) {
    showStill();
    auto& camera = *screen->activeVideoDevice();
    screen->exposurePanelController().didselectWBValue(6500);
    EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::locked);
    EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, 6500, 80);
    EXPECT_FLOAT_EQ(screen->exposurePanelController().currentWb(), 6500);
    EXPECT_EQ(S::runTimeValues.whiteBalanceText.get(), "6500");
    // Temperature and tint are set together as gains, so a tint change has to carry the present
    // temperature along. The text shows the temperature alone and therefore stays at 6500.
    screen->exposurePanelController().didselectTiltValue(20);
    const auto after = screen->currentTemperatureAndTint();
    EXPECT_NEAR(after.tint, 20, 2);
    EXPECT_NEAR(after.temperature, 6500, 80) << "the tint keeps the temperature";
    EXPECT_EQ(S::runTimeValues.whiteBalanceText.get(), "6500") << "the tint leaves the text";
    expectBalanced();
}

TEST_F(ExposureAnswers, ZoomPresetsZoomOutsideManualModeAndSwitchLensesInIt) {
    showStill();
    // With this rate the test expects each zoom to have reached its factor within the two seconds
    // it allows below.
    S::defaultSettings.selectedZoomRate = 1000.0f;
    S::defaultSettings.isCameraManual = false;
    const float factors[] = {1, 2, 5};
    for (int preset = 0; preset < 3; ++preset) {
        screen->exposurePanelController().didSelectZoomPreset(preset);
        clock.advance(2);
        EXPECT_EQ(quorin::currentZoomFactor.load(), factors[preset]);
        EXPECT_DOUBLE_EQ(screen->activeVideoDevice()->videoZoomFactor(), factors[preset]);
    }
    // In manual mode the same presets pick a lens instead and the zoom factor returns to 1. The
    // order 0, 2, 1 ends on the wide camera, which is what the final camera code of 0 stands for.
    // On the ultra-wide lens the manual focus ruler is disabled.
    S::defaultSettings.isCameraManual = true;
    struct Case {
        int preset;
        capture::DeviceType type;
        bool focusUsable;
    } lenses[] = {{0, capture::DeviceType::builtInUltraWideCamera, false},
                  {2, capture::DeviceType::builtInTelephotoCamera, true},
                  {1, capture::DeviceType::builtInWideAngleCamera, true}};
    for (auto c : lenses) {
        screen->exposurePanelController().didSelectZoomPreset(c.preset);
        // The lens switch runs on the session queue, so the test waits for that queue first and
        // only then moves the clock for what follows on the screen.
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(1);
        EXPECT_EQ(screen->activeVideoDevice()->deviceType(), c.type);
        EXPECT_EQ(quorin::currentZoomFactor.load(), 1.0f);
        EXPECT_EQ(screen->exposurePanel->manualFocusList->isUserInteractionEnabled(), c.focusUsable);
    }
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 0);
}

// On the single-lens phone, whose automatic camera is its wide camera and
// gives Bayer RAW.
TEST_F(ExposureAnswers, RawZoomOutsideManualModeIsRefusedWithItsMessage) {
    // The profile and the device reset come before the screen is shown, because the screen takes
    // its camera from the devices present at that time.
    foundation::setDeviceProfile("single");
    capture::resetDevices();
    showStill();
    S::defaultSettings.selectedFileFormatId = 3;
    S::defaultSettings.isCameraManual = false;
    const double before = screen->activeVideoDevice()->videoZoomFactor();
    screen->exposurePanelController().didSelectZoomValue(3);
    clock.advance(2);
    EXPECT_EQ(screen->activeVideoDevice()->videoZoomFactor(), before);
    EXPECT_EQ(infoText(), quorin::LocalizationTool::shared().lookupLocalizedString("bayerRawZoomError"));
}

TEST_F(ExposureAnswers, ThePanelGrowsFortyPointsPerOpenRow) {
    showStill();
    struct Case {
        bool a, b, c;
        double height;
    } cases[] = {{false, false, false, 85}, {true, false, false, 125}, {true, false, true, 165}, {true, true, true, 205}};
    for (auto c : cases) {
        screen->updateExposurePanelHeight(c.a, c.b, c.c);
        clock.advance(0.6);
        // The constraint's constant is the height asked for and the frame is the height laid out;
        // both must agree once the 0.6 seconds have passed. Two open rows give 85 + 2 * 40 = 165.
        EXPECT_EQ(screen->exposurePanelHeight->constant(), c.height);
        EXPECT_EQ(screen->exposurePanel->frame().height(), c.height);
    }
}

TEST_F(ExposureAnswers, TheFocusRulerStartsPeakingOnceAndMovesTheLens) {
    showStill();
    screen->handleExposurePanelEvent(ExposurePanelEvent::zoomAndFocusOpened);
    ASSERT_TRUE(screen->ifFocusPanelActive);
    foundation::ConsoleCapture console;
    screen->exposurePanel->didselectFocusValue(0.3f);
    EXPECT_TRUE(S::runTimeValues.isFocusPeakingActive.get());
    // The timer is kept to compare its identity. Peaking starts at 0 s, the second change comes at
    // 1 s and the end at 3 s. Had that change restarted the countdown, as it does for the
    // over-exposure flash, peaking would last until 4 s.
    auto timer = screen->focusPeakTimer;
    clock.advance(1);
    screen->exposurePanel->didselectFocusValue(0.6f);
    EXPECT_EQ(screen->focusPeakTimer, timer) << "a later change only moves the lens";
    EXPECT_FLOAT_EQ(screen->activeVideoDevice()->lensPosition(), 0.6f);
    clock.advance(2);
    EXPECT_FALSE(S::runTimeValues.isFocusPeakingActive.get()) << "three ticks after it started";
    // Leaving the focus section while peaking shows ends it at once.
    screen->exposurePanel->didselectFocusValue(0.4f);
    EXPECT_TRUE(S::runTimeValues.isFocusPeakingActive.get());
    screen->handleExposurePanelEvent(ExposurePanelEvent::exposureChosen);
    EXPECT_FALSE(S::runTimeValues.isFocusPeakingActive.get());
    EXPECT_FALSE(screen->ifFocusPanelActive);
}

// Leaving the focus rows another way within the three seconds (the menu,
// the modes button, a lens preset, BW, the third eye) ends the peaking at
// once: the edge overlay goes (BW puts its look in the overlay's place) and
// the next focus change, over the plain preview again, shows it again.
TEST_F(ExposureAnswers, LeavingTheFocusRowsAnyWayEndsPeakingAndItStartsAgain) {
    showStill();
    auto& manager = screen->cameraFeedManager();
    // The renderer the preview shows, once the frame queue has taken it.
    auto previewRenderer = [&] {
        manager.dataOutputQueue().sync([] {});
        return manager.videoFilter();
    };
    auto tapButton = [](ui::Button& button) { button.sendActions(ui::ControlEvent::touchUpInside); };
    // The plain preview (no look, no third eye), the focus rows open and a
    // focus change: the edge overlay shows.
    auto startPeaking = [&] {
        // These buttons are toggles, and an earlier way out may have left its look or the third
        // eye on. Each is pressed only when on; otherwise the press would switch it on.
        if (screen->bwMode) tapButton(*screen->nsRulerButton2);
        if (S::runTimeValues.isThirdEyeOn.get()) tapButton(*screen->nsRulerButton1);
        settle(0.6);
        ASSERT_FALSE(screen->bwMode);
        ASSERT_FALSE(S::runTimeValues.isThirdEyeOn.get());
        tapButton(*screen->exposurePanel->zoomButton);
        clock.advance(0.6);
        if (!screen->ifFocusPanelActive) {  // the button closed rows left open: open them again
            tapButton(*screen->exposurePanel->zoomButton);
            clock.advance(0.6);
        }
        ASSERT_TRUE(screen->ifFocusPanelActive);
        screen->exposurePanel->didselectFocusValue(0.3f);
        ASSERT_TRUE(S::runTimeValues.isFocusPeakingActive.get());
        ASSERT_EQ(screen->previewMetalView->alpha(), 1) << "the edge overlay shows";
        ASSERT_EQ(previewRenderer(), screen->focusPeak);
    };
    struct Exit {
        const char* name;
        std::function<void()> leave;
        bool blackAndWhite;  // the BW look shows in the overlay's place
    } exits[] = {
        {"menu", [&] { tapButton(*screen->menuButton); }, false},
        {"modes button", [&] { tapButton(*screen->modeSlectionButton); }, false},
        {"lens preset", [&] { tapButton(*screen->exposurePanel->button05); }, false},
        {"BW", [&] { tapButton(*screen->nsRulerButton2); }, true},
        {"third eye", [&] { tapButton(*screen->nsRulerButton1); }, false},
    };
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.name);
        startPeaking();
        // A failed ASSERT inside a lambda returns from the lambda only. Without this check the
        // loop would go on and judge an exit from a state that was never reached.
        if (HasFatalFailure()) return;
        clock.advance(1);
        exit.leave();
        // Half a second on: the peaking's own end is still a second and a
        // half away, so only the leaving can have ended it.
        settle(0.5);
        auto expectOverlayGone = [&] {
            EXPECT_FALSE(S::runTimeValues.isFocusPeakingActive.get());
            // Black and white needs the rendered preview for its own look, so that view stays
            // visible with another renderer. The other ways out leave no renderer, hide the
            // rendered preview and show the plain one.
            if (exit.blackAndWhite) {
                EXPECT_TRUE(screen->bwMode);
                EXPECT_EQ(previewRenderer(), screen->bwFilter) << "the look, not the edges";
                EXPECT_EQ(screen->previewMetalView->alpha(), 1);
            } else {
                EXPECT_EQ(previewRenderer(), nullptr);
                EXPECT_EQ(screen->previewMetalView->alpha(), 0) << "the overlay went with the rows";
                EXPECT_EQ(screen->previewView->alpha(), 1);
            }
        };
        expectOverlayGone();
        // This runs past the moment when the original countdown would have ended. A timer left
        // behind could act then, for example by taking the black-and-white look off, so the same
        // state is checked twice.
        settle(3);  // the countdown went with the rows: nothing comes back
        expectOverlayGone();
    }
    // The last exit leaves the third eye on, so this also shows that peaking can start again from
    // there.
    SCOPED_TRACE("after the last way out");
    startPeaking();
}

// The lens stands between the focus ruler's entries (0.4537): opening the
// zoom and focus rows centres the nearest entry.
TEST_F(ExposureAnswers, OpeningTheFocusRowsCentresTheLensOnTheRuler) {
    showStill();
    auto& camera = *screen->activeVideoDevice();
    // The call returns an error, so a false result means that the lock was obtained.
    ASSERT_FALSE(camera.lockForConfiguration());
    (void)camera.setFocusModeLocked(0.4537f);
    camera.unlockForConfiguration();
    settle();
    ASSERT_NEAR(camera.lensPosition(), 0.4537f, 1e-4);
    auto& ruler = *screen->exposurePanel->manualFocusList;
    ruler.filterListSelected = -1;
    screen->exposurePanel->zoomButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(0.6);
    ASSERT_GE(ruler.filterListSelected, 0) << "the lens is shown on the ruler";
    // The tolerance accepts 0.45, which is 0.0037 from the lens, and refuses a neighbour such as
    // 0.46.
    EXPECT_NEAR(ruler.valuesArray.at(std::size_t(ruler.filterListSelected)), 0.45f, 0.006f);
}

// A zoom value marks the preset whose open range holds it, outside manual mode.
TEST_F(ExposureAnswers, ZoomValuesMarkPresetsByOpenRanges) {
    showStill();
    auto* panel = screen->exposurePanel.get();
    // Joins the names of all marked buttons, so two marks at once would read "firstmiddle" and
    // fail. A missing button or image counts as unmarked.
    auto marked = [&]() -> std::string {
        std::string out;
        for (auto [button, name] : {std::pair{panel->button05.get(), "first"}, std::pair{panel->button1.get(), "middle"},
                                    std::pair{panel->Button25.get(), "third"}})
            if (auto image = button ? button->backgroundImage(ui::ControlStates::normal) : std::nullopt;
                image && image->name() == "selectionButtonSelected")
                out += name;
        return out;
    };
    S::defaultSettings.isCameraManual = false;
    // The order matters: 2 and 5 lie on the limits and in no open range, so they keep the mark of
    // the case before them, "first" from 1.5 and "middle" from 2.5.
    struct Case {
        float factor;
        std::string expected;
    } cases[] = {{1.5f, "first"}, {2, "first"}, {2.5f, "middle"}, {5, "middle"}, {5.5f, "third"}};
    for (const auto& c : cases) {
        panel->didSelectZoomValue(c.factor);
        EXPECT_EQ(marked(), c.expected) << c.factor;
    }
    S::defaultSettings.isCameraManual = true;
    // The mark left by 5.5 is the evidence here. Outside manual mode 1.5 would move it to "first",
    // so "third" shows that the call changed no mark.
    panel->didSelectZoomValue(1.5f);
    EXPECT_EQ(marked(), "third") << "manual mode marks nothing";
}

// The live frames follow the rulers: a longer shutter brightens them and
// the tungsten preset turns the (daylight) scene blue.
TEST_F(ExposureAnswers, RulerChoicesReachTheLiveFrames) {
    showStill();
    // Gives the red, green and blue sums of one rendered frame. They are not divided by the number
    // of pixels, but each buffer is 240 by 135, so they compare directly. Noise is off so that two
    // frames differ only by the camera's settings.
    auto frameMeans = [&] {
        auto view = screen->activeVideoDevice()->frameView(1.0, 1);
        view.noise = false;
        auto buffer = pix::PixelBuffer::create(240, 135, pix::PixelFormat::bgra32);
        capture::renderFrame(view, *buffer);
        std::array<double, 3> sum{0, 0, 0};
        for (int y = 0; y < buffer->height(); ++y)
            for (int x = 0; x < buffer->width(); ++x) {
                const std::uint8_t* p = buffer->row(y) + x * 4;
                // The pixels are stored as blue, green, red, alpha, so red is at offset 2 and goes
                // into the first sum.
                sum[0] += p[2], sum[1] += p[1], sum[2] += p[0];
            }
        return sum;
    };
    // ISO is fixed first, which leaves the shutter as the only difference between the two frames.
    // The clock is drained after each shutter change so that the camera has it before the frame is
    // rendered.
    screen->exposurePanelController().didSelectISOValue(100);
    screen->exposurePanelController().didSelectShutterSpeedValue(0.2f);
    clock.drain();
    auto shortShutter = frameMeans();
    screen->exposurePanelController().didSelectShutterSpeedValue(0.35f);
    clock.drain();
    auto longShutter = frameMeans();
    EXPECT_GT(longShutter[1], shortShutter[1] * 1.3) << "a longer shutter brightens the frames";

    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::sunny);
    auto daylight = frameMeans();
    screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::tungsten);
    auto tungsten = frameMeans();
    // The ratio of red to blue cancels overall brightness, so only the colour shift counts. If
    // daylight gives a ratio of 1.0, tungsten must come out below 0.85.
    EXPECT_LT(tungsten[0] / tungsten[2], daylight[0] / daylight[2] * 0.85) << "tungsten gains cool a daylight scene";
    expectBalanced();
}

}  // namespace
