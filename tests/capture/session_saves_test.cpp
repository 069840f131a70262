/*
 * Checks what becomes of single frames that the camera manager holds in memory: the stacked ND
 * frame, which arrives through feed(), and the depth-effect frame, which is taken from the
 * preview. Each test puts a frame in place, starts a save through run(), which blocks until the
 * save reports its end, and then compares the photo library with a snapshot taken earlier. The
 * fixture works on the shared photo library and on global run-time values, so the snapshot, the
 * values set before a save and the clean-up in the destructor keep one test from showing up in the
 * next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <set>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_source.h"
#include "platform/location/location_manager.h"
#include "platform/photos/photo_library.h"
#include "tests/capture/broken_library.h"
#include "tests/capture/session_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using sessiontest::SessionEventsTest;
namespace S = quorin::MainSettings;

// A frame whose left half is red and right half blue (BGRA).
pix::PixelBufferRef halves(int width, int height) {
    // The two colours make a turn visible in the saved picture, which a plain frame could not
    // show. With a width of 64, columns 0 to 31 are red and 32 to 63 are blue.
    auto buffer = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = buffer->row(y) + x * 4;
            const bool left = x < width / 2;
            p[0] = left ? 0 : 255, p[1] = 0, p[2] = left ? 255 : 0, p[3] = 255;
        }
    return buffer;
}

// Compares library contents by local identifier, so assets already in the shared library do not
// disturb the counts.
class FrameSaves : public SessionEventsTest {
protected:
    FrameSaves() {
        // Access is granted before the first snapshot, and the snapshot is taken before any test
        // body runs, so added() starts out empty.
        library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        remember();
    }
    ~FrameSaves() override {
        // These values are global and outlive the fixture. Left alone, a stored metadata
        // dictionary or a turned orientation would reach the next test's save.
        S::runTimeValues.lastCaptureMetadata = std::nullopt;
        S::runTimeValues.deviceOrientationMode = 2;
        S::runTimeValues.currentCameraCode = 0;
        location::SimulatedWorld::shared().reset();
    }
    // Runs a save to its end.
    template <class Save>
    void run(Save save) {
        // The promise lives on this stack frame and the callback holds it by reference, so the
        // save must call back exactly once: a second call would throw, and a missing one would
        // leave get() waiting for good. The callback must also not depend on this thread after
        // save() returns, because the thread is blocked here.
        std::promise<void> ended;
        save([&] { ended.set_value(); });
        ended.get_future().get();
    }
    // Assets added since the last remember().
    void remember() {
        known.clear();
        auto all = library->fetchAssets();
        for (std::size_t i = 0; i < all.count(); ++i) known.insert(all.object(i)->localIdentifier);
    }
    // Leaves the snapshot as it was, so a second call returns the same assets again until
    // remember() is called.
    std::vector<photos::AssetRef> added() {
        std::vector<photos::AssetRef> out;
        auto all = library->fetchAssets();
        for (std::size_t i = 0; i < all.count(); ++i)
            if (!known.count(all.object(i)->localIdentifier)) out.push_back(all.object(i));
        return out;
    }
    // Gives nullopt when the asset has no photo resource, so a caller can tell a missing file from
    // a picture.
    std::optional<imageio::ImageSource> photoOf(const photos::AssetRef& asset) {
        auto file = library->resourceFile(asset, photos::ResourceType::photo);
        return file ? imageio::ImageSource::createFromFile(file->path) : std::nullopt;
    }

    std::shared_ptr<photos::PhotoLibrary> library = photos::PhotoLibrary::shared();
    std::set<std::string> known;
};

// 0.25 has an exact binary form, so it prints as 0.25 in the console line and comes back unchanged
// from the file.
const foundation::PlistDict kMetadata{{"{Exif}", foundation::PlistDict{{"ExposureTime", 0.25}}}};

TEST_F(FrameSaves, TheStackedNDFrameIsSavedTurnedUprightWithTheLastPhotosMetadataAndLocation) {
    // The flag has to be on while the frame is fed for a stacked frame to be held. It is cleared
    // afterwards, as at the end of an ND run, and the frame must still be there to save.
    S::runTimeValues.isNDCaptureRunning = true;
    S::defaultSettings.isGeoTaggingOn = true;
    location::SimulatedWorld::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    location::SimulatedWorld::shared().moveTo(48.8584, 2.2945, 35);
    auto& m = started();
    feed(capturemgrtest::frame(pix::MediaTime::make(1, 30), 64, 48));
    S::runTimeValues.isNDCaptureRunning = false;
    ASSERT_TRUE(m.currentPixelBuffer());
    S::runTimeValues.lastCaptureMetadata = kMetadata;

    foundation::ConsoleCapture console;
    run([&](auto done) { m.saveCurrentFrame(done); });
    EXPECT_TRUE(console.contains("currentBufferMetaData : {{Exif} = {ExposureTime = 0.25}}"));
    auto assets = added();
    ASSERT_EQ(assets.size(), 1u);
    auto source = photoOf(assets[0]);
    ASSERT_TRUE(source);
    auto picture = source->createImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 48);  // the frame's sides swapped
    EXPECT_EQ(picture->pixelHeight(), 64);
    const foundation::PlistValue properties = source->properties();
    // Each level is looked up before the next is entered, so a file without Exif data fails the
    // assertion below and does not dereference null.
    const auto* exposure = properties.find("{Exif}") ? properties.find("{Exif}")->find("ExposureTime") : nullptr;
    ASSERT_TRUE(exposure && exposure->get<double>());
    EXPECT_DOUBLE_EQ(*exposure->get<double>(), 0.25);
    ASSERT_TRUE(assets[0]->location);
    // The tolerance of 1e-6 degrees is about 0.1 m of latitude, room for rounding when the
    // position is stored but not for a different place.
    EXPECT_NEAR(assets[0]->location->latitude, 48.8584, 1e-6);
    EXPECT_NEAR(assets[0]->location->longitude, 2.2945, 1e-6);
}

// Leaves out one ingredient at a time: first metadata without a frame, then a frame without
// metadata. That run() returns at all shows the completion is called on both early exits.
TEST_F(FrameSaves, NDFrameSavesStopQuietlyWithoutAFrameOrMetadata) {
    S::runTimeValues.lastCaptureMetadata = kMetadata;
    auto& m = started();
    foundation::ConsoleCapture console;
    run([&](auto done) { m.saveCurrentFrame(done); });  // no stacked frame yet

    S::runTimeValues.isNDCaptureRunning = true;
    feed(capturemgrtest::frame(pix::MediaTime::make(1, 30)));
    S::runTimeValues.isNDCaptureRunning = false;
    // Cleared after the feed, so the frame is held and the metadata is the one thing missing.
    S::runTimeValues.lastCaptureMetadata = std::nullopt;
    run([&](auto done) { m.saveCurrentFrame(done); });
    EXPECT_FALSE(console.contains("currentBufferMetaData : {{Exif} = {ExposureTime = 0.25}}"));
    EXPECT_TRUE(added().empty());
    EXPECT_TRUE(events->reports().empty());
    EXPECT_EQ(events->interruptions, 0);
}

// The ND result and the depth-effect frame that the library refuses (access
// denied, or a change that fails) are kept among the kept captures, where
// Recovery lists them, and the screen is told, as for any other capture.
TEST_F(FrameSaves, AFrameTheLibraryDoesNotTakeIsKeptAndReported) {
    // The reasons below are compared as English text, so the table must be loaded before the first
    // report is made.
    quorin::LocalizationTool().loadLanguageTable("en");
    testsupport::FreshDataFolder data;  // no kept capture of another test
    testsupport::TempFolder elsewhere;
    auto broken = capturemgrtest::openBrokenLibrary(elsewhere.path());
    ASSERT_TRUE(broken);
    S::runTimeValues.lastCaptureMetadata = kMetadata;
    auto& m = started();
    struct Case {
        const char* name;
        bool depth;  // else the ND result
        bool denied;  // else the change fails
        const char* reason;  // as the user reads it after the message's colon
    } cases[] = {
        {"ND result, access denied", false, true, "library:  access denied."},
        {"ND result, change failed", false, false, "library:  file error."},  // the broken library's folder is gone
        {"depth frame, access denied", true, true, "library:  access denied."},
        {"depth frame, change failed", true, false, "library:  file error."},
    };
    std::size_t kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Access is refused through the shared library, while a failing change needs the broken
        // one. The manager is handed the right library again in each pass, since the previous pass
        // left the other.
        m.setPhotoLibrary(c.denied ? library : broken);
        library->setAuthorizationStatus(c.denied ? photos::AuthorizationStatus::denied
                                                 : photos::AuthorizationStatus::authorized);
        // The two saves take their frames from different places: the depth save reads the
        // preview's buffer, the ND save the frame fed while the ND flag was on.
        if (c.depth) {
            preview->setPixelBuffer(halves(64, 48));
            run([&](auto done) { m.saveCurrentDepthFrame(done); });
        } else {
            S::runTimeValues.isNDCaptureRunning = true;
            feed(capturemgrtest::frame(pix::MediaTime::make(1, 30)));
            S::runTimeValues.isNDCaptureRunning = false;
            run([&](auto done) { m.saveCurrentFrame(done); });
        }
        const auto files = quorin::keptCaptures();
        // The count goes up by one per case, from 1 to 4, and the reports must keep step with it,
        // so a frame kept twice or a failure told twice is caught in the pass where it happens.
        ASSERT_EQ(files.size(), ++kept);
        auto picture = imageio::ImageSource::createFromFile(files.back());
        ASSERT_TRUE(picture && picture->createImage()) << files.back();
        const auto reports = events->reports();
        ASSERT_EQ(reports.size(), kept);
        const auto& message = reports.back().message;
        EXPECT_TRUE(capturemgrtest::reportIs(message, quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary))
            << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("It is kept in Recovery."), std::string::npos) << message;
    }
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_TRUE(added().empty());
}

// Follows the red half through the turn. In mode 0 with camera 0 the 64x48 frame comes out 48x64
// with blue on top, so red went to the bottom; camera 9 turns the same mode the other way. Mode 3
// keeps the sides, but blue is now on the left, which is half a turn.
TEST_F(FrameSaves, TheDepthFrameIsTurnedForHowThePhoneIsHeldAndSavedOnce) {
    struct Case {
        std::int64_t orientationMode;
        std::int64_t camera;
        int width, height;
        bool redFirst;  // at the top (turned a quarter) or on the left of the left-red, right-blue frame as saved
    };
    // Left (8) takes the frame's left edge to the bottom; right (6) to the
    // top; the other landscape turns the other way, upside down half round.
    const Case cases[] = {{2, 0, 64, 48, true}, {0, 0, 48, 64, false}, {0, 9, 48, 64, true},
                          {1, 0, 48, 64, true}, {1, 9, 48, 64, false}, {3, 0, 64, 48, false}};
    auto& m = started();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientationMode * 10 + c.camera);
        // A new snapshot per pass, so that exactly one asset in added() means this pass saved
        // once, whatever earlier passes left in the library.
        remember();
        S::runTimeValues.deviceOrientationMode = c.orientationMode;
        S::runTimeValues.currentCameraCode = c.camera;
        preview->setPixelBuffer(halves(64, 48));
        // Raised by hand before each save, because the save is expected to lower it again.
        m.saveCurrentFilteredDepth = true;
        run([&](auto done) { m.saveCurrentDepthFrame(done); });
        EXPECT_FALSE(m.saveCurrentFilteredDepth);
        auto assets = added();
        ASSERT_EQ(assets.size(), 1u);
        auto picture = photoOf(assets[0])->createImage();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixelWidth(), c.width);
        EXPECT_EQ(picture->pixelHeight(), c.height);
        // Samples the middle of the edge named by redFirst, two pixels in: (24, 2) is on the top
        // edge of a 48x64 picture, (2, 24) on the left edge of a 64x48 one. Comparing red with
        // blue, not exact values, lets the colours shift a little in compression.
        const auto first = c.width == 48 ? picture->pixel(24, 2) : picture->pixel(2, 24);
        EXPECT_EQ(first.r > first.b, c.redFirst);
    }
    // Without a preview frame nothing is saved, and the flag still clears.
    preview->clear();
    m.saveCurrentFilteredDepth = true;
    remember();
    run([&](auto done) { m.saveCurrentDepthFrame(done); });
    EXPECT_FALSE(m.saveCurrentFilteredDepth);
    EXPECT_TRUE(added().empty());
}

}  // namespace
