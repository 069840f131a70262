// Opening the screen with a bracket and with a library photo: the merge on
// "hdrprocess" with the settings of the moment, the refusals, the method
// segment, the preview's zoom and cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "hdr/edit/hdr_merge_job.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"

namespace {

namespace S = quorin::MainSettings;
using hdredittest::HdrEditTest;
using quorin::HdrMergeParameters;
using quorin::OpencvWrapper;

// Each exposure time is a power of two, so it is exact both as a float and as a double. The screen
// takes floats and the bridge doubles, and the pixel comparisons below need both to start from
// equal values.
const std::vector<double> times{0.125, 0.5, 2.0};
const std::vector<float> floatTimes{0.125f, 0.5f, 2.0f};

class HdrMerge : public HdrEditTest {
protected:
    // For tests that open several screens in turn: the dismissal is settled first, then the
    // fixture's reference is dropped, so the next case starts without the previous screen.
    void closeScreen() {
        screen->dismiss(false);
        settle();
        screen.reset();
    }
};

// Compares the screen's result, pixel for pixel, with one made directly on a separate bridge from
// the same frames, times, gamma and alignment. A setting that did not reach the screen's merge
// would show as a difference.
TEST_F(HdrMerge, ABracketMergesWithTheMethodAndTheGammaOfTheSettings) {
    struct Case {
        int method;
        float gamma;
        bool align;
    };
    // Fusion is tried with gamma 0 and 2.2; the traditional merge with gamma 0 unaligned, then
    // with 2.2 aligned. Method 0 is the fusion and 1 the traditional merge, which are also their
    // segment indices.
    for (const Case c : {Case{0, 0.0f, false}, Case{0, 2.2f, false}, Case{1, 0.0f, false}, Case{1, 2.2f, true}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " gamma " << c.gamma);
        S::defaultSettings.selectedHDRMethod = c.method;
        S::defaultSettings.useImageAlingment = c.align;
        // This run-time value is where the merge takes its gamma from: the same number goes into
        // the expected merge as its gamma parameter.
        S::runTimeValues.hdrExposure1 = c.gamma;
        // Alignment needs frames larger than its six pyramid levels.
        auto frames = c.align ? hdrtest::bracket(times) : hdrtest::smallBracket(times);
        // The settings have to be written before this call, because opening the screen also runs
        // the merge that reads them.
        auto& s = open(frames, floatTimes);
        ASSERT_TRUE(s.unEditedHdrImage);
        EXPECT_FALSE(loaderShown());
        EXPECT_TRUE(s.saveButton->isEnabled());
        EXPECT_TRUE(s.editedMetalTexture);
        EXPECT_TRUE(s.selectHdriMethod->isUserInteractionEnabled());
        EXPECT_EQ(s.selectHdriMethod->selectedSegmentIndex(), c.method);

        OpencvWrapper bridge;
        HdrMergeParameters p;
        p.gamma = c.gamma;
        p.align = c.align;
        auto expected = c.method == 0 ? bridge.hdrFusion(frames, times, p) : bridge.hdrTraditional(frames, times, p);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(s.unEditedHdrImage->samePixels(*expected));
        closeScreen();
    }
}

// Picks a tone first, so that there is something to reset, then changes the method through the
// segment's own action and checks the stored setting, the tone controls and the new result.
TEST_F(HdrMerge, ChangingTheMethodSavesItResetsTheToneAndMergesAgain) {
    auto& s = openBracket();
    s.toneSelectionSegment->setSelectedSegmentIndex(2);
    s.toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
    clock.advance(1);
    // Without this the later check that the rulers are hidden would prove nothing, as they might
    // never have been shown.
    ASSERT_FALSE(s.dragoRulersView->isHidden());

    s.selectHdriMethod->setSelectedSegmentIndex(1);
    s.selectHdriMethod->sendActions(ui::ControlEvent::valueChanged);
    settle();
    EXPECT_EQ(testscreens::storedSettings().selectedHDRMethod.get(), 1);
    EXPECT_EQ(s.toneSelectionSegment->selectedSegmentIndex(), 0);
    EXPECT_EQ(s.selectedToneId, 0);
    EXPECT_TRUE(s.dragoRulersView->isHidden());
    OpencvWrapper bridge;
    // Default parameters match the screen's merge here because this test changes no gamma,
    // alignment or calibration setting.
    auto traditional = bridge.hdrTraditional(hdrtest::smallBracket(times), times, {});
    ASSERT_TRUE(traditional && s.unEditedHdrImage);
    EXPECT_TRUE(s.unEditedHdrImage->samePixels(*traditional));
    EXPECT_FALSE(s.lastMergeWasFusion);
}

TEST_F(HdrMerge, DoubleTapZoomsToThreeAndBack) {
    auto& s = openBracket();
    // The two rounds depend on each other: the first double tap goes from the opening scale to 3,
    // the second starts at 3 and returns to 1.
    for (double expected : {3.0, 1.0}) {
        s.doubleTapped();
        clock.advance(1);
        EXPECT_DOUBLE_EQ(s.scrollView->zoomScale(), expected);
    }
    EXPECT_EQ(s.viewForZooming(*s.scrollView), s.renderView.get());
}

// Calls makeHdrMergeJob directly, without opening a screen. Each row of the table writes the
// settings the job is built from and names the refusal expected, or none when a job must come
// back.
TEST_F(HdrMerge, BadBracketsAndSettingsAreRefusedBeforeTheBridge) {
    auto frame = hdrtest::smallBracket({0.5}).front();
    auto other = *imageio::Image::filled(12, 9, 0.5, 0.5, 0.5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Kind = quorin::HdrMergeRefusal::Kind;
    // This is 4294967296, whose low 32 bits are all zero. Cut down to 32 bits, the iteration count
    // would become 0, which Robertson accepts, so the refusal has to be decided on the full 64-bit
    // value.
    const std::int64_t beyond32Bits = std::int64_t{1} << 32;
    struct Case {
        const char* name;
        int method;
        std::vector<imageio::Image> frames;
        std::vector<float> times;
        bool debevec = true;
        std::int64_t samples = 70;
        std::int64_t iterations = 30;
        float lambda = 10;
        std::optional<Kind> refused;
    };
    // The rows vary one fault at a time, and values the chosen method does not use are not grounds
    // for refusal. The first row shows it: a fusion of one frame passes with time 0, no samples,
    // no iterations and a NaN lambda.
    const std::vector<Case> cases{
        {"fusion of one frame", 0, {frame}, {0}, true, 0, 0, nan, {}},
        {"no frames", 0, {}, {}, true, 70, 30, 10, Kind::frames},
        {"unequal sizes", 0, {frame, other}, {0.1f, 0.2f}, true, 70, 30, 10, Kind::frames},
        {"fewer times than frames", 1, {frame, frame, frame}, {0.1f, 0.2f}, true, 70, 30, 10, Kind::exposureTimes},
        {"a NaN time", 1, {frame, frame}, {0.1f, nan}, true, 70, 30, 10, Kind::exposureTimes},
        {"a zero time", 1, {frame, frame}, {0.1f, 0}, true, 70, 30, 10, Kind::exposureTimes},
        {"Debevec without samples", 1, {frame, frame}, {0.1f, 0.2f}, true, 0, 30, 10, Kind::calibration},
        {"Debevec, samples beyond 32 bits", 1, {frame, frame}, {0.1f, 0.2f}, true, beyond32Bits, 30, 10,
         Kind::calibration},
        {"Debevec, a NaN lambda", 1, {frame, frame}, {0.1f, 0.2f}, true, 70, 30, nan, Kind::calibration},
        {"Debevec, Robertson's count 0 is not its business", 1, {frame, frame}, {0.1f, 0.2f}, true, 70, 0, 10, {}},
        {"Robertson, Debevec's count 0 is not its business", 1, {frame, frame}, {0.1f, 0.2f}, false, 0, 30, nan, {}},
        {"Robertson with no iteration", 1, {frame, frame}, {0.1f, 0.2f}, false, 70, 0, 10, {}},
        {"Robertson, iterations beyond 32 bits", 1, {frame, frame}, {0.1f, 0.2f}, false, 70, beyond32Bits, 10,
         Kind::calibration},
        {"a good traditional bracket", 1, {frame, frame}, {0.1f, 0.2f}, true, 70, 30, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedHDRMethod = c.method;
        S::defaultSettings.useDebevec = c.debevec;
        S::defaultSettings.debevecSamples = c.samples;
        S::defaultSettings.robertsonMax_iter = c.iterations;
        S::defaultSettings.debevecLambda = c.lambda;
        auto job = quorin::makeHdrMergeJob(c.frames, c.times, 0);
        // Stops the test on a mismatch, because the lines below read either the error or the job,
        // and the expected kind, on the strength of this agreement.
        ASSERT_EQ(!job, c.refused.has_value());
        if (!job) {
            EXPECT_EQ(job.error().kind, *c.refused);
            continue;
        }
        // Just the count belonging to the calibration in use is compared. In the Robertson row
        // with 0 iterations this shows that the 0 is passed on as it is and not replaced by a
        // default.
        if (c.method == 1 && c.debevec) {
            EXPECT_EQ(job->parameters.samples, c.samples);
        }
        if (c.method == 1 && !c.debevec) {
            EXPECT_EQ(job->parameters.maxIterations, c.iterations);
        }
    }
    // A single frame asked of the traditional merge has its own answer.
    S::defaultSettings.selectedHDRMethod = 1;
    // The last row of the table left valid calibration settings behind and the time 0.5 is usable,
    // so the number of frames is the one thing left to refuse.
    auto single = quorin::makeHdrMergeJob({frame}, {0.5f}, 0);
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().kind, Kind::singleFrameTraditional);
}

// Takes the accepted combination through the whole screen: a sample count of 0 would be refused
// with Debevec, but with Robertson chosen it must neither raise an alert nor stop the merge.
TEST_F(HdrMerge, RobertsonWithNoIterationMergesWhateverDebevecsCountSays) {
    S::defaultSettings.selectedHDRMethod = 1;
    S::defaultSettings.useDebevec = false;
    S::defaultSettings.robertsonMax_iter = 0;
    S::defaultSettings.debevecSamples = 0;
    auto& s = openBracket();
    EXPECT_FALSE(alert());
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(s.unEditedHdrImage);
    EXPECT_TRUE(s.saveButton->isEnabled());
}

TEST_F(HdrMerge, EachRefusalSaysItsCauseAndTheFusionIsTheWayOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> times;
        std::int64_t samples;
        const char* key;
        bool offersFusion;
    };
    // Each row has a single fault. The first has as many times as frames but a NaN among them,
    // with a usable sample count; the second has good times and no samples.
    const Case cases[] = {
        {"no usable times", {0.1f, nan, 0.4f}, 70, quorin::HDREditView::timesRefusedKey, true},
        {"Debevec without samples", {0.1f, 0.2f, 0.4f}, 0, quorin::HDREditView::calibrationRefusedKey, true},
    };
    const std::string fusion = quorin::localizedText(quorin::HDREditView::useFusionKey);
    ASSERT_FALSE(fusion.empty());
    // If the lookup handed back the key itself, the comparisons of titles further down would still
    // agree with each other, so that is ruled out first.
    ASSERT_NE(fusion, quorin::HDREditView::useFusionKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in every round, since tapping the fusion action at the end of a round stores
        // method 0.
        S::defaultSettings.selectedHDRMethod = 1;
        S::defaultSettings.useDebevec = true;
        S::defaultSettings.debevecSamples = c.samples;
        auto& s = open(hdrtest::smallBracket({0.25, 0.5, 1.0}), c.times);
        ASSERT_TRUE(alert());
        const std::string message = quorin::localizedText(c.key);
        EXPECT_NE(message, c.key);
        EXPECT_EQ(alertMessage(), message);
        // The refusal must give its own cause, not the general message for a merge that failed.
        EXPECT_NE(alertMessage(), quorin::localizedText(quorin::HDREditView::mergeFailedKey));
        EXPECT_FALSE(loaderShown());
        ASSERT_EQ(alert()->actionTitles(), (std::vector<std::string>{"Ok", fusion}));
        // The way out: the fusion stored, shown, and merged.
        ASSERT_TRUE(alert()->tapAction(fusion));
        // The tap on the alert only starts the new merge; the queues have to run dry before its
        // result and the save button can be checked.
        settle();
        EXPECT_EQ(S::defaultSettings.selectedHDRMethod.get(), 0);
        EXPECT_EQ(s.selectHdriMethod->selectedSegmentIndex(), 0);
        EXPECT_FALSE(alert());
        ASSERT_TRUE(s.unEditedHdrImage);
        EXPECT_TRUE(s.saveButton->isEnabled());
        screen->dismiss(false);
        settle();
        screen.reset();
    }
}

TEST_F(HdrMerge, ThePreviewDrawsNothingBeforeItsFirstResult) {
    // Capturing starts before the screen is opened, so that a line printed while the preview is
    // still without a result is counted too.
    foundation::ConsoleCapture console;
    auto& s = openBracket();
    EXPECT_EQ(console.count("Failed to create preview texture"), 0u);
    EXPECT_TRUE(s.renderView->isDrawing());
    EXPECT_TRUE(s.renderView->metalTexture());
}

TEST_F(HdrMerge, TheResetButtonMergesAgainOverATone) {
    // Atomic because the observer is called from the queue the merge runs on, while the test reads
    // the count on its own thread.
    std::atomic<int> fusions{0};
    OpencvWrapper::setFusionMergeObserverForTesting([&](const std::vector<imageio::Image>&) { ++fusions; });
    auto& s = openBracket();
    // One merge may call the observer more than once, so the count after opening serves as the
    // measure. If it were 3, the reset would have to bring the total to 6.
    const int merged = fusions;
    // The index and the id are set directly and no action is sent, so the tone is selected without
    // its handler running. The reset then has both to put back.
    s.toneSelectionSegment->setSelectedSegmentIndex(2);
    s.selectedToneId = 2;
    // Reachable by a finger, as a script finds it.
    const auto reset = ui::reachableViewsNamed(*window, "resetHdriButton");
    ASSERT_EQ(reset.size(), 1u);
    ui::TouchDriver(*window).tap(reset.front().centre);
    settle();
    // The observer refers to a local counter of this test, so it is taken off once the queues are
    // idle and before that counter goes away.
    OpencvWrapper::setFusionMergeObserverForTesting({});
    // One merge more: the observer hears it as often as the first.
    ASSERT_GT(merged, 0);
    EXPECT_EQ(fusions, 2 * merged);
    EXPECT_EQ(s.toneSelectionSegment->selectedSegmentIndex(), 0);
    EXPECT_EQ(s.selectedToneId, 0);
}

TEST_F(HdrMerge, ARefusedBracketHidesTheOverlayAndSaysSo) {
    auto frame = hdrtest::smallBracket({0.5}).front();
    // Both times are usable, which leaves the differing frame sizes as the cause of the refusal.
    auto& s = open({frame, *imageio::Image::filled(12, 9, 0.5, 0.5, 0.5)}, {0.1f, 0.2f});
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Notification");
    // Frames of two sizes: the fusion cannot help, so Ok is the only answer.
    EXPECT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::framesRefusedKey));
    EXPECT_NE(alertMessage(), quorin::HDREditView::framesRefusedKey);
    EXPECT_EQ(alert()->actionTitles(), std::vector<std::string>{"Ok"});
    EXPECT_FALSE(s.unEditedHdrImage);
    EXPECT_FALSE(s.saveButton->isEnabled());
}

TEST_F(HdrMerge, CancelReleasesTheBridgeAndTheScreenOnceTheQueueDrains) {
    auto& s = openBracket();
    // Started after the bracket has opened, so the count of "deinit" covers this screen's closing
    // and nothing printed before it.
    foundation::ConsoleCapture console;
    // Holding the preview keeps it alive beyond the screen, so its state can still be inspected
    // after the closing.
    const auto preview = s.renderView->shared();
    const auto cacheBefore = s.renderView->textureCache();  // none once a result is shown
    closeDiscarding();
    // The preview is left with a new cache of its own device, and nothing to draw.
    auto& view = static_cast<quorin::EditMetalView&>(*preview);
    EXPECT_TRUE(view.textureCache());
    EXPECT_NE(view.textureCache(), cacheBefore);
    EXPECT_FALSE(view.isDrawing());
    EXPECT_FALSE(view.metalTexture());
    // The fixture's reference is given up before the queues are settled; while it is held the
    // screen cannot be destroyed and "deinit" would not be printed.
    screen.reset();
    settle();
    EXPECT_EQ(console.count("deinit"), 1u);
    EXPECT_FALSE(OpencvWrapper().hdrApplyDrago(1, 1, 0.85f, true));
}

TEST_F(HdrMerge, AMergeHeldOnTheQueueLetsTheMainQueueRunAndIsStoppedByCancel) {
    std::promise<void> release;
    // A shared future can be copied into the observer, which has to be copyable to be stored as a
    // callback.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> passes{0};
    // Only the first call waits. Later calls would go straight through and be counted, which is
    // how a merge that carried on after the cancel would be noticed.
    OpencvWrapper::setFusionMergeObserverForTesting([&, released](const std::vector<imageio::Image>&) {
        if (passes++ == 0) released.wait();
    });
    // The screen is made and presented by hand, because open() returns only after the merge, and
    // this merge cannot end until the test releases it.
    screen = std::dynamic_pointer_cast<quorin::HDREditView>(ui::ViewControllerRegistry::shared().make("HDREditView"));
    screen->receiveBracket(hdrtest::smallBracket(times), floatTimes, {});
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(screen, true);
    clock.advance(1);
    while (passes == 0) dispatch::drainMain();
    // The merge waits on its queue; the screen answers meanwhile.
    EXPECT_TRUE(loaderShown());
    // The tone menu is worked while the merge is still blocked, so its label changes only if the
    // main queue is free to run.
    screen->showHideToneMenu();
    clock.advance(1);
    EXPECT_EQ(screen->tonemapLabel->text(), "Open Tone Map");
    foundation::ConsoleCapture console;
    closeDiscarding();
    // A weak reference shows when the screen is really gone without keeping it alive, once the
    // fixture's own reference is dropped on the next line.
    std::weak_ptr<quorin::HDREditView> watched = screen;
    screen.reset();
    clock.advance(1);
    EXPECT_FALSE(watched.expired());  // the queued merge still holds it
    // Released only after the cancel, so the merge wakes to find it has been stopped. It must then
    // end without a second pass, print its line and let go of the screen.
    release.set_value();
    settle();
    OpencvWrapper::setFusionMergeObserverForTesting({});
    EXPECT_EQ(passes.load(), 1) << "the merge went no further";
    EXPECT_TRUE(console.contains("hdrFusion stopped"));
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(console.count("deinit"), 1u);
    EXPECT_FALSE(OpencvWrapper().hdrApplyToneMap(1, true));
}

}  // namespace
