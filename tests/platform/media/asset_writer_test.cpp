#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/dispatch/queue.h"

#include "platform/media/asset.h"
#include "platform/media/asset_writer.h"
#include "platform/media/image_generator.h"
#include "platform/media/movie_fragments.h"
#include "platform/media/whole_fragments.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/hang_guard.h"

namespace {

using media::FileType;
using media::VideoCodec;
using media::WriterStatus;
using pix::MediaTime;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A recording written in fragments: a copy taken while it is written (what a
// crash would leave) is a movie readers open, holding all but the last
// fragments; finished, the file is whole, as a movie written in one go.
TEST(AssetWriter, AMovieWrittenInFragmentsReadsMidWayAndEndsWhole) {
    testsupport::TempFolder folder;
    const auto midWay = folder.path() / "mid-way.mov";
    ASSERT_EQ(mediatest::writeCutShort(folder.path() / "fragments.mov", midWay), WriterStatus::completed);
    auto cut = mediatest::ffprobe(midWay);
    ASSERT_EQ(cut.streams.size(), 1u) << "the copy taken mid-way is no movie";
    EXPECT_GE(cut.streamNumber(0, "nb_read_packets"), 30);  // a second at least
    EXPECT_LE(cut.streamNumber(0, "nb_read_packets"), 100);

    // With sound too, the finished file probes as the same movie written whole.
    mediatest::MovieRecipe recipe;
    recipe.frames = 120;
    recipe.fragmentInterval = 1;
    recipe.toneSeconds = 4;
    ASSERT_EQ(mediatest::writeMovie(folder.path() / "finished.mov", recipe), WriterStatus::completed);
    recipe.fragmentInterval = 0;
    ASSERT_EQ(mediatest::writeMovie(folder.path() / "whole.mov", recipe), WriterStatus::completed);
    auto finished = mediatest::ffprobe(folder.path() / "finished.mov");
    auto whole = mediatest::ffprobe(folder.path() / "whole.mov");
    ASSERT_EQ(finished.streams.size(), 2u);
    ASSERT_EQ(whole.streams.size(), 2u);
    EXPECT_EQ(finished.format.at("duration"), whole.format.at("duration"));
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* key : {"codec_name", "duration", "nb_frames", "nb_read_packets", "time_base", "start_time"})
            EXPECT_EQ(finished.stream(i, key), whole.stream(i, key)) << key << " of stream " << i;
    EXPECT_EQ(fileBytes(folder.path() / "finished.mov").find("moof"), std::string::npos) << "still in fragments";
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 4);
}

// A copy in fragments taken mid-way, rewritten whole: one index, no
// fragments, every sample kept as it was. What is no movie,
// or a target already there, is refused and nothing is written.
TEST(AssetWriter, AMovieCutShortIsRewrittenWhole) {
    testsupport::TempFolder folder;
    const auto midWay = folder.path() / "mid-way.mov";
    ASSERT_EQ(mediatest::writeCutShort(folder.path() / "fragments.mov", midWay), WriterStatus::completed);
    const auto whole = folder.path() / "whole.mov";
    auto failed = media::rewriteMovieWhole(midWay, whole);
    ASSERT_FALSE(failed) << failed->description();
    EXPECT_EQ(fileBytes(whole).find("moof"), std::string::npos) << "still in fragments";
    auto cut = mediatest::ffprobe(midWay), made = mediatest::ffprobe(whole);
    ASSERT_EQ(cut.streams.size(), 1u);
    ASSERT_EQ(made.streams.size(), 1u);
    EXPECT_GE(cut.streamNumber(0, "nb_read_packets"), 30);
    for (const char* key : {"codec_name", "nb_read_packets", "width", "height"})
        EXPECT_EQ(made.stream(0, key), cut.stream(0, key)) << key;
    EXPECT_NEAR(std::stod(made.format.at("duration")), std::stod(cut.format.at("duration")), 0.05);

    std::ofstream(folder.path() / "notes.mov") << "not a movie";
    auto refused = media::rewriteMovieWhole(folder.path() / "notes.mov", folder.path() / "notes-whole.mov");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, media::ErrorCode::notMediaFile);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "notes-whole.mov"));
    const auto before = fileBytes(whole);
    auto taken = media::rewriteMovieWhole(midWay, whole);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, media::ErrorCode::fileExists);
    EXPECT_EQ(fileBytes(whole), before);
}

// A recording whose storage fills up while it is written, or as its last
// frames and its index are written: what its whole fragments hold stays at
// its path, nothing is left beside it, and the file is a whole movie that
// our readers open: its fragment written only in part is cut off, and every
// picture it keeps decodes and goes into a movie written whole.
TEST(AssetWriter, ARecordingWhoseStorageFillsKeepsWhatItsFragmentsHold) {
    const struct {
        const char* name;
        int fullAfter;  // frames appended before the storage fills
        bool failsWhileWritten;
        int kept;  // pictures of the whole fragments written before
    } cases[] = {
        {"while it is written", 75, true, 45},
        {"as it is finished", 120, false, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const auto path = folder.path() / "recording.mov";
        const auto seen = mediatest::recordUntilStorageFills(path, c.fullAfter);
        if (c.failsWhileWritten) {
            EXPECT_EQ(seen.beforeFinishing, WriterStatus::failed) << "the storage filled before the end";
        }
        EXPECT_EQ(seen.finished, WriterStatus::failed);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
        const int pictures = mediatest::picturesIn(path);
        EXPECT_GE(pictures, c.kept);
        EXPECT_EQ(media::readableLength(path), std::filesystem::file_size(path)) << "a fragment written in part";

        auto movie = media::probeFile(path);
        ASSERT_FALSE(movie.error) << movie.error->description();
        ASSERT_EQ(movie.tracks.size(), 1u);
        EXPECT_EQ(movie.tracks[0]->sampleCount, pictures);
        EXPECT_NEAR(movie.duration.seconds(), pictures / 30.0, 1e-3);
        auto frames = media::AssetImageGenerator::make(media::Asset::make(path));
        frames->requestedTimeToleranceBefore = frames->requestedTimeToleranceAfter = MediaTime::zero();
        EXPECT_TRUE(frames->copyImage(MediaTime::make(pictures - 1, 30))) << "the last picture kept";
        const auto whole = folder.path() / "whole.mov";
        auto failed = media::rewriteMovieWhole(path, whole);
        ASSERT_FALSE(failed) << failed->description();
        EXPECT_EQ(mediatest::picturesIn(whole), pictures);
    }
}

// A movie in fragments that stops part-way through its last fragment (as
// older builds kept a recording whose storage filled): readers read it up
// to its last whole fragment, every picture there decodes, it is written
// whole with them all, its last one lasting as long as the others, and it
// can be cut back to there.
TEST(AssetWriter, AMovieEndingPartWayThroughAFragmentReadsUpToItsLastWholeOne) {
    testsupport::TempFolder folder;
    const auto twin = folder.path() / "twin.mov";
    ASSERT_EQ(mediatest::writeCutShort(folder.path() / "fragments.mov", twin), WriterStatus::completed);
    const auto last = mediatest::lastFragment(twin);
    ASSERT_GT(last.start, 0u);
    ASSERT_GT(last.bytes, last.indexBytes);
    const auto upToIt = folder.path() / "up-to-it.mov";
    std::filesystem::copy_file(twin, upToIt);
    std::filesystem::resize_file(upToIt, last.start);
    const int kept = mediatest::picturesIn(upToIt);
    ASSERT_GE(kept, 30);
    const struct {
        const char* name;
        std::uintmax_t into;  // bytes of the last fragment written
    } cases[] = {
        {"in its index's header", 3},
        {"in its index", last.indexBytes / 2},
        {"after its index", last.indexBytes},
        {"in its samples", last.indexBytes + (last.bytes - last.indexBytes) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.path() / ("part-" + std::to_string(c.into) + ".mov");
        std::filesystem::copy_file(twin, file);
        std::filesystem::resize_file(file, last.start + c.into);
        auto movie = media::probeFile(file);
        ASSERT_FALSE(movie.error) << movie.error->description();
        ASSERT_EQ(movie.tracks.size(), 1u);
        EXPECT_EQ(movie.tracks[0]->sampleCount, kept);
        auto frames = media::AssetImageGenerator::make(media::Asset::make(file));
        frames->requestedTimeToleranceBefore = frames->requestedTimeToleranceAfter = MediaTime::zero();
        for (int index : {0, kept - 1}) {
            auto picture = frames->copyImage(MediaTime::make(index, 30));
            ASSERT_TRUE(picture) << index;
            // Numbered by a grey level that wraps after frame 33.
            const int grey = std::uint8_t(20 + 7 * index);
            EXPECT_EQ(mediatest::frameNumber(**picture), int(std::lround((grey - 20) / 7.0))) << index;
        }
        const auto whole = folder.path() / ("whole-" + std::to_string(c.into) + ".mov");
        auto failed = media::rewriteMovieWhole(file, whole);
        ASSERT_FALSE(failed) << failed->description();
        EXPECT_EQ(mediatest::picturesIn(whole), kept);
        // Its last picture lasts as long as the others.
        EXPECT_NEAR(media::probeFile(whole).duration.seconds(), kept / 30.0, 1e-3);
        EXPECT_TRUE(media::cutToWholeFragments(file));
        EXPECT_EQ(std::filesystem::file_size(file), last.start);
    }
    // A whole movie in fragments, or one written whole, is left as it is.
    const auto size = std::filesystem::file_size(twin);
    EXPECT_EQ(media::readableLength(twin), size);
    EXPECT_TRUE(media::cutToWholeFragments(twin));
    EXPECT_EQ(std::filesystem::file_size(twin), size);
    const auto written = folder.path() / "fragments.mov";
    EXPECT_EQ(media::readableLength(written), std::filesystem::file_size(written));
}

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
        mediatest::MovieRecipe recipe;
        recipe.type = c.type;
        recipe.video = media::VideoSettings::make(c.codec, 64, 48);
        recipe.frames = 15;
        recipe.fps = 30;
        ASSERT_EQ(mediatest::writeMovie(path, recipe), WriterStatus::completed);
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

namespace {

using media::AssetWriter;
using media::AssetWriterInput;
using media::PixelBufferAdaptor;

struct WriterFixture {
    testsupport::TempFolder folder;
    std::shared_ptr<AssetWriter> writer;
    media::AssetWriterInputRef video;
    std::shared_ptr<PixelBufferAdaptor> adaptor;

    explicit WriterFixture(const char* name, FileType type = FileType::quickTimeMovie) {
        writer = *AssetWriter::make(folder.path() / name, type);
        video = AssetWriterInput::video(media::VideoSettings::make(VideoCodec::h264, 64, 48));
        writer->add(video);
        adaptor = PixelBufferAdaptor::make(video);
    }
    bool append(int number, MediaTime time) {
        while (!video->isReadyForMoreMediaData() && writer->status() == WriterStatus::writing)
            std::this_thread::yield();
        return adaptor->append(mediatest::numberedFrame(64, 48, number), time);
    }
    WriterStatus finish() {
        mediatest::waitFor([&](auto done) { writer->finishWriting(done); });
        return writer->status();
    }
    std::filesystem::path path() const { return writer->outputURL(); }
};

// A headless run settles between the steps of a script: the file a writer
// was told to finish is finished, and its completion has run, by then.
TEST(AssetWriter, SettlingWaitsForTheFileToBeFinished) {
    WriterFixture f("settled.mov");
    ASSERT_TRUE(f.writer->startWriting());
    f.writer->startSession(MediaTime::make(0, 30));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(f.append(i, MediaTime::make(i, 30)));
    std::atomic<bool> finished{false};
    f.writer->finishWriting([&] { finished = true; });
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    EXPECT_TRUE(finished) << "settled before the file was finished";
    EXPECT_EQ(f.writer->status(), WriterStatus::completed);
}

TEST(AssetWriter, SessionTimesPlaceSamplesOnTheMovieTimeline) {
    WriterFixture f("session.mov");
    auto sound = AssetWriterInput::audio(media::AudioSettings{});
    f.writer->add(sound);
    f.writer->setMetadata({media::makeMetadataItem(media::metadata::formatQuickTimeUserData, "title", "Holiday")});
    ASSERT_TRUE(f.writer->startWriting());
    EXPECT_FALSE(f.append(0, MediaTime::make(10, 1)));  // no session yet
    f.writer->startSession(MediaTime::make(100, 1));
    EXPECT_TRUE(f.append(0, MediaTime::make(99, 1)));  // accepted, but before the session: left out
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(f.append(i, MediaTime::make(3000 + i * 4, 30)));
    EXPECT_FALSE(f.append(21, MediaTime::make(3000 + 19 * 4, 30)));  // not after the previous picture
    // A second of sound starting half a second into the movie.
    pix::AudioSamples samples;
    samples.interleaved.assign(44100, 0.25f);
    pix::SampleTiming timing;
    timing.presentationTimeStamp = MediaTime::make(201, 2);
    EXPECT_TRUE(sound->append(pix::SampleBuffer::audio(samples, timing)));
    f.writer->endSession(MediaTime::make(105, 1));  // the last picture lasts until 5 s
    ASSERT_EQ(f.finish(), WriterStatus::completed);
    EXPECT_FALSE(f.append(30, MediaTime::make(106, 1)));  // a finished writer takes nothing

    auto probe = mediatest::ffprobe(f.path());
    EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "20");
    EXPECT_NEAR(std::stod(probe.firstOfType("video")->at("duration")), 5.0, 1e-6);
    EXPECT_NEAR(std::stod(probe.firstOfType("audio")->at("duration")), 1.5, 0.03);  // with the half second of silence
    auto asset = media::Asset::make(f.path());
    auto titles = media::metadataItems(asset->commonMetadata(), media::metadata::commonIdentifierTitle);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].stringValue, "Holiday");
}

TEST(AssetWriter, ReadinessCallbackFeedsAWholeMovieOnAQueue) {
    WriterFixture f("pulled.mp4", FileType::mpeg4);
    EXPECT_FALSE(f.adaptor->pixelBufferPool());  // none before writing starts
    ASSERT_TRUE(f.writer->startWriting());
    auto pool = f.adaptor->pixelBufferPool();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->attributes().width, 64);
    EXPECT_EQ(pool->attributes().format, pix::PixelFormat::bgra32);
    f.writer->startSession(MediaTime::zero());
    dispatch::Queue queue("media input");
    std::atomic<int> next{0};
    std::atomic<int> appendedWhileNotReady{0};
    mediatest::waitFor([&](auto done) {
        f.video->requestMediaDataWhenReady(queue, [&, done] {
            while (f.video->isReadyForMoreMediaData() && next < 40) {
                int i = next++;
                if (!f.adaptor->append(mediatest::numberedFrame(64, 48, i % 30), MediaTime::make(i, 30)))
                    ++appendedWhileNotReady;
            }
            if (next == 40) {
                f.video->markAsFinished();
                f.writer->finishWriting(done);
            }
        });
    });
    EXPECT_EQ(f.writer->status(), WriterStatus::completed);
    EXPECT_EQ(appendedWhileNotReady, 0);
    EXPECT_EQ(mediatest::ffprobe(f.path()).stream(0, "nb_read_packets"), "40");
}

TEST(AssetWriter, RefusalsAndFailures) {
    testsupport::TempFolder folder;
    auto existing = folder.path() / "there.mov";
    std::ofstream(existing) << "x";
    EXPECT_EQ(AssetWriter::make(existing, FileType::quickTimeMovie).error().code, media::ErrorCode::fileExists);
    EXPECT_EQ(AssetWriter::make(folder.path() / "no" / "x.mov", FileType::quickTimeMovie).error().code,
              media::ErrorCode::folderNotFound);

    // ProRes cannot go into MPEG-4: the writer does not take the input, and
    // settings forced through fail at the start.
    auto mp4 = *AssetWriter::make(folder.path() / "prores.mp4", FileType::mpeg4);
    auto prores = AssetWriterInput::video(media::VideoSettings::make(VideoCodec::proRes422, 64, 48));
    EXPECT_FALSE(mp4->canAdd(*prores));
    EXPECT_FALSE(media::recommendedVideoSettings(VideoCodec::proRes422, 64, 48, FileType::mpeg4));
    EXPECT_TRUE(media::recommendedVideoSettings(VideoCodec::proRes422, 64, 48, FileType::quickTimeMovie));
    EXPECT_EQ(media::availableVideoCodecs(FileType::mpeg4),
              (std::vector<VideoCodec>{VideoCodec::hevc, VideoCodec::h264, VideoCodec::jpeg}));
    EXPECT_TRUE(media::availableVideoCodecs(FileType::m4a).empty());

    // A cancelled writer removes its file and refuses samples.
    WriterFixture cancelled("cancelled.mov");
    ASSERT_TRUE(cancelled.writer->startWriting());
    cancelled.writer->startSession(MediaTime::zero());
    EXPECT_TRUE(cancelled.append(0, MediaTime::zero()));
    cancelled.writer->cancelWriting();
    EXPECT_EQ(cancelled.writer->status(), WriterStatus::cancelled);
    EXPECT_FALSE(cancelled.video->isReadyForMoreMediaData());
    EXPECT_FALSE(cancelled.append(1, MediaTime::make(1, 30)));
    cancelled.finish();
    EXPECT_FALSE(std::filesystem::exists(cancelled.path()));

    // A sound input that never gets sound (time-lapse) leaves a movie of pictures only.
    WriterFixture silent("silent.mov");
    silent.writer->add(AssetWriterInput::audio(media::AudioSettings{}));
    ASSERT_TRUE(silent.writer->startWriting());
    silent.writer->startSession(MediaTime::zero());
    for (int i = 0; i < 3; ++i) silent.append(i, MediaTime::make(i, 30));
    ASSERT_EQ(silent.finish(), WriterStatus::completed);
    auto probe = mediatest::ffprobe(silent.path());
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.stream(0, "codec_type"), "video");

    // Finishing without any sample fails and leaves no file.
    WriterFixture empty("empty.mov");
    ASSERT_TRUE(empty.writer->startWriting());
    empty.writer->startSession(MediaTime::zero());
    EXPECT_EQ(empty.finish(), WriterStatus::failed);
    EXPECT_TRUE(empty.writer->error());
    EXPECT_FALSE(std::filesystem::exists(empty.path()));
    EXPECT_FALSE(empty.append(0, MediaTime::zero()));
}

}  // namespace
