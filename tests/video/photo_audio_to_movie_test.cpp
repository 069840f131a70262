// The still-and-sound movie writer, checked through the files it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/dispatch/queue.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/shown_console.h"
#include "tests/support/temp_folder.h"
#include "tests/video/movie_completion.h"
#include "tests/video/timeline_fixture.h"
#include "video/photo_audio_to_movie.h"

namespace fs = std::filesystem;
using quorin::MovieResult;
using quorin::PhotoAudioToMovie;

namespace {

class PhotoAudioToMovieTest : public ::testing::Test {
protected:
    MovieResult make(const imageio::Image& image, const fs::path& sound) {
        return videotest::waitForCompletion([&](quorin::MovieCompletion done) {
            PhotoAudioToMovie().createMovieWithSingleImageAndMusic(image, sound, out, onlyVideo, std::move(done));
        });
    }
    testsupport::TempFolder folder;
    fs::path out = folder.path() / "movie.mov", onlyVideo = folder.path() / "temp.mov";
};

TEST_F(PhotoAudioToMovieTest, ThePictureRunsUnderTheWholeSound) {
    const fs::path sound = folder.path() / "ten.mov";
    ASSERT_TRUE(timelinetest::writeSoundOnly(sound, 10));
    testsupport::ShownConsole console(foundation::LogLevel::debug);
    auto result = make(*imageio::Image::filled(1080, 1920, 0.2, 0.6, 0.9), sound);
    ASSERT_TRUE(result) << result.error().description();
    // Success is no error: the writer's state is a diagnostic line.
    EXPECT_EQ(console.errors(), "");
    EXPECT_NE(console.output().find("videoWriter.error : nil"), std::string::npos);
    EXPECT_EQ(*result, out);
    auto probe = mediatest::ffprobe(out);
    EXPECT_NE(probe.format["format_name"].find("mov"), std::string::npos);
    EXPECT_NEAR(std::stod(probe.format["duration"]), 10, 0.05);
    ASSERT_TRUE(probe.firstOfType("video") && probe.firstOfType("audio"));
    EXPECT_EQ(probe.firstOfType("video")->at("codec_name"), "h264");
    EXPECT_EQ(probe.firstOfType("video")->at("width"), "1080");
    EXPECT_EQ(probe.firstOfType("video")->at("height"), "1920");
    EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "2");
    EXPECT_EQ(probe.firstOfType("audio")->at("codec_name"), "aac");
    // The image-only movie stays for the caller.
    EXPECT_TRUE(fs::exists(onlyVideo));
}

TEST_F(PhotoAudioToMovieTest, FailuresKeepWhatWasWritten) {
    const auto picture = *imageio::Image::filled(64, 48, 1, 0, 0);
    // A file without sound: the image-only movie is written, then the merge fails.
    const fs::path silent = folder.path() / "silent.mov";
    mediatest::MovieRecipe recipe;
    ASSERT_EQ(mediatest::writeMovie(silent, recipe), media::WriterStatus::completed);
    EXPECT_FALSE(make(picture, silent));
    EXPECT_TRUE(fs::exists(onlyVideo));
    EXPECT_FALSE(fs::exists(out));

    // An image-only movie already there: the writer refuses to replace it.
    EXPECT_FALSE(make(picture, silent));

    // An empty picture draws nothing.
    fs::remove(onlyVideo);
    EXPECT_FALSE(make(imageio::Image(), silent));
    EXPECT_FALSE(fs::exists(onlyVideo));

    EXPECT_FALSE(PhotoAudioToMovie::makePixelBuffer(picture, NAN, 10));
    EXPECT_FALSE(PhotoAudioToMovie::makePixelBuffer(picture, 0.5, 10));
    auto buffer = PhotoAudioToMovie::makePixelBuffer(picture, 20.9, 10.2);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 20);
    EXPECT_EQ(buffer->format(), pix::PixelFormat::argb32);
    EXPECT_EQ(buffer->baseAddress()[1], 255);  // A, R, G, B: red
}

}  // namespace
