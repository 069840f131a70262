#include <gtest/gtest.h>

#include "platform/media/live_encoding.h"

namespace {

using media::VideoCodec;

// HEVC only above full HD and only where its encoder keeps up with the rate;
// H.264 otherwise, so a live recording never falls behind its camera.
TEST(LiveEncoding, LiveRecordingsTakeHEVCOnlyWhereItKeepsUp) {
    struct Case {
        int width, height;
        double fps;
        VideoCodec expected;
    } cases[] = {
        {1280, 720, 30, VideoCodec::h264},
        {1920, 1080, 30, VideoCodec::h264},   // full HD stays H.264, as before
        {1920, 1080, 240, VideoCodec::h264},
        {2560, 1440, 30, VideoCodec::hevc},   // larger, and HEVC keeps up
        {3840, 2160, 15, VideoCodec::hevc},
        {3840, 2160, 30, VideoCodec::h264},   // HEVC would drop about half the frames
        {2160, 3840, 60, VideoCodec::h264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.fps));
        const auto codec = media::liveRecordingCodec(c.width, c.height, c.fps);
        EXPECT_EQ(codec, c.expected);
        // What is chosen keeps up, unless neither codec does.
        const double chosen = *media::realTimeEncodingRate(codec, c.width, c.height);
        const auto other = codec == VideoCodec::hevc ? VideoCodec::h264 : VideoCodec::hevc;
        if (chosen < c.fps) {
            EXPECT_LT(*media::realTimeEncodingRate(other, c.width, c.height), c.fps);
        }
    }
}

TEST(LiveEncoding, TheReportNamesTheCodecAndALimitBelowTheRate) {
    EXPECT_EQ(media::liveCodecReport(VideoCodec::h264, 3840, 2160, 30), "Live recording codec: H.264 3840x2160 at 30 fps");
    const auto slow = media::liveCodecReport(VideoCodec::hevc, 3840, 2160, 30);
    EXPECT_EQ(slow.rfind("Live recording codec: HEVC 3840x2160 at 30 fps (keeps up with ", 0), 0u) << slow;
    EXPECT_NE(slow.find("later frames are dropped"), std::string::npos);
    // Codecs not encoded live have no limit to report.
    EXPECT_FALSE(media::realTimeEncodingRate(VideoCodec::proRes422, 3840, 2160));
    EXPECT_EQ(media::liveCodecReport(VideoCodec::proRes422, 1920, 1080, 30),
              "Live recording codec: " + media::codecName(VideoCodec::proRes422) + " 1920x1080 at 30 fps");
    EXPECT_FALSE(media::realTimeEncodingRate(VideoCodec::h264, 0, 2160));
}

}  // namespace
