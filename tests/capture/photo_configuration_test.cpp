/*
 * Exercises how the manager applies a photo preset: what happens at once on the caller's queue,
 * what follows on the session queue, and what reaches the delegate. Completions are written into
 * an optional owned by the test, so an empty optional means the callback has not run. The tests
 * drain the session queue before reading its results. The cases cover an accepted preset, a
 * refused one, a manager with no camera, and a manager destroyed while a report is still on its
 * way.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/dispatch/queue.h"
#include "tests/capture/manager_fixture.h"

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capture::SessionPreset;
using capturemgrtest::ManagerTest;
namespace S = quorin::MainSettings;

class PhotoConfigurationTest : public ManagerTest {
protected:
    struct Completion {
        capture::Dimensions size;
        std::optional<double> maxFrameRate;
        bool onSessionQueue = false;
    };
    // The callback holds a reference to `out`, so the optional must outlive the queued work;
    // callers declare it first and drain before returning. The queue check runs inside the
    // callback, so it records where the completion ran, not where it was made.
    quorin::QuorinCameraFeedManager::PhotoConfigurationCompletion recordInto(std::optional<Completion>& out) {
        return [this, &out](capture::Dimensions size, std::optional<double> rate) {
            out = Completion{size, rate, manager->sessionQueue().isCurrent()};
        };
    }
    std::int64_t code(quorin::QuorinErrorType type) { return quorin::catalogueEntry(type).code; }
};

TEST_F(PhotoConfigurationTest, SetsThePresetReappliesThePhotoOutputAndCompletesWithTheSizeAndTopRate) {
    S::defaultSettings.quorinModeTag = 3;  // depth photo: depth delivery comes back with the configuration
    S::runTimeValues.sessionPreset = std::string("high");  // the camera switch leaves a 1080p format with a 10-bit variant
    auto& m = make();
    m.setUpCaptureSession();
    m.selectCamera(DeviceType::builtInTripleCamera, DevicePosition::back);
    drainSession();
    dispatch::drainMain();
    ASSERT_TRUE(m.selectedMovieMode10BitDeviceFormat());
    auto& photo = *m.photoOutput();
    photo.setLivePhotoCaptureEnabled(false);
    photo.setDepthDataDeliveryEnabled(false);
    const auto dimensionsBefore = photo.maxPhotoDimensions();

    // Hold the session queue so the caller's-queue part can be seen alone.
    std::promise<void> release;
    // A shared_future keeps the lambda copyable, which a plain future would not. Work queued
    // behind this gate cannot run until set_value, so the release has to come before drainSession.
    m.sessionQueue().async([gate = release.get_future().share()] { gate.wait(); });
    std::optional<Completion> done;
    m.applyPhotoConfiguration(SessionPreset::hd1920x1080, recordInto(done));
    // A format was asserted above and the session queue is still held, so finding none here shows
    // that the call itself cleared it before returning.
    EXPECT_FALSE(m.selectedMovieMode10BitDeviceFormat());
    EXPECT_FALSE(m.selectedMovieMode10BitDeviceFormatProRes());
    EXPECT_FALSE(done);
    release.set_value();
    drainSession();

    EXPECT_EQ(m.session().sessionPreset(), SessionPreset::hd1920x1080);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->onSessionQueue);
    EXPECT_EQ(done->size, (capture::Dimensions{1920, 1080}));
    // An empty optional never equals a number, so this also checks that a rate was delivered.
    EXPECT_EQ(done->maxFrameRate, 240.0);  // the wide camera's slow-motion 1080p format
    auto tenBit = m.selectedMovieMode10BitDeviceFormat();
    ASSERT_TRUE(tenBit);
    EXPECT_EQ(tenBit->mediaSubType, pix::PixelFormat::yuv420TenBit);
    EXPECT_EQ(tenBit->dimensions, (capture::Dimensions{1920, 1080}));
    // Both switches were turned off above, so matching the supported flags shows that the
    // configuration turned them back on wherever the camera supports them.
    EXPECT_EQ(photo.isLivePhotoCaptureEnabled(), photo.isLivePhotoCaptureSupported());
    EXPECT_EQ(photo.isDepthDataDeliveryEnabled(), photo.isDepthDataDeliverySupported());
    EXPECT_EQ(photo.maxPhotoDimensions(), dimensionsBefore);
    EXPECT_TRUE(delegate->reports().empty());
    dispatch::drainMain();
}

TEST_F(PhotoConfigurationTest, ARefusedPresetFallsBackToHighWarnsAndStillSearchesAndCompletes) {
    auto& m = make();
    m.setUpCaptureSession();
    m.selectCamera(DeviceType::builtInWideAngleCamera, DevicePosition::front);
    drainSession();
    dispatch::drainMain();
    // The fallback is only exercised if this camera really refuses the preset, so the test stops
    // here otherwise.
    ASSERT_FALSE(m.session().canSetSessionPreset(SessionPreset::iFrame960x540));

    std::optional<Completion> done;
    m.applyPhotoConfiguration(SessionPreset::iFrame960x540, recordInto(done));
    drainSession();
    EXPECT_EQ(m.session().sessionPreset(), SessionPreset::high);
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_TRUE(delegate->reports()[0].warning);
    EXPECT_EQ(delegate->reports()[0].code, code(quorin::QuorinErrorType::selectedpresetnotsupportedswitchingtoHighpreset));
    ASSERT_TRUE(done);
    // The size belongs to the fallback: 1920 x 1080 from high, not the 960 x 540 that was asked
    // for.
    EXPECT_EQ(done->size, (capture::Dimensions{1920, 1080}));
    EXPECT_EQ(done->maxFrameRate, 60.0);
    EXPECT_TRUE(m.selectedMovieMode10BitDeviceFormat());
    dispatch::drainMain();
}

// No session is set up or camera selected, so the request ends in one warning and its completion
// is never called.
TEST_F(PhotoConfigurationTest, WithoutACameraOnlyWarns) {
    auto& m = make();
    bool called = false;
    m.applyPhotoConfiguration(SessionPreset::photo, [&](capture::Dimensions, std::optional<double>) { called = true; });
    drainSession();
    EXPECT_FALSE(called);
    ASSERT_EQ(delegate->reports().size(), 1u);
    EXPECT_TRUE(delegate->reports()[0].warning);
}

class AvailabilityDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void didFindHDRVideoFormat(bool found) override { hdr.push_back(found); }
    std::vector<bool> hdr;  // main queue only
};

TEST_F(PhotoConfigurationTest, VideoFormatReportsReachTheCameraScreenAfterTheManagerIsGone) {
    S::defaultSettings.quorinModeTag = 5;
    S::runTimeValues.sessionPreset = std::string("high");
    // `screen` keeps the derived type at hand, so `hdr` can still be read after the manager has
    // been reset.
    auto screen = std::make_shared<AvailabilityDelegate>();
    delegate = screen;
    make().setUpCaptureSession();
    manager->applyPhotoConfiguration(SessionPreset::hd1920x1080);
    drainSession();
    // The order matters: the session work finishes first, then the manager goes, and only then
    // does the main queue run. The report must therefore arrive without a living manager, exactly
    // once and as true.
    manager.reset();
    dispatch::drainMain();
    EXPECT_EQ(screen->hdr, std::vector<bool>{true});
}

}  // namespace
