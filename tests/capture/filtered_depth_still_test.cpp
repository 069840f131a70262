// A depth photo's filtered still, from the request to its end: the next
// depth frame after the photo is saved as a photo of its own, and every way
// the request can end closes its entry in the work ledger and lowers the
// flag, so that a quit never waits for a still that is not coming and a
// request left behind never saves a still nobody asked for.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "platform/dispatch/queue.h"
#include "tests/capture/photo_test_support.h"

namespace depthstilltest {

namespace S = quorin::MainSettings;
using quorin::WorkKind;
using quorin::WorkLedger;

class FilteredDepthStillTest : public phototest::PhotoTest {
protected:
    FilteredDepthStillTest() { WorkLedger::shared().resetForLaunch(); }
    ~FilteredDepthStillTest() override {
        WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
        WorkLedger::shared().resetForLaunch();
    }

    // The depth photo mode on the dual-wide camera (video and depth through
    // the synchroniser) with a depth effect on, and a photo taken that asks
    // for its filtered still: the photo is in the library, the still's entry
    // is open.
    void photoAskingForTheStill() {
        S::defaultSettings.quorinModeTag = 3;
        S::defaultSettings.isSaveDepthFilteredOn = true;
        start();
        manager->selectCamera(capture::DeviceType::builtInDualWideCamera, capture::DevicePosition::back);
        drainSession();
        dispatch::drainMain();
        ASSERT_TRUE(manager->outputSynchronizer());
        useSmallStills();
        // The photo's own depth and mattes are not what is looked at here,
        // and take the most of its time.
        manager->photoOutput()->setDepthDataDeliveryEnabled(false);
        manager->photoOutput()->setPortraitEffectsMatteDeliveryEnabled(false);
        manager->installFilters(std::make_shared<capturemgrtest::RecordingRenderer>(200),
                                std::make_shared<capturemgrtest::RecordingRenderer>());
        manager->depthMixFilter().intensity = 0.5f;
        drainVideo();
        S::runTimeValues.isDepthEffectActive = true;
        const auto before = assets().size();
        shoot();
        settleSaves();  // the photo's last hand-offs, which hold its entry
        withPhoto = assets().size();
        ASSERT_GT(withPhoto, before) << "the photo";
        ASSERT_TRUE(manager->saveCurrentFilteredDepth);
        ASSERT_EQ(openEntries(), 1) << "the still's own entry, the photo's closed";
    }

    std::size_t withPhoto = 0;  // assets once the photo is saved

    static int openEntries() { return WorkLedger::shared().count(WorkKind::photo); }

    // Hands the manager one synchronised frame, as the camera would: the
    // picture (or a dropped one) and a map of two planes (or none).
    void deliverDepthFrame(int number, bool withMap = true, bool pictureDropped = false) {
        auto synchronizer = manager->outputSynchronizer();
        ASSERT_TRUE(synchronizer);
        const auto time = pix::MediaTime::make(number, 30);
        auto picture = pictureDropped
                           ? capture::SynchronizedSampleBufferData{nullptr, true, capture::DropReason::outOfBuffers}
                           : capture::SynchronizedSampleBufferData{capturemgrtest::frame(time, 64, 48, 90)};
        synchronizer->collect(manager->videoDataOutput().get(), std::move(picture));
        if (withMap)
            synchronizer->collect(manager->depthDataOutput().get(), capture::SynchronizedDepthData{nearAndFar(), time});
        synchronizer->flush();
        drainVideo();
    }
    // Depth 1 m in the top half of the map, 3 m in the bottom half.
    static capture::DepthData nearAndFar() {
        auto map = pix::PixelBuffer::create(48, 64, pix::PixelFormat::depthFloat32);
        for (int y = 0; y < 64; ++y) {
            const float value = y < 32 ? 1.0f : 3.0f;
            for (int x = 0; x < 48; ++x) std::memcpy(map->row(y) + x * 4, &value, 4);
        }
        return capture::DepthData(map, true, capture::DepthDataAccuracy::absolute);
    }

    // Every save set off has reached the library's answer.
    static void settleSaves() { ASSERT_TRUE(dispatch::settle(60)); }

    // What a quit would do now, bounded at 5 s of the test's clock: the
    // entries it reported lost and the seconds it waited.
    std::pair<int, double> quitNow() {
        WorkLedger::shared().setQuitBoundForTesting(5);
        const double before = dispatch::now();
        const int lost = WorkLedger::shared().finishForQuit(quorin::workQuitBound);
        const double waited = dispatch::now() - before;
        WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
        WorkLedger::shared().resetForLaunch();
        return {lost, waited};
    }
};

// Each way the request ends without a still: the entry closes at once (a
// quit would not wait for it, nor count it lost) and the flag goes down, so
// that frames with the depth effect on again, long after, save nothing.
TEST_F(FilteredDepthStillTest, EveryWayTheRequestEndsClosesItsEntryAndLeavesNothingToSaveLater) {
    quorin::LocalizationTool().loadLanguageTable("en");
    struct Case {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"the depth effect turned off before the next frame",
         [this] {
             S::runTimeValues.isDepthEffectActive = false;
             deliverDepthFrame(10);
         }},
        {"the depth effect turned off on the screen, no frame after it",
         [this] {
             S::runTimeValues.isDepthEffectActive = false;
             manager->endFilteredDepthStill();
         }},
        {"the session stopped before the frame",
         [this] {
             manager->stopSession();
             drainSession();
         }},
        {"the session failed before the frame",
         [this] {
             manager->session().simulateRuntimeError({capture::CaptureErrorCode::mediaServicesWereReset, "gone"});
             drainSession();
             dispatch::drainMain();
         }},
        {"the camera changed before the frame",
         [this] {
             manager->selectCamera(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::back);
             drainSession();
             dispatch::drainMain();
         }},
        {"the mode's configuration applied before the frame",
         [this] {
             manager->applyPhotoConfiguration(capture::SessionPreset::photo);
             drainSession();
         }},
        {"the next frame came without a depth map",
         [this] { deliverDepthFrame(10, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keptBefore = quorin::keptCaptures().size();
        ASSERT_NO_FATAL_FAILURE(photoAskingForTheStill());

        c.end();
        EXPECT_EQ(openEntries(), 0) << "the still's entry is closed";
        EXPECT_FALSE(manager->saveCurrentFilteredDepth);
        const auto [lost, waited] = quitNow();
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(waited, 0) << "a quit does not wait";

        // Much later the depth effect is on again and frames run: no still
        // nobody asked for.
        S::runTimeValues.isDepthEffectActive = true;
        for (int frame = 20; frame < 23; ++frame) deliverDepthFrame(frame);
        settleSaves();
        EXPECT_EQ(assets().size(), withPhoto) << "only the photo";
        EXPECT_EQ(quorin::keptCaptures().size(), keptBefore);
        EXPECT_EQ(openEntries(), 0);
        manager.reset();
    }
}

// The still answered: the next depth frame is saved, once, as a photo of its
// own (or kept where Recovery lists it when the library refuses it), and its
// entry closes with the save.
TEST_F(FilteredDepthStillTest, TheNextDepthFrameIsSavedOnceAndTheEntryClosesWithTheSave) {
    quorin::LocalizationTool().loadLanguageTable("en");
    struct Case {
        const char* name;
        bool refused;  // the library refuses the still
    } cases[] = {{"the library takes it", false}, {"the library refuses it", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keptBefore = quorin::keptCaptures().size();
        const auto reportsBefore = photoDelegate->reports().size();
        ASSERT_NO_FATAL_FAILURE(photoAskingForTheStill());
        library()->setAuthorizationStatus(c.refused ? photos::AuthorizationStatus::denied
                                                    : photos::AuthorizationStatus::authorized);

        deliverDepthFrame(10);
        EXPECT_FALSE(manager->saveCurrentFilteredDepth);
        settleSaves();
        EXPECT_EQ(openEntries(), 0) << "the entry closed as the save ended";
        for (int frame = 11; frame < 14; ++frame) deliverDepthFrame(frame);
        settleSaves();
        library()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);  // to count what it holds
        if (c.refused) {
            EXPECT_EQ(assets().size(), withPhoto);
            EXPECT_EQ(quorin::keptCaptures().size(), keptBefore + 1) << "the still, kept for Recovery";
            EXPECT_EQ(photoDelegate->reports().size(), reportsBefore + 1);
        } else {
            auto stored = assets();
            ASSERT_EQ(stored.size(), withPhoto + 1) << "the photo and exactly one still";
            auto still = resource(stored.back(), photos::ResourceType::photo);
            ASSERT_TRUE(still);
            auto picture = still->createImage();
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->pixelWidth() * picture->pixelHeight(), 64 * 48);
            EXPECT_EQ(quorin::keptCaptures().size(), keptBefore);
        }
        EXPECT_EQ(openEntries(), 0);
        manager.reset();
    }
}

// A frame the camera dropped is no answer: the still waits for the next
// frame it delivers.
TEST_F(FilteredDepthStillTest, ADroppedFrameLeavesTheStillToTheNextOne) {
    ASSERT_NO_FATAL_FAILURE(photoAskingForTheStill());
    deliverDepthFrame(10, true, /*pictureDropped=*/true);
    EXPECT_TRUE(manager->saveCurrentFilteredDepth);
    EXPECT_EQ(openEntries(), 1);
    deliverDepthFrame(11);
    settleSaves();
    EXPECT_EQ(openEntries(), 0);
    EXPECT_EQ(assets().size(), withPhoto + 1);
}

}  // namespace depthstilltest
