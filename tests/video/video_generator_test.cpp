// The movie generator: preparation of images and durations, the frame
// times, the files it delivers (read back with ffprobe) and its failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/core/run_time_values.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/image_generator.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/video/movie_completion.h"
#include "tests/video/timeline_fixture.h"
#include "video/video_generator.h"

namespace fs = std::filesystem;
using quorin::MovieResult;
using quorin::VideoGenerator;
using quorin::VideoGeneratorError;
using quorin::VideoGeneratorSettings;
using quorin::VideoGeneratorType;
using Code = VideoGeneratorError::CustomError;

namespace {

// Channels run from 0 to 1. The default is a plain reddish landscape picture, small enough to
// encode quickly; `pictures` varies only the red share.
imageio::Image picture(int w = 64, int h = 48, double red = 0.8) { return *imageio::Image::filled(w, h, red, 0.2, 0.1); }

// Presentation times of the first video stream's packets, in seconds.
std::vector<double> videoPacketTimes(const fs::path& path) {
    // `csv=p=0` leaves out the section name, so a line holds just the number that `atof` reads
    // below. Error text goes to /dev/null and never mixes with the times.
    std::string command = "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 '" +
                          path.string() + "' 2>/dev/null";
    std::vector<double> times;
    FILE* pipe = popen(command.c_str(), "r");
    // No pipe gives an empty list, so a caller that first asserts the number of times stops there
    // instead of indexing into nothing.
    if (!pipe) return times;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) times.push_back(std::atof(line));
    pclose(pipe);
    // Packets are stored in decoding order, which differs from display order when an encoder
    // reorders frames. Sorting lets the tests compare entry i with picture i.
    std::sort(times.begin(), times.end());
    return times;
}

// A pixel (B, G, R) of the movie's picture at `seconds`: at (x, y), or the centre.
std::array<int, 3> pixelAt(const fs::path& movie, double seconds, int x = -1, int y = -1) {
    auto generator = media::AssetImageGenerator::make(media::Asset::make(movie));
    // Zero tolerance on both sides asks for the frame shown at exactly `seconds`. With slack, a
    // neighbouring picture could come back and a colour check would judge the wrong one.
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = pix::MediaTime::zero();
    auto frame = generator->copyImage(pix::MediaTime::makeWithSeconds(seconds, 600));
    // -1 lies below any real channel value, so a "brighter than" check fails on a missing frame
    // while a "darker than" check would pass. The tests therefore check at least one bright
    // channel of every pixel they take.
    if (!frame) return {-1, -1, -1};
    const auto& buffer = **frame;
    // A negative x selects the centre and replaces y too, so a y counts only together with an x of
    // 0 or more. For a 64 x 48 movie the centre is (32, 24).
    if (x < 0) x = buffer.width() / 2, y = buffer.height() / 2;
    // Rows may be longer than width * 4, so the step down uses the buffer's own row length; within
    // a row a pixel takes four bytes, blue first.
    const std::uint8_t* p = buffer.baseAddress(0) + y * buffer.bytesPerRow(0) + x * 4;
    return {p[0], p[1], p[2]};
}

// Runs the generator against sound files written once for the whole suite, with a fresh output
// folder and fresh settings per test. The settings are static and `generateMovie` takes them from
// there, so a test changes `VideoGenerator::settings` before it calls `generate`; `prepareImages`
// is instead handed its settings as an argument.
class VideoGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        // A file's name states its length in seconds, and the expected durations in the tables
        // below are worked out from it. Changing a length here means reworking those rows.
        const std::pair<const char*, double> sounds[] = {{"60.4.mov", 60.4}, {"6.mov", 6}, {"7.mov", 7},
                                                         {"9.mov", 9},       {"5.mov", 5}, {"0.8.mov", 0.8},
                                                         {"0.3.mov", 0.3}};
        // A sound that cannot be written is a fatal failure here, before a test could mistake it
        // for one of the deliberately missing files.
        for (auto [name, seconds] : sounds) ASSERT_TRUE(timelinetest::writeSoundOnly(folder->path() / name, seconds));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        // Starts from the defaults, since the static settings outlive a test; the output path then
        // points into this test's own folder.
        VideoGenerator::settings = VideoGeneratorSettings{};
        VideoGenerator::settings.movieOutputURL = out.path() / "out.mp4";
        // Landscape keeps the single image as it is (small and quick to encode).
        quorin::MainSettings::runTimeValues.deviceOrientationMode = 0;
    }
    // Without this the settings would go on naming an output inside a folder that belonged to a
    // finished test.
    void TearDown() override { VideoGenerator::settings = VideoGeneratorSettings{}; }

    static fs::path sound(const char* name) { return folder->path() / name; }

    // Turns the asynchronous run into a plain call: the completion's result becomes the return
    // value. A test that must act between start and completion has to call `generateMovie` itself,
    // as SettingsAreTakenWhenTheRunStarts does.
    MovieResult generate(std::vector<imageio::Image> images, std::vector<fs::path> sounds, VideoGeneratorType type) {
        return videotest::waitForCompletion([&](quorin::MovieCompletion done) {
            generator.generateMovie(std::move(images), std::move(sounds), type, {}, std::move(done));
        });
    }
    // The images and sound files a case names.
    static std::vector<imageio::Image> pictures(int count) {
        std::vector<imageio::Image> images;
        // The red share steps through 0, 0.3, 0.6 and 0.9, so up to four pictures differ and stay
        // within 0...1; a fifth would ask for 1.2.
        for (int i = 0; i < count; ++i) images.push_back(picture(64, 48, 0.3 * i));
        return images;
    }
    // Builds paths without checking that the files exist, which lets a case name "missing.m4a" on
    // purpose.
    static std::vector<fs::path> sounds(const std::vector<const char*>& names) {
        std::vector<fs::path> urls;
        for (auto* name : names) urls.push_back(sound(name));
        return urls;
    }

    // Shared by the tests of the suite: set in SetUpTestSuite, freed in TearDownTestSuite, and
    // valid only between the two.
    static testsupport::TempFolder* folder;
    testsupport::TempFolder out;
    VideoGenerator generator;
};

testsupport::TempFolder* VideoGeneratorTest::folder = nullptr;

TEST(VideoGeneratorErrorTest, EveryCaseHasItsTextAfterTheDomain) {
    const std::pair<Code, const char*> cases[] = {
        {Code::kFailedToStartAssetWriterError, "VideoGenerator: AVAssetWriter failed to start writing"},
        {Code::kFailedToAppendPixelBufferError,
         "VideoGenerator: AVAssetWriterInputPixelBufferAdapter failed to append pixel buffer"},
        {Code::kFailedToFetchDirectory, "VideoGenerator: Can't find the Documents directory"},
        {Code::kFailedToStartAssetExportSession, "VideoGenerator: Can't begin an AVAssetExportSession"},
        {Code::kMissingVideoURLs, "VideoGenerator: Missing video paths"},
        {Code::kFailedToReadProvidedClip, "VideoGenerator: Couldn't read the supplied video's frames."},
        {Code::kUnsupportedVideoType, "VideoGenerator: Unsupported video type. Supported tyeps: .m4v, mp4, .mov"},
        {Code::kFailedToStartReader, "VideoGenerator: Failed to start reading video frames"},
        {Code::kFailedToReadVideoTrack, "VideoGenerator: Failed to read video track in asset"},
        {Code::kFailedToReadStartTime, "VideoGenerator: Start time can't be less then 0"},
    };
    // The codes are expected to count up from 0 in table order, so a row's place is its number: 0
    // for the writer's start, 1 for a refused pixel buffer, 3 for the export session. The movie
    // tests below rely on these three numbers, so inserting a case shifts them too.
    int expectedCode = 0;
    for (auto [code, text] : cases) {
        VideoGeneratorError error(code);
        EXPECT_EQ(error.description(), text);
        EXPECT_EQ(error.code(), expectedCode++);
        EXPECT_TRUE(error.desc.empty());
    }
    // The raw values end at 2; one past the end and a negative one both give an empty optional
    // instead of a type.
    EXPECT_EQ(quorin::videoGeneratorTypeFromRaw(2), VideoGeneratorType::singleAudioMultipleImage);
    EXPECT_FALSE(quorin::videoGeneratorTypeFromRaw(3));
    EXPECT_FALSE(quorin::videoGeneratorTypeFromRaw(-1));
}

// The step is 1/600 s. 2.0001 s is 1200.06 steps and becomes 1200, or 2 s; the second input is
// 7.24 steps and becomes 7. Both lie less than half a step above the expected value.
TEST(VideoGeneratorSettingsTest, DurationWithoutAudioSnapsToSixHundredths) {
    VideoGeneratorSettings s;
    s.setDurationWithoutAudio(2.0001);
    EXPECT_DOUBLE_EQ(s.durationWithoutAudio(), 2.0);
    s.setDurationWithoutAudio(1.0 / 600 * 7 + 0.0004);
    EXPECT_DOUBLE_EQ(s.durationWithoutAudio(), 7.0 / 600);
}

TEST(VideoGeneratorSettingsTest, ExportPresetOverridesMapOntoTheMediaPresets) {
    // No override means the highest quality. A name with the "AVAssetExportPreset" prefix loses
    // it, a bare name passes as it is, and an unknown one gives no preset, which a later test
    // turns into error code 3.
    EXPECT_EQ(VideoGenerator::exportPresetName(std::nullopt), "HighestQuality");
    EXPECT_EQ(VideoGenerator::exportPresetName("AVAssetExportPreset1280x720"), "1280x720");
    EXPECT_EQ(VideoGenerator::exportPresetName("MediumQuality"), "MediumQuality");
    EXPECT_FALSE(VideoGenerator::exportPresetName("AVAssetExportPresetNoSuch"));
    EXPECT_FALSE(VideoGenerator::exportPresetName(""));
}

TEST_F(VideoGeneratorTest, PreparationGivesDurationsAndFrameTimesPerType) {
    struct Case {
        const char* name;
        VideoGeneratorType type;
        int images;
        std::vector<const char*> sounds;
        std::optional<double> maximum;
        // A single picture is prepared as two frames, and `multiple` keeps as many pictures as
        // there are sounds: four pictures with two sounds become two.
        std::size_t preparedImages;
        // Whole seconds per sound: 60.4 becomes 60, 0.8 becomes 1 and 0.3 becomes 0. Unreadable
        // files count as 0, and a single picture without sound gets two halves of the 3 s minimum.
        std::vector<double> durations;
        // The sum of the durations, or 3 s when that sum is 0.
        double duration;
        // Start times of the prepared pictures, one for each.
        std::vector<double> times;
    };
    // How the times arise: a single picture's second frame starts halfway, so 6 + 7 + 5 = 18 gives
    // 9, while the silent 3 s movie has it at 2 rather than 1.5. With `multiple`, a maximum of 10
    // cuts 6 + 7 to 6 + 4 and the second picture starts at 6; after a 1 s sound it starts at 3,
    // because a picture stays at least 3 s. With one sound for several images the first sound sets
    // the pace: 9 / 3 = 3 gives 0, 3, 6, and the last picture stays until 14.
    const Case cases[] = {
        {"single, long sound", VideoGeneratorType::single, 1, {"60.4.mov"}, {}, 2, {60}, 60, {0, 30}},
        {"single, no sound", VideoGeneratorType::single, 1, {}, {}, 2, {1.5, 1.5}, 3, {0, 2}},
        {"single, three sounds", VideoGeneratorType::single, 1, {"6.mov", "7.mov", "5.mov"}, {}, 2, {6, 7, 5}, 18,
         {0, 9}},
        {"multiple, clipped", VideoGeneratorType::multiple, 2, {"6.mov", "7.mov"}, 10, 2, {6, 4}, 10, {0, 6}},
        {"multiple, cut to the sounds", VideoGeneratorType::multiple, 4, {"0.8.mov", "6.mov"}, {}, 2, {1, 6}, 7,
         {0, 3}},
        {"one sound, three images", VideoGeneratorType::singleAudioMultipleImage, 3, {"9.mov", "5.mov"}, {}, 3,
         {9, 5}, 14, {0, 3, 6}},
        {"one sound rounding to 0 s", VideoGeneratorType::singleAudioMultipleImage, 3, {"0.3.mov"}, {}, 3, {0}, 3,
         {0, 1, 2}},
        {"missing and non-sound files", VideoGeneratorType::multiple, 2, {"missing.m4a", ".DS_Store"}, {}, 2, {0, 0},
         3, {0, 3}},
    };
    // One file that exists but holds no sound and one that is absent go through the same case. The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // generator looks.
    std::ofstream(folder->path() / ".DS_Store") << "not a sound";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoGeneratorSettings s;
        s.maximumMovieLength = c.maximum;
        // The same generator serves all the cases, so preparation has to replace what the previous
        // case left; leftovers would show as a wrong count or sum.
        generator.prepareImages(pictures(c.images), sounds(c.sounds), c.type, s);
        EXPECT_EQ(generator.images.size(), c.preparedImages);
        EXPECT_EQ(generator.audioDurations, c.durations);
        // An unset duration is compared as -1 and fails the check, instead of an empty optional
        // being read.
        EXPECT_DOUBLE_EQ(generator.duration.value_or(-1), c.duration);
        for (std::size_t i = 0; i < c.times.size(); ++i) EXPECT_DOUBLE_EQ(generator.presentationTime(i, s), c.times[i]);
    }
}

TEST_F(VideoGeneratorTest, PreparationCutsSoundsAndRedrawsOnlyPortraitSingles) {
    VideoGeneratorSettings s;
    generator.prepareImages({picture()}, {sound("6.mov"), sound("7.mov")}, VideoGeneratorType::single, s);
    // One picture keeps only the first sound's path, although `audioDurations` in the table above
    // still has an entry for each of three sounds.
    EXPECT_EQ(generator.audioURLs, std::vector<fs::path>{sound("6.mov")});
    EXPECT_EQ(generator.images.front().size().width, 64);  // landscape: unchanged

    // This mode makes a single picture be redrawn. The value is shared by the whole program; SetUp
    // puts 0 back before the next test of this fixture.
    quorin::MainSettings::runTimeValues.deviceOrientationMode = 2;
    generator.prepareImages({picture()}, {}, VideoGeneratorType::single, s);
    ASSERT_EQ(generator.images.size(), 2u);
    EXPECT_GE(generator.images.front().size().width, 800);  // redrawn to a movie frame size

    // A square side overrides the pictures' own shape: 64 x 48 becomes 100 x 100.
    s.squareFrameSide = 100;
    generator.prepareImages({picture(), picture()}, {}, VideoGeneratorType::multiple, s);
    ASSERT_EQ(generator.images.size(), 2u);
    EXPECT_EQ(generator.images.front().size().width, 100);
    EXPECT_EQ(generator.images.front().size().height, 100);

    // Without a picture nothing is prepared, even though a sound is given, and what the earlier
    // calls left in the generator is cleared.
    generator.prepareImages({}, {sound("6.mov")}, VideoGeneratorType::single, s);
    EXPECT_TRUE(generator.images.empty());
    EXPECT_TRUE(generator.audioDurations.empty());
}

// One movie to make and what ffprobe should find in the delivered file. `frames` gives both the
// packet times and their number, so a still shown for 30 s is expected as a single packet.
struct MovieRow {
    const char* name;
    VideoGeneratorType type;
    int images;
    std::vector<const char*> sounds;
    std::optional<double> maximum;
    bool hasSound;
    double duration;
    std::vector<double> frames;
};

TEST_F(VideoGeneratorTest, DeliveredMoviesHaveTheirStreamsDurationAndFrames) {
    // The delivered length need not equal the prepared one: the 60.4 s sound is kept in full,
    // while the picture times still come from the rounded 60 s, hence 0 and 30.
    const MovieRow rows[] = {
        {"single, 60.4-s sound", VideoGeneratorType::single, 1, {"60.4.mov"}, {}, true, 60.4, {0, 30}},
        {"single, no sound", VideoGeneratorType::single, 1, {}, {}, false, 3.0, {0, 2}},
        {"multiple, 6 s + 7 s, max 10", VideoGeneratorType::multiple, 2, {"6.mov", "7.mov"}, 10, true, 10, {0, 6}},
        // The picture stays to the set maximum, past the shorter sound.
        {"single, 6 s, max 10", VideoGeneratorType::single, 1, {"6.mov"}, 10, true, 10, {0, 3}},
        {"one sound, three images", VideoGeneratorType::singleAudioMultipleImage, 3, {"9.mov", "5.mov"}, {}, true, 14,
         {0, 3, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for every row, so a row without a maximum also clears the one before it. The rows
        // share one output path, and each run has to replace the previous movie.
        VideoGenerator::settings.maximumMovieLength = row.maximum;
        auto result = generate(pictures(row.images), sounds(row.sounds), row.type);
        ASSERT_TRUE(result) << result.error().description();
        const fs::path movie = *result;
        EXPECT_EQ(movie, *VideoGenerator::settings.movieOutputURL);
        auto probe = mediatest::ffprobe(movie);
        EXPECT_NE(probe.format["format_name"].find("mp4"), std::string::npos);
        // The slack covers sound ending on a whole AAC packet, which is 1024 samples or about 23
        // ms at 44.1 kHz.
        EXPECT_NEAR(std::stod(probe.format["duration"]), row.duration, 0.05);
        // Asserted before the pointer is followed. ffprobe's values are kept as text, which is why
        // the width is compared with "64".
        ASSERT_TRUE(probe.firstOfType("video"));
        EXPECT_EQ(probe.firstOfType("video")->at("codec_name"), "h264");
        EXPECT_EQ(probe.firstOfType("video")->at("width"), "64");
        // A silent movie must have no audio stream at all, not an empty one.
        EXPECT_EQ(probe.streams.size(), row.hasSound ? 2u : 1u);
        if (row.hasSound) {
            ASSERT_TRUE(probe.firstOfType("audio"));
            EXPECT_EQ(probe.firstOfType("audio")->at("codec_name"), "aac");
        }
        auto times = videoPacketTimes(movie);
        // The counts must agree before the loop, which indexes `row.frames` by the number of
        // packets found.
        ASSERT_EQ(times.size(), row.frames.size());
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], row.frames[i], 0.01);
        // The scratch movie is gone once the movie is delivered.
        EXPECT_FALSE(fs::exists(foundation::documentsFolder() / "test.m4v"));
    }
}

TEST_F(VideoGeneratorTest, FramesShowTheirImagesInTheirOwnColours) {
    auto red = *imageio::Image::filled(64, 48, 0.9, 0.1, 0.1);
    // Half the size of the red picture: in a 64 x 48 frame it leaves 16 pixels at each side and 12
    // above and below. The centre is then blue, and (2, 2) lies in the fill.
    auto blue = *imageio::Image::filled(32, 24, 0.1, 0.1, 0.9);
    VideoGenerator::settings.frameFillColor = graphics::Color::rgb(0, 1, 0);
    auto result = generate({red, blue}, {}, VideoGeneratorType::singleAudioMultipleImage);
    ASSERT_TRUE(result) << result.error().description();
    // 0.5 s falls within the first picture's time and 2.5 s within the second's.
    auto first = pixelAt(*result, 0.5), second = pixelAt(*result, 2.5);
    // Index 2 is red, as `pixelAt` returns blue first. 0.9 is about 230 and 0.1 about 26 of 255,
    // so the bounds 180 and 80 leave room for the loss in colour conversion and encoding.
    EXPECT_GT(first[2], 180);  // red
    EXPECT_LT(first[0], 80);
    EXPECT_GT(second[0], 180);  // the smaller blue picture, centred on the fill
    EXPECT_LT(second[2], 80);
    auto corner = pixelAt(*result, 2.5, 2, 2);  // the fill colour around it
    EXPECT_GT(corner[1], 180);
    EXPECT_LT(corner[2], 80);
}

TEST_F(VideoGeneratorTest, FractionalFrameSizesBecomeWholeEvenPixels) {
    auto odd = *imageio::Image::filled(101, 75, 0.5, 0.5, 0.5);
    auto result = generate({odd.withScale(2)}, {}, VideoGeneratorType::single);  // 50.5 x 37.5 points
    ASSERT_TRUE(result) << result.error().description();
    auto probe = mediatest::ffprobe(*result);
    ASSERT_TRUE(probe.firstOfType("video"));
    // H.264 with halved colour planes needs even sides. Both go to the nearest even number, so
    // 50.5 drops to 50 while 37.5 rises to 38.
    EXPECT_EQ(probe.firstOfType("video")->at("width"), "50");
    EXPECT_EQ(probe.firstOfType("video")->at("height"), "38");
}

TEST_F(VideoGeneratorTest, EachFailureEndsTheRunWithOneCompletion) {
    // No image: no writer, code 0.
    auto empty = generate({}, {sound("6.mov")}, VideoGeneratorType::single);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().generatorCode(), 0);

    // An unknown export preset: no export session, code 3.
    VideoGenerator::settings.exportPresetOverride = "AVAssetExportPresetNoSuch";
    auto noExport = generate({picture()}, {sound("6.mov")}, VideoGeneratorType::single);
    ASSERT_FALSE(noExport);
    EXPECT_EQ(noExport.error().generatorCode(), 3);
    // Cleared so that the next cases fail for their own reason and not for the preset.
    VideoGenerator::settings.exportPresetOverride.reset();

    // No output: a media error, with or without sound.
    VideoGenerator::settings.movieOutputURL.reset();
    // Within the loop `sounds` is this vector and hides the fixture's function of the same name.
    for (std::vector<fs::path> sounds : {std::vector<fs::path>{}, std::vector<fs::path>{sound("6.mov")}}) {
        auto noOutput = generate({picture()}, sounds, VideoGeneratorType::single);
        ASSERT_FALSE(noOutput);
        // The media error must be present before its code is read; here the error comes from the
        // media layer and not from the generator's own numbered list.
        ASSERT_TRUE(noOutput.error().mediaError());
        EXPECT_EQ(noOutput.error().mediaError()->code, media::ErrorCode::invalidArgument);
    }

    // A silent movie that cannot be moved into place reports the move's error.
    VideoGenerator::settings.movieOutputURL = out.path() / "no-such-folder" / "out.mp4";
    // The folder "no-such-folder" is never created, so the movie can be written but not moved to
    // its place.
    auto notMoved = generate({picture()}, {}, VideoGeneratorType::single);
    ASSERT_FALSE(notMoved);
    EXPECT_TRUE(notMoved.error().mediaError());
}

TEST_F(VideoGeneratorTest, ASoundThatRoundsToNothingStillGivesEachPictureItsShare) {
    // Rounded, the sound lasts 0 s: the three pictures share the movie's
    // minimum length instead of all landing on 0 s.
    auto result = generate(pictures(3), sounds({"0.3.mov"}), VideoGeneratorType::singleAudioMultipleImage);
    ASSERT_TRUE(result) << result.error().description();
    auto times = videoPacketTimes(*result);
    ASSERT_EQ(times.size(), 3u);
    // The 3 s minimum shared by three pictures puts them at 0, 1 and 2 s.
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], static_cast<double>(i), 0.01);
    EXPECT_NEAR(std::stod(mediatest::ffprobe(*result).format["duration"]), 3, 0.05);
}

TEST_F(VideoGeneratorTest, ARefusedPictureEndsTheRunWithOneCodeOneCompletionAndNoScratchFile) {
    // Seven hundred pictures share one second of sound: two of them fall on
    // the same 1/600 s, and the writer refuses the later one.
    const std::vector<imageio::Image> many(700, picture(16, 16));
    // 0.8 s rounds to 1 s, which has 600 steps for 700 pictures. They lie about 0.86 of a step
    // apart, so two must meet.
    auto refused = generate(many, sounds({"0.8.mov"}), VideoGeneratorType::singleAudioMultipleImage);
    ASSERT_FALSE(refused);
    // Code 1 is the failed append of a pixel buffer, from the error table above.
    EXPECT_EQ(refused.error().generatorCode(), 1);
    EXPECT_FALSE(fs::exists(foundation::documentsFolder() / "test.m4v"));
    // The output folder is new for this test, so a file here could only come from the refused run.
    EXPECT_FALSE(fs::exists(*VideoGenerator::settings.movieOutputURL));
}

TEST_F(VideoGeneratorTest, EveryPictureOfAMultipleMovieIsShownForItsTime) {
    // Sounds of a second or less, or none that can be read, show each
    // picture for the shortest time, the last one included.
    const auto red = *imageio::Image::filled(64, 48, 0.9, 0.1, 0.1);
    const auto blue = *imageio::Image::filled(64, 48, 0.1, 0.1, 0.9);
    for (const std::vector<const char*>& names : {std::vector<const char*>{"0.8.mov", "0.8.mov"},
                                                   std::vector<const char*>{"missing.m4a", "missing.m4a"}}) {
        SCOPED_TRACE(names.front());
        auto result = generate({red, blue}, sounds(names), VideoGeneratorType::multiple);
        ASSERT_TRUE(result) << result.error().description();
        auto times = videoPacketTimes(*result);
        ASSERT_EQ(times.size(), 2u);
        // The second picture starts after the full 3 s minimum, not after the rounded 1 s of its
        // sound, and the movie lasts 2 x 3 = 6 s.
        EXPECT_NEAR(times[1], 3, 0.01);
        EXPECT_NEAR(std::stod(mediatest::ffprobe(*result).format["duration"]), 6, 0.05);
        // 1.5 s and 4.5 s are the middles of the two 3 s spans, well away from the change of
        // picture.
        const auto first = pixelAt(*result, 1.5), second = pixelAt(*result, 4.5);
        EXPECT_GT(first[2], 180);  // red
        EXPECT_GT(second[0], 180);  // blue, halfway through its three seconds
        EXPECT_LT(second[2], 80);
    }
}

TEST_F(VideoGeneratorTest, SettingsAreTakenWhenTheRunStarts) {
    std::vector<MovieResult> results;
    // Called directly because `generate` would wait for the end, and the settings have to change
    // while the completion is still to be delivered by the loop below.
    generator.generateMovie({picture()}, {}, VideoGeneratorType::single, {},
                            [&](const MovieResult& r) { results.push_back(r); });
    // Read after the start but before the change, so it is the path the run began with.
    const fs::path intended = *VideoGenerator::settings.movieOutputURL;
    VideoGenerator::settings.movieOutputURL = out.path() / "changed.mp4";
    // Runs until a completion has arrived, which is also what makes `results.front()` valid below.
    dispatch::runMainLoop([&] { return !results.empty(); });
    ASSERT_TRUE(results.front());
    EXPECT_EQ(*results.front(), intended);
    EXPECT_TRUE(fs::exists(intended));
    EXPECT_FALSE(fs::exists(out.path() / "changed.mp4"));
}

TEST_F(VideoGeneratorTest, AnExistingOutputIsReplacedAndMissingSoundsLeaveASilentMovie) {
    // Leaves a file that is no movie in the way; ffprobe reading streams from that path afterwards
    // shows it was replaced.
    std::ofstream(*VideoGenerator::settings.movieOutputURL) << "old";
    auto result = generate({picture()}, {sound("missing.m4a")}, VideoGeneratorType::single);
    ASSERT_TRUE(result) << result.error().description();
    auto probe = mediatest::ffprobe(*result);
    // Only the video stream: a sound that cannot be found is left out and does not fail the run.
    EXPECT_EQ(probe.streams.size(), 1u);
    EXPECT_NEAR(std::stod(probe.format["duration"]), 3.0, 0.05);
}

}  // namespace
