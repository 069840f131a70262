/*
 * Takes photos through a running session and checks the order of the delegate's callbacks, the
 * files and metadata that come back, and which requests are refused. The fixture's start sets up
 * the session for one camera and delivers a frame; take then submits one request and moves a
 * manual clock on until it is over. The recorder turns each callback into a short text, so a whole
 * sequence can be compared with one list. A test calls start before take, because a request
 * outside a running session is refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/capture/photo_output.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/raw_image.h"
#include "platform/media/asset.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

using capture::PhotoCodec;
using capture::PhotoSettings;
using capture::ProcessedFormat;
using capturetest::ProfileScope;

// Records the callbacks of one request, in order.
struct Recorder : capture::PhotoCaptureDelegate {
    std::vector<std::string> events;
    std::vector<capture::CapturePhoto> photos;
    std::optional<capture::ResolvedPhotoSettings> resolved;
    // Kept for the test to look at, whereas errors from photo processing and from the end of the
    // capture fail the test inside the callback.
    std::optional<capture::CaptureError> movieError;
    pix::MediaTime movieDuration, displayTime;
    std::filesystem::path movie;
    // Set by the last callback alone, so it tells a completed request from one that stopped
    // halfway.
    bool finished = false;

    void willBeginCapture(const capture::ResolvedPhotoSettings& r) override {
        events.push_back("willBegin");
        resolved = r;
    }
    void willCapturePhoto(const capture::ResolvedPhotoSettings&) override { events.push_back("willCapture"); }
    void didCapturePhoto(const capture::ResolvedPhotoSettings&) override { events.push_back("didCapture"); }
    void didFinishProcessingPhoto(const capture::CapturePhoto& photo, std::optional<capture::CaptureError> error) override {
        EXPECT_FALSE(error);
        // The count goes into the text, so the list also shows the order of a bracket's frames.
        // Raw and processed photos are numbered apart: a request for both gives "raw 1" and then
        // "photo 1".
        events.push_back(photo.isRawPhoto() ? "raw " + std::to_string(photo.photoCount())
                                            : "photo " + std::to_string(photo.photoCount()));
        photos.push_back(photo);
    }
    void didFinishRecordingLivePhotoMovie(const std::filesystem::path& url, const capture::ResolvedPhotoSettings&) override {
        // Comes before the processing callback, and brings only the path; duration and display
        // time follow with that later call.
        events.push_back("movieRecorded");
        movie = url;
    }
    void didFinishProcessingLivePhotoToMovieFile(const std::filesystem::path&, pix::MediaTime duration, pix::MediaTime display,
                                                 const capture::ResolvedPhotoSettings&,
                                                 std::optional<capture::CaptureError> error) override {
        events.push_back("movieProcessed");
        movieError = error;
        movieDuration = duration;
        displayTime = display;
    }
    void didFinishCapture(const capture::ResolvedPhotoSettings&, std::optional<capture::CaptureError> error) override {
        EXPECT_FALSE(error);
        events.push_back("didFinish");
        finished = true;
    }
};

class PhotoOutputTest : public ::testing::Test {
protected:
    // A failed ASSERT in here returns from this helper only and the test body goes on, so later
    // failures may stem from this one. Manual delivery is set before the session starts, so no
    // frame arrives unasked.
    void start(capture::DeviceType type = capture::DeviceType::builtInWideAngleCamera) {
        ASSERT_TRUE(session.addInput(capturetest::inputFor(type, capture::DevicePosition::back)));
        ASSERT_TRUE(session.setSessionPreset(capture::SessionPreset::photo));
        ASSERT_TRUE(session.addOutput(output));
        session.setFrameDelivery(capture::Session::FrameDelivery::manual);
        session.startRunning();
        session.deliverFrames(1);
    }
    // Takes the photo and steps the clock until the request is done.
    std::shared_ptr<Recorder> take(PhotoSettings settings, capture::Dimensions size = {1024, 768}) {
        // The settings come in by value, so the caller's object is left as it was. A size the
        // caller had set is overwritten; pass it as the second argument instead.
        settings.maxPhotoDimensions = size;
        auto recorder = std::make_shared<Recorder>();
        // A refusal is returned at once from this call. For an accepted request the outcome comes
        // through the recorder.
        auto error = output->capturePhoto(settings, recorder);
        EXPECT_FALSE(error) << (error ? error->message : "");
        // Three seconds of clock time, twice the 1.5 seconds of a Live Photo movie, which is the
        // longest thing these tests wait for.
        clock.advance(3.0);
        EXPECT_TRUE(recorder->finished);
        EXPECT_EQ(output->capturesInProgress(), 0);
        return recorder;
    }

    // Members are built in this order and destroyed in reverse. The profile has fresh devices
    // ready before the session exists and restores the old ones after it is gone; the clock
    // likewise outlives the session and the output.
    ProfileScope profile;
    dispatch::ManualClock clock;
    capture::Session session;
    std::shared_ptr<capture::PhotoOutput> output = std::make_shared<capture::PhotoOutput>();
};

TEST_F(PhotoOutputTest, CallbackOrderAndFilesForEachFormat) {
    start();
    const std::vector<std::string> head = {"willBegin", "willCapture", "didCapture"};
    // Wraps the photo events in those common to every request. For {"raw 1", "photo 1"} the result
    // has six entries: three before, the two photos and didFinish.
    auto events = [&](std::vector<std::string> photos) {
        auto all = head;
        all.insert(all.end(), photos.begin(), photos.end());
        all.push_back("didFinish");
        return all;
    };
    // The files are listed in the order the photos are delivered, so both lists share one index.
    struct Case {
        const char* name;
        PhotoSettings settings;
        std::vector<std::string> events;
        std::vector<imageio::ImageFormat> files;
    } cases[] = {
        {"JPEG", PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::jpeg)), events({"photo 1"}),
         {imageio::ImageFormat::jpeg}},
        {"HEIF", PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::hevc)), events({"photo 1"}),
         {imageio::ImageFormat::heif}},
        {"TIFF", PhotoSettings::withFormat(ProcessedFormat::withPixelFormat(pix::PixelFormat::bgra32)), events({"photo 1"}),
         {imageio::ImageFormat::tiff}},
        {"RAW", PhotoSettings::withRawPixelFormat(pix::PixelFormat::bayerRGGB14), events({"raw 1"}),
         {imageio::ImageFormat::dng}},
        {"RAW plus processed",
         PhotoSettings::withRawPixelFormat(pix::PixelFormat::bayerRGGB14, ProcessedFormat::withCodec(PhotoCodec::jpeg)),
         events({"raw 1", "photo 1"}), {imageio::ImageFormat::dng, imageio::ImageFormat::jpeg}},
    };
    for (const auto& c : cases) {
        auto r = take(c.settings);
        EXPECT_EQ(r->events, c.events) << c.name;
        // Fatal on a mismatch, because the loop below indexes the photos by the number of expected
        // files.
        ASSERT_EQ(r->photos.size(), c.files.size()) << c.name;
        EXPECT_EQ(r->resolved->expectedPhotoCount, static_cast<int>(c.files.size())) << c.name;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            auto data = r->photos[i].fileDataRepresentation();
            ASSERT_TRUE(data) << c.name;
            // The format is judged from the bytes themselves, not from what was asked for.
            EXPECT_EQ(imageio::sniffImageFormat(*data), c.files[i]) << c.name;
            // The portrait connection tags the still for a quarter turn; the
            // exposure of the camera is in its metadata.
            auto properties = imageio::ImageSource::create(*data)->properties();
            EXPECT_EQ(*properties.at("Orientation").get<std::int64_t>(), 6) << c.name;
            const auto* exif = properties.at("{Exif}").get<foundation::PlistDict>();
            ASSERT_TRUE(exif) << c.name;
            auto device = output->connection(capture::MediaType::video)->sourceDevice();
            // The device is asked after the photo was taken, so its exposure must have stayed
            // within 0.1 ms of the value stored in the file.
            EXPECT_NEAR(*exif->at("ExposureTime").get<double>(), device->exposureDuration().seconds(), 1e-4) << c.name;
        }
    }
    // The RAW file is a Bayer DNG of the still's size.
    auto raw = take(PhotoSettings::withRawPixelFormat(pix::PixelFormat::bayerRGGB14));
    auto info = imageio::readRawInfo(*raw->photos.front().fileDataRepresentation());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 1024);
    EXPECT_EQ(info->cfaPattern, "RGGB");
}

TEST_F(PhotoOutputTest, BracketsDeliverTheirFramesInOrderWithTheirExposures) {
    start();
    std::vector<capture::BracketedStillImageSettings> automatic = {
        capture::BracketedStillImageSettings::autoExposure(-2), capture::BracketedStillImageSettings::autoExposure(0),
        capture::BracketedStillImageSettings::autoExposure(1)};
    auto r = take(PhotoSettings::bracket(std::nullopt, ProcessedFormat::withCodec(PhotoCodec::hevc), automatic));
    EXPECT_EQ(r->events, (std::vector<std::string>{"willBegin", "willCapture", "didCapture", "photo 1", "photo 2", "photo 3",
                                                   "didFinish"}));
    // The camera may reach a bias through duration, ISO or both, so only their product can be
    // compared between frames. The ISO is stored as an array of whole numbers, of which the first
    // is read.
    auto exposure = [](const capture::CapturePhoto& p) {
        const auto* exif = p.metadata().at("{Exif}").get<foundation::PlistDict>();
        double t = *exif->at("ExposureTime").get<double>();
        double iso = double(*exif->at("ISOSpeedRatings").get<foundation::PlistArray>()->front().get<std::int64_t>());
        return t * iso;
    };
    ASSERT_EQ(r->photos.size(), 3u);
    // Each stop doubles the product: from bias -2 to 0 is 2 x 2 = 4, from 0 to 1 is 2. The margins
    // of 5 percent leave room for the rounded ISO.
    EXPECT_NEAR(exposure(r->photos[1]) / exposure(r->photos[0]), 4.0, 0.2);  // two stops apart
    EXPECT_NEAR(exposure(r->photos[2]) / exposure(r->photos[1]), 2.0, 0.1);
    EXPECT_NEAR(r->photos[0].bracketSettings()->exposureTargetBias, -2.0f, 0);

    // A manual bracket takes each frame's own duration and ISO.
    std::vector<capture::BracketedStillImageSettings> manual;
    // Durations are given in billionths of a second, so 1/500 is exactly 2,000,000 units and 1/30
    // becomes 33,333,333, less than one unit off. This is what lets the check below be as tight as
    // 1e-9.
    for (auto [seconds, iso] : {std::pair{1.0 / 500, 100.f}, {1.0 / 125, 200.f}, {1.0 / 30, 400.f}}) {
        manual.push_back(capture::BracketedStillImageSettings::manualExposure(pix::MediaTime::makeWithSeconds(seconds, 1000000000), iso));
    }
    auto m = take(PhotoSettings::bracket(std::nullopt, ProcessedFormat::withCodec(PhotoCodec::hevc), manual));
    ASSERT_EQ(m->photos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* exif = m->photos[i].metadata().at("{Exif}").get<foundation::PlistDict>();
        EXPECT_NEAR(*exif->at("ExposureTime").get<double>(), manual[i].exposureDuration.seconds(), 1e-9);
    }
}

TEST_F(PhotoOutputTest, LivePhotoBringsItsPairedMovie) {
    start();
    // Live Photo has to be enabled on the output first; the path in the settings then asks for a
    // movie with this one request. A path without the enabling is refused as invalid settings.
    output->setLivePhotoCaptureEnabled(true);
    ASSERT_TRUE(output->isLivePhotoCaptureEnabled());
    auto settings = PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::jpeg));
    // A new name each time keeps the movie from meeting a file left by another run.
    settings.livePhotoMovieFileURL = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
    auto r = take(settings);
    // The photo is handed over before its movie, and didFinish waits for both.
    EXPECT_EQ(r->events, (std::vector<std::string>{"willBegin", "willCapture", "didCapture", "photo 1", "movieRecorded",
                                                   "movieProcessed", "didFinish"}));
    // The movie has a size of its own, not the 1024 x 768 of the still, though both are 4:3.
    EXPECT_EQ(r->resolved->livePhotoMovieDimensions, (capture::Dimensions{1440, 1080}));
    EXPECT_FALSE(r->movieError);
    EXPECT_EQ(r->movie, *settings.livePhotoMovieFileURL);
    EXPECT_NEAR(r->movieDuration.seconds(), 1.5, 1e-9);
    auto movie = media::Asset::make(*settings.livePhotoMovieFileURL);
    // The callback's duration must be exact, while the length read back from the file may differ
    // by up to 50 ms.
    EXPECT_NEAR(movie->duration().seconds(), 1.5, 0.05);
}

TEST_F(PhotoOutputTest, DepthAndMattesComeWithThePhotoAndInsideItsHEIF) {
    start(capture::DeviceType::builtInDualWideCamera);
    // Depth and mattes are asked for twice: enabled here on the output, then chosen in the
    // settings of each request. The request may choose fewer than the output allows, here two of
    // the four segmentation types.
    output->setDepthDataDeliveryEnabled(true);
    output->setPortraitEffectsMatteDeliveryEnabled(true);
    output->setEnabledSemanticSegmentationMatteTypes(output->availableSemanticSegmentationMatteTypes());
    ASSERT_EQ(output->enabledSemanticSegmentationMatteTypes().size(), 4u);
    auto settings = PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::hevc));
    settings.depthDataDeliveryEnabled = true;
    settings.portraitEffectsMatteDeliveryEnabled = true;
    settings.enabledSemanticSegmentationMatteTypes = {capture::SemanticSegmentationMatteType::hair,
                                                      capture::SemanticSegmentationMatteType::skin};
    auto r = take(settings);
    ASSERT_EQ(r->photos.size(), 1u);
    const auto& photo = r->photos.front();
    ASSERT_TRUE(photo.depthData());
    // Depth map and mattes come in sizes of their own, 768 and 512 wide beside a still of 1024.
    EXPECT_EQ(photo.depthData()->depthDataMap()->width(), 768);
    ASSERT_TRUE(photo.portraitEffectsMatte());
    EXPECT_EQ(photo.portraitEffectsMatte()->mattingImage->width(), 512);
    EXPECT_TRUE(photo.semanticSegmentationMatte(capture::SemanticSegmentationMatteType::hair));
    // Teeth are enabled on the output but were not asked for in this request, so the photo has
    // none.
    EXPECT_FALSE(photo.semanticSegmentationMatte(capture::SemanticSegmentationMatteType::teeth));
    // The figure covers part of the frame, its skin less than its silhouette.
    auto coverage = [](const pix::PixelBuffer& m) {
        // Gives the mean of an 8-bit matte as a share of 1: a quarter of the pixels at 255 and the
        // rest at 0 make 0.25. Soft edges count in part. Reading by rows leaves out padding.
        long sum = 0;
        for (int y = 0; y < m.height(); ++y) {
            for (int x = 0; x < m.width(); ++x) sum += m.row(y)[x];
        }
        return double(sum) / (255.0 * m.width() * m.height());
    };
    double silhouette = coverage(*photo.portraitEffectsMatte()->mattingImage);
    double skin = coverage(*photo.semanticSegmentationMatte(capture::SemanticSegmentationMatteType::skin)->mattingImage);
    EXPECT_GT(silhouette, 0.005);  // small through the ultra-wide lens the dual-wide camera starts on
    EXPECT_LT(silhouette, 0.5);
    EXPECT_GT(skin, 0.001);
    EXPECT_LT(skin, silhouette);
    auto turned = photo.portraitEffectsMatte()->byApplyingExifOrientation(6);
    ASSERT_TRUE(turned);
    // A quarter turn swaps the sides, so the width of 512 is now the height.
    EXPECT_EQ(turned->mattingImage->height(), 512);

    auto source = imageio::ImageSource::create(*photo.fileDataRepresentation());
    ASSERT_TRUE(source);
    auto types = source->auxiliaryTypes();
    for (auto t : {imageio::AuxiliaryType::disparity, imageio::AuxiliaryType::portraitEffectsMatte,
                   imageio::AuxiliaryType::hairMatte, imageio::AuxiliaryType::skinMatte}) {
        // Only presence is checked; the order of the types and any further ones do not matter. The
        // depth is stored as disparity.
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << imageio::auxiliaryTypeName(t);
    }
}

TEST_F(PhotoOutputTest, RequestsTheCameraCannotMeetAreRefusedWithoutCallbacks) {
    // Not in a running session yet.
    auto early = std::make_shared<Recorder>();
    // The assertion passes when there is an error: the output has not been added to a session yet.
    ASSERT_TRUE(output->capturePhoto(PhotoSettings::make(), early));
    start(capture::DeviceType::builtInTripleCamera);
    auto jpeg = PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::jpeg));
    auto live = jpeg;
    live = PhotoSettings::from(jpeg);
    live.livePhotoMovieFileURL = foundation::temporaryFolder() / "refused.mov";
    // Each of these variants breaks one rule and is otherwise the plain JPEG request, so its
    // refusal can be put down to that rule.
    auto depth = PhotoSettings::from(jpeg);
    depth.depthDataDeliveryEnabled = true;
    auto big = PhotoSettings::from(jpeg);
    big.maxPhotoDimensions = {9000, 7000};
    struct Case {
        const char* name;
        PhotoSettings settings;
        capture::CaptureErrorCode code;
    } cases[] = {
        {"Bayer RAW from a virtual camera", PhotoSettings::withRawPixelFormat(pix::PixelFormat::bayerRGGB14),
         capture::CaptureErrorCode::invalidSettings},
        {"Live Photo not enabled", live, capture::CaptureErrorCode::invalidSettings},
        {"depth not enabled", depth, capture::CaptureErrorCode::invalidSettings},
        {"too large", big, capture::CaptureErrorCode::invalidSettings},
    };
    auto recorder = std::make_shared<Recorder>();
    for (const auto& c : cases) {
        // All the cases share one recorder, so a photo delivered for any of them would spoil the
        // count further down.
        auto error = output->capturePhoto(c.settings, recorder);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
    }
    // Settings are used once.
    auto once = PhotoSettings::withFormat(ProcessedFormat::withCodec(PhotoCodec::jpeg));
    once.maxPhotoDimensions = {640, 480};
    ASSERT_FALSE(output->capturePhoto(once, recorder));
    // The second call comes before the clock moves, while the first request is still under way. It
    // is refused for reusing the settings, and the first is not disturbed.
    EXPECT_EQ(output->capturePhoto(once, recorder)->code, capture::CaptureErrorCode::settingsReused);
    clock.advance(2.0);
    // Of the six requests made with this recorder, four broken ones and one repeated one were
    // refused, which leaves a single photo.
    EXPECT_EQ(recorder->photos.size(), 1u);

    // ProRAW, once enabled, is offered on the virtual camera; the default still is 12 MP.
    EXPECT_TRUE(output->isAppleProRAWSupported());
    // Must come before the list of raw formats is read. The list then holds the linear format
    // alone: Bayer stays out, in line with the refusal above.
    output->setAppleProRAWEnabled(true);
    auto raws = output->availableRawPhotoPixelFormatTypes();
    ASSERT_EQ(raws, (std::vector<pix::PixelFormat>{pix::PixelFormat::linearRGBA16}));
    EXPECT_TRUE(capture::PhotoOutput::isAppleProRAWPixelFormat(raws.front()));
    EXPECT_EQ(output->maxPhotoDimensions(), (capture::Dimensions{4032, 3024}));
    // The setter accepts a size the camera offers, here twice the default along each side, about
    // 48.8 megapixels. A smaller size that is not among them is refused just the same.
    EXPECT_TRUE(output->setMaxPhotoDimensions({8064, 6048}));
    EXPECT_FALSE(output->setMaxPhotoDimensions({1000, 1000}));
    // A request may ask for less than the output's maximum, so 640 x 480 is accepted although the
    // setter takes only certain sizes.
    auto proRaw = take(PhotoSettings::withRawPixelFormat(pix::PixelFormat::linearRGBA16), {640, 480});
    ASSERT_EQ(proRaw->photos.size(), 1u);
    auto info = imageio::readRawInfo(*proRaw->photos.front().fileDataRepresentation());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->cfaPattern.empty());  // linear, demosaiced
}

}  // namespace
