/*
 * The tests here decode single pictures out of small generated movies and check which picture
 * comes back, with what actual time and at what size. Apart from the rotation test, which writes
 * its own file, they read one shared clip whose frames carry their number as brightness, so
 * frameNumber can tell from the decoded pixels which picture was returned. Single requests go
 * through copyImage, batches through generateImagesAsynchronously, with waitFor holding the test
 * until the callback has counted the last answer. Tolerances, maximum size and transform are set
 * on a generator and stay in force for its later requests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "platform/media/image_generator.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using media::Asset;
using media::AssetImageGenerator;
using pix::MediaTime;

// The clip is written once for the whole suite, so a test must not change it. Files that a test
// adds to the same folder need names of their own.
class ImageGenerator : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        clip = folder->path() / "clip.mov";
        mediatest::MovieRecipe recipe;  // 30 pictures at 30 per second, a key frame every 10
        ASSERT_EQ(mediatest::writeMovie(clip, recipe), media::WriterStatus::completed);
    }
    static void TearDownTestSuite() { delete folder; }
    static testsupport::TempFolder* folder;
    static std::filesystem::path clip;
};
testsupport::TempFolder* ImageGenerator::folder = nullptr;
std::filesystem::path ImageGenerator::clip;

TEST_F(ImageGenerator, ThePictureAtATimeWithinTolerance) {
    const MediaTime any = MediaTime::positiveInfinity();
    auto s = [](double seconds) { return MediaTime::makeWithSeconds(seconds, 600); };
    // The clip's key frames are pictures 0, 10 and 20, at 0, 0.333 and 0.667 seconds. A request
    // for 0.5 with 0.2 before it accepts 0.3 to 0.5, which takes in picture 10. With 0.1 before
    // and 0.2 after, it accepts 0.4 to 0.7 and only picture 20 fits. With 0.1 on both sides no key
    // frame lies within 0.4 to 0.6, so picture 15 itself has to be decoded.
    struct Case {
        double time;
        MediaTime before, after;
        int picture;
    } cases[] = {
        {0.5, MediaTime::zero(), MediaTime::zero(), 15},   // exact
        {0.51, MediaTime::zero(), MediaTime::zero(), 15},  // the picture shown then
        {0.5, s(0.2), MediaTime::zero(), 10},              // the key frame before is close enough
        {0.5, s(0.1), s(0.2), 20},                         // only the key frame after is
        {0.5, s(0.1), s(0.1), 15},                         // neither: decoded exactly
        {0.5, any, any, 10},                               // by default any key frame near it
        {1.0, MediaTime::zero(), MediaTime::zero(), 29},   // the end shows the last picture
    };
    auto generator = AssetImageGenerator::make(Asset::make(clip));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " -" << c.before.text() << " +" << c.after.text());
        generator->requestedTimeToleranceBefore = c.before;
        generator->requestedTimeToleranceAfter = c.after;
        MediaTime actual;
        auto image = generator->copyImage(s(c.time), &actual);
        ASSERT_TRUE(image);
        EXPECT_EQ(mediatest::frameNumber(**image), c.picture);
        // The actual time is that of the picture returned, not the one asked for: a request for
        // 0.51 reports 15/30.
        EXPECT_EQ(actual, MediaTime::make(c.picture, 30));
    }
    // The last case left both tolerances at zero. The clip covers 0 to 1 second, so times beyond
    // either end give no image, while exactly 1.0 still did above.
    EXPECT_FALSE(generator->copyImage(s(1.5)));
    EXPECT_FALSE(generator->copyImage(s(-0.1)));
}

TEST_F(ImageGenerator, TurnsPicturesUprightAndFitsTheMaximumSize) {
    // One 64 x 48 picture with a white block in its top-left corner, stored turned by a quarter.
    auto path = folder->path() / "turned.mov";
    auto writer = *media::AssetWriter::make(path, media::FileType::quickTimeMovie);
    auto input = media::AssetWriterInput::video(media::VideoSettings::make(media::VideoCodec::jpeg, 64, 48));
    input->setTransform(media::AffineTransform::rotation(M_PI / 2));
    writer->add(input);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    auto picture = mediatest::numberedFrame(64, 48, 0);
    // The block covers columns 0 to 15 and rows 0 to 11. Three bytes of each pixel are set,
    // leaving alpha alone; the rest of the picture keeps the dark level 20 of frame 0.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) std::fill(picture->row(y) + 4 * x, picture->row(y) + 4 * x + 3, 255);
    media::PixelBufferAdaptor::make(input)->append(picture, MediaTime::zero());
    // The file has to be finished before an asset is opened on it.
    mediatest::waitFor([&](auto done) { writer->finishWriting(done); });

    auto generator = AssetImageGenerator::make(Asset::make(path));
    // Until the transform is asked for, the picture comes back as stored, 64 wide.
    auto stored = *generator->copyImage(MediaTime::zero());
    EXPECT_EQ(stored->width(), 64);
    generator->appliesPreferredTrackTransform = true;
    auto upright = *generator->copyImage(MediaTime::zero());
    ASSERT_EQ(upright->width(), 48);
    ASSERT_EQ(upright->height(), 64);
    // A quarter turn clockwise takes (x, y) to (47 - y, x), so the block lands on columns 36 to 47
    // and rows 0 to 15. Column 44 is inside it and column 3 is not. The limits 200 and 60 leave
    // room for JPEG losses around 255 and 20.
    auto green = [](const pix::PixelBuffer& b, int x, int y) { return b.row(y)[4 * x + 1]; };
    EXPECT_GT(green(*upright, 44, 4), 200);  // turned clockwise: the block is now top right
    EXPECT_LT(green(*upright, 3, 4), 60);
    // The size is fitted after the turn and keeps the proportions: 48 x 64 shrinks by 24/64 to 18
    // x 24. Fitting the stored 64 x 48 would have given 24 x 18.
    generator->maximumSize = {24, 24};
    auto small = *generator->copyImage(MediaTime::zero());
    EXPECT_EQ(small->width(), 18);
    EXPECT_EQ(small->height(), 24);
}

// A batch keeps its file open from one time to the next: going back and
// forth still gives each time's own picture, at the fitted size.
TEST_F(ImageGenerator, ABatchSeeksBackAndForthInOneOpenFile) {
    auto generator = AssetImageGenerator::make(Asset::make(clip));
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = MediaTime::zero();
    generator->maximumSize = {32, 32};
    // The times jump backwards as well as forwards, and picture 15 is asked for twice with another
    // in between. Each number is the time multiplied by 30 and rounded down, so 0.98 gives 29.4
    // and picture 29.
    const std::vector<std::pair<double, int>> expected = {{0.5, 15}, {0.2, 6},  {0.51, 15},
                                                          {0.9, 27}, {0.1, 3}, {0.98, 29}};
    std::vector<MediaTime> times;
    for (const auto& e : expected) times.push_back(MediaTime::makeWithSeconds(e.first, 600));
    std::vector<std::pair<double, int>> answers;
    std::vector<MediaTime> actuals;
    mediatest::waitFor([&](auto done) {
        // The callback takes done by value because done is a parameter of the enclosing lambda,
        // which may have returned by the time an answer arrives. The vectors can be held by
        // reference, since waitFor keeps the test function waiting until the last answer.
        generator->generateImagesAsynchronously(
            times, [&, done](const MediaTime& t, pix::PixelBufferRef image, const MediaTime& actual,
                             media::ImageGenerationResult, const std::optional<media::Error>&) {
                EXPECT_TRUE(image && image->width() == 32 && image->height() == 24);
                // A missing image is recorded as -1 rather than skipped, so the count still
                // reaches the end and the test fails instead of waiting forever.
                answers.emplace_back(t.seconds(), image ? mediatest::frameNumber(*image) : -1);
                actuals.push_back(actual);
                if (answers.size() == expected.size()) done();
            });
    });
    // Comparing the whole vectors also checks that the answers come in the order of the request.
    EXPECT_EQ(answers, expected);
    for (std::size_t i = 0; i < actuals.size(); ++i) EXPECT_EQ(actuals[i], MediaTime::make(expected[i].second, 30));
}

TEST_F(ImageGenerator, BatchesAnswerEveryTimeInOrderAndCanBeCancelled) {
    auto generator = AssetImageGenerator::make(Asset::make(clip));
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = MediaTime::zero();
    std::mutex mutex;
    std::vector<std::pair<double, media::ImageGenerationResult>> answers;
    std::vector<int> pictures;
    mediatest::waitFor([&](auto done) {
        // The third time, 2 seconds, lies past the end of the one-second clip and is the one
        // expected to fail.
        std::vector<MediaTime> times = {MediaTime::make(0, 1), MediaTime::make(1, 2), MediaTime::make(2, 1)};
        generator->generateImagesAsynchronously(
            times, [&, done](const MediaTime& t, pix::PixelBufferRef image, const MediaTime&,
                             media::ImageGenerationResult r, const std::optional<media::Error>& e) {
                std::lock_guard lock(mutex);
                answers.emplace_back(t.seconds(), r);
                if (image) pictures.push_back(mediatest::frameNumber(*image));
                if (r == media::ImageGenerationResult::failed) {
                    EXPECT_EQ(e->code, media::ErrorCode::invalidArgument);
                }
                if (answers.size() == 3) done();
            });
    });
    EXPECT_EQ(answers, (std::vector<std::pair<double, media::ImageGenerationResult>>{
                           {0.0, media::ImageGenerationResult::succeeded},
                           {0.5, media::ImageGenerationResult::succeeded},
                           {2.0, media::ImageGenerationResult::failed}}));
    EXPECT_EQ(pictures, (std::vector<int>{0, 15}));

    // All three times lie within the clip, so only the cancelling can keep the last two from
    // succeeding.
    std::vector<media::ImageGenerationResult> results;
    mediatest::waitFor([&](auto done) {
        generator->generateImagesAsynchronously(
            {MediaTime::make(0, 1), MediaTime::make(1, 10), MediaTime::make(2, 10)},
            [&, done](const MediaTime&, pix::PixelBufferRef, const MediaTime&, media::ImageGenerationResult r,
                      const std::optional<media::Error>&) {
                results.push_back(r);
                // Cancelling from inside the first answer places it before the second one is
                // delivered. Cancelled times still get their callback, which is why the count
                // reaches 3. Calling done last lets the waiting test read the results only after
                // this call has been made.
                generator->cancelAllImageGeneration();
                if (results.size() == 3) done();
            });
    });
    EXPECT_EQ(results, (std::vector<media::ImageGenerationResult>{media::ImageGenerationResult::succeeded,
                                                                  media::ImageGenerationResult::cancelled,
                                                                  media::ImageGenerationResult::cancelled}));
}

}  // namespace
