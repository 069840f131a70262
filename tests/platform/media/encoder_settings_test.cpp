#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/media/asset_reader.h"
#include "platform/media/export_session.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"
#include "tests/support/temp_folder.h"

#include <sched.h>

namespace {

using media::ExportStatus;
using media::FileType;

// The options H.264's encoder wrote into the movie it made (its settings
// message in the first picture: "key=value" words after "options: ").
std::map<std::string, std::string> encoderOptions(const std::filesystem::path& movie) {
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::map<std::string, std::string> options;
    const auto message = bytes.find("x264 - core");
    if (message == std::string::npos) return options;
    const auto start = bytes.find("options: ", message);
    const auto end = bytes.find('\0', message);
    if (start == std::string::npos || start > end) return options;
    std::istringstream words(bytes.substr(start + 9, end - start - 9));
    for (std::string word; words >> word;)
        if (auto at = word.find('='); at != std::string::npos) options[word.substr(0, at)] = word.substr(at + 1);
    return options;
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

class EncoderSettings : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        // Tall enough that the encoder's own thread count is not cut down
        // for its few rows.
        mediatest::MovieRecipe recipe;
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 1280, 720);
        recipe.frames = 12;
        recipe.frame = mediatest::noiseFrame;
        clip = folder->path() / "clip.mov";
        ASSERT_EQ(mediatest::writeMovie(clip, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }

    static std::filesystem::path exported(const std::string& preset, const std::string& name,
                                          const media::VideoCompositionRef& composition = nullptr) {
        auto session = media::ExportSession::make(media::Asset::make(clip), preset);
        session->setOutputURL(folder->path() / name);
        session->setOutputFileType(FileType::quickTimeMovie);
        if (composition) session->setVideoComposition(composition);
        mediatest::waitFor([&](auto done) { session->exportAsynchronously(done); });
        EXPECT_EQ(session->status(), ExportStatus::completed) << name;
        return folder->path() / name;
    }

    static testsupport::TempFolder* folder;
    static std::filesystem::path clip;
};
testsupport::TempFolder* EncoderSettings::folder = nullptr;
std::filesystem::path EncoderSettings::clip;

// An export is work the user waits for: its encoder takes every core the
// process may use. A write beside live work (a movie written not in real
// time) leaves room for it, on two; a live recording takes every core to
// keep up, at the fastest preset. Each quality maps to its preset (medium for the highest quality:
// slow's pictures are no better for three times the work) and rate factor.
TEST_F(EncoderSettings, EachWriteTakesTheCoresAndRateOfItsWork) {
    const int cores = usableCores();
    struct Case {
        const char* name;
        std::filesystem::path movie;
        bool everyCore;
        const char* crf;
        const char* subme;  // how hard the preset searches: 7 medium, 6 fast, 0 ultrafast
    };
    auto written = [](const std::string& name, bool live) {
        mediatest::MovieRecipe recipe;
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 1280, 720);
        recipe.frames = 6;
        recipe.live = live;
        EXPECT_EQ(mediatest::writeMovie(folder->path() / name, recipe), media::WriterStatus::completed) << name;
        return folder->path() / name;
    };
    const Case cases[] = {
        {"highest-quality export", exported(media::export_preset::highestQuality, "highest.mov"), true, "15.0", "7"},
        {"1280x720 export", exported(media::export_preset::preset1280x720, "hd.mov"), true, "19.0", "6"},
        {"write beside live work", written("beside.mov", false), false, "22.0", "6"},
        {"live recording", written("live.mov", true), true, "22.0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto options = encoderOptions(c.movie);
        ASSERT_TRUE(options.count("threads")) << "no encoder settings in " << c.movie;
        const int threads = std::stoi(options.at("threads"));
        if (c.everyCore) {
            // The encoder's own count for the cores: at least one a core.
            EXPECT_GE(threads, cores);
            if (cores > 2) {
                EXPECT_GT(threads, 2);
            }
        } else {
            EXPECT_EQ(threads, 2);
        }
        EXPECT_EQ(options.count("crf") ? options.at("crf") : "", c.crf);
        EXPECT_EQ(options.count("subme") ? options.at("subme") : "", c.subme);
    }
    const auto rate = media::exportEncoderRate(media::export_preset::highestQuality);
    ASSERT_TRUE(rate);
    EXPECT_STREQ(rate->preset, "medium");
    EXPECT_EQ(rate->crf, 15);
    EXPECT_FALSE(media::exportEncoderRate(media::export_preset::passthrough));
}

// The composition gets the next pictures while earlier ones wait for their
// answers, as a filter over neighbouring frames needs: here each answer
// waits until a second request is in, and answers come back newest first.
// The movie still holds every picture once, in order, as answered.
TEST_F(EncoderSettings, AnExportAsksForPicturesAheadAndKeepsTheirOrder) {
    dispatch::ManualClock clock;
    std::mutex mutex;
    std::vector<std::shared_ptr<media::VideoCompositionRequest>> open;
    int asked = 0;
    std::size_t mostOpen = 0;
    auto composition = media::VideoComposition::make(*media::Asset::make(clip), [&](auto request) {
        std::lock_guard lock(mutex);
        open.push_back(request);
        ++asked;
        mostOpen = std::max(mostOpen, open.size());
    });
    auto session = media::ExportSession::make(media::Asset::make(clip), media::export_preset::preset640x480);
    session->setOutputURL(folder->path() / "ahead.mov");
    session->setOutputFileType(FileType::quickTimeMovie);
    session->setVideoComposition(composition);
    std::atomic<bool> done{false};
    session->exportAsynchronously([&] { done = true; });
    ASSERT_TRUE(testsupport::stepUntil([&] { return done.load(); }, [&] {
        clock.advance(0.01);
        std::lock_guard lock(mutex);
        if (open.size() < 2 && asked < 12) return;
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            const int number = static_cast<int>(std::lround((*it)->compositionTime().seconds() * 30));
            const auto size = (*it)->renderSize();
            (*it)->finish(mediatest::numberedFrame(static_cast<int>(size.width), static_cast<int>(size.height), number));
        }
        open.clear();
    }));
    ASSERT_EQ(session->status(), ExportStatus::completed);
    EXPECT_EQ(asked, 12);
    EXPECT_GT(mostOpen, 1u);
    auto movie = media::Asset::make(folder->path() / "ahead.mov");
    auto reader = *media::AssetReader::make(movie);
    auto output = media::AssetReaderTrackOutput::video(movie->firstTrack(pix::MediaType::video));
    reader->add(output);
    reader->startReading();
    std::vector<int> numbers;
    while (auto sample = output->copyNextSampleBuffer()) numbers.push_back(mediatest::frameNumber(*sample->imageBuffer()));
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
