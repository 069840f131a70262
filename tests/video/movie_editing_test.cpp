// The movie editing utilities: joining, cutting, combining and reversing
// movie files, checked by reading the written files back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/asset_reader.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/video/movie_completion.h"
#include "video/video_generator.h"

namespace fs = std::filesystem;
using quorin::MovieResult;
using quorin::VideoGenerator;
using quorin::VideoGeneratorSettings;

namespace {

// The mean green level of every picture of the movie, in order.
std::vector<double> pictureLevels(const fs::path& movie) {
    // Averages the second byte of each four-byte pixel, giving one number per decoded picture. A
    // movie without a reader or a video track gives an empty list, so callers must check the count
    // before they index into it.
    std::vector<double> levels;
    auto asset = media::Asset::make(movie);
    auto reader = media::AssetReader::make(asset);
    auto track = asset->firstTrack(pix::MediaType::video);
    if (!reader || !track) return levels;
    auto output = media::AssetReaderTrackOutput::video(track);
    (*reader)->add(output);
    (*reader)->startReading();
    while (auto sample = output->copyNextSampleBuffer()) {
        const auto& frame = *sample->imageBuffer();
        double sum = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) sum += frame.row(y)[4 * x + 1];
        levels.push_back(sum / (frame.width() * frame.height()));
    }
    return levels;
}

// The generator's settings are static and outlive each test, so they are put back to their
// defaults both before and after. Otherwise an output path or base name set by one test would leak
// into the next.
class MovieEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        VideoGenerator::settings = VideoGeneratorSettings{};
        VideoGenerator::settings.movieOutputURL = folder.path() / "out.mov";
    }
    void TearDown() override { VideoGenerator::settings = VideoGeneratorSettings{}; }

    // The length of the pictures is frames / fps, so 20 frames at 10 fps last 2 seconds, and a
    // toneSeconds of 0 makes a movie without sound. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    fs::path movie(const std::string& name, int frames, double toneSeconds, int fps = 30) {
        const fs::path path = folder.path() / name;
        mediatest::MovieRecipe recipe;
        recipe.frames = frames;
        recipe.fps = fps;
        recipe.toneSeconds = toneSeconds;
        EXPECT_EQ(mediatest::writeMovie(path, recipe), media::WriterStatus::completed);
        return path;
    }

    // Blocks until the operation has answered, so the tests can read the written file straight
    // after it returns.
    MovieResult run(const std::function<void(quorin::MovieCompletion)>& start) {
        return videotest::waitForCompletion(start);
    }

    testsupport::TempFolder folder;
    VideoGenerator generator;
};

TEST_F(MovieEditingTest, MergeJoinsOnlyMoviesAndSkipsThoseWithoutSound) {
    // The names cover an upper-case extension and an mp4 on purpose: merging has to accept both.
    // Sound and pictures are equally long in each movie that has sound.
    const auto two = movie("two.mov", 20, 2, 10), three = movie("three.MOV", 30, 3, 10),
               four = movie("four.mp4", 40, 4, 10), silent = movie("silent.mov", 10, 0, 10);
    std::ofstream(folder.path() / ".DS_Store") << "x";
    std::ofstream(folder.path() / "notes.txt") << "x";
    auto joined = run([&](auto done) {
        // The two stray files stand between the movies, so skipping them must neither end the join
        // nor leave a gap: 2 + 3 + 4 gives the 9 seconds expected below.
        generator.mergeMovies({two, folder.path() / ".DS_Store", three, folder.path() / "notes.txt", four}, done);
    });
    ASSERT_TRUE(joined) << joined.error().description();
    // The merged file goes to the documents folder under the base name from the settings, not to
    // the movieOutputURL set in SetUp.
    EXPECT_EQ(*joined, foundation::documentsFolder() / "movie.m4v");
    auto probe = mediatest::ffprobe(*joined);
    EXPECT_NE(probe.format["format_name"].find("mov"), std::string::npos);
    EXPECT_NEAR(std::stod(probe.format["duration"]), 9, 0.05);
    ASSERT_TRUE(probe.firstOfType("video") && probe.firstOfType("audio"));
    EXPECT_EQ(probe.firstOfType("video")->at("codec_name"), "h264");
    EXPECT_EQ(probe.firstOfType("audio")->at("codec_name"), "aac");

    // A silent movie adds nothing but still pushes the next one back.
    VideoGenerator::settings.movieFileBaseName = "gap";
    auto gapped = run([&](auto done) { generator.mergeMovies({two, silent, three}, done); });
    ASSERT_TRUE(gapped) << gapped.error().description();
    EXPECT_EQ(gapped->filename(), "gap.m4v");
    // The silent movie's second is counted: 2 + 1 + 3 = 6, where leaving it out altogether would
    // give 5.
    EXPECT_NEAR(std::stod(mediatest::ffprobe(*gapped).format["duration"]), 6, 0.1);

    // When no movie is left after the skipping, the merge fails with a code of its own instead of
    // writing an empty file.
    auto none = run([&](auto done) { generator.mergeMovies({folder.path() / "notes.txt"}, done); });
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().generatorCode(), 4);
}

TEST_F(MovieEditingTest, SplitCutsTheRangeAndStopsAtTheEnd) {
    const auto source = movie("five.mov", 50, 5, 10);
    struct Case {
        std::optional<double> start, end;
        double duration;
    };
    // A missing start means the beginning and a missing end means the end of the source. An end
    // past the source is cut back to it: 1 to 60 on a 5 second movie leaves 5 - 1 = 4 seconds.
    for (const Case& c : {Case{2, 5, 3}, Case{{}, {}, 5}, Case{1, 60, 4}}) {
        auto cut = run([&](auto done) { generator.splitVideo(source, c.start, c.end, done); });
        ASSERT_TRUE(cut) << cut.error().description();
        auto probe = mediatest::ffprobe(*cut);
        EXPECT_NEAR(std::stod(probe.format["duration"]), c.duration, 0.05);
        EXPECT_EQ(probe.streams.size(), 2u);
    }
    // Unlike an end that lies too far out, a negative start is refused and not moved to zero.
    auto negative = run([&](auto done) { generator.splitVideo(source, -1, {}, done); });
    ASSERT_FALSE(negative);
    EXPECT_EQ(negative.error().generatorCode(), 9);

    // Without an output path the failure comes from the media layer, so the error is checked
    // through mediaError and not through a generator code.
    VideoGenerator::settings.movieOutputURL.reset();
    auto nowhere = run([&](auto done) { generator.splitVideo(source, 1, 2, done); });
    ASSERT_FALSE(nowhere);
    EXPECT_TRUE(nowhere.error().mediaError());
}

TEST_F(MovieEditingTest, CombinePutsTheSoundUnderThePicturesForTheirLength) {
    // The three lengths differ so that the result shows which one won: the pictures last 3
    // seconds, the sound 6, and the sound file's own pictures 1. A combined length of 3 means that
    // the sound was cut to the first file's pictures.
    const auto pictures = movie("pictures.mov", 30, 0, 10), sound = movie("sound.mov", 10, 6, 10);
    auto combined = run([&](auto done) { generator.combineVideoAndAudio(pictures, sound, done); });
    ASSERT_TRUE(combined) << combined.error().description();
    auto probe = mediatest::ffprobe(*combined);
    ASSERT_TRUE(probe.firstOfType("audio"));
    EXPECT_NEAR(std::stod(probe.format["duration"]), 3, 0.1);

    auto noPictures = run([&](auto done) { generator.combineVideoAndAudio(folder.path() / "missing.mov", sound, done); });
    ASSERT_FALSE(noPictures);
    EXPECT_EQ(noPictures.error().generatorCode(), 8);
}

TEST_F(MovieEditingTest, ReverseWritesThePicturesBackwardsAtTheSourcesTimes) {
    // At the default 30 fps, 250 pictures last about 8.33 seconds.
    const auto source = movie("count.mov", 250, 0);
    auto reversed = run([&](auto done) { generator.reverseVideo(source, done); });
    ASSERT_TRUE(reversed) << reversed.error().description();
    auto probe = mediatest::ffprobe(*reversed);
    EXPECT_NE(probe.format["format_name"].find("mp4"), std::string::npos);
    EXPECT_NEAR(std::stod(probe.format["duration"]), 250.0 / 30, 0.05);
    const auto in = pictureLevels(source), out = pictureLevels(*reversed);
    // Both counts are asserted before the comparison, which pairs picture k with picture 249 - k
    // and would read outside the lists if either were short.
    ASSERT_EQ(in.size(), 250u);
    ASSERT_EQ(out.size(), 250u);
    // The copy is encoded at the source's tiny data rate, which costs the
    // flat pictures a few levels; neighbours differ by 7, far ends by 200.
    for (std::size_t k = 0; k < out.size(); ++k) ASSERT_NEAR(out[k], in[249 - k], 12) << "picture " << k;
    EXPECT_EQ(mediatest::ffprobe(*reversed).firstOfType("video")->at("nb_read_packets"), "250");
}

TEST_F(MovieEditingTest, ReverseRefusesWhatItCannotRead) {
    const auto upper = movie("clip.MOV", 10, 0);
    std::ofstream(folder.path() / "empty.mov") << "";
    const auto single = movie("one.mov", 1, 0);
    // The code depends on the name first: clip.MOV is a real movie but gets 6 for its upper-case
    // extension, which merging accepts. The .DS_Store and notes.txt files are not created in this
    // test's folder, and still give 6 and not a media error. A movie of one picture passes the
    // name check and fails with 5.
    const std::pair<fs::path, int> cases[] = {
        {upper, 6},
        {folder.path() / ".DS_Store", 6},
        {folder.path() / "notes.txt", 6},
        {single, 5},
    };
    for (const auto& [path, code] : cases) {
        SCOPED_TRACE(path.filename().string());
        auto result = run([&](auto done) { generator.reverseVideo(path, done); });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().generatorCode(), code);
    }
    // Files that are no movie fail with the media layer's error.
    for (auto path : {folder.path() / "empty.mov", folder.path() / "missing.mp4"}) {
        // The extensions are accepted here, so the failure comes from opening an empty or absent
        // file; only the failure itself is checked, not a code.
        auto result = run([&](auto done) { generator.reverseVideo(path, done); });
        ASSERT_FALSE(result);
    }
}

}  // namespace
