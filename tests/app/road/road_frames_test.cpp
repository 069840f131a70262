// The road and its heavy part as played for the road tests: every movie a
// scripted run records holds every frame at its rate (as many frames as its
// duration and rate make, none dropped, so every play writes the same
// counts), and the console at its default level shows a person a short
// report, not the diagnostic stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/app/road/road_plays.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// "120/1" as a number; 0 when it is none.
double rate(const std::string& fraction) {
    auto slash = fraction.find('/');
    if (slash == std::string::npos) return 0;
    double den = std::atof(fraction.c_str() + slash + 1);
    return den > 0 ? std::atof(fraction.c_str()) / den : 0;
}

// A movie the road added, as ffprobe counts it.
struct Movie {
    std::string name;
    int frames = 0;
    double seconds = 0;
    double rate = 0;  // the stream's frame rate
};

// The movies among the files a run's report lists ("  video  NAME  SIZE
// CODECS", the path last), a sound photo's one-picture movie left out.
std::vector<Movie> moviesOf(const std::string& output) {
    std::vector<Movie> movies;
    for (const auto& line : testsupport::outputLines(output)) {
        bool movie = line.rfind("  video  ", 0) == 0 || line.rfind("  pairedVideo  ", 0) == 0 ||
                     line.rfind("  fullSizeVideo  ", 0) == 0;
        auto lastGap = line.rfind("  ");
        if (!movie || lastGap == std::string::npos) continue;
        fs::path file = line.substr(lastGap + 2);
        if (file.extension() == ".mp4") continue;
        auto probe = mediatest::ffprobe(file);
        const auto* video = probe.firstOfType("video");
        if (!video || !video->count("nb_read_packets")) {
            ADD_FAILURE() << "no video stream in " << file;
            continue;
        }
        movies.push_back({file.filename().string(), std::stoi(video->at("nb_read_packets")),
                          std::atof(video->at("duration").c_str()), rate(video->at("r_frame_rate"))});
    }
    return movies;
}

TEST(RoadFrames, ScriptedMoviesHoldEveryFrameAtTheirRate) {
    if (!roadtest::heavyPartAsked()) GTEST_SKIP() << "set QUORIN_FULL_ROAD=1 to play the road and its heavy part";
    const auto& road = roadtest::theRoad();
    ASSERT_EQ(road.run().status, 0) << road.run().output;
    const auto& more = roadtest::theHeavyPart();
    ASSERT_EQ(more.run().status, 0) << more.run().output;
    std::vector<Movie> movies;
    for (const auto* part : {&road, &more}) {
        for (const auto& line : testsupport::outputLines(part->run().output)) {
            // A recording's own count: nothing lost on the way to its file.
            if (line.rfind("Recorded ", 0) == 0) {
                EXPECT_NE(line.find(", 0 dropped"), std::string::npos) << line;
            }
        }
        for (auto& movie : moviesOf(part->run().output)) movies.push_back(std::move(movie));
    }
    // The clip with a look, the slow motion, the time-lapse and the editor's export.
    ASSERT_GE(movies.size(), 4u);
    for (const auto& movie : movies) {
        SCOPED_TRACE(movie.name);
        ASSERT_GT(movie.rate, 0);
        EXPECT_NEAR(movie.frames, movie.seconds * movie.rate, 1.0)
            << movie.frames << " frames in " << movie.seconds << " s at " << movie.rate << " fps";
    }
}

// The console at its default level: the road's report, short enough to
// read, each line said once (the diagnostic stream would repeat its labels
// frame after frame).
TEST(RoadFrames, TheConsoleAtItsDefaultLevelIsAShortReport) {
    const auto& road = roadtest::theRoad();
    ASSERT_EQ(road.run().status, 0) << road.run().output;
    const auto lines = testsupport::outputLines(road.console());
    ASSERT_FALSE(lines.empty()) << "no console kept in " << road.folder();
    // Its report is there: each screenshot, and the files the road added.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Added to the library:"), 1);
    EXPECT_LT(lines.size(), 300u);
    std::map<std::string, int> seen;
    for (const auto& line : lines) ++seen[line];
    for (const auto& [line, times] : seen) EXPECT_EQ(times, 1) << line;
}

}  // namespace
