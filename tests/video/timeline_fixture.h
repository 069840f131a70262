// Fixtures of the timeline tests: generated movies whose frames carry a
// colour per frame, a window of the 430 x 932 profile on the manual clock,
// a timeline loaded with a movie, and a receiver that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/media/asset.h"
#include "platform/media/geometry.h"
#include "platform/ui/object.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"
#include "video/center_line.h"
#include "video/frame_images_view.h"
#include "video/timeline_measure.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace timelinetest {

struct ColourMovie {
    double seconds = 10;
    int fps = 2;
    int width = 64;
    int height = 48;
    bool video = true;
    double toneSeconds = 0;  // a sound track of this length
    media::AffineTransform transform;
};
// Frame i of a movie of `frames` frames has hue i / frames.
ui::Color frameColour(int index, int frames);
// Writes the movie (every frame a key frame) and waits for it; false on failure.
bool writeMovie(const std::filesystem::path& path, const ColourMovie& recipe);
// A file with a sound track of `seconds` and no pictures.
bool writeSoundOnly(const std::filesystem::path& path, double seconds);

struct Recorder : ui::Object, quorin::TimelinePlayStatusReceiver {
    int stopped = 0, positionChanged = 0, trimChanged = 0;
    struct Seek {
        pix::MediaTime time, tolerance;
    };
    std::vector<Seek> seeks;
    void timelinePlaybackStopped() override { ++stopped; }
    void timelinePositionChanged() override { ++positionChanged; }
    void timelineSeek(const pix::MediaTime& time, const pix::MediaTime& tolerance) override {
        seeks.push_back({time, tolerance});
    }
    void timelineTrimChanged() override { ++trimChanged; }
};

class TimelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A timeline of `frame` in the window, loaded with `movie`, set up as an
    // embedder does; trim on or off.
    void load(const std::filesystem::path& movie, ui::Rect frame = {0, 400, 430, 50}, bool trim = false);
    // Waits until the image generator has answered every batch asked so far,
    // then runs the answers on the main queue.
    void settleThumbnails();
    quorin::TimelineView& timeline() { return *view->timelineView; }
    quorin::TimelineScroller& scroller() { return *timeline().scroller; }
    quorin::FrameImagesView& strip() { return *scroller().frameImagesView; }
    quorin::TrimView& trim() { return *scroller().trimView; }
    double stripWidth() { return strip().frame().width(); }
    double timeUnderCentre() { return scroller().contentOffset().x / stripWidth() * view->duration; }
    // A point of the timeline view in window coordinates.
    ui::Point inWindow(ui::Point p) { return timeline().convertPoint(p, nullptr); }

    static testsupport::TempFolder* folder;
    static std::filesystem::path tenSeconds;  // 10 s, 2 frames a second, 64 x 48

    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TouchDriver> fingers;
    std::shared_ptr<quorin::VideoTimelineView> view;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace timelinetest
