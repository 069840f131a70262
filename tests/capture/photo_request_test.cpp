// The settings a shutter press asks for, per camera mode and file format.
#include <gtest/gtest.h>

#include "capture/photo_capture_request.h"
#include "tests/capture/photo_test_support.h"

namespace {

using capture::PhotoCodec;
using capture::ProcessedFormat;
using phototest::PhotoTest;
using quorin::makePhotoRequest;
using quorin::PhotoRequestContext;
namespace S = quorin::MainSettings;

// The fixture turns the stored settings into a photo request without pressing the shutter. A test
// first calls start() or make(), since the manager must exist, then changes settings, then calls
// request().
class PhotoRequestTest : public PhotoTest {
protected:
    // The input may be absent, in which case the context carries a null device instead of
    // dereferencing nothing. The slider callback captures this fixture and asks the manager when
    // it is called, so a context must not outlive its test.
    PhotoRequestContext context() {
        auto input = manager->videoDeviceInput();
        return {*manager->photoOutput(), input ? input->device() : nullptr, false, false, false, {},
                [this](double v) { return manager->exposureDurationForSliderValue(v); }};
    }
    // A failed request is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value. Plain settings then stand in, so the caller's checks still run instead of
    // reading a result that is not there. A test that expects a failure calls makePhotoRequest
    // itself.
    quorin::PhotoRequest request(const PhotoRequestContext& c) {
        auto made = makePhotoRequest(c);
        EXPECT_TRUE(made);
        return made ? *made : quorin::PhotoRequest{capture::PhotoSettings::make(), {}, false, false, {}};
    }
    // Builds a new context on every call, so a setting changed between two calls reaches the
    // second request.
    quorin::PhotoRequest request() { return request(context()); }
};

// The turn is always half a circle: the two landscapes swap, and so do the two portraits. Mode 7,
// which is none of 0 to 3, gives the same pair as mode 2.
TEST(PhotoCaptureOrientation, FollowsEachHoldAndTheDepthOfFieldTurn) {
    using O = capture::VideoOrientation;
    struct Case {
        std::int64_t mode;
        O plain, turned;
    } cases[] = {{0, O::landscapeRight, O::landscapeLeft},
                 {1, O::landscapeLeft, O::landscapeRight},
                 {2, O::portrait, O::portraitUpsideDown},
                 {3, O::portraitUpsideDown, O::portrait},
                 {7, O::portrait, O::portraitUpsideDown}};
    for (const auto& c : cases) {
        EXPECT_EQ(quorin::photoCaptureOrientation(c.mode, false), c.plain) << c.mode;
        EXPECT_EQ(quorin::photoCaptureOrientation(c.mode, true), c.turned) << c.mode;
    }
}

TEST_F(PhotoRequestTest, EachModeAndFileFormatAsksForItsFormat) {
    start();
    // One row is a mode, a format number and the formats the request must then carry. The number
    // depends on the mode: 2 gives uncompressed BGRA in modes 1 and 12, while mode 11 gets it from
    // 7.
    struct Case {
        int tag;
        int format;  // of the field the mode reads
        // An empty value here is not checked further down, whereas an empty raw value means the
        // request must ask for no RAW.
        std::optional<ProcessedFormat> processed;
        std::optional<pix::PixelFormat> raw;
    } cases[] = {
        {0, 0, ProcessedFormat::withCodec(PhotoCodec::jpeg), std::nullopt},
        {0, 1, ProcessedFormat::withCodec(PhotoCodec::hevc), std::nullopt},
        {1, 2, ProcessedFormat::withPixelFormat(pix::PixelFormat::bgra32), std::nullopt},
        // RAW and RAW plus processed ask for the same: Bayer with a JPEG.
        {0, 3, ProcessedFormat::withCodec(PhotoCodec::jpeg), pix::PixelFormat::bayerRGGB14},
        {2, 4, ProcessedFormat::withCodec(PhotoCodec::jpeg), pix::PixelFormat::bayerRGGB14},
        {4, 0, std::nullopt, std::nullopt},  // the bracket is separate
        {3, 0, ProcessedFormat::withCodec(PhotoCodec::jpeg), std::nullopt},
        {10, 1, ProcessedFormat::withCodec(PhotoCodec::hevc), std::nullopt},
        {5, 0, ProcessedFormat::withCodec(PhotoCodec::jpeg), std::nullopt},
        {12, 2, ProcessedFormat::withPixelFormat(pix::PixelFormat::bgra32), std::nullopt},
        {11, 1, ProcessedFormat::withCodec(PhotoCodec::hevc), std::nullopt},
        {11, 7, ProcessedFormat::withPixelFormat(pix::PixelFormat::bgra32), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + "/" + std::to_string(c.format));
        // The format number goes into all four stored fields, so a row need not say which of them
        // its mode reads. Everything is set before request(), which reads the settings as it
        // builds.
        S::defaultSettings.quorinModeTag = c.tag;
        S::defaultSettings.selectedFileFormatId = c.format;
        S::defaultSettings.selectedDepthFileFormatId = c.format;
        S::defaultSettings.selectedVideoPhotoCaptureFileFormatId = c.format;
        S::defaultSettings.selectedLiveFileFormatId = c.format;
        auto r = request();
        EXPECT_FALSE(r.rawFormatMissing);
        // Mode 4 carries its formats in the bracket, so the row ends after the frame count and
        // skips the checks on the plain settings. ASSERT guards the dereference that follows.
        if (c.tag == 4) {
            ASSERT_TRUE(r.bracket);
            EXPECT_EQ(r.bracket->bracketedSettings().size(), 3u);
            continue;
        }
        EXPECT_FALSE(r.bracket);
        if (c.processed) {
            EXPECT_EQ(r.settings.processedFormat(), c.processed);
        }
        EXPECT_EQ(r.settings.rawPhotoPixelFormat(), c.raw);
        // Compared with the output's own maximum, since a request may not ask for more than its
        // output allows.
        EXPECT_EQ(r.settings.photoQualityPrioritization, manager->photoOutput()->maxPhotoQualityPrioritization());
    }
}

TEST_F(PhotoRequestTest, CommonSettingsFlashLivePhotoAndDepth) {
    start();
    auto c = context();
    // The flash rows below need a camera with a flash.
    ASSERT_TRUE(c.device->hasFlash());
    // Identifier 3 is outside the three known choices and falls back to off, like 0.
    for (auto [id, mode] : {std::pair{0, capture::FlashMode::off}, {1, capture::FlashMode::on},
                            {2, capture::FlashMode::automatic}, {3, capture::FlashMode::off}}) {
        S::defaultSettings.selectedFlashModeId = id;
        // The context was made before the loop, so its shot has to be taken again after the
        // setting changes.
        c.shot = quorin::ShotSettings::current();  // a press with that flash mode
        EXPECT_EQ(request(c).settings.flashMode, mode) << id;
    }
    EXPECT_FALSE(request(c).settings.livePhotoMovieFileURL);
    c.livePhoto = true;
    auto live = request(c).settings.livePhotoMovieFileURL;
    // Stops here when there is no movie file, because the next checks look inside the optional.
    ASSERT_TRUE(live);
    EXPECT_EQ(live->extension(), ".mov");
    // The movie belongs in the temporary folder, which is also where expectEnded() looks for files
    // left behind.
    EXPECT_EQ(live->parent_path(), foundation::temporaryFolder());
    // The same context is used twice on purpose: two captures sharing one name would write to the
    // same file.
    EXPECT_NE(request(c).settings.livePhotoMovieFileURL, live);  // a new name each time
    // Depth delivery only as far as the output offers it (this camera has none).
    c.depthDelivery = true;
    // A matte is requested as well, to show that it is dropped together with the depth data and
    // does not survive on its own.
    c.selectedMatteTypes = {capture::SemanticSegmentationMatteType::hair};
    auto settings = request(c).settings;
    EXPECT_FALSE(settings.depthDataDeliveryEnabled);
    EXPECT_TRUE(settings.enabledSemanticSegmentationMatteTypes.empty());
}

// The large size, 8064 x 6048 or about 48.8 million pixels, needs mode 0 or 2, a camera and the
// user's switch. Without the camera or the switch the size is 4032 x 3024, about 12.2 million, and
// mode 1 sets no size.
TEST_F(PhotoRequestTest, ProRAWSizeFollowsTheModeCameraAndSwitches) {
    S::defaultSettings.isApplePRoRawSupport48mpEnabled = true;
    S::defaultSettings.selectedFileFormatId = 5;
    // Sets the session up without start(), which would make a 640 x 480 format active and take the
    // large sizes away.
    make().setUpCaptureSession();  // the full-size formats
    ASSERT_TRUE(manager->photoOutput()->isAppleProRAWEnabled());
    S::defaultSettings.isApplePRoRawSupport48mp = true;
    // A size of zero means that the request leaves the dimensions unset.
    struct Case {
        int tag;
        bool wideAngle;
        bool switches;
        capture::Dimensions size;
    } cases[] = {
        {0, true, true, {8064, 6048}}, {2, true, true, {8064, 6048}}, {0, false, true, {4032, 3024}},
        {0, true, false, {4032, 3024}}, {1, true, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        S::defaultSettings.quorinModeTag = c.tag;
        S::defaultSettings.isApplePRoRawSupport48mpEnabled = c.switches;
        // Building a request also writes this text. The marker shows whether a row wrote it, which
        // the mode 1 row must not do.
        S::runTimeValues.resolutionText = std::string("unchanged");
        auto ctx = context();
        // A row without the wide-angle camera is made by removing the device from the context.
        if (!c.wideAngle) ctx.device = nullptr;
        auto r = request(ctx);
        EXPECT_EQ(r.settings.rawPhotoPixelFormat(), pix::PixelFormat::linearRGBA16);
        EXPECT_FALSE(r.settings.processedFormat());
        EXPECT_EQ(r.settings.maxPhotoDimensions.width, c.size.width);
        EXPECT_EQ(r.settings.maxPhotoDimensions.height, c.size.height);
        // The text follows the size, as in "8064x6048", and keeps the marker when no size is set.
        const std::string text = c.size.isZero() ? "unchanged"
                                                  : std::to_string(c.size.width) + "x" + std::to_string(c.size.height);
        EXPECT_EQ(S::runTimeValues.resolutionText.get(), text);
        EXPECT_TRUE(r.settings.rawEmbeddedThumbnailPhotoFormat);
    }
    // Below version 16 the size is left to the camera.
    auto profile = foundation::deviceProfile();
    // The profile is changed after the set-up, so the version has to be read while the request is
    // built.
    profile.systemVersion = "15.7";
    foundation::setDeviceProfile(profile);
    S::defaultSettings.quorinModeTag = 0;
    S::defaultSettings.isApplePRoRawSupport48mpEnabled = false;
    auto old = request();
    // Size and text part ways here: the settings carry no dimensions, yet the text still names
    // 4032x3024 because the switch is off. The embedded thumbnail is not asked for either.
    EXPECT_TRUE(old.settings.maxPhotoDimensions.isZero());
    EXPECT_EQ(S::runTimeValues.resolutionText.get(), "4032x3024");
    EXPECT_FALSE(old.settings.rawEmbeddedThumbnailPhotoFormat);
}

// The press records the user's wish for 48 MP; whether the camera offers it
// is read as the request is built, after photo mode's preset: a press made
// while the offer stored was still video mode's (none) gives the full size.
TEST_F(PhotoRequestTest, TheCamerasOfferOf48MPIsReadWhenTheRequestIsBuiltNotAtThePress) {
    S::defaultSettings.selectedFileFormatId = 5;
    S::defaultSettings.quorinModeTag = 0;
    make().setUpCaptureSession();  // the full-size formats
    ASSERT_TRUE(manager->photoOutput()->isAppleProRAWEnabled());
    // Makes sure that the camera really offers the large size, as the rows expecting 8064 depend
    // on it.
    ASSERT_TRUE(quorin::offersProRAW48mp(*manager->photoOutput(), *manager->videoDeviceInput()->device()));
    // The width follows the wish alone. The stored offer takes both values for each wish, so a
    // request that relied on it would fail a row.
    struct Case {
        bool offerStoredAtThePress;
        bool wanted;
        int width;
    } const cases[] = {{false, true, 8064}, {true, true, 8064}, {true, false, 4032}, {false, false, 4032}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.offerStoredAtThePress << " wanted " << c.wanted);
        S::defaultSettings.isApplePRoRawSupport48mp = c.offerStoredAtThePress;
        S::defaultSettings.isApplePRoRawSupport48mpEnabled = c.wanted;
        // Making the context stands for the press, and request() below for the later build.
        auto atThePress = context();
        // The preset's set-up writes the offer after the press.
        S::defaultSettings.isApplePRoRawSupport48mp = !c.offerStoredAtThePress;
        // In the first row the stored offer goes from false to true, in the second from true to
        // false, and both give 8064. With the wish off, both directions give 4032.
        EXPECT_EQ(request(atThePress).settings.maxPhotoDimensions.width, c.width);
    }
}

TEST_F(PhotoRequestTest, ProRAWThatIsNotEnabledBecomesJPEG) {
    start();
    // Switched off after the set-up, so the request has to ask the output for its present state.
    manager->photoOutput()->setAppleProRAWEnabled(false);
    S::defaultSettings.selectedFileFormatId = 5;
    auto r = request();
    // A missing RAW format is a flag on a request that succeeds, not an error, so the photo can
    // still be taken.
    EXPECT_TRUE(r.rawFormatMissing);
    EXPECT_EQ(r.settings.processedFormat(), ProcessedFormat::withCodec(PhotoCodec::jpeg));
    EXPECT_FALSE(r.settings.rawPhotoPixelFormat());
    EXPECT_EQ(r.shot.fileFormat, 0) << "the photo is taken as JPEG";
    // The stored choice is the shutter's to reset, on the main queue.
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 5);
    // shoot() presses the shutter and drains the main queue, where the choice goes from 5 to 0.
    // Building a request alone left it at 5.
    shoot();
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 0);
}

TEST_F(PhotoRequestTest, VirtualCamerasHaveNoBayerRawAndTheShutterWarns) {
    // Overrides the fixture's manual camera and must come before start(), which picks the camera
    // from it.
    S::defaultSettings.isCameraManual = false;  // the triple camera
    S::defaultSettings.selectedFileFormatId = 3;
    start();
    shoot();
    auto reports = delegate->reports();
    // front() on an empty vector is undefined, so the count is asserted before the report is read.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports.front().warning);
    EXPECT_EQ(reports.front().code, quorin::catalogueEntry(quorin::QuorinErrorType::noRAWFormatFound).code);
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 0);
    // The photo is still taken, as JPEG.
    auto stored = assets();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().resources.front().uniformTypeIdentifier, "public.jpeg");
    // The fallback must end like any other photo: nothing in progress and no temporary file left.
    expectEnded();
}

// HEIF chosen after the press, before the main queue hears that the camera
// has no RAW: the new choice stays; only the press's RAW choice goes back
// to JPEG.
TEST_F(PhotoRequestTest, AFormatChosenAfterTheRawPressIsNotResetByItsWarning) {
    S::defaultSettings.isCameraManual = false;  // the triple camera
    S::defaultSettings.selectedFileFormatId = 3;
    start();
    // These are the steps of shoot() written out, so that the format can be changed between the
    // session's work and the main queue's.
    manager->startPhotoCapture();
    drainSession();
    // The session has dealt with the press for format 3, but the main queue has not been drained
    // yet.
    S::defaultSettings.selectedFileFormatId = 1;
    clock.advance(3.0);
    manager->waitForPhotoCaptures();
    drainSession();
    clock.drain();
    ASSERT_EQ(delegate->reports().size(), 1u) << "the warning is given";
    // The press asked for 3 and the stored choice is now 1. They differ, so the reset to 0 must
    // not happen.
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 1);
    expectEnded();
}

TEST_F(PhotoRequestTest, BracketsUseTheHDRValuesInTheirOrder) {
    S::defaultSettings.quorinModeTag = 4;
    start();
    auto automatic = request();
    ASSERT_TRUE(automatic.bracket);
    std::vector<float> biases;
    for (const auto& f : automatic.bracket->bracketedSettings()) {
        EXPECT_EQ(f.kind, capture::BracketedStillImageSettings::Kind::autoExposure);
        biases.push_back(f.exposureTargetBias);
    }
    // The order counts as well as the values, so the vectors are compared whole. The three biases
    // are exact in a float and need no tolerance.
    EXPECT_EQ(biases, (std::vector<float>{-2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(automatic.bracket->processedFormat(), ProcessedFormat::withCodec(PhotoCodec::hevc));
    EXPECT_FALSE(automatic.bracket->rawPhotoPixelFormat());
    EXPECT_EQ(automatic.bracket->lensStabilizationEnabled,
              manager->photoOutput()->isLensStabilizationDuringBracketedCaptureSupported());
    // The bracket is a settings object of its own beside the plain settings, so the two must not
    // share an identifier.
    EXPECT_NE(automatic.bracket->uniqueID(), automatic.settings.uniqueID());
    // The bracket asks for the output's maximum quality, lowered or not.
    for (auto maximum : {capture::QualityPrioritization::speed, capture::QualityPrioritization::quality}) {
        manager->photoOutput()->setMaxPhotoQualityPrioritization(maximum);
        // The request is built again after each change. Two different maxima rule out a fixed
        // value in the bracket.
        EXPECT_EQ(request().bracket->photoQualityPrioritization, maximum);
    }

    // Value 2 selects the manual bracket, and value 1, used at the end, takes single frames
    // without one.
    S::defaultSettings.isHDRManual = 2;
    S::runTimeValues.hdrISO1 = 100.0f;
    S::runTimeValues.hdrISO2 = 200.0f;
    S::runTimeValues.hdrISO3 = 400.0f;
    auto manual = request();
    ASSERT_TRUE(manual.bracket);
    const auto& frames = manual.bracket->bracketedSettings();
    // The loop below indexes three frames, so any other count has to stop the test here.
    ASSERT_EQ(frames.size(), 3u);
    // The test sets the ISO values but no slider positions, so these are the positions expected
    // when nothing has changed them. The manager turns each into the duration compared below.
    const float sliders[] = {0.21f, 0.47f, 0.69f};
    const float isos[] = {100.0f, 200.0f, 400.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].kind, capture::BracketedStillImageSettings::Kind::manualExposure);
        EXPECT_EQ(frames[i].iso, isos[i]);
        EXPECT_EQ(frames[i].exposureDuration, *manager->exposureDurationForSliderValue(sliders[i]));
    }

    // Without a camera there are no durations: no request.
    auto c = context();
    // The manual bracket is still selected, so the request needs durations and this callback
    // returns none.
    c.exposureDuration = [](double) { return std::optional<pix::MediaTime>(); };
    // Called directly, because request() would count the expected error as a test failure.
    auto none = makePhotoRequest(c);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), quorin::PhotoRequestFailure::noExposureDuration);

    // Single manual frames use the file-format settings.
    S::defaultSettings.isHDRManual = 1;
    S::defaultSettings.selectedFileFormatId = 1;
    auto single = request();
    EXPECT_FALSE(single.bracket);
    EXPECT_EQ(single.settings.processedFormat(), ProcessedFormat::withCodec(PhotoCodec::hevc));
}

// Three requests show that the mark needs both a depth mode and the save switch. The depth effect
// stays active throughout, so it cannot explain the two refusals.
TEST_F(PhotoRequestTest, DepthModesMarkTheNextFilteredDepthFrame) {
    S::defaultSettings.quorinModeTag = 3;
    start();
    S::runTimeValues.isDepthEffectActive = true;
    S::defaultSettings.isSaveDepthFilteredOn = true;
    EXPECT_TRUE(request().saveFilteredDepth);
    S::defaultSettings.isSaveDepthFilteredOn = false;
    EXPECT_FALSE(request().saveFilteredDepth);
    // The switch goes back on for mode 0, which leaves the mode as the reason for the refusal.
    S::defaultSettings.quorinModeTag = 0;
    S::defaultSettings.isSaveDepthFilteredOn = true;
    EXPECT_FALSE(request().saveFilteredDepth);
}

}  // namespace
