// A photo keeps the settings of its shutter press: the user changes the file
// format, the mode or a save switch at once after the press, and the photo
// is still taken, handed on and saved as the press asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/core/kept_captures.h"
#include "platform/foundation/console.h"
#include "tests/capture/photo_test_support.h"

namespace {

using phototest::PhotoTest;
namespace S = quorin::MainSettings;

// Presses the shutter, changes the settings at once (before the request has
// even reached the session queue, or once it has been made) and waits for
// the photo's end.
class ShotSettingsTest : public PhotoTest {
protected:
    void pressThen(const std::function<void()>& change, bool onceRequested = false) {
        manager->startPhotoCapture();
        if (onceRequested) drainSession();
        change();
        drainSession();
        clock.advance(3.0);
        manager->waitForPhotoCaptures();
        drainSession();
        clock.drain();
    }
    // The uniform type of each resource of the newest asset.
    std::vector<std::string> newestTypes() {
        auto stored = assets();
        std::vector<std::string> out;
        if (stored.empty()) return out;
        for (const auto& r : stored.back().resources) out.push_back(r.uniformTypeIdentifier);
        return out;
    }
};

// On the back camera and on the front one.
TEST_F(ShotSettingsTest, AFormatChosenRightAfterThePressLeavesThePhotoInTheFormatOfThePress) {
    struct Case {
        int pressed, chosenAfter;
        std::vector<std::string> stored;  // uniform types of the item's resources
    } cases[] = {
        {0, 3, {"public.jpeg"}},
        {4, 0, {"public.jpeg", "com.adobe.raw-image"}},
        {3, 0, {"com.adobe.raw-image"}},
        {1, 4, {"public.heic"}},
        {2, 5, {"public.tiff"}},
        {3, 1, {"com.adobe.raw-image"}},
        {0, 4, {"public.jpeg"}},
    };
    start();
    foundation::ConsoleCapture console;
    std::size_t count = 0;
    for (auto camera : {capture::DevicePosition::back, capture::DevicePosition::front}) {
        if (camera == capture::DevicePosition::front) {
            manager->selectCamera(capture::DeviceType::builtInWideAngleCamera, camera);
            drainSession();
            clock.drain();
            ASSERT_EQ(manager->videoDeviceInput()->device()->position(), camera);
            useSmallStills();
        }
        for (bool onceRequested : {false, true})
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << (camera == capture::DevicePosition::front ? "front: " : "back: ")
                                                << c.pressed << " then " << c.chosenAfter
                                                << (onceRequested ? " once requested" : ""));
                S::defaultSettings.selectedFileFormatId = c.pressed;
                pressThen([&] { S::defaultSettings.selectedFileFormatId = c.chosenAfter; }, onceRequested);
                ASSERT_EQ(assets().size(), ++count);
                EXPECT_EQ(newestTypes(), c.stored);
                EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), c.chosenAfter) << "the new choice stays";
                expectEnded();
            }
    }
    EXPECT_EQ(console.count("The expected photo data isn't available."), 0u);
    EXPECT_TRUE(delegate->reports().empty());
}

// A mode switched at once after the press: the photo goes where the mode of
// the press sends it (the library, the panorama, the sound recorder, the
// manual HDR frames), not where the new mode would.
TEST_F(ShotSettingsTest, AModeSwitchedRightAfterThePressSendsThePhotoWhereThePressModeDoes) {
    struct Case {
        int pressed, hdrManual, switchedTo;
        std::size_t assets, panoramas, soundPhotos, manualFrames;
    } cases[] = {
        {0, 0, 1, 1, 0, 0, 0},   // photo into ND photo: saved
        {1, 0, 0, 0, 0, 0, 0},   // ND photo's original, not asked for: not saved after the switch either
        {0, 0, 2, 1, 0, 0, 0},   // photo into panorama: saved, no panorama frame
        {2, 0, 0, 0, 1, 0, 0},   // panorama frame, its original not asked for
        {0, 0, 12, 1, 0, 0, 0},  // photo into sound photo: no recorder
        {12, 0, 0, 1, 0, 1, 0},  // sound photo into photo: the recorder and its original
        {0, 0, 4, 1, 0, 0, 0},   // photo into manual HDR frames
        {4, 1, 0, 0, 0, 0, 1},   // a manual HDR frame into photo mode
    };
    S::defaultSettings.isSaveNDOriginalImageON = false;
    S::defaultSettings.isSaveFilterOriginalPanoramaOn = false;
    S::defaultSettings.isAudioPhotoCaptureSaveOriginal = true;
    start();
    std::size_t assetsSoFar = 0, panoramas = 0, soundPhotos = 0, manualFrames = 0;
    for (bool onceRequested : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.pressed << " then " << c.switchedTo
                                            << (onceRequested ? " once requested" : ""));
            S::defaultSettings.quorinModeTag = c.pressed;
            S::defaultSettings.isHDRManual = c.hdrManual;
            pressThen(
                [&] {
                    S::defaultSettings.quorinModeTag = c.switchedTo;
                    S::defaultSettings.isHDRManual = c.switchedTo == 4 ? 1 : 0;
                },
                onceRequested);
            assetsSoFar += c.assets, panoramas += c.panoramas, soundPhotos += c.soundPhotos, manualFrames += c.manualFrames;
            EXPECT_EQ(assets().size(), assetsSoFar);
            EXPECT_EQ(photoDelegate->panoramas.size(), panoramas);
            EXPECT_EQ(photoDelegate->soundPhotos.size(), soundPhotos);
            EXPECT_EQ(photoDelegate->manualFrames.size(), manualFrames);
            expectEnded();
        }
}

// The save switches of the press decide too: turned on or off at once after
// the press, they apply to the next photo.
TEST_F(ShotSettingsTest, SaveSwitchesTurnedRightAfterThePressApplyToTheNextPhoto) {
    S::defaultSettings.quorinModeTag = 2;
    S::defaultSettings.isSaveFilterOriginalPanoramaOn = true;
    start();
    pressThen([] { S::defaultSettings.isSaveFilterOriginalPanoramaOn = false; });
    EXPECT_EQ(assets().size(), 1u) << "the original asked for at the press is saved";
    pressThen([] { S::defaultSettings.isSaveFilterOriginalPanoramaOn = true; });
    EXPECT_EQ(assets().size(), 1u) << "not asked for at the press";
    EXPECT_EQ(photoDelegate->panoramas.size(), 2u);
    expectEnded();
}

// The automatic camera gives no Bayer RAW: a RAW press falls back to JPEG,
// and RAW chosen again at once does not lose that JPEG.
TEST_F(ShotSettingsTest, ARawPressThatFellBackToJpegIsSavedAsJpegWhateverIsChosenNext) {
    S::defaultSettings.isCameraManual = false;
    S::defaultSettings.selectedFileFormatId = 3;
    start();
    const auto raws = manager->photoOutput()->availableRawPhotoPixelFormatTypes();
    ASSERT_TRUE(std::none_of(raws.begin(), raws.end(), capture::PhotoOutput::isBayerRAWPixelFormat));
    pressThen([] { S::defaultSettings.selectedFileFormatId = 3; }, true);
    ASSERT_EQ(assets().size(), 1u);
    EXPECT_EQ(newestTypes(), std::vector<std::string>{"public.jpeg"});
    expectEnded();
}

// A capture whose format's files did not all come is kept and told, never
// dropped: here a settings record holding a format id this version does not
// know, whose photo comes in the camera's own format.
TEST_F(ShotSettingsTest, APhotoWithoutTheFilesOfItsFormatIsKeptInRecoveryAndTold) {
    quorin::LocalizationTool().loadLanguageTable("en");
    S::defaultSettings.selectedFileFormatId = 9;
    start();
    foundation::ConsoleCapture console;
    pressThen([] {});
    EXPECT_TRUE(assets().empty());
    std::error_code error;
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(quorin::keptCapturesFolder(), error)) {
        ++kept;
        auto source = imageio::ImageSource::createFromFile(entry.path());
        EXPECT_TRUE(source && source->createImage()) << entry.path();
    }
    EXPECT_EQ(kept, 1u);
    auto reports = delegate->reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(capturemgrtest::reportIs(reports[0].message,
                                         quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary))
        << reports[0].message;
    EXPECT_NE(reports[0].message.find(quorin::localizedText("photoFilesIncomplete")), std::string::npos)
        << reports[0].message;
    EXPECT_NE(reports[0].message.find("It is kept in Recovery."), std::string::npos);
    expectEnded();
}

}  // namespace
