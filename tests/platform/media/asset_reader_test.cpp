/*
 * Writes one short portrait movie with a tone, then reads it back at several levels: asset
 * properties and metadata, decoded pictures, converted sound, and ranges read out of order. The
 * movie is made once for the suite and the tests leave it unchanged, so they may run in any order;
 * damaged variants are cut from copies. Reading follows one path: make a reader from an asset, add
 * a track output, start, pull samples until none is left, then check the reader's status. Bad
 * files must give the same error code whichever class opens them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <thread>

#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"
#include "platform/media/audio_player.h"
#include "platform/media/export_session.h"
#include "platform/media/image_generator.h"
#include "platform/media/player.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using media::Asset;
using media::AssetReader;
using media::AssetReaderTrackOutput;
using media::ErrorCode;
using media::MediaType;
using pix::MediaTime;

class AssetFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by pointer so that the folder is created and destroyed with the suite, not during
        // the program's static initialization and exit.
        folder = new testsupport::TempFolder;
        mediatest::MovieRecipe recipe;
        // Pictures are told apart by a grey level of 20 + 7n, which fits a byte up to n = 33. With
        // 30 frames the highest is 20 + 7 * 29 = 223, so each number is unambiguous.
        recipe.frames = 30;
        recipe.toneSeconds = 1.0;
        recipe.transform = media::AffineTransform::rotation(M_PI / 2);
        movie = folder->path() / "portrait.mov";
        ASSERT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }
    static testsupport::TempFolder* folder;
    static std::filesystem::path movie;
};
testsupport::TempFolder* AssetFiles::folder = nullptr;
std::filesystem::path AssetFiles::movie;

TEST_F(AssetFiles, TracksTimingAndTransformOfAWrittenMovie) {
    auto asset = Asset::make(movie);
    // Making the asset does not load its tracks; the status stays unknown until the load below is
    // asked for and its completion has run.
    EXPECT_EQ(asset->statusOfValue(media::asset_key::tracks), media::LoadStatus::unknown);
    mediatest::waitFor([&](auto done) { asset->loadValuesAsynchronously({"duration", "tracks"}, done); });
    EXPECT_EQ(asset->statusOfValue(media::asset_key::duration), media::LoadStatus::loaded);

    EXPECT_EQ(asset->duration().timescale, 600);  // the video track's scale
    // 600 units at 600 per second is one second, so each of the 30 pictures lasts 20 units.
    EXPECT_EQ(asset->duration().value, 600);
    auto video = asset->firstTrack(MediaType::video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->naturalSize, (media::Size{64, 48}));
    EXPECT_EQ(video->preferredTransform, media::AffineTransform::rotation(M_PI / 2));
    EXPECT_NEAR(video->preferredTransform.rotationDegrees(), 90, 1e-9);
    EXPECT_FLOAT_EQ(video->nominalFrameRate, 30);
    EXPECT_GT(video->estimatedDataRate, 0);
    EXPECT_EQ(video->sampleCount, 30);
    // Key pictures 200 units apart, at 20 units a picture, fall on pictures 0, 10 and 20.
    EXPECT_EQ(video->syncSampleTimes,
              (std::vector<MediaTime>{MediaTime::make(0, 600), MediaTime::make(200, 600), MediaTime::make(400, 600)}));
    auto audio = asset->firstTrack(MediaType::audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channelCount, 1);
    // AAC stores sound in packets of 1024 samples, about 23 ms at 44100 Hz, so the track's length
    // can differ from the tone's by a packet; 0.03 s allows for one.
    EXPECT_NEAR(audio->timeRange.duration.seconds(), 1.0, 0.03);

    // The writer's name is the one item: user data of a QuickTime movie, common key "software".
    EXPECT_EQ(asset->availableMetadataFormats(), std::vector<std::string>{media::metadata::formatQuickTimeUserData});
    EXPECT_TRUE(media::metadataItems(asset->commonMetadata(), media::metadata::commonIdentifierTitle).empty());
    EXPECT_EQ(media::metadataItems(asset->commonMetadata(), "common/software").size(), 1u);
}

TEST_F(AssetFiles, BadFilesFailToLoadWithAnError) {
    auto truncated = folder->path() / "truncated.mov";
    auto fastStart = folder->path() / "faststart.mp4";
    {
        // The inner scope releases the writer and its input before the finished file is copied and
        // cut.
        auto writer = media::AssetWriter::make(fastStart, media::FileType::mpeg4);
        auto input = media::AssetWriterInput::video(media::VideoSettings::make(media::VideoCodec::h264, 64, 48));
        (*writer)->add(input);
        (*writer)->setShouldOptimizeForNetworkUse(true);
        ASSERT_TRUE((*writer)->startWriting());
        (*writer)->startSession(MediaTime::zero());
        auto adaptor = media::PixelBufferAdaptor::make(input);
        for (int i = 0; i < 10; ++i) {
            while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
            adaptor->append(mediatest::numberedFrame(64, 48, i), MediaTime::make(i, 30));
        }
        mediatest::waitFor([&](auto done) { (*writer)->finishWriting(done); });
    }
    // Keeps the first two thirds of a copy. The same cut damages the two layouts differently: with
    // the index at the end the index is lost, while with the index in front it survives but points
    // at samples that are gone. The source stays intact for the check at the end of the test.
    auto cut = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::copy_file(from, to);
        std::filesystem::resize_file(to, std::filesystem::file_size(from) * 2 / 3);
    };
    cut(movie, truncated);
    auto fastStartCut = folder->path() / "faststart_cut.mp4";
    cut(fastStart, fastStartCut);
    auto text = folder->path() / "notes.mov";
    // The unnamed stream closes at the end of this statement, so the text is on disk before an
    // asset opens it.
    std::ofstream(text) << "not a movie at all";

    struct Case {
        std::filesystem::path path;
        ErrorCode code;
    } cases[] = {
        {folder->path() / "missing.mov", ErrorCode::fileNotFound},
        {text, ErrorCode::notMediaFile},
        {truncated, ErrorCode::damagedFile},     // the index at the end is cut off
        {fastStartCut, ErrorCode::damagedFile},  // the index promises samples past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        auto asset = Asset::make(c.path);
        mediatest::waitFor([&](auto done) { asset->loadValuesAsynchronously({"tracks"}, done); });
        media::Error error;
        EXPECT_EQ(asset->statusOfValue(media::asset_key::tracks, &error), media::LoadStatus::failed);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.description().empty());
        EXPECT_TRUE(asset->tracks().empty());
        // Every way in reports the same failure.
        auto reader = AssetReader::make(asset);
        ASSERT_FALSE(reader);
        EXPECT_EQ(reader.error().code, c.code);
        auto picture = media::AssetImageGenerator::make(asset)->copyImage(MediaTime::zero());
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.error().code, c.code);
        EXPECT_EQ(media::AudioPlayer::make(c.path).error().code, c.code);
        // The asset has already failed to load, so the item is expected to be failed at once, with
        // no wait.
        auto item = media::PlayerItem::make(asset);
        EXPECT_EQ(item->status(), media::PlayerItemStatus::failed);
        EXPECT_EQ(item->error()->code, c.code);
        auto session = media::ExportSession::make(asset, media::export_preset::passthrough);
        session->setOutputURL(folder->path() / "out.mov");
        session->setOutputFileType(media::FileType::quickTimeMovie);
        mediatest::waitFor([&](auto done) { session->exportAsynchronously(done); });
        EXPECT_EQ(session->status(), media::ExportStatus::failed);
        EXPECT_EQ(session->error()->code, c.code);
    }
    EXPECT_FALSE(Asset::make(fastStart)->error());  // uncut, the same file loads
}

// Pulls samples until the output returns null. Null alone doesn't tell a finished read from a
// failed one, or from a random-access output that has used up its present ranges, so callers check
// the reader's status afterwards.
std::vector<pix::SampleBufferRef> readAll(const media::AssetReaderTrackOutputRef& output) {
    std::vector<pix::SampleBufferRef> samples;
    while (auto s = output->copyNextSampleBuffer()) samples.push_back(s);
    return samples;
}

TEST_F(AssetFiles, ReaderDecodesPicturesInFormatAndRange) {
    struct Case {
        pix::PixelFormat format;
        MediaTime start, duration;
        // The range's end is exclusive. In the last row 0.5 s is picture 15 and 0.75 s falls at
        // 22.5, so pictures 15 to 22 start inside it, which makes 8.
        int first, count;
    } cases[] = {
        {pix::PixelFormat::bgra32, MediaTime::zero(), MediaTime::make(1, 1), 0, 30},
        {pix::PixelFormat::yuv420Full, MediaTime::zero(), MediaTime::make(1, 1), 0, 30},
        {pix::PixelFormat::bgra32, MediaTime::make(1, 2), MediaTime::make(1, 4), 15, 8},  // 0.5 s to 0.75 s
    };
    auto asset = Asset::make(movie);
    for (const auto& c : cases) {
        SCOPED_TRACE(pix::formatName(c.format) + " from " + c.start.text());
        // Each row takes a new reader, since the output and the time range are set before reading
        // starts; the loaded asset is shared.
        auto reader = *AssetReader::make(asset);
        auto output = AssetReaderTrackOutput::video(asset->firstTrack(MediaType::video), {c.format});
        ASSERT_TRUE(reader->add(output));
        reader->setTimeRange({c.start, c.duration});
        ASSERT_TRUE(reader->startReading());
        auto samples = readAll(output);
        EXPECT_EQ(reader->status(), media::ReaderStatus::completed);
        ASSERT_EQ(static_cast<int>(samples.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            const auto& image = *samples[i]->imageBuffer();
            EXPECT_EQ(image.format(), c.format);
            EXPECT_EQ(image.width(), 64);
            // Times stay on the movie's timeline rather than starting again at the range: the last
            // row's first picture is stamped 15/30.
            EXPECT_EQ(samples[i]->presentationTimeStamp(), MediaTime::make(c.first + i, 30));
            if (c.format == pix::PixelFormat::bgra32) {
                EXPECT_EQ(mediatest::frameNumber(image), c.first + i);
            }
        }
    }
}

TEST_F(AssetFiles, ReaderConvertsSoundToTheAskedRate) {
    auto asset = Asset::make(movie);
    for (double rate : {44100.0, 48000.0}) {
        // The first case keeps the track's own rate and single channel; the second asks for
        // resampling and a second channel together.
        const int chans = rate == 44100 ? 1 : 2;
        auto reader = *AssetReader::make(asset);
        auto output = AssetReaderTrackOutput::audio(asset->firstTrack(MediaType::audio), {rate, chans});
        ASSERT_TRUE(reader->add(output));
        ASSERT_TRUE(reader->startReading());
        // Counts frames, not single values: a second at 48000 Hz in two channels is 48000 frames
        // but 96000 interleaved floats.
        long frames = 0;
        double peak = 0;
        for (const auto& s : readAll(output)) {
            EXPECT_EQ(s->audioSamples()->sampleRate, rate);
            EXPECT_EQ(s->audioSamples()->channelCount, chans);
            frames += s->audioSamples()->frameCount();
            if (s->presentationTimeStamp().seconds() < 0.8)  // AAC rings where the tone stops
                for (float v : s->audioSamples()->interleaved) peak = std::max(peak, double(std::fabs(v)));
        }
        // Three percent is 1323 frames at 44100 Hz, a little more than one AAC packet of 1024.
        EXPECT_NEAR(frames, rate, rate * 0.03);
        EXPECT_NEAR(peak, 0.5, 0.05);  // the written tone's amplitude
        EXPECT_EQ(reader->status(), media::ReaderStatus::completed);
    }
}

TEST_F(AssetFiles, RandomAccessOutputReadsNewRangesUntilFinal) {
    auto asset = Asset::make(movie);
    auto reader = *AssetReader::make(asset);
    auto output = AssetReaderTrackOutput::video(asset->firstTrack(MediaType::video));
    output->setSupportsRandomAccess(true);
    ASSERT_TRUE(reader->add(output));
    // This limits the first pass to pictures 0 to 9. The ranges given later start at 20/30,
    // outside it, and are still read.
    reader->setTimeRange({MediaTime::zero(), MediaTime::make(10, 30)});
    ASSERT_TRUE(reader->startReading());
    // New ranges are refused until the present ones have been read to the end, that is, until the
    // output has returned null.
    EXPECT_FALSE(
        output->resetForReadingTimeRanges({{MediaTime::make(20, 30), MediaTime::make(5, 30)}}));  // not read yet
    EXPECT_EQ(readAll(output).size(), 10u);
    EXPECT_EQ(reader->status(), media::ReaderStatus::reading);  // more ranges may come

    ASSERT_TRUE(output->resetForReadingTimeRanges({{MediaTime::make(20, 30), MediaTime::make(5, 30)}}));
    auto again = readAll(output);
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(mediatest::frameNumber(*again.front()->imageBuffer()), 20);
    // Gives up further ranges. With the last ones already drained, this alone moves the reader
    // from reading to completed, and later resets are refused.
    output->markConfigurationAsFinal();
    EXPECT_EQ(reader->status(), media::ReaderStatus::completed);
    EXPECT_FALSE(output->resetForReadingTimeRanges({{MediaTime::zero(), MediaTime::make(1, 30)}}));
}

}  // namespace
