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
#include "platform/ui/controller_registry.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"

namespace {

namespace S = quorin::MainSettings;
using hdredittest::HdrEditTest;
using quorin::HdrMergeParameters;
using quorin::OpencvWrapper;

const std::vector<double> times{0.125, 0.5, 2.0};
const std::vector<float> floatTimes{0.125f, 0.5f, 2.0f};

class HdrMerge : public HdrEditTest {
protected:
    void closeScreen() {
        screen->dismiss(false);
        settle();
        screen.reset();
    }
};

TEST_F(HdrMerge, ABracketMergesWithTheMethodAndTheGammaOfTheSettings) {
    struct Case {
        int method;
        float gamma;
        bool align;
    };
    for (const Case c : {Case{0, 0.0f, false}, Case{0, 2.2f, false}, Case{1, 0.0f, false}, Case{1, 2.2f, true}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " gamma " << c.gamma);
        S::defaultSettings.selectedHDRMethod = c.method;
        S::defaultSettings.useImageAlingment = c.align;
        S::runTimeValues.hdrExposure1 = c.gamma;
        // Alignment needs frames larger than its six pyramid levels.
        auto frames = c.align ? hdrtest::bracket(times) : hdrtest::smallBracket(times);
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

TEST_F(HdrMerge, ChangingTheMethodSavesItResetsTheToneAndMergesAgain) {
    auto& s = openBracket();
    s.toneSelectionSegment->setSelectedSegmentIndex(2);
    s.toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
    clock.advance(1);
    ASSERT_FALSE(s.dragoRulersView->isHidden());

    s.selectHdriMethod->setSelectedSegmentIndex(1);
    s.selectHdriMethod->sendActions(ui::ControlEvent::valueChanged);
    settle();
    EXPECT_EQ(testscreens::storedSettings().selectedHDRMethod.get(), 1);
    EXPECT_EQ(s.toneSelectionSegment->selectedSegmentIndex(), 0);
    EXPECT_EQ(s.selectedToneId, 0);
    EXPECT_TRUE(s.dragoRulersView->isHidden());
    OpencvWrapper bridge;
    auto traditional = bridge.hdrTraditional(hdrtest::smallBracket(times), times, {});
    ASSERT_TRUE(traditional && s.unEditedHdrImage);
    EXPECT_TRUE(s.unEditedHdrImage->samePixels(*traditional));
    EXPECT_FALSE(s.lastMergeWasFusion);
}

TEST_F(HdrMerge, DoubleTapZoomsToThreeAndBack) {
    auto& s = openBracket();
    for (double expected : {3.0, 1.0}) {
        s.doubleTapped();
        clock.advance(1);
        EXPECT_DOUBLE_EQ(s.scrollView->zoomScale(), expected);
    }
    EXPECT_EQ(s.viewForZooming(*s.scrollView), s.renderView.get());
}

TEST_F(HdrMerge, BadBracketsAndSettingsAreRefusedBeforeTheBridge) {
    auto frame = hdrtest::smallBracket({0.5}).front();
    auto other = *imageio::Image::filled(12, 9, 0.5, 0.5, 0.5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int method;
        std::vector<imageio::Image> frames;
        std::vector<float> times;
        std::int64_t samples = 70;
        float lambda = 10;
        bool refused;
    };
    const std::vector<Case> cases{
        {"fusion of one frame", 0, {frame}, {0}, 70, 10, false},
        {"no frames", 0, {}, {}, 70, 10, true},
        {"unequal sizes", 0, {frame, other}, {0.1f, 0.2f}, 70, 10, true},
        {"fewer times than frames", 1, {frame, frame, frame}, {0.1f, 0.2f}, 70, 10, true},
        {"a NaN time", 1, {frame, frame}, {0.1f, nan}, 70, 10, true},
        {"a zero time", 1, {frame, frame}, {0.1f, 0}, 70, 10, true},
        {"no samples", 1, {frame, frame}, {0.1f, 0.2f}, 0, 10, true},
        {"samples beyond 32 bits", 1, {frame, frame}, {0.1f, 0.2f}, std::int64_t{1} << 32, 10, true},
        {"a NaN lambda", 1, {frame, frame}, {0.1f, 0.2f}, 70, nan, true},
        {"a good traditional bracket", 1, {frame, frame}, {0.1f, 0.2f}, 70, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedHDRMethod = c.method;
        S::defaultSettings.debevecSamples = c.samples;
        S::defaultSettings.debevecLambda = c.lambda;
        auto job = quorin::makeHdrMergeJob(c.frames, c.times, 0);
        EXPECT_EQ(!job, c.refused);
        if (job) {
            EXPECT_EQ(job->parameters.samples, 70);
        }
    }
    // A single frame asked of the traditional merge has its own answer.
    S::defaultSettings.selectedHDRMethod = 1;
    auto single = quorin::makeHdrMergeJob({frame}, {0.5f}, 0);
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().kind, quorin::HdrMergeRefusal::Kind::singleFrameTraditional);
}

TEST_F(HdrMerge, ARefusedBracketHidesTheOverlayAndSaysSo) {
    auto frame = hdrtest::smallBracket({0.5}).front();
    auto& s = open({frame, *imageio::Image::filled(12, 9, 0.5, 0.5, 0.5)}, {0.1f, 0.2f});
    EXPECT_FALSE(loaderShown());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Notification");
    EXPECT_EQ(alertMessage(), quorin::localizedText(quorin::HDREditView::mergeFailedKey));
    EXPECT_FALSE(alertMessage().empty());
    EXPECT_FALSE(s.unEditedHdrImage);
    EXPECT_FALSE(s.saveButton->isEnabled());
}

TEST_F(HdrMerge, CancelReleasesTheBridgeAndTheScreenOnceTheQueueDrains) {
    auto& s = openBracket();
    foundation::ConsoleCapture console;
    s.cancelButtonAction();
    screen.reset();
    settle();
    EXPECT_EQ(console.count("deinit"), 1u);
    EXPECT_FALSE(OpencvWrapper().hdrApplyDrago(1, 1, 0.85f, true));
}

TEST_F(HdrMerge, AMergeHeldOnTheQueueLetsTheMainQueueRunAndIsDroppedAfterCancel) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> passes{0};
    OpencvWrapper::setFusionMergeObserverForTesting([&, released](const std::vector<imageio::Image>&) {
        if (passes++ == 0) released.wait();
    });
    screen = std::dynamic_pointer_cast<quorin::HDREditView>(ui::ViewControllerRegistry::shared().make("HDREditView"));
    screen->receiveBracket(hdrtest::smallBracket(times), floatTimes, {});
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(screen, true);
    clock.advance(1);
    while (passes == 0) dispatch::drainMain();
    // The merge waits on its queue; the screen answers meanwhile.
    EXPECT_TRUE(loaderShown());
    screen->showHideToneMenu();
    clock.advance(1);
    EXPECT_EQ(screen->tonemapLabel->text(), "Open Tone Map");
    foundation::ConsoleCapture console;
    screen->cancelButtonAction();
    std::weak_ptr<quorin::HDREditView> watched = screen;
    screen.reset();
    clock.advance(1);
    EXPECT_FALSE(watched.expired());  // the queued merge still holds it
    release.set_value();
    settle();
    OpencvWrapper::setFusionMergeObserverForTesting({});
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(console.count("deinit"), 1u);
    EXPECT_FALSE(OpencvWrapper().hdrApplyToneMap(1, true));
}

}  // namespace
