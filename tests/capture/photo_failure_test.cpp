// Photo requests that fail: every one ends its processing state, lets go of
// its processor, leaves no temporary file behind and, where the camera
// refused it, says so.
#include <gtest/gtest.h>

#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "tests/capture/photo_test_support.h"

namespace {

using phototest::PhotoTest;
namespace S = quorin::MainSettings;

bool printed(const foundation::ConsoleCapture& console, const std::string& prefix) {
    for (const auto& line : console.lines())
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

std::int64_t code(quorin::QuorinErrorType type) { return quorin::catalogueEntry(type).code; }

TEST_F(PhotoTest, RefusedLibraryAccessStoresNothingAndLeavesNothing) {
    S::defaultSettings.quorinModeTag = 11;  // a Live Photo: a movie file too
    start();
    manager->setLivePhotoMode(quorin::QuorinCameraFeedManager::LivePhotoMode::on);
    library()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
    shoot();
    S::defaultSettings.quorinModeTag = 0;
    S::defaultSettings.selectedFileFormatId = 4;  // a DNG and a JPEG
    shoot();
    EXPECT_EQ(photoDelegate->started, 2);
    expectEnded();
    library()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    EXPECT_TRUE(assets().empty());
}

TEST_F(PhotoTest, AFailedLibraryChangeEndsTheRequest) {
    testsupport::TempFolder elsewhere;
    auto opened = photos::PhotoLibrary::open(elsewhere.path() / "Broken Library");
    ASSERT_TRUE(opened);
    auto broken = *opened;
    broken->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    std::filesystem::remove_all(elsewhere.path() / "Broken Library");
    S::defaultSettings.selectedFileFormatId = 3;
    start();
    manager->setPhotoLibrary(broken);
    foundation::ConsoleCapture console;
    shoot();
    EXPECT_TRUE(printed(console, "Error occurred while saving photo to photo library 2: "));
    EXPECT_EQ(photoDelegate->started, 1);
    expectEnded();
}

TEST_F(PhotoTest, ACaptureTheCameraRefusesIsReported) {
    // ProRAW asks for 4032 x 3024; these stills are 640 x 480.
    S::defaultSettings.selectedFileFormatId = 5;
    start();
    ASSERT_TRUE(manager->photoOutput()->isAppleProRAWEnabled());
    shoot();
    auto codes = delegate->codes();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front(), code(quorin::QuorinErrorType::cannotcreatepreviewphotopixelformattype));
    EXPECT_EQ(photoDelegate->started, 0);
    expectEnded();
}

TEST_F(PhotoTest, NoCaptureWithoutASetUpSession) {
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    auto& m = make();
    m.setUpCaptureSession();
    ASSERT_NE(m.setupResult(), quorin::QuorinCameraFeedManager::SessionSetupResult::success);
    auto before = delegate->codes().size();
    m.startPhotoCapture();
    drainSession();
    auto codes = delegate->codes();
    ASSERT_EQ(codes.size(), before + 1);
    EXPECT_EQ(codes.back(), code(quorin::QuorinErrorType::setupResultFailed));
    EXPECT_EQ(m.photoCapturesInProgress(), 0);
}

// A look without a result, or a live look without a photo renderer, leaves
// the photo as the camera took it; a RAW photo is never lost.
TEST_F(PhotoTest, ALookWithoutAResultKeepsThePhotoAsTaken) {
    auto failing = std::make_shared<phototest::FillTextureRenderer>();
    failing->fail = true;
    S::runTimeValues.isLiveFilterSelected = true;
    start();
    struct Case {
        bool renderer;
        int format;
        const char* type;
    } cases[] = {{true, 3, "com.adobe.raw-image"}, {false, 3, "com.adobe.raw-image"}, {true, 0, "public.jpeg"},
                 {false, 0, "public.jpeg"}};
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + (c.renderer ? " failing look" : " no renderer"));
        manager->setPhotoFilter(c.renderer ? failing : nullptr);
        drainVideo();
        S::defaultSettings.selectedFileFormatId = c.format;
        foundation::ConsoleCapture console;
        shoot();
        EXPECT_EQ(printed(console, "Unable to filter photo buffer"), c.renderer);
        auto stored = assets();
        ASSERT_EQ(stored.size(), ++count);
        ASSERT_EQ(stored.back().resources.size(), 1u);
        EXPECT_EQ(stored.back().resources.front().uniformTypeIdentifier, c.type);
    }
    expectEnded();
}

}  // namespace
