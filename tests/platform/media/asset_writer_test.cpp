#include <gtest/gtest.h>

#include "platform/media/asset.h"
#include "platform/media/asset_writer.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using media::FileType;
using media::VideoCodec;
using media::WriterStatus;
using pix::MediaTime;

TEST(AssetWriter, EachVideoCodecWritesAMovieThatProbesRight) {
    struct Case {
        VideoCodec codec;
        FileType type;
        const char* codecName;
        const char* profile;
    } cases[] = {
        {VideoCodec::h264, FileType::quickTimeMovie, "h264", nullptr},
        {VideoCodec::h264, FileType::mpeg4, "h264", nullptr},
        {VideoCodec::hevc, FileType::quickTimeMovie, "hevc", nullptr},
        {VideoCodec::hevc, FileType::mpeg4, "hevc", nullptr},
        {VideoCodec::proRes422Proxy, FileType::quickTimeMovie, "prores", "Proxy"},
        {VideoCodec::proRes422LT, FileType::quickTimeMovie, "prores", "LT"},
        {VideoCodec::proRes422, FileType::quickTimeMovie, "prores", "Standard"},
        {VideoCodec::proRes422HQ, FileType::quickTimeMovie, "prores", "HQ"},
        {VideoCodec::jpeg, FileType::quickTimeMovie, "mjpeg", nullptr},
    };
    testsupport::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(media::codecName(c.codec) + " in " + media::fileTypeName(c.type));
        auto path = folder.path() / ("clip_" + std::to_string(int(c.codec)) + "." + media::fileExtension(c.type));
        mediatest::MovieSpec spec;
        spec.type = c.type;
        spec.video = media::VideoSettings::make(c.codec, 64, 48);
        spec.frames = 15;
        spec.fps = 30;
        ASSERT_EQ(mediatest::writeMovie(path, spec), WriterStatus::completed);
        auto probe = mediatest::ffprobe(path);
        ASSERT_EQ(probe.streams.size(), 1u);
        EXPECT_EQ(probe.stream(0, "codec_name"), c.codecName);
        EXPECT_EQ(probe.stream(0, "width"), "64");
        EXPECT_EQ(probe.stream(0, "height"), "48");
        EXPECT_EQ(probe.stream(0, "nb_read_packets"), "15");
        EXPECT_NEAR(probe.streamNumber(0, "duration"), 0.5, 1e-6);
        if (c.profile) {
            EXPECT_EQ(probe.stream(0, "profile"), c.profile);
        }
    }
}

}  // namespace
