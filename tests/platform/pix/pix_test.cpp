/*
 * Checks pixel buffers, the pool that recycles them, rational media times, format descriptions and
 * the sample buffers that join an image or sound to its timing. The cases build on one another: a
 * buffer carries attachments, a format description is derived from the buffer, and a sample ties
 * both to a MediaTime. Expected values are small fractions or byte counts that can be worked out
 * by hand. The cases share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/pix/format_description.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_buffer_pool.h"
#include "platform/pix/sample_buffer.h"

namespace {

using pix::MediaTime;
using pix::PixelFormat;

// Rows are padded to a multiple of 64 bytes. The 1920-pixel widths already give such multiples
// (7680 = 120 * 64), so the table shows the plain sizes and the 3-pixel buffer further down shows
// the padding.
TEST(PixelBuffer, PlanesAndAlignedRows) {
    struct Case {
        PixelFormat format;
        int planes;
        std::size_t row0, row1;
        int planeHeight1;
    } cases[] = {
        {PixelFormat::bgra32, 1, 7680, 0, 0},          // 1920 * 4
        {PixelFormat::yuv420Full, 2, 1920, 1920, 540},  // luma bytes, 960 CbCr pairs
        {PixelFormat::yuv420TenBit, 2, 3840, 3840, 540},
        {PixelFormat::yuv422TenBit, 2, 3840, 3840, 1080},
        {PixelFormat::depthFloat16, 1, 3840, 0, 0},
    };
    for (const auto& c : cases) {
        auto buffer = pix::PixelBuffer::create(1920, 1080, c.format);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->planeCount(), c.planes) << pix::formatName(c.format);
        EXPECT_EQ(buffer->bytesPerRow(0), c.row0);
        // One-plane formats carry zeros in row1 and planeHeight1. These are fillers and must not
        // be compared.
        if (c.planes == 2) {
            EXPECT_EQ(buffer->bytesPerRow(1), c.row1);
            EXPECT_EQ(buffer->heightOfPlane(1), c.planeHeight1);
        }
        // Looks at the last plane, because in a two-plane format its start depends on the size of
        // the plane before it and must still land on a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->baseAddress(c.planes - 1)) % 64, 0u);
    }
    // Three BGRA pixels take 3 * 4 = 12 bytes, which round up to 64.
    auto odd = pix::PixelBuffer::create(3, 1, PixelFormat::bgra32);
    EXPECT_EQ(odd->bytesPerRow(), 64u);
    // A zero dimension yields a null reference, not an empty buffer.
    EXPECT_FALSE(pix::PixelBuffer::create(0, 10, PixelFormat::bgra32));
    EXPECT_EQ(pix::formatName(PixelFormat::yuv420Full), "420f");
}

// The threshold passed to createPixelBuffer limits how many buffers may be out at once. With 3 the
// fourth request returns null, which is what ends the loop.
TEST(PixelBufferPool, ThresholdRefusesAndReleasedBuffersReturn) {
    pix::PixelBufferPoolAttributes attributes{64, 32, PixelFormat::bgra32, 3, {}};
    attributes.propagatedAttachments[pix::attachment::colorPrimaries] = std::string(pix::attachment::primariesP3D65);
    auto pool = pix::PixelBufferPool::create(attributes);
    ASSERT_TRUE(pool);
    std::vector<pix::PixelBufferRef> held;
    while (auto b = pool->createPixelBuffer(3)) held.push_back(b);
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(pool->buffersOut(), 3);
    // Remembered before the buffers go back, so that the same memory can be recognised when it is
    // handed out again.
    auto* first = held[0]->baseAddress();
    // The vector holds the last references, so clearing it sends the three buffers back to the
    // pool: out falls from 3 to 0 and free rises to 3.
    held.clear();
    EXPECT_EQ(pool->buffersFree(), 3);
    EXPECT_EQ(pool->buffersOut(), 0);

    auto again = pool->createPixelBuffer();
    EXPECT_EQ(pool->buffersFree(), 2);  // reused, not allocated
    // The pool's propagated attachments must be present on a recycled buffer as well.
    EXPECT_EQ(*again->attachmentText(pix::attachment::colorPrimaries), "P3_D65");
    held = {again, pool->createPixelBuffer(), pool->createPixelBuffer()};
    EXPECT_EQ(pool->buffersFree(), 0);
    // The pool may hand its free buffers out in any order, so the remembered address is looked for
    // among all three.
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](auto& b) { return b->baseAddress() == first; }));
    held.clear();

    // The two buffers just released are free at this point while `again` is still out. The flag
    // therefore has to refuse a request that the pool could serve.
    pool->setExhaustedForTesting(true);
    EXPECT_FALSE(pool->createPixelBuffer());
    pool->setExhaustedForTesting(false);
    EXPECT_TRUE(pool->createPixelBuffer());
}

TEST(PixelBufferPool, BuffersOutliveTheirPool) {
    auto pool = pix::PixelBufferPool::create({8, 8, PixelFormat::bgra32, 1, {}});
    auto buffer = pool->createPixelBuffer();
    pool.reset();
    // Row 7 is the last of 8 and byte 31 the last of its 8 * 4 bytes, so this touches the far end
    // of the pixels after the pool has gone.
    buffer->row(7)[31] = 9;  // still valid memory
    EXPECT_EQ(buffer->row(7)[31], 9);
}

// Times are fractions, value over timescale. Equality compares the instant and not the two
// numbers, as 1/2 == 300/600 shows, so a kept timescale needs a check of its own.
TEST(MediaTime, ArithmeticKeepsTimescales) {
    auto frame = MediaTime::make(1001, 30000);
    EXPECT_NEAR(frame.seconds(), 0.0333667, 1e-6);
    EXPECT_EQ(frame + frame, MediaTime::make(2002, 30000));
    EXPECT_EQ((frame + frame).timescale, 30000);
    EXPECT_EQ(MediaTime::make(1, 2), MediaTime::make(300, 600));
    EXPECT_LT(MediaTime::make(1, 3), MediaTime::make(1, 2));
    // Different timescales are brought together first: 3/10 - 2/10 = 1/10.
    EXPECT_EQ(MediaTime::make(3, 10) - MediaTime::make(1, 5), MediaTime::make(1, 10));
    EXPECT_EQ(MediaTime::makeWithSeconds(2.5, 600), MediaTime::make(1500, 600));
    // The ratio acts on the value and leaves the timescale: 10 * 1 / 5 = 2, still over 30.
    EXPECT_EQ(pix::multiplyByRatio(MediaTime::make(10, 30), 1, 5), MediaTime::make(2, 30));
    EXPECT_EQ(pix::multiply(frame, 5), MediaTime::make(5005, 30000));
    // 5/30 of a second is 100/600, so this conversion is exact and needs no rounding.
    EXPECT_EQ(MediaTime::make(5, 30).convertScale(600), MediaTime::make(100, 600));
    // An invalid operand makes the sum invalid, and infinity less a finite time stays infinite.
    EXPECT_FALSE((MediaTime::invalid() + frame).isValid());
    EXPECT_EQ((MediaTime::positiveInfinity() - frame).kind, MediaTime::Kind::positiveInfinity);
    EXPECT_EQ(frame.text(), "{1001/30000 = 0.033}");
    EXPECT_EQ(MediaTime::invalid().text(), "INVALID");
    EXPECT_FALSE(MediaTime::make(1, 0).isValid());
    // The second member is a duration, not an end: the range runs from 1 s to 1 + 2 = 3 s. It
    // holds 2.5 s and leaves out its own end.
    pix::MediaTimeRange range{MediaTime::make(1, 1), MediaTime::make(2, 1)};
    EXPECT_TRUE(range.contains(MediaTime::make(5, 2)));
    EXPECT_FALSE(range.contains(MediaTime::make(3, 1)));
}

TEST(FormatDescription, FromABufferAndAsText) {
    auto buffer = pix::PixelBuffer::create(1920, 1080, PixelFormat::bgra32);
    // Set before the description is made, since makeFormatDescription takes its extensions from
    // the buffer's attachments.
    buffer->attachments()[pix::attachment::colorPrimaries] = std::string("ITU_R_709_2");
    auto d = pix::makeFormatDescription(*buffer);
    EXPECT_EQ(d->pixelFormat(), PixelFormat::bgra32);
    EXPECT_EQ(d->width, 1920);
    EXPECT_EQ(*d->extensionText(pix::attachment::colorPrimaries), "ITU_R_709_2");
    EXPECT_EQ(d->text(), "<FormatDescription video 'BGRA' 1920x1080 {ColorPrimaries = ITU_R_709_2}>");
}

// Retiming returns a new sample with the same image and the attachments carried over. The source
// keeps its own time, 7/30.
TEST(SampleBuffer, RetimedCopySharesTheImage) {
    auto buffer = pix::PixelBuffer::create(4, 4, PixelFormat::bgra32);
    auto sample = pix::SampleBuffer::video(buffer, {MediaTime::make(1, 30), MediaTime::make(7, 30), {}});
    sample->attachments()["{Exif}"] = foundation::PlistDict{{"ExposureTime", 0.01}};
    auto moved = sample->retimed({MediaTime::make(1, 30), MediaTime::make(2, 30), {}});
    EXPECT_EQ(moved->imageBuffer(), buffer);
    EXPECT_EQ(moved->presentationTimeStamp(), MediaTime::make(2, 30));
    EXPECT_EQ(sample->presentationTimeStamp(), MediaTime::make(7, 30));
    EXPECT_TRUE(moved->attachments().count("{Exif}"));

    pix::AudioSamples tone{44100, 1, std::vector<float>(441, 0.5f)};
    // No usable duration is passed in, so it has to come from the sound itself: 441 samples at
    // 44100 per second last 1/100 s.
    auto audio = pix::SampleBuffer::audio(tone, {MediaTime::invalid(), MediaTime::zero(), {}});
    EXPECT_EQ(audio->duration(), MediaTime::make(1, 100));
    EXPECT_EQ(audio->formatDescription()->mediaType, pix::MediaType::audio);
}

TEST(SampleBuffer, AnImageIsWrappedOnlyInAFormatThatDescribesIt) {
    auto buffer = pix::PixelBuffer::create(8, 6, PixelFormat::bgra32);
    const pix::SampleTiming timing{MediaTime::invalid(), MediaTime::make(3, 30), MediaTime::invalid()};
    // The extra tag is not something the buffer could supply, which sets this description apart
    // from one derived from the image.
    auto own = pix::makeVideoFormatDescription(PixelFormat::bgra32, 8, 6, {{"Tag", std::string("kept")}});
    auto made = pix::SampleBuffer::forImageBuffer(buffer, own, timing);
    ASSERT_TRUE(made.sample);
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.sample->formatDescription(), own);  // the given description, not a new one
    EXPECT_EQ(made.sample->imageBuffer(), buffer);
    EXPECT_EQ(made.sample->presentationTimeStamp(), MediaTime::make(3, 30));

    // In turn: width and height swapped, another pixel format, an audio description, and none. All
    // must give a null sample together with the error status.
    const pix::FormatDescriptionRef wrong[] = {
        pix::makeVideoFormatDescription(PixelFormat::bgra32, 6, 8),
        pix::makeVideoFormatDescription(PixelFormat::rgba32, 8, 6),
        pix::makeAudioFormatDescription(44100, 1),
        nullptr,
    };
    for (const auto& format : wrong) {
        auto refused = pix::SampleBuffer::forImageBuffer(buffer, format, timing);
        EXPECT_FALSE(refused.sample);
        EXPECT_EQ(refused.status, pix::SampleBuffer::kInvalidFormatDescription);
    }
    // A missing image is refused even when the description is valid.
    EXPECT_FALSE(pix::SampleBuffer::forImageBuffer(nullptr, own, timing).sample);
}

}  // namespace
