// The camera screen when the application quits in the middle of an HDR
// bracket: the bracket cannot reach the HDR editor any more, so what the
// camera took is kept as photos in the library and the console says so. In
// the editor, the merge stops and a save asked for ends first; one waiting
// for the merge or tone map the quit stops writes nothing, and the frames
// are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "hdr/edit/hdr_edit_view.h"
#include "hdr/opencv_wrapper.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;

// The clock and the queues move until `done`, a tenth of a second a round.
// A merge or a photo's processing keeps the queues busy for as long as this
// machine takes, so only rounds that found the queues idle count towards
// the bound, a minute of the clock; the hang guard ends a wait that a fault
// left hanging.
bool stepClockAndQueuesUntil(dispatch::ManualClock& clock, const std::function<bool()>& done) {
    int idleRounds = 0;
    testsupport::stepUntil([&] { return done() || idleRounds >= 600; }, [&] {
        clock.advance(0.1);
        if (dispatch::settle(0.2)) ++idleRounds;
    });
    return done();
}

// Holds the first fusion pass of the next merge until let go (the hang
// guard at most); however the test ends, the pass is let go and merges go unobserved.
class HeldFusionPass {
public:
    HeldFusionPass() : letGo_(release_.get_future().share()) {
        quorin::OpencvWrapper::setFusionMergeObserverForTesting([this, letGo = letGo_](const auto&) {
            if (passes_++ == 0) startedPromise_.set_value();
            letGo.wait_for(testsupport::kHoldBound);
        });
    }
    ~HeldFusionPass() {
        if (!isReady(letGo_)) release_.set_value();
        quorin::OpencvWrapper::setFusionMergeObserverForTesting({});
    }
    HeldFusionPass(const HeldFusionPass&) = delete;
    HeldFusionPass& operator=(const HeldFusionPass&) = delete;

    bool waitUntilHeld(dispatch::ManualClock& clock) {
        return stepClockAndQueuesUntil(clock, [this] { return isReady(started_); });
    }
    // Let go when the main queue next runs: a quit runs it only once it has
    // stopped the bridge.
    void letGoOnTheMainQueue() {
        dispatch::Queue::main().async([this] {
            if (!isReady(letGo_)) release_.set_value();
        });
    }
    int passes() const { return passes_.load(); }

private:
    template <class Future>
    static bool isReady(const Future& future) {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    std::atomic<int> passes_{0};
    std::promise<void> release_;
    std::shared_future<void> letGo_;
    std::promise<void> startedPromise_;
    std::shared_future<void> started_ = startedPromise_.get_future().share();
};

class Quitting : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerHDREditView();
        quorin::WorkLedger::shared().resetForLaunch();
    }
    void TearDown() override { quorin::WorkLedger::shared().resetForLaunch(); }
    // The application's quit: every entry of the work ledger, the camera's
    // captures and the HDR editor's among them.
    void quit() {
        EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0) << "nothing lost";
    }
    // HDR mode on a running session: 0 the automatic bracket, 1 single manual shots.
    void inHDRMode(int capture) {
        S::defaultSettings.isHDRManual = capture;
        showRunning(4);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
    }
    void shoot() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
    }
    std::size_t photos() { return manager().photoLibrary()->fetchAssets().count(); }
    quorin::HDREditView* editor() const {
        auto* shown = nav->presentedViewController();
        if (!shown) shown = screen->presentedViewController();
        return dynamic_cast<quorin::HDREditView*>(shown);
    }
    bool editorShown() const { return editor() != nullptr; }
    // The bracket just taken, merged by the editor at a twelfth of its size
    // (a quick merge) and on show, Save usable; none when it never shows.
    quorin::HDREditView* mergedInEditor() {
        S::defaultSettings.autoCalculateHDRImageQuality = false;
        S::defaultSettings.hdrImageQuality = 12;
        inHDRMode(0);
        shoot();
        const auto shown = [this] { return editor() && editor()->saveButton->isEnabled(); };
        return stepClockAndQueuesUntil(clock, shown) ? editor() : nullptr;
    }
    // The exposure time of each photo added since `before`; each says what
    // any photo of its capture says of itself (the camera, its ISO, the date
    // taken), so that a rebuild of the library dates it by its capture.
    std::vector<double> keptExposureTimes(std::size_t before) {
        std::vector<double> times;
        auto library = manager().photoLibrary();
        auto assets = library->fetchAssets();
        for (std::size_t i = before; i < assets.count(); ++i) {
            auto file = library->resourceFile(assets.object(i), photos::ResourceType::photo);
            auto source = file ? imageio::ImageSource::createFromFile(file->path) : std::nullopt;
            if (!source) {
                ADD_FAILURE() << "photo " << i << " has no picture";
                continue;
            }
            const foundation::PlistValue properties = source->properties();
            const auto* exif = properties.find("{Exif}");
            const auto* tiff = properties.find("{TIFF}");
            EXPECT_TRUE(exif && exif->find("ISOSpeedRatings") && exif->find("DateTimeOriginal")) << i;
            EXPECT_TRUE(tiff && tiff->find("Make") && tiff->find("Model")) << i;
            const auto* time = exif ? exif->find("ExposureTime") : nullptr;
            times.push_back(time && time->get<double>() ? *time->get<double>() : 0);
        }
        return times;
    }
    foundation::ConsoleCapture console;
};

TEST_F(Quitting, ABracketInFlightIsKeptAsItsThreeFramesWithoutOpeningTheEditor) {
    inHDRMode(0);
    const std::size_t before = photos();
    shoot();
    quit();
    EXPECT_FALSE(editorShown()) << "no merge holds the quit";
    EXPECT_EQ(photos(), before + 3);
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 3 of its 3 frames kept as photos"));
    auto times = keptExposureTimes(before);
    ASSERT_EQ(times.size(), 3u);
    std::sort(times.begin(), times.end());
    EXPECT_GT(times[0], 0);
    EXPECT_LT(times[0], times[2]) << "each frame its own exposure";
    settle(1.0);
    EXPECT_FALSE(editorShown());
}

// The bracket reached the editor, whose merge runs: the quit stops the merge
// where it is rather than letting it finish, waits until it has let go, and
// keeps the frames.
TEST_F(Quitting, ABracketTheEditorIsMergingIsKeptAsItsFramesAndTheMergeStops) {
    inHDRMode(0);
    const std::size_t before = photos();
    HeldFusionPass held;
    shoot();
    ASSERT_TRUE(held.waitUntilHeld(clock)) << "the editor merges";
    ASSERT_TRUE(editorShown());

    held.letGoOnTheMainQueue();
    quit();
    EXPECT_TRUE(console.contains("hdrFusion stopped")) << "the quit ended after the merge";
    EXPECT_EQ(photos(), before + 3);
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 3 of its 3 frames kept as photos"));
    settle(1.0);
    EXPECT_EQ(held.passes(), 1) << "the merge went no further";
    EXPECT_EQ(photos(), before + 3);
}

// Save tapped while the editor merges again (Reset) or tone-maps (Apply):
// the save waits on the editor's queue behind that work. The quit stops the
// work, so the save has nothing it was asked for to write: it writes
// nothing (not the picture the work was to replace), and the frames are
// kept as a bracket in flight is.
struct QueuedSaveCase {
    const char* name;
    bool reset;  // else Apply with Drago, the editor's queue held
    const char* stopped;
};

void PrintTo(const QueuedSaveCase& c, std::ostream* os) { *os << c.name; }

class QuittingWithASaveQueued : public Quitting, public testing::WithParamInterface<QueuedSaveCase> {};

TEST_P(QuittingWithASaveQueued, BehindWorkTheQuitStopsItWritesNothingAndTheFramesAreKept) {
    const auto& c = GetParam();
    auto* shown = mergedInEditor();
    ASSERT_TRUE(shown) << "the editor shows its merge";
    const std::size_t before = photos();
    HeldFusionPass held;
    ui::TouchDriver finger(*window);
    std::promise<void> queueLetGo;
    if (c.reset) {
        const auto reset = ui::reachableViewsNamed(*window, "resetHdriButton");
        ASSERT_EQ(reset.size(), 1u);
        finger.tap(reset.front().centre);
        ASSERT_TRUE(held.waitUntilHeld(clock)) << "the editor merges again";
    } else {
        shown->hdrprocessSessionQueue().async([letGo = queueLetGo.get_future().share()] { letGo.wait(); });
        shown->toneSelectionSegment->setSelectedSegmentIndex(2);
        shown->toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
        shown->applyButton->sendActions(ui::ControlEvent::touchUpInside);
        dispatch::Queue::main().async([&queueLetGo] { queueLetGo.set_value(); });
    }
    finger.tap(*shown->saveButton);
    held.letGoOnTheMainQueue();

    quit();
    EXPECT_TRUE(console.contains(c.stopped));
    EXPECT_TRUE(console.contains("HDR save not made: the quit stopped the result it waited for"));
    EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: 3 of its 3 frames kept as photos"));
    EXPECT_EQ(photos(), before + 3) << "the frames, and no save";
    EXPECT_EQ(held.passes(), c.reset ? 1 : 0) << "the merge went no further";
}

INSTANTIATE_TEST_SUITE_P(Work, QuittingWithASaveQueued,
                         testing::Values(QueuedSaveCase{"Reset", true, "hdrFusion stopped"},
                                         QueuedSaveCase{"Apply", false, "hdrApplyDrago stopped"}),
                         [](const testing::TestParamInfo<QueuedSaveCase>& info) { return std::string(info.param.name); });

// A save the library refuses is kept among the kept captures and the user
// is told so; the quit then keeps no frames beside it, the merge being safe.
TEST_F(Quitting, ASaveTheLibraryRefusesIsKeptAndToldAndTheQuitKeepsNoFramesBesideIt) {
    auto* shown = mergedInEditor();
    ASSERT_TRUE(shown) << "the editor shows its merge";
    const std::size_t before = photos();
    manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    ui::TouchDriver(*window).tap(*shown->saveButton);
    quit();
    const auto* told = ui::presentedAlert(*window);
    ASSERT_TRUE(told && told->message);
    EXPECT_EQ(*told->message, quorin::keptResultMessage(quorin::localizedText("couldntsavethephototoyourphotolibrary") +
                                                            ": " + quorin::localizedText("photosErrorAccessDenied"),
                                                        true));
    EXPECT_FALSE(console.contains("Quitting before the HDR bracket was merged"));
    const auto kept = quorin::keptCaptures();
    ASSERT_EQ(kept.size(), 1u) << "the merged picture alone";
    auto source = imageio::ImageSource::createFromFile(kept.front());
    ASSERT_TRUE(source);
    const auto size = source->pixelSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width * size->height, 4032.0 * 3024) << "the result's size, not a frame's";
    manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_EQ(photos(), before);
}

// "Save unprocessed" puts each frame of the automatic bracket in the library
// as it is taken: the editor then holds no frame the library lacks, and
// neither a quit nor × keeps them a second time. Without it, × asks, and
// Keep the Frames keeps the three behind the closed editor.
struct UnprocessedCase {
    const char* name;
    bool unprocessed;
    bool closed;  // × tapped, else the application quits
};

void PrintTo(const UnprocessedCase& c, std::ostream* os) { *os << c.name; }

class QuittingOverTheEditor : public Quitting, public testing::WithParamInterface<UnprocessedCase> {};

TEST_P(QuittingOverTheEditor, EachFrameOfTheBracketIsInTheLibraryOnce) {
    const auto& c = GetParam();
    S::defaultSettings.isSaveHDRUnprocessed = c.unprocessed;
    S::defaultSettings.autoCalculateHDRImageQuality = false;
    S::defaultSettings.hdrImageQuality = 12;
    inHDRMode(0);
    const std::size_t before = photos();
    shoot();
    ASSERT_TRUE(stepClockAndQueuesUntil(clock, [this] { return editor() && editor()->saveButton->isEnabled(); }));
    EXPECT_EQ(photos(), before + (c.unprocessed ? 3 : 0));
    if (c.closed) {
        ui::TouchDriver finger(*window);
        finger.tap(*editor()->cancelButton);
        settle(1.0);
        if (!c.unprocessed) {
            const auto* asking = ui::presentedAlert(*window);
            ASSERT_TRUE(asking && asking->message) << "the frames would be lost";
            ASSERT_TRUE(ui::presentedAlert(*window)->tapAction(quorin::localizedText(quorin::HDREditView::keepFramesKey)));
        }
        settle(1.0);
        EXPECT_FALSE(editorShown());
        EXPECT_FALSE(ui::presentedAlert(*window)) << "nothing asked or told";
    }
    quit();
    settle(1.0);
    EXPECT_EQ(photos(), before + 3) << "each frame once";
    EXPECT_TRUE(quorin::keptCaptures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QuittingOverTheEditor,
    testing::Values(UnprocessedCase{"QuitSavedUnprocessed", true, false}, UnprocessedCase{"KeepTheFrames", false, true},
                    UnprocessedCase{"CloseSavedUnprocessed", true, true}),
    [](const testing::TestParamInfo<UnprocessedCase>& info) { return std::string(info.param.name); });

// Each manual frame knows whether the capture saved it ("save unprocessed"
// at its press): the quit keeps the others, whatever the switch says by then.
struct ManualFramesCase {
    const char* name;
    bool savedAtPress[2];
    bool switchAtQuit;
};

void PrintTo(const ManualFramesCase& c, std::ostream* os) { *os << c.name; }

class QuittingWithManualFrames : public Quitting, public testing::WithParamInterface<ManualFramesCase> {};

TEST_P(QuittingWithManualFrames, TheFramesTakenSoFarAreEachInTheLibraryOnce) {
    const auto& c = GetParam();
    inHDRMode(1);
    const std::size_t before = photos();
    std::size_t savedByCapture = 0;
    for (std::size_t frame = 1; frame <= 2; ++frame) {
        S::defaultSettings.isSaveHDRUnprocessed = c.savedAtPress[frame - 1];
        savedByCapture += c.savedAtPress[frame - 1];
        shoot();
        // The capture's steps run on the clock: it moves until the frame is in.
        for (int round = 0; round < 100 && screen->hdrBracket().frames().size() < frame; ++round) settle(0.1);
        ASSERT_EQ(screen->hdrBracket().frames().size(), frame);
        settle(1.0);
    }
    EXPECT_EQ(photos(), before + savedByCapture) << "unsaved manual frames wait for the bracket";
    EXPECT_TRUE(screen->hdrBracket().holdsFramesInLedger());
    S::defaultSettings.isSaveHDRUnprocessed = c.switchAtQuit;
    quit();
    EXPECT_EQ(photos(), before + 2) << "each frame once";
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_FALSE(screen->hdrBracket().holdsFramesInLedger());
    // The quit keeps only the frames the capture did not save.
    if (const auto left = std::to_string(2 - savedByCapture); savedByCapture < 2) {
        EXPECT_TRUE(console.contains("Quitting before the HDR bracket was merged: " + left + " of its " + left +
                                     " frames kept as photos"));
    }
    for (double time : keptExposureTimes(before)) EXPECT_GT(time, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QuittingWithManualFrames,
    testing::Values(ManualFramesCase{"Unsaved", {false, false}, false},
                    ManualFramesCase{"UnsavedWithTheSwitchTurnedOnBeforeTheQuit", {false, false}, true},
                    ManualFramesCase{"SavedWithTheSwitchTurnedOffBeforeTheQuit", {true, true}, false},
                    ManualFramesCase{"OneOfTwoSaved", {true, false}, true}),
    [](const testing::TestParamInfo<ManualFramesCase>& info) { return std::string(info.param.name); });

}  // namespace
