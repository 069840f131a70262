// Recording in the dual-video mode: the per-camera movies and the mixed one,
// made from the simulated cameras on the manual clock, saved into a fresh
// photo library and read back with ffprobe.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "app/core/localization_tool.h"
#include "app/core/kept_captures.h"
#include "multicam/multi_movie_recorder.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/photos/photo_library.h"
#include "tests/capture/upright_scene.h"
#include "tests/multicam/multicam_fixture.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

using multicamtest::MultiCamTest;
using recordingtest::code;
namespace fs = std::filesystem;

// Shared base for the tests that go through the manager. Small formats are picked before make(),
// and the tests count on that: frames are checked as 480 x 640 and pixel positions are computed
// from those two numbers.
class MultiCamRecording : public MultiCamTest {
protected:
    MultiCamRecording() {
        useSmallFormats();
        make();
    }
    // The camera screen's toggle: the stream's flag, then its start or stop.
    void startCameras(std::initializer_list<int> cameras) { switchCameras(cameras, true); }
    void stopCameras(std::initializer_list<int> cameras) { switchCameras(cameras, false); }
    // Any number other than 1 or 2 falls through to camera 3, so callers must pass 1, 2 or 3. The
    // flag is written before the manager is called, in the order the screen uses.
    void switchCameras(std::initializer_list<int> cameras, bool on) {
        auto& values = quorin::MainSettings::runTimeValues;
        for (int camera : cameras) {
            (camera == 1 ? values.isMultiCam1Recording : camera == 2 ? values.isMultiCam2Recording
                                                                     : values.isMultiCam3Recording) = on;
            if (on) manager->startRecording(camera);
            else manager->stopRecording(camera);
        }
        // Settling once after the loop, not per camera, means {1, 2, 3} issues three starts back
        // to back. The test of file names made within one millisecond depends on this.
        settle();
    }
    // Paths come back in the library's fetch order, and callers take back() as the newest movie.
    // An asset without a video file is skipped, so the list can be shorter than the list of
    // assets.
    static std::vector<fs::path> libraryMovies() {
        std::vector<fs::path> movies;
        auto library = photos::PhotoLibrary::shared();
        const auto assets = library->fetchAssets().objects();
        for (const auto& asset : assets)
            if (auto file = library->resourceFile(asset, photos::ResourceType::video))
                movies.push_back(file->path);
        return movies;
    }
    // Looks at the folder's direct children only. With the error code passed, a folder that can't
    // be opened gives an empty list instead of an exception. The order of directory entries is
    // unspecified, so a caller that compares names has to sort them.
    static std::vector<fs::path> moviesIn(const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".mov") found.push_back(entry.path());
        return found;
    }
};

// Runs three camera movies and the mix at once for the same two seconds, so their lengths and
// frame counts can be compared. Putting the back camera in the small window makes camera 3 the
// mix's full-screen picture.
TEST_F(MultiCamRecording, FourStreamsForTwoSecondsLandAsFourMovies) {
    manager->setPipDevicePosition(capture::DevicePosition::back);
    manager->updateNormalizedPipFrames();
    startCameras({1, 2, 3});
    manager->toggleMixedRecording(true);
    settle();
    EXPECT_TRUE(manager->recordingStarted());
    run(2.0);
    stopCameras({1, 2, 3});
    manager->toggleMixedRecording(false);
    settle();
    // Four outcomes are three cameras plus the mix. Saving finishes asynchronously, so the library
    // and the counters must not be read before this wait succeeds.
    ASSERT_TRUE(outcomes->waitForOutcomes(4));
    clock.drain();
    EXPECT_EQ(outcomes->saves, 4);
    EXPECT_TRUE(outcomes->reports().empty());
    EXPECT_GE(outcomes->indicators, 4);
    EXPECT_FALSE(manager->recordingStarted());
    // A background task begun for a recording and never ended would still be counted here.
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), 0u);

    auto movies = libraryMovies();
    ASSERT_EQ(movies.size(), 4u);
    std::vector<double> frames;
    for (const auto& movie : movies) {
        auto probe = mediatest::ffprobe(movie);
        const auto* video = probe.firstOfType("video");
        const auto* audio = probe.firstOfType("audio");
        ASSERT_TRUE(video && audio) << movie;
        EXPECT_EQ(video->at("codec_name"), "h264");
        EXPECT_EQ(audio->at("codec_name"), "aac");
        EXPECT_EQ(video->at("width"), "480");
        EXPECT_EQ(video->at("height"), "640");
        // The slack is one frame plus 0.03 s, about 0.063 s, so a duration from roughly 1.937 to
        // 2.063 s passes.
        EXPECT_NEAR(std::stod(probe.format.at("duration")), 2.0, 1.0 / 30 + 0.03) << movie;
        // A video packet holds one frame here, so the packet count stands for the frame count. The
        // values are whole numbers, which a double holds exactly, so comparing them with EXPECT_EQ
        // below is sound.
        frames.push_back(std::stod(video->at("nb_read_packets")));
    }
    // The mix holds as many frames as every camera's movie.
    std::sort(frames.begin(), frames.end());
    // Once sorted, equal first and last entries prove that the four counts are the same. The count
    // itself is checked next: 2 s at 30 frames a second is 60, give or take one.
    EXPECT_EQ(frames[0], frames[3]);
    EXPECT_NEAR(frames[3], 60, 1);
}

// Started and stopped as the camera screen does (the mix, then the
// cameras), the mix holds every frame its full-screen camera made, as each
// camera's own movie does, for any length and also held sideways, where the
// windows' frames are turned half round for it; its line of frames written
// and dropped tells what its file holds.
TEST_F(MultiCamRecording, TheMixHoldsEveryFrameAsEachCamerasMovieDoes) {
    const struct {
        const char* name;
        double seconds;
        const uprighttest::Hold& hold;
    } cases[] = {{"3 s", 3.0, uprighttest::kHolds[0]},
                 {"5 s", 5.0, uprighttest::kHolds[0]},
                 {"3 s held sideways", 3.0, uprighttest::kHolds[2]}};
    auto& values = quorin::MainSettings::runTimeValues;
    // The library is not emptied between cases, so it holds 3, then 6, then 9 movies. This list of
    // paths already seen is what separates a case's own three files from the earlier ones.
    std::vector<fs::path> before;
    run(0.5);  // the cameras show a moment before the first press, as on the screen
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hold is set before recording starts, so the movies of this case begin in it. Both
        // the simulated gravity and the orientation mode are changed, to keep the two in
        // agreement.
        motion::SimulatedMotion::shared().setAcceleration(c.hold.gravity);
        values.deviceOrientationMode = c.hold.deviceOrientationMode;
        // Without clearing, the search below would also find the mix's line from the previous case
        // and the count of one would fail.
        console.clear();
        manager->toggleMixedRecording(true);
        startCameras({1, 3});
        run(c.seconds);
        manager->toggleMixedRecording(false);
        stopCameras({1, 3});
        // Outcomes add up over the whole test: the wait is for 3, 6 and then 9. Camera 2 is not
        // recorded, so each case adds the mix, camera 1 and camera 3.
        ASSERT_TRUE(outcomes->waitForOutcomes(static_cast<int>(before.size()) + 3));
        clock.drain();

        auto movies = libraryMovies();
        std::vector<int> pictures;
        for (const auto& movie : movies)
            if (std::find(before.begin(), before.end(), movie) == before.end())
                pictures.push_back(mediatest::picturesIn(movie));
        before = movies;
        ASSERT_EQ(pictures.size(), 3u);
        // 3 s gives 90 frames and 5 s gives 150. Each movie may be one off that number, but the
        // check after it allows no difference between the three.
        const int made = static_cast<int>(std::lround(c.seconds * 30));
        for (int count : pictures) EXPECT_NEAR(count, made, 1);
        EXPECT_EQ(*std::min_element(pictures.begin(), pictures.end()), *std::max_element(pictures.begin(), pictures.end()))
            << "the mix and the cameras' movies hold different numbers of frames: " << pictures[0] << " " << pictures[1]
            << " " << pictures[2];

        // The mix's own line: what it wrote is what its file holds.
        std::vector<std::string> mixLines;
        // Both pieces of text are required, and exactly one line may match although two cameras
        // record alongside the mix. If another recorder's line came to contain both, the count
        // below would fail.
        for (const auto& line : console.lines())
            if (line.find("frames written") != std::string::npos && line.find(".mov:") != std::string::npos) mixLines.push_back(line);
        ASSERT_EQ(mixLines.size(), 1u);
        // pictures.front() is whichever new movie the library lists first, not necessarily the
        // mix; it can stand for the mix because the counts were just checked to be equal. The
        // leading ": " keeps a line with 190 frames from matching a search for 90.
        EXPECT_NE(mixLines[0].find(": " + std::to_string(pictures.front()) + " frames written, 0 dropped"), std::string::npos)
            << mixLines[0];
    }
}

// Mean B, G, R of a buffer's pixels in [x0, x1) x [y0, y1).
struct MeanColour {
    double blue = 0, green = 0, red = 0;
};
// Expects four bytes a pixel with blue first, and does not check the rectangle against the
// picture, so callers must keep it inside. An empty rectangle skips the division and returns
// zeros, which a test for darkness would accept; callers therefore have to pass a real area.
MeanColour meanColour(const pix::PixelBuffer& picture, int x0, int y0, int x1, int y1) {
    MeanColour mean;
    double count = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* row = picture.row(y);
        // The pixel count is advanced in the loop's own step, next to x, so it always matches the
        // number of pixels added to the sums.
        for (int x = x0; x < x1; ++x, ++count) {
            mean.blue += row[x * 4];
            mean.green += row[x * 4 + 1];
            mean.red += row[x * 4 + 2];
        }
    }
    if (count > 0) mean = {mean.blue / count, mean.green / count, mean.red / count};
    return mean;
}

// Gives each camera a look that can be recognised by its mean colour, records only the mix, then
// checks one frame: each window inside its edges, the strips around it, and the lower half.
TEST_F(MultiCamRecording, TheMixedMovieShowsEachCameraInItsWindow) {
    // Sources told apart by exposure (a multiple of the metered ISO; 0: the
    // shortest, least sensitive) and white balance: camera 1 (the full frame)
    // black, camera 3 white, the ultra-wide tinted red.
    auto expose = [](const capture::CaptureDeviceRef& device, double scale, capture::WhiteBalanceGains gains) {
        // ASSERT macros need a function that returns nothing, which this lambda does. A failure
        // returns from the lambda alone; the test body carries on after the call.
        ASSERT_TRUE(device);
        // The device calls return an error value that is false on success, hence the FALSE checks.
        // The lock has to be held while exposure and white balance are set, and is given back at
        // the end.
        ASSERT_FALSE(device->lockForConfiguration());
        const auto format = device->activeFormat();
        const auto metered = device->meteredExposure(0);
        // Clamping lets the callers pass rough scales. A scale of 0 gives ISO 0, which is raised
        // to the format's minimum and paired with its shortest exposure; a scale of 64 cannot go
        // beyond the maximum.
        const float iso = std::clamp(metered.second * static_cast<float>(scale), format->minISO, format->maxISO);
        const auto duration = scale > 0 ? metered.first : format->minExposureDuration;
        EXPECT_FALSE(device->setExposureModeCustom(duration, iso));
        EXPECT_FALSE(device->setWhiteBalanceModeLocked(gains));
        device->unlockForConfiguration();
    };
    expose(manager->backCameraDeviceInput()->device(), 0, {});
    expose(manager->frontCameraDeviceInput()->device(), 64, {});
    expose(manager->backUltraCameraDeviceInput()->device(), 0.25, {4, 1, 1});
    manager->toggleMixedRecording(true);
    run(1.0);
    manager->toggleMixedRecording(false);
    settle();
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    clock.drain();
    auto movies = libraryMovies();
    ASSERT_EQ(movies.size(), 1u);

    auto generator = media::AssetImageGenerator::make(media::Asset::make(movies.front()));
    // With no tolerance on either side the generator must return the picture at the time asked
    // for, not a nearby key frame.
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = media::MediaTime::zero();
    // 1/2 is 0.5 s, the middle of the one-second recording, well away from the first and last
    // frames.
    auto picture = generator->copyImage(media::MediaTime::make(1, 2));
    ASSERT_TRUE(picture);
    const auto& frame = **picture;
    ASSERT_EQ(frame.width(), 480);
    ASSERT_EQ(frame.height(), 640);

    // A window's pixel rectangle: its corner in the full frame's pixels, its
    // size in its own camera's pixels (all three cameras are 480 x 640).
    struct Window {
        const char* name;
        graphics::Rect normalized;
        bool (*looksRight)(const MeanColour&);
    };
    // White must be above 200 in each channel, while the red tint only has to lead green and blue
    // by 50, since its brightness depends on the metered exposure. The lambdas capture nothing, so
    // they convert to the plain function pointer.
    const Window cameraWindows[] = {
        {"camera 3", manager->normalizedPipFrame(),
         [](const MeanColour& c) { return c.blue > 200 && c.green > 200 && c.red > 200; }},
        {"ultra-wide", manager->normalizedPip2Frame(),
         [](const MeanColour& c) { return c.red > c.green + 50 && c.red > c.blue + 50; }},
    };
    auto dark = [](const MeanColour& c) { return c.blue < 40 && c.green < 40 && c.red < 40; };
    constexpr int kMargin = 4;  // the codec's blur at an edge, in pixels
    constexpr int kBand = 6;
    for (const auto& window : cameraWindows) {
        SCOPED_TRACE(window.name);
        const auto r = window.normalized;
        // Catches a window that was never laid out. A width of 0.1 is 48 pixels, which still
        // leaves 40 to average once the margin is taken off both sides.
        ASSERT_GT(r.width(), 0.1);
        // For example, a window at x 0.6 with width 0.3 starts at pixel 288 and is 144 wide, so x1
        // is 432. Corner and size are rounded separately, so x1 can differ by a pixel from
        // rounding the right edge directly.
        const int x0 = static_cast<int>(std::lround(r.x() * 480)), y0 = static_cast<int>(std::lround(r.y() * 640));
        const int x1 = x0 + static_cast<int>(std::lround(r.width() * 480));
        const int y1 = y0 + static_cast<int>(std::lround(r.height() * 640));
        // Margin and band together need 10 free pixels on each side. meanColour doesn't check its
        // bounds, so a window nearer the border would make the bands read outside the picture.
        ASSERT_TRUE(x0 >= kMargin + kBand && y0 >= kMargin + kBand && x1 + kMargin + kBand <= 480 &&
                    y1 + kMargin + kBand <= 640);
        // The sampled area is pulled in by the margin on each side, so that pixels blended with
        // the background don't shift the mean.
        const auto inside = meanColour(frame, x0 + kMargin, y0 + kMargin, x1 - kMargin, y1 - kMargin);
        EXPECT_TRUE(window.looksRight(inside)) << inside.blue << " " << inside.green << " " << inside.red;
        // Bands just outside each edge show the full frame.
        const MeanColour around[] = {
            meanColour(frame, x0, y0 - kMargin - kBand, x1, y0 - kMargin),
            meanColour(frame, x0, y1 + kMargin, x1, y1 + kMargin + kBand),
            meanColour(frame, x0 - kMargin - kBand, y0, x0 - kMargin, y1),
            meanColour(frame, x1 + kMargin, y0, x1 + kMargin + kBand, y1),
        };
        for (const auto& band : around) EXPECT_TRUE(dark(band)) << band.blue << " " << band.green << " " << band.red;
    }
    // Below both windows: camera 1 alone.
    const auto rest = meanColour(frame, 0, 320, 480, 640);
    EXPECT_TRUE(dark(rest)) << rest.blue << " " << rest.green << " " << rest.red;
}

// Each camera's movie and the mix, recorded in each of the four ways the
// phone is held, play as the camera saw the scene, upright: each camera's by
// its own frames (the front camera's mirrored, whichever camera the camera
// screen had chosen before), the mix by its full-screen camera's, with each
// window in it upright too, also after the cameras swap places while it
// records (as the watch's camera button does).
TEST_F(MultiCamRecording, EachMovieInEachHoldPlaysUprightByItsTrackTransform) {
    using capture::DevicePosition;
    // Eight rows, each recorded once per hold. pip names the camera in the small window, so back
    // means that camera 3 fills the screen. The first two rows differ only in cameraCode: a camera
    // 1 movie that took its direction from the chosen camera would fail the second.
    struct Movie {
        const char* name;
        int camera;  // 0: the mix
        DevicePosition pip;
        std::int64_t cameraCode;
        bool swaps = false;  // the cameras swap places halfway
    } const cases[] = {
        {"camera 1", 1, DevicePosition::front, 0},
        {"camera 1, the front camera chosen before", 1, DevicePosition::front, 9},
        {"camera 2", 2, DevicePosition::front, 0},
        {"camera 3", 3, DevicePosition::front, 0},
        {"the mix, camera 1 full screen", 0, DevicePosition::front, 0},
        {"the mix, camera 3 full screen", 0, DevicePosition::back, 9},
        {"the mix, camera 1 full screen, then camera 3", 0, DevicePosition::front, 0, true},
        {"the mix, camera 3 full screen, then camera 1", 0, DevicePosition::back, 9, true},
    };
    // The ultra-wide camera zoomed in, so its picture is mostly the chart
    // rather than the wall around it, which looks alike either way up.
    const auto ultraWide = manager->backUltraCameraDeviceInput()->device();
    ASSERT_FALSE(ultraWide->lockForConfiguration());
    EXPECT_FALSE(ultraWide->setVideoZoomFactor(3));
    ultraWide->unlockForConfiguration();
    // The windows as the camera screen lays them out: the camera that is not
    // in the small window fills the screen.
    auto layOut = [this](DevicePosition pip) {
        // As fractions of the 390 x 844 window, the small one sits at 0.6, 0.1 and measures 0.3 by
        // 0.25, whichever camera is in it. The frames and the position are set first, and the
        // normalized frames are updated last so that they follow from both.
        const bool frontSmall = pip == DevicePosition::front;
        (frontSmall ? windows.back : windows.front)->setFrame({0, 0, 390, 844});
        (frontSmall ? windows.front : windows.back)->setFrame({234, 84.4, 117, 211});
        manager->setPipDevicePosition(pip);
        manager->updateNormalizedPipFrames();
    };
    // Gives the device's own view for a camera number, the reference the recorded picture is
    // compared with. Anything but 1 or 2 means the front camera.
    auto cameraView = [this](int camera) {
        const auto& input = camera == 1   ? manager->backCameraDeviceInput()
                            : camera == 2 ? manager->backUltraCameraDeviceInput()
                                          : manager->frontCameraDeviceInput();
        return input->device()->frameView(0, 0);
    };
    auto& values = quorin::MainSettings::runTimeValues;
    // Running total of recordings. Outcomes and library movies both accumulate over the holds and
    // cases, so the wait and the size check compare with this number and not with 1.
    int recorded = 0;
    for (const auto& h : uprighttest::kHolds) {
        motion::SimulatedMotion::shared().setAcceleration(h.gravity);
        values.deviceOrientationMode = h.deviceOrientationMode;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + h.name);
            values.currentCameraCode = c.cameraCode;
            const auto swapped = c.pip == DevicePosition::front ? DevicePosition::back : DevicePosition::front;
            layOut(c.pip);
            if (c.camera) startCameras({c.camera});
            else manager->toggleMixedRecording(true);
            run(0.3);
            // The swap comes 0.3 s into a recording of 0.6 s, so the picture read at 0.5 s lies
            // 0.2 s past it.
            if (c.swaps) {
                layOut(swapped);
                run(0.3);
            }
            if (c.camera) stopCameras({c.camera});
            else manager->toggleMixedRecording(false);
            settle();
            ASSERT_TRUE(outcomes->waitForOutcomes(++recorded));
            clock.drain();
            auto movies = libraryMovies();
            // This check also protects movies.back(): had the newest movie not arrived, back()
            // would be the previous case's file.
            ASSERT_EQ(movies.size(), std::size_t(recorded));
            graphics::AffineTransform transform;
            auto start = media::MediaTime::zero();
            // The track's start is kept because video may begin later than the file's time zero,
            // for instance when sound came first. Adding it makes moment 0 the first picture. The
            // transform is kept to place the mix's windows further down.
            for (const auto& track : media::probeFile(movies.back()).tracks)
                if (track->mediaType == media::MediaType::video) {
                    transform = track->preferredTransform;
                    start = track->timeRange.start;
                }

            // The movie's first picture, and one after the swap with the
            // other camera full screen.
            struct Moment {
                double seconds;
                DevicePosition pip;
            } moments[] = {{0, c.pip}, {0.5, swapped}};
            // The array always has two entries, but the second is visited only for a case with a
            // swap; otherwise the span covers just the first.
            for (const auto& moment : std::span(moments, c.swaps ? 2 : 1)) {
                SCOPED_TRACE("at " + std::to_string(moment.seconds) + " s");
                auto generator = media::AssetImageGenerator::make(media::Asset::make(movies.back()));
                // With the transform applied, the picture comes out as a player shows it. A
                // sideways hold then gives a picture wider than it is high, which the shape check
                // relies on.
                generator->appliesPreferredTrackTransform = true;
                // The picture at that time, not the key frame before it.
                generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter =
                    media::MediaTime::zero();
                auto frame = generator->copyImage(start + media::MediaTime::makeWithSeconds(moment.seconds, 600));
                ASSERT_TRUE(frame);
                const auto& shown = **frame;
                const double aspect = double(shown.width()) / shown.height();
                EXPECT_EQ(aspect > 1, h.landscape) << "the shape of the hold";
                // A camera's own movie shows that camera. In the mix the camera that is not in the
                // small window fills the frame: 3 when the small one is the back camera, otherwise
                // 1.
                const int seen = c.camera ? c.camera : moment.pip == DevicePosition::back ? 3 : 1;
                // The expected scene is made at a third of the picture's size. The last argument
                // is true for camera 3 alone, whose movies are mirrored.
                auto scene = uprighttest::sceneUpright(cameraView(seen), h.upright, shown.width() / 3,
                                                       shown.height() / 3, seen == 3);
                uprighttest::expectUpright(uprighttest::sampler(shown), aspect, *scene);
                if (c.camera) continue;

                // Each window of the mix stands as the full-screen picture
                // does: its place in the movie's portrait frames, turned as
                // the movie is.
                const double width = h.landscape ? shown.height() : shown.width();
                const double height = h.landscape ? shown.width() : shown.height();
                // A turn about the origin can put the frame at negative coordinates. If (x, y)
                // goes to (-y, x), a 480 x 640 frame spans x from -640 to 0, and a window at 288,
                // 64 of 144 x 160 spans -224 to -64. Subtracting the frame's origin, -640, puts it
                // at 416 to 576 in the picture.
                const auto frameOrigin = graphics::Rect(0, 0, width, height).applying(transform).origin;
                // The small window holds the camera that is not full screen at that moment; the
                // second window is always camera 2. The frames are read after recording ended, so
                // for the moment before a swap they come from the later layout. That works because
                // layOut gives the small window the same place for either camera.
                const struct {
                    graphics::Rect normalized;
                    int camera;
                } mixWindows[] = {{manager->normalizedPipFrame(), moment.pip == DevicePosition::front ? 3 : 1},
                                  {manager->normalizedPip2Frame(), 2}};
                const auto all = uprighttest::sampler(shown);
                for (const auto& window : mixWindows) {
                    SCOPED_TRACE("the window of camera " + std::to_string(window.camera));
                    const auto& r = window.normalized;
                    const graphics::Rect inFrame(r.x() * width, r.y() * height, r.width() * width,
                                                 r.height() * height);
                    const auto place = inFrame.applying(transform);
                    constexpr double kEdge = 3;  // the codec's blur along the window's edge
                    const double x0 = place.x() - frameOrigin.x + kEdge, y0 = place.y() - frameOrigin.y + kEdge;
                    const double across = place.width() - 2 * kEdge, down = place.height() - 2 * kEdge;
                    // Maps 0 to 1 across the window onto fractions of the whole picture, which is
                    // what the full sampler takes. Thus u = 0 lands kEdge pixels inside the
                    // window's left edge and u = 1 the same distance inside its right edge.
                    const uprighttest::Sampler inWindow = [&](double u, double v) {
                        return all((x0 + u * across) / shown.width(), (y0 + v * down) / shown.height());
                    };
                    // The window holds its camera's whole frame, stretched to the window's shape.
                    auto windowScene = uprighttest::sceneUpright(cameraView(window.camera), h.upright,
                                                                 shown.width() / 4, shown.height() / 4,
                                                                 window.camera == 3);
                    // The shape passed on is the camera scene's own, not the window's: the stretch
                    // cancels out because u and v run over the window in fractions.
                    const double sceneAspect = double(windowScene->width()) / windowScene->height();
                    uprighttest::expectUpright(inWindow, sceneAspect, *windowScene);
                }
            }
        }
    }
    EXPECT_TRUE(outcomes->reports().empty());
}

// Access is denied before recording starts, so the four takes are made as usual and fail only at
// saving. Each must report it and each file must be among the kept captures, with none left over
// as a stray movie.
TEST_F(MultiCamRecording, RefusedAccessKeepsEveryFileAndSaysSo) {
    photos::PhotoLibrary::shared()->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
    startCameras({1, 2, 3});
    manager->toggleMixedRecording(true);
    run(0.3);
    stopCameras({1, 2, 3});
    manager->toggleMixedRecording(false);
    settle();
    ASSERT_TRUE(outcomes->waitForOutcomes(4));
    clock.drain();
    // Round brackets matter here: they build four copies of the code, while braces would build a
    // list of the two numbers.
    EXPECT_EQ(outcomes->codes(), std::vector<std::int64_t>(4, code(33)));
    EXPECT_EQ(quorin::keptCaptures().size(), 4u);
    EXPECT_TRUE(recordingtest::leftoverMovies().empty());
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), 0u);
}

// The three starts happen at one reading of the manual clock, so names made from the time alone
// would collide. The language is loaded first because a report's English text is compared at the
// end.
TEST_F(MultiCamRecording, StreamsStartedInOneMillisecondGetAFileEach) {
    quorin::LocalizationTool().loadLanguageTable("en");
    startCameras({1, 2, 3});
    auto files = moviesIn(foundation::documentsFolder());
    ASSERT_EQ(files.size(), 3u);
    // Read after the starts, yet still equal to the first file's time because the manual clock has
    // not moved. At 1000.5 s the names would be 1000500, 1000501 and 1000502; having the same
    // number of digits, they sort as text in numeric order.
    const auto first = static_cast<std::int64_t>(dispatch::date() * 1000.0);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.stem().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::to_string(first), std::to_string(first + 1),
                                               std::to_string(first + 2)}));
    // Stopped before any sample: no movie and no file, and each camera's
    // take says that nothing reached it.
    stopCameras({1, 2, 3});
    ASSERT_TRUE(outcomes->waitForOutcomes(3));
    clock.drain();
    EXPECT_TRUE(moviesIn(foundation::documentsFolder()).empty());
    const auto reports = outcomes->reports();
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& report : reports) {
        EXPECT_EQ(report.code, code(33));
        EXPECT_EQ(report.message, "Nothing was recorded: the take ended before its first picture.");
    }
    EXPECT_EQ(outcomes->saves, 0);
}

// No wait stands between the stop and the restart, so the second take starts while the first may
// still be finishing. Two outcomes, two saves and two movies show that neither replaced the other.
TEST_F(MultiCamRecording, AStopAndARestartWithinHalfASecondSaveBothRecordings) {
    startCameras({1});
    run(0.2);
    stopCameras({1});
    startCameras({1});
    run(0.2);
    stopCameras({1});
    ASSERT_TRUE(outcomes->waitForOutcomes(2));
    EXPECT_EQ(outcomes->saves, 2);
    EXPECT_TRUE(outcomes->reports().empty());
    EXPECT_EQ(libraryMovies().size(), 2u);
}

TEST_F(MultiCamRecording, WithoutMatchingMicrophoneSettingsThereIsNoMix) {
    // The front capsule's stream gone: no settings to match the back one's.
    for (const auto& connection : manager->session().connections())
        if (connection->output() == &manager->frontMicrophoneAudioDataOutput())
            manager->session().removeConnection(connection);
    // The start is refused, and the checks that follow make sure it leaves nothing behind: one
    // report, no background task still open and no movie in the temporary folder.
    manager->toggleMixedRecording(true);
    run(0.2);
    EXPECT_FALSE(manager->recordingStarted());
    EXPECT_TRUE(console.contains("Could not get front microphone audio settings"));
    EXPECT_TRUE(console.contains("Could not create audio settings"));
    EXPECT_EQ(outcomes->codes(), std::vector<std::int64_t>{code(35)});
    EXPECT_EQ(ui::Application::shared().backgroundTaskCount(), 0u);
    EXPECT_TRUE(moviesIn(foundation::temporaryFolder()).empty());
    // A stop press starts nothing.
    manager->toggleMixedRecording(false);
    // Time is run on after the stop so that a recording wrongly begun by it would have frames to
    // start with.
    run(0.1);
    EXPECT_FALSE(manager->recordingStarted());
}

TEST_F(MultiCamRecording, WhileTheUltraWideIsStoppedTheMixHasOneWindowAndCameraTwoGetsNothing) {
    manager->stopUltraWideCamera();
    EXPECT_TRUE(manager->isUltraCameraStoped());
    EXPECT_TRUE(windows.ultra->isHidden());
    startCameras({2});
    manager->toggleMixedRecording(true);
    run(0.3);
    // Both start as the opposite of what is expected, so the checks fail if the block below
    // doesn't set them.
    bool mixer2 = false, mixer = true;
    // The mixers are looked at on the data output queue, so the reading can't overlap with work
    // queued there. sync returns once the block has run, which makes the captured locals ready to
    // read.
    manager->dataOutputQueue().sync([&] {
        mixer2 = manager->videoMixer2().isPrepared();
        mixer = manager->videoMixer().isPrepared();
    });
    EXPECT_TRUE(mixer2);
    EXPECT_FALSE(mixer);
    stopCameras({2});
    manager->toggleMixedRecording(false);
    settle();
    // Camera two's take says nothing reached it; the mix is saved.
    ASSERT_TRUE(outcomes->waitForOutcomes(2));
    EXPECT_EQ(outcomes->saves, 1);  // the mix alone
    EXPECT_EQ(outcomes->codes(), std::vector<std::int64_t>{code(33)});
    EXPECT_TRUE(moviesIn(foundation::documentsFolder()).empty());

    manager->startUltraWideCamera();
    EXPECT_FALSE(manager->isUltraCameraStoped());
    EXPECT_FALSE(windows.ultra->isHidden());
}

// Two rounds of three cameras give six outcomes. An extra unlock or a lock never released in
// either round shows up in the device's counters, and a lock still held fails the last check.
TEST_F(MultiCamRecording, SecondRecordingsLeaveTheCameraLocksBalanced) {
    for (int round = 0; round < 2; ++round) {
        startCameras({1, 2, 3});
        run(0.1);
        stopCameras({1, 2, 3});
    }
    ASSERT_TRUE(outcomes->waitForOutcomes(6));
    for (const auto& input : {manager->backCameraDeviceInput(), manager->backUltraCameraDeviceInput(),
                              manager->frontCameraDeviceInput()}) {
        const auto counters = input->device()->lockCounters();
        EXPECT_EQ(counters.unbalancedUnlocks, 0);
        EXPECT_EQ(counters.locks, counters.unlocks);
        EXPECT_FALSE(input->device()->isLockedForConfiguration());
    }
}

// A camera's movie may begin with sound, the opposite of the rule the next test checks for
// MultiMovieRecorder. The samples are handed in directly to fix which kind comes first.
TEST_F(MultiCamRecording, ASoundSampleCanOpenACamerasMovie) {
    manager->stopMultiCamSession();  // the test hands the samples in itself
    startCameras({1});
    auto& connection = *manager->backCameraVideoDataOutput().connection(capture::MediaType::video);
    // 300/30 is 10 s. Starting away from zero shows that the movie's times are counted from its
    // first sample and not from the clock's origin.
    const auto start = pix::MediaTime::make(300, 30);
    manager->didOutputSampleBuffer(manager->backMicrophoneAudioDataOutput(),
                                   capture::AudioDataOutput::samplesFor(capture::DevicePosition::back, start,
                                                                        pix::MediaTime::make(1, 30)),
                                   connection);
    // Frames 15 to 29 run from 10.5 s to about 10.97 s. The first is 15/30 = 0.5 s after the
    // sound, the gap checked at the end.
    for (int i = 15; i < 30; ++i) {
        auto frame = pix::PixelBuffer::create(480, 640, pix::PixelFormat::bgra32);
        manager->didOutputSampleBuffer(manager->backCameraVideoDataOutput(),
                                       pix::SampleBuffer::video(frame, {pix::MediaTime::make(1, 30),
                                                                        start + pix::MediaTime::make(i, 30), {}}),
                                       connection);
    }
    stopCameras({1});
    ASSERT_TRUE(outcomes->waitForOutcomes(1));
    auto movies = libraryMovies();
    ASSERT_EQ(movies.size(), 1u);
    // The movie's time began with the sound, half a second before the first picture.
    auto probe = mediatest::ffprobe(movies.front());
    const auto* video = probe.firstOfType("video");
    ASSERT_TRUE(video);
    // The slack of 0.02 s is less than one frame, about 0.033 s, so a start that is a frame early
    // or late fails.
    EXPECT_NEAR(std::stod(video->at("start_time")), 0.5, 0.02);
}

TEST(MultiMovieRecorder, TheFirstFrameOpensTheMovieAndEarlierSoundIsDropped) {
    // Declared first so that it is destroyed last, after the recorders that write into the folder.
    testsupport::FreshDataFolder data;
    auto tone = [](int index) {
        return capture::AudioDataOutput::samplesFor(capture::DevicePosition::back, pix::MediaTime::make(index, 30),
                                                    pix::MediaTime::make(1, 30));
    };
    auto frame = [](int index) {
        return pix::SampleBuffer::video(pix::PixelBuffer::create(64, 48, pix::PixelFormat::bgra32),
                                        {pix::MediaTime::make(1, 30), pix::MediaTime::make(index, 30), {}});
    };
    // Frames arrive here as fast as the loop runs, not at 30 a second. The waiting policy matters
    // for the exact count of ten below, which a recorder that skipped frames when busy could miss.
    quorin::MultiMovieRecorder recorder(media::AudioSettings{}, media::VideoSettings::make(media::VideoCodec::h264, 64, 48),
                                        graphics::AffineTransform::identity(), capture::LateFramePolicy::waitWhenBusy);
    recorder.startRecording();
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.url().extension(), ".mov");
    for (int i = 0; i < 10; ++i) recorder.recordAudio(tone(i));  // before any frame: dropped
    // In each step the frame goes in before the sound of the same time, so frame 10 opens the
    // movie and sound 10 is the first that can be kept.
    for (int i = 10; i < 20; ++i) {
        recorder.recordVideo(frame(i));
        recorder.recordAudio(tone(i));
    }
    fs::path written;
    std::mutex mutex;
    std::condition_variable done;
    // The handler may run on another thread, so it writes the path under the mutex. It refers to
    // locals of this test, which is why the test must wait for it before going on.
    ASSERT_TRUE(recorder.stopRecording([&](const media::AssetWriter& writer) {
        std::lock_guard lock(mutex);
        written = writer.outputURL();
        done.notify_all();
    }));
    {
        std::unique_lock lock(mutex);
        // The predicate covers a handler that finished before the wait began, and the time limit
        // turns a handler that never comes into a failure instead of a hang.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::duration<double>(testsupport::kHangGuardSeconds), [&] { return !written.empty(); }));
    }
    auto probe = mediatest::ffprobe(written);
    const auto* video = probe.firstOfType("video");
    const auto* audio = probe.firstOfType("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->at("nb_read_packets"), "10") << "the frame that opens the movie is its first picture";
    // Ten frames last 10/30, about 0.333 s. Had the ten earlier sounds been kept, the movie would
    // run from 0 to 20/30, about 0.667 s.
    EXPECT_LT(std::stod(probe.format.at("duration")), 0.34);

    // Stopped before a frame: nothing to finish and no file.
    quorin::MultiMovieRecorder idle(media::AudioSettings{}, media::VideoSettings::make(media::VideoCodec::h264, 64, 48),
                                    graphics::AffineTransform::identity());
    idle.startRecording();
    idle.recordAudio(tone(0));
    bool called = false;
    // Sound alone never opened this movie, so stopping returns false and the handler is not
    // called. A caller waiting for the handler must check the result first or it would wait for
    // nothing.
    EXPECT_FALSE(idle.stopRecording([&](const media::AssetWriter&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(fs::exists(idle.url()));
}

}  // namespace
