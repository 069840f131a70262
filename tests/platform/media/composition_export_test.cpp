/*
 * Runs clips with numbered pictures through compositions and export sessions, then checks the
 * result by reading pictures back and by probing the written file. The fixture writes the source
 * movies once into a shared temporary folder; each test builds an asset or composition from them,
 * exports to its own file name there and looks at status, error and content. A picture's number
 * survives decoding, so order, cuts and timing can be checked picture by picture. Exports are
 * asynchronous: output path, file type and options are set before the start, and results are read
 * only after the completion has run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <future>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/media/asset_reader.h"
#include "platform/media/composition.h"
#include "platform/media/export_session.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/media/soundless_track_movie.h"
#include "tests/support/temp_folder.h"
#include "tests/support/hang_guard.h"

namespace {

using media::Asset;
using media::ExportSession;
using media::ExportStatus;
using media::FileType;
using media::MediaType;
using media::MutableComposition;
using pix::MediaTime;

// Holds what the tests share: the source clips, which they read but must not change, and helpers
// to export and to decode. A test that needs a damaged or altered movie makes its own copy under
// another name.
class Compositions : public testing::Test {
protected:
    // One recipe is changed step by step, so a setting carries over to the next clip unless it is
    // assigned again. A has 30 pictures in 1 s and a tone of the same length; B has 15 pictures
    // and half a second of tone.
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        mediatest::MovieRecipe recipe;
        recipe.toneSeconds = 1.0;
        clipA = folder->path() / "a.mov";
        ASSERT_EQ(mediatest::writeMovie(clipA, recipe), media::WriterStatus::completed);
        recipe.frames = 15;
        recipe.toneSeconds = 0.5;
        clipB = folder->path() / "b.mov";
        ASSERT_EQ(mediatest::writeMovie(clipB, recipe), media::WriterStatus::completed);
        recipe.frames = 10;
        recipe.toneSeconds = 0;
        // Stored 64 wide and 48 high with a quarter turn as its transform, so the upright picture
        // is 48 by 64. The tests that use it can tell by the size whether the turn was applied.
        recipe.video = media::VideoSettings::make(media::VideoCodec::h264, 64, 48);
        recipe.transform = media::AffineTransform::rotation(M_PI / 2);
        portrait = folder->path() / "portrait.mov";
        ASSERT_EQ(mediatest::writeMovie(portrait, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }

    // Exports and waits; the session's status after the completion ran.
    static ExportStatus exportTo(const std::shared_ptr<ExportSession>& session, const std::filesystem::path& path,
                                 FileType type) {
        // The completion runs for a failed export too, so this returns failed rather than waiting
        // on. Path and type have to be in place before the export starts.
        session->setOutputURL(path);
        session->setOutputFileType(type);
        mediatest::waitFor([&](auto done) { session->exportAsynchronously(done); });
        return session->status();
    }
    // The folder is shared by the suite and an export onto an existing file fails, so a name may
    // serve for one output only.
    std::filesystem::path out(const std::string& name) const { return folder->path() / name; }

    // Decodes the first video track in reading order, from a file or straight from a composition,
    // which needs no export first. The asset must have a video track. Reading ends at the first
    // null buffer, so callers check the count or that something came back.
    static std::vector<pix::SampleBufferRef> pictures(const media::AssetRef& asset) {
        auto reader = *media::AssetReader::make(asset);
        auto output = media::AssetReaderTrackOutput::video(asset->firstTrack(MediaType::video));
        // The output has to be attached before reading starts, and samples can be pulled only
        // after that.
        reader->add(output);
        reader->startReading();
        std::vector<pix::SampleBufferRef> all;
        while (auto s = output->copyNextSampleBuffer()) all.push_back(s);
        return all;
    }

    // A pointer, so that the folder lives from suite setup to suite teardown and not until the
    // static objects are destroyed at exit.
    static testsupport::TempFolder* folder;
    static std::filesystem::path clipA, clipB, portrait;
};
testsupport::TempFolder* Compositions::folder = nullptr;
std::filesystem::path Compositions::clipA, Compositions::clipB, Compositions::portrait;

// A headless run settles between the steps of a script: an export started
// has ended, and its completion has run, by then.
TEST_F(Compositions, SettlingWaitsForAnExportToEnd) {
    auto session = ExportSession::make(Asset::make(clipA), media::export_preset::highestQuality);
    session->setOutputURL(out("settled.mov"));
    session->setOutputFileType(FileType::quickTimeMovie);
    // Atomic because the completion may run on another thread than the test. It is captured by
    // reference, so it has to outlive the export.
    std::atomic<bool> done{false};
    session->exportAsynchronously([&] { done = true; });
    EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
    EXPECT_TRUE(done) << "settled before the export ended";
    EXPECT_EQ(session->status(), ExportStatus::completed);
}

TEST_F(Compositions, ScalingARangeDoublesTheClipPicturesAndSound) {
    auto a = Asset::make(clipA);
    auto composition = MutableComposition::make();
    // The edit calls return an error when they fail and nothing when they succeed, hence
    // ASSERT_FALSE for success. Inserting from a whole asset brings in both its picture and its
    // sound, which gives the two tracks checked next.
    ASSERT_FALSE(composition->insertTimeRange({MediaTime::zero(), a->duration()}, *a, MediaTime::zero()));
    ASSERT_EQ(composition->tracks().size(), 2u);
    EXPECT_EQ(composition->duration(), a->duration());

    // The second argument is the new length of the range, not a factor: 1 s becomes 2 s.
    composition->scaleTimeRange({MediaTime::zero(), a->duration()}, multiply(a->duration(), 2));
    EXPECT_EQ(composition->duration(), multiply(a->duration(), 2));
    for (const auto& track : composition->tracks()) EXPECT_NEAR(track->timeRange.duration.seconds(), 2.0, 0.03);
    // The stretched pictures play at half the clip's rate.
    EXPECT_NEAR(composition->tracks(MediaType::video).front()->nominalFrameRate,
                a->tracks(MediaType::video).front()->nominalFrameRate / 2, 0.01);

    // Read back: each picture shows twice as long.
    auto frames = pictures(composition);
    // Stretching adds no pictures: the 30 of the clip stay 30 and each lasts longer.
    ASSERT_EQ(frames.size(), 30u);
    // Picture 10 started at 10/30 s in the clip; at half speed it starts at 20/30 s and lasts 2/30
    // s instead of 1/30 s.
    EXPECT_EQ(frames[10]->presentationTimeStamp(), MediaTime::make(20, 30));
    EXPECT_EQ(frames[10]->duration(), MediaTime::make(2, 30));
    EXPECT_EQ(mediatest::frameNumber(*frames[10]->imageBuffer()), 10);

    auto path = out("slow.mov");
    ASSERT_EQ(exportTo(ExportSession::make(composition, media::export_preset::highestQuality), path,
                       FileType::quickTimeMovie),
              ExportStatus::completed);
    auto probe = mediatest::ffprobe(path);
    ASSERT_TRUE(probe.firstOfType("video") && probe.firstOfType("audio"));
    EXPECT_NEAR(std::stod(probe.firstOfType("video")->at("duration")), 2.0, 1e-6);
    // The export keeps the stretched timing as it is: 30 packets of 2/30 s make the 2 s, with no
    // picture repeated to fill the gaps.
    EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "30");
    EXPECT_NEAR(std::stod(probe.firstOfType("audio")->at("duration")), 2.0, 0.05);
}

// A movie whose sound track never got a sample: the track covers
// no time, so inserting the movie's length of it fails rather than leaving
// a silent stretch that claims to be sound; the picture still goes in.
TEST_F(Compositions, ASoundTrackWithoutSamplesCoversNoTimeAndCannotBeInserted) {
    auto path = out("soundless.mov");
    ASSERT_TRUE(mediatest::copyWithEmptySoundTrack(clipA, path));
    auto movie = Asset::make(path);
    auto sound = movie->tracks(MediaType::audio);
    auto picture = movie->tracks(MediaType::video);
    // The copy still lists a sound track, so the failure below comes from the track's empty time
    // and not from a missing track.
    ASSERT_EQ(sound.size(), 1u);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(sound.front()->timeRange.duration, MediaTime::zero());
    EXPECT_NEAR(movie->duration().seconds(), 1.0, 0.01);

    const media::MediaTimeRange whole{MediaTime::zero(), movie->duration()};
    auto composition = MutableComposition::make();
    // A returned error is the expected result here. The range is the movie's length, about 1 s,
    // while the track covers zero.
    EXPECT_TRUE(composition->addMutableTrack(MediaType::audio)->insertTimeRange(whole, *sound.front(), MediaTime::zero()));
    EXPECT_FALSE(
        composition->addMutableTrack(MediaType::video)->insertTimeRange(whole, *picture.front(), MediaTime::zero()));
    // The composition is as long as its picture alone; the refused sound added nothing to it.
    EXPECT_EQ(composition->duration(), movie->duration());
}

TEST_F(Compositions, EditsMoveWhatFollows) {
    auto a = Asset::make(clipA), b = Asset::make(clipB);
    auto composition = MutableComposition::make();
    auto video = composition->addMutableTrack(MediaType::video);
    auto aVideo = a->firstTrack(MediaType::video), bVideo = b->firstTrack(MediaType::video);
    ASSERT_FALSE(video->insertTimeRange({MediaTime::zero(), aVideo->timeRange.duration}, *aVideo, MediaTime::zero()));
    // B's first third of a second goes in at 0.5 s, pushing A's second half back.
    ASSERT_FALSE(video->insertTimeRange({MediaTime::zero(), MediaTime::make(10, 30)}, *bVideo, MediaTime::make(1, 2)));
    EXPECT_EQ(video->timeRange().duration, MediaTime::make(40, 30));
    // Removing closes the gap and inserting empty time opens one: 40 - 5 + 1 = 36 thirtieths of a
    // second.
    video->removeTimeRange({MediaTime::zero(), MediaTime::make(5, 30)});
    video->insertEmptyTimeRange({MediaTime::zero(), MediaTime::make(1, 30)});
    EXPECT_EQ(composition->duration(), MediaTime::make(36, 30));

    auto frames = pictures(composition);
    // One fewer than the 36 slots, because empty time yields no picture.
    ASSERT_EQ(frames.size(), 35u);
    std::vector<int> numbers;
    for (const auto& f : frames) numbers.push_back(mediatest::frameNumber(*f->imageBuffer()));
    EXPECT_EQ(frames.front()->presentationTimeStamp(), MediaTime::make(1, 30));  // after the empty time
    // With A's first five pictures removed, 5 to 14 are left before the insert, ten in all, so B's
    // picture 0 lands at index 10.
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.begin() + 12),
              (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));
    EXPECT_EQ(numbers[20], 15);  // A again after B's ten pictures

    video->setPreferredTransform(media::AffineTransform::rotation(M_PI));
    // The change made through the mutable track has to show when the track is looked up again
    // through the composition.
    EXPECT_EQ(composition->firstTrack(MediaType::video)->preferredTransform, media::AffineTransform::rotation(M_PI));

    EXPECT_TRUE(video->insertTimeRange({MediaTime::zero(), MediaTime::make(1, 1)}, *a->firstTrack(MediaType::audio),
                                       MediaTime::zero()));  // sound into a video track
    // The range starts at 5 s in a clip 1 s long, so there is nothing to insert and an error comes
    // back.
    EXPECT_TRUE(video->insertTimeRange({MediaTime::make(5, 1), MediaTime::make(1, 1)}, *aVideo, MediaTime::zero()));
}

TEST_F(Compositions, PassthroughOfJoinedClipsKeepsTheSourceStreams) {
    auto a = Asset::make(clipA), b = Asset::make(clipB);
    auto composition = MutableComposition::make();
    ASSERT_FALSE(composition->insertTimeRange({MediaTime::zero(), a->duration()}, *a, MediaTime::zero()));
    // Inserted at A's end, so B is appended and no time is left between the clips.
    ASSERT_FALSE(composition->insertTimeRange({MediaTime::zero(), b->duration()}, *b, a->duration()));
    auto session = ExportSession::make(composition, media::export_preset::passthrough);
    auto path = out("joined.m4v");
    // The message is evaluated only when the check fails, so error() is not dereferenced after a
    // completed export.
    ASSERT_EQ(exportTo(session, path, FileType::m4v), ExportStatus::completed) << session->error()->description();
    EXPECT_FLOAT_EQ(session->progress(), 1.0f);

    auto probe = mediatest::ffprobe(path);
    auto source = mediatest::ffprobe(clipA);
    EXPECT_EQ(probe.format.at("TAG:major_brand"), "M4V ");
    ASSERT_EQ(probe.streams.size(), 2u);
    // Passthrough copies samples without encoding them again, so codec, profile and format must
    // equal those of the source clip.
    for (const char* key : {"codec_name", "profile", "width", "height"})
        EXPECT_EQ(probe.firstOfType("video")->at(key), source.firstOfType("video")->at(key)) << key;
    for (const char* key : {"codec_name", "profile", "sample_rate", "channels"})
        EXPECT_EQ(probe.firstOfType("audio")->at(key), source.firstOfType("audio")->at(key)) << key;
    // 30 pictures of A and 15 of B, 1.5 s at 30 a second.
    EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "45");
    EXPECT_NEAR(std::stod(probe.format.at("duration")), 1.5, 0.03);
}

TEST_F(Compositions, ExportFailuresComeBackAsStatusAndError) {
    auto existing = out("existing.mp4");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the export meets the file.
    std::ofstream(existing) << "keep me";
    auto truncated = out("cut.mov");
    std::filesystem::copy_file(clipA, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(clipA) / 2);

    // Each case pairs one thing that is wrong with the error code it must give.
    struct Case {
        const char* name;
        std::filesystem::path source, output;
        FileType type;
        const char* preset;
        media::ErrorCode code;
    } cases[] = {
        {"existing output", clipA, existing, FileType::mpeg4, media::export_preset::passthrough,
         media::ErrorCode::fileExists},
        {"truncated source", truncated, out("x1.mov"), FileType::quickTimeMovie, media::export_preset::highestQuality,
         media::ErrorCode::damagedFile},
        {"missing source", out("none.mov"), out("x2.mov"), FileType::quickTimeMovie, media::export_preset::passthrough,
         media::ErrorCode::fileNotFound},
        {"sound preset into a movie", clipA, out("x3.mov"), FileType::quickTimeMovie, media::export_preset::m4a,
         media::ErrorCode::unsupportedFileType},
        {"no output folder", clipA, out("nowhere/x4.mov"), FileType::quickTimeMovie, media::export_preset::passthrough,
         media::ErrorCode::folderNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bad source or output does not stop the session from being made; the failure shows in
        // status and error after the export. Only an unknown preset gives no session, as the last
        // check of this test shows.
        auto session = ExportSession::make(Asset::make(c.source), c.preset);
        ASSERT_TRUE(session);
        EXPECT_EQ(exportTo(session, c.output, c.type), ExportStatus::failed);
        ASSERT_TRUE(session->error());
        EXPECT_EQ(session->error()->code, c.code);
        EXPECT_FALSE(session->error()->description().empty());
    }
    // Copying samples cannot stretch time.
    auto a = Asset::make(clipA);
    auto slow = MutableComposition::make();
    slow->insertTimeRange({MediaTime::zero(), a->duration()}, *a, MediaTime::zero());
    slow->scaleTimeRange({MediaTime::zero(), a->duration()}, multiply(a->duration(), 2));
    auto copy = ExportSession::make(slow, media::export_preset::passthrough);
    EXPECT_EQ(exportTo(copy, out("x5.mov"), FileType::quickTimeMovie), ExportStatus::failed);
    EXPECT_EQ(copy->error()->code, media::ErrorCode::operationNotAllowed);
    // A refused export must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(out("x5.mov")));
    // Read after the exports have run: the one aimed at this file must have failed without
    // touching its content.
    std::ifstream kept(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    EXPECT_FALSE(ExportSession::make(Asset::make(clipA), "NoSuchPreset"));
}

TEST_F(Compositions, ExportOfATimeRangeIntoEachOutputType) {
    struct Case {
        FileType type;
        // Brands are four characters long, so the shorter ones are padded with spaces.
        const char* brand;
    } cases[] = {{FileType::mpeg4, "isom"}, {FileType::m4v, "M4V "}, {FileType::quickTimeMovie, "qt  "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(media::fileTypeName(c.type));
        auto session = ExportSession::make(Asset::make(clipA), media::export_preset::mediumQuality);
        // Start and length, not start and end: 0.5 s to 0.75 s. At 30 pictures a second that is
        // 7.5 pictures, so eight are written and the last, starting at 22/30 s, shows for only
        // half its time.
        session->setTimeRange({MediaTime::make(1, 2), MediaTime::make(1, 4)});
        auto path = out("range." + media::fileExtension(c.type));
        ASSERT_EQ(exportTo(session, path, c.type), ExportStatus::completed);
        auto probe = mediatest::ffprobe(path);
        EXPECT_EQ(probe.format.at("TAG:major_brand"), c.brand);
        EXPECT_EQ(probe.firstOfType("video")->at("nb_read_packets"), "8");  // frames 15 to 22
        EXPECT_NEAR(std::stod(probe.firstOfType("video")->at("duration")), 0.25,
                    1e-6);  // the last picture is cut at 0.75 s
        auto frames = pictures(Asset::make(path));
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(mediatest::frameNumber(*frames.front()->imageBuffer()), 15);
    }
    // Copied samples start at the key frame before the range; the file's edit
    // hides the pictures before it.
    auto copy = ExportSession::make(Asset::make(clipA), media::export_preset::passthrough);
    copy->setTimeRange({MediaTime::make(1, 2), MediaTime::make(1, 4)});
    ASSERT_EQ(exportTo(copy, out("copied_range.mov"), FileType::quickTimeMovie), ExportStatus::completed);
    auto copied = Asset::make(out("copied_range.mov"));
    EXPECT_NEAR(copied->firstTrack(MediaType::video)->timeRange.duration.seconds(), 0.25, 1.0 / 30);
    auto copiedFrames = pictures(copied);
    ASSERT_FALSE(copiedFrames.empty());
    // Though copying may have to bring along earlier pictures, reading the file back must begin
    // with picture 15, the one at 0.5 s.
    EXPECT_EQ(mediatest::frameNumber(*copiedFrames.front()->imageBuffer()), 15);

    auto sound = ExportSession::make(Asset::make(clipA), media::export_preset::m4a);
    ASSERT_EQ(exportTo(sound, out("sound.m4a"), FileType::m4a), ExportStatus::completed);
    auto probe = mediatest::ffprobe(out("sound.m4a"));
    // The sound preset leaves the clip's picture out, so one stream remains.
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.stream(0, "codec_name"), "aac");
    auto presets = media::exportPresetsCompatible(*Asset::make(out("sound.m4a")));
    EXPECT_NE(std::find(presets.begin(), presets.end(), media::export_preset::m4a), presets.end());
    EXPECT_NE(std::find(presets.begin(), presets.end(), media::export_preset::passthrough), presets.end());
    // The file has no picture, so the highest-quality movie preset must not be offered for it.
    EXPECT_EQ(std::find(presets.begin(), presets.end(), media::export_preset::highestQuality), presets.end());
}

TEST_F(Compositions, VideoCompositionFrameHandlerAnsweredLaterOnTheMainQueue) {
    dispatch::ManualClock clock;
    auto asset = Asset::make(portrait);
    std::atomic<int> requests{0};
    auto composition = media::VideoComposition::make(*asset, [&](std::shared_ptr<media::VideoCompositionRequest> r) {
        ++requests;
        // The handler gets the picture with the track's turn already applied, in the size it is to
        // answer with.
        EXPECT_EQ(r->sourceImage()->width(), 48);  // upright
        EXPECT_EQ(r->sourceImage()->height(), 64);
        int number = mediatest::frameNumber(*r->sourceImage());
        // The request is captured by value, which keeps it alive until the delayed answer. The
        // answer carries 20 minus the source number, so a picture that skipped the handler would
        // be noticed.
        dispatch::Queue::main().asyncAfter(0.01,
                                           [r, number] { r->finish(mediatest::numberedFrame(48, 64, 20 - number)); });
    });
    EXPECT_EQ(composition->renderSize, (media::Size{48, 64}));
    auto session = ExportSession::make(asset, media::export_preset::highestQuality);
    session->setVideoComposition(composition);
    session->setOutputURL(out("filtered.mov"));
    session->setOutputFileType(FileType::quickTimeMovie);
    std::atomic<bool> done{false};
    // Started by hand instead of through exportTo, because the loop below must keep advancing the
    // manual clock for the delayed answers to come due.
    session->exportAsynchronously([&] { done = true; });
    while (!done) clock.advance(0.01);
    ASSERT_EQ(session->status(), ExportStatus::completed);
    EXPECT_EQ(requests, 10);

    auto result = Asset::make(out("filtered.mov"));
    auto track = result->firstTrack(MediaType::video);
    EXPECT_EQ(track->naturalSize, (media::Size{48, 64}));
    // The turn is now part of the pixels; a transform left on the track would turn the picture a
    // second time on playback.
    EXPECT_TRUE(track->preferredTransform.isIdentity());
    auto frames = pictures(result);
    ASSERT_EQ(frames.size(), 10u);
    // Source picture 3 was answered with 20 - 3 = 17.
    EXPECT_EQ(mediatest::frameNumber(*frames[3]->imageBuffer()), 17);

    // A request nobody answers ends the export with an error instead of a hang.
    auto dropping = ExportSession::make(asset, media::export_preset::highestQuality);
    dropping->setVideoComposition(media::VideoComposition::make(*asset, [](auto) {}));
    EXPECT_EQ(exportTo(dropping, out("dropped.mov"), FileType::quickTimeMovie), ExportStatus::failed);
    EXPECT_FALSE(std::filesystem::exists(out("dropped.mov")));
}

TEST_F(Compositions, CancellingStopsAWaitingExport) {
    auto asset = Asset::make(portrait);
    std::promise<void> asked;
    // Holding the request keeps the export waiting, unlike a handler that lets it go unanswered,
    // which makes the export fail.
    std::shared_ptr<media::VideoCompositionRequest> held;  // never answered
    auto session = ExportSession::make(asset, media::export_preset::highestQuality);
    session->setVideoComposition(media::VideoComposition::make(*asset, [&](auto request) {
        // The handler may be called again for later pictures, and setting a promise twice throws,
        // so only the first request is kept and signalled.
        if (!held) {
            held = request;
            asked.set_value();
        }
    }));
    session->setOutputURL(out("cancelled.mov"));
    session->setOutputFileType(FileType::quickTimeMovie);
    std::promise<void> ended;
    session->exportAsynchronously([&] { ended.set_value(); });
    // Cancelling only after the handler was asked makes sure the export is really under way and
    // waiting for an answer.
    asked.get_future().wait();
    EXPECT_EQ(session->status(), ExportStatus::exporting);
    session->cancelExport();
    // The status is final only once the completion has run, and that completion uses a local
    // promise by reference, so the test must not return earlier.
    ended.get_future().wait();
    EXPECT_EQ(session->status(), ExportStatus::cancelled);
    EXPECT_EQ(session->error()->code, media::ErrorCode::cancelled);
    EXPECT_FALSE(std::filesystem::exists(out("cancelled.mov")));
}

}  // namespace
