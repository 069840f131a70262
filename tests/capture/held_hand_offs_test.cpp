// The frames a photo request hands to the camera screen (a manual HDR frame,
// the frames of an HDR bracket, a panorama frame) in each of the four ways a
// phone is held: each, drawn as its own orientation shows it, is the scene
// the camera saw, upright.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_transforms.h"
#include "tests/capture/photo_test_support.h"
#include "tests/capture/upright_scene.h"

namespace {

using phototest::PhotoTest;
using uprighttest::Hold;
using uprighttest::kHolds;
namespace S = quorin::MainSettings;

// The fixture's profile scope holds the scene still and stands the phone
// upright again at the end.
class HeldHandOffs : public PhotoTest {
protected:
    // The phone held so: the simulated camera sees the scene turned, and the
    // run-time value the camera screen keeps for the hold follows.
    void hold(const Hold& h) {
        motion::SimulatedMotion::shared().setAcceleration(h.gravity);
        S::runTimeValues.deviceOrientationMode = h.deviceOrientationMode;
    }

    // The frame as its orientation shows it, against the scene the active
    // camera sees, upright in the hold.
    void expectShownUpright(const imageio::Image& frame, const Hold& h) {
        auto shown = imageio::drawnUpright(frame);
        ASSERT_TRUE(shown);
        const double aspect = double(shown->pixelWidth()) / shown->pixelHeight();
        EXPECT_EQ(aspect > 1, h.landscape) << "the shape of the hold";
        auto view = manager->videoDeviceInput()->device()->frameView(0, 0);
        auto scene = h.landscape ? uprighttest::sceneUpright(view, h.upright, 160, 120)
                                 : uprighttest::sceneUpright(view, h.upright, 120, 160);
        uprighttest::expectUpright(uprighttest::sampler(*shown), aspect, *scene);
    }

    // One shot: the frames it handed to the camera screen, whichever of the
    // manual HDR frame, the bracket or the panorama frame the settings ask for.
    std::vector<imageio::Image> shootHandedOn() {
        const auto frames = photoDelegate->manualFrames.size(), brackets = photoDelegate->brackets.size(),
                   panoramas = photoDelegate->panoramas.size();
        shoot();
        std::vector<imageio::Image> handed;
        if (photoDelegate->manualFrames.size() > frames && photoDelegate->manualFrames.back().first)
            handed.push_back(*photoDelegate->manualFrames.back().first);
        if (photoDelegate->brackets.size() > brackets) handed = photoDelegate->brackets.back().first;
        if (photoDelegate->panoramas.size() > panoramas && photoDelegate->panoramas.back())
            handed.push_back(*photoDelegate->panoramas.back());
        return handed;
    }

    struct HandOff {
        const char* name;
        std::int64_t tag, hdrManual, fileFormat;
    };
    // Each hand-off in each hold, on the camera in use.
    void expectEachHandOffUpright(std::initializer_list<HandOff> handOffs) {
        for (const auto& c : handOffs) {
            S::defaultSettings.quorinModeTag = c.tag;
            S::defaultSettings.isHDRManual = c.hdrManual;
            S::defaultSettings.selectedFileFormatId = c.fileFormat;
            for (const auto& h : kHolds) {
                SCOPED_TRACE(std::string(c.name) + ", " + h.name);
                hold(h);
                const auto handed = shootHandedOn();
                ASSERT_FALSE(handed.empty());
                for (const auto& image : handed) expectShownUpright(image, h);
            }
        }
        expectEnded();
    }
};

// Single manual HDR frames in every file format: the camera screen collects
// them for the HDR editor as they are handed over. Before version 16 of the
// system a ProRAW still takes the camera's photo size (these 640 x 480
// stills) rather than 12 megapixels, and stands for the 12-megapixel ones:
// only the 48-megapixel sizes are scaled apart.
TEST_F(HeldHandOffs, AManualHDRFrameInEachHoldAndFormatIsHandedOnUpright) {
    struct Format {
        const char* name;
        std::int64_t id;
    } const formats[] = {{"JPEG", 0}, {"HEIF", 1}, {"TIFF", 2}, {"RAW", 3}, {"RAW + JPEG", 4}, {"ProRAW", 5}};
    auto profile = foundation::deviceProfile();
    profile.systemVersion = "15.7";
    foundation::setDeviceProfile(profile);
    S::defaultSettings.quorinModeTag = 4;
    S::defaultSettings.isHDRManual = 1;
    S::defaultSettings.isApplePRoRawSupport48mpEnabled = false;
    start();
    ASSERT_TRUE(manager->photoOutput()->isAppleProRAWEnabled());
    for (const auto& format : formats) {
        S::defaultSettings.selectedFileFormatId = format.id;
        for (const auto& h : kHolds) {
            SCOPED_TRACE(std::string(format.name) + ", " + h.name);
            hold(h);
            const auto before = photoDelegate->manualFrames.size();
            shoot();
            ASSERT_EQ(photoDelegate->manualFrames.size(), before + 1);
            const auto& frame = photoDelegate->manualFrames.back().first;
            ASSERT_TRUE(frame);
            expectShownUpright(*frame, h);
        }
        EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), format.id) << "no fallback to JPEG";
    }
    expectEnded();
}

// The automatic bracket reaches the HDR editor with three frames.
TEST_F(HeldHandOffs, TheFramesOfAnHDRBracketInEachHoldReachTheEditorUpright) {
    S::defaultSettings.quorinModeTag = 4;
    start();
    for (const auto& h : kHolds) {
        SCOPED_TRACE(h.name);
        hold(h);
        const auto before = photoDelegate->brackets.size();
        shoot();
        ASSERT_EQ(photoDelegate->brackets.size(), before + 1);
        const auto& images = photoDelegate->brackets.back().first;
        ASSERT_EQ(images.size(), 3u);
        for (const auto& image : images) expectShownUpright(image, h);
    }
    expectEnded();
}

TEST_F(HeldHandOffs, APanoramaFrameInEachHoldIsHandedOnUpright) {
    start();
    expectEachHandOffUpright({{"panorama frame", 2, 0, 0}});
}

// The front camera's stills are not mirrored: its frames stand as the back
// camera's do.
TEST_F(HeldHandOffs, TheFrontCamerasHandOffsInEachHoldAreUpright) {
    start();
    manager->selectCamera(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::front);
    drainSession();
    clock.drain();
    ASSERT_EQ(manager->videoDeviceInput()->device()->position(), capture::DevicePosition::front);
    useSmallStills();
    expectEachHandOffUpright({{"manual HDR frame", 4, 1, 0}, {"HDR bracket", 4, 0, 0}, {"panorama frame", 2, 0, 0}});
}

// The large-screen phone (no ProRAW there) turns its frames as the phone does.
TEST_F(HeldHandOffs, TheLargeScreenPhonesHandOffsInEachHoldAreUpright) {
    capturetest::ProfileScope pad("pad");
    start();
    expectEachHandOffUpright({{"manual HDR frame, JPEG", 4, 1, 0},
                              {"manual HDR frame, RAW + JPEG", 4, 1, 4},
                              {"HDR bracket", 4, 0, 0},
                              {"panorama frame", 2, 0, 0}});
}

}  // namespace
