/*
 * Feeds ready-made pictures to a session in place of rendered ones and checks by their bytes which
 * of them arrive. One run of seven frames covers it: one rendered, four replayed, one with a
 * replay of the wrong size and one with the replay removed. The delegate keeps every sample, so
 * all comparing is done after the session has stopped.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/capture/frame_replay.h"
#include "platform/dispatch/clock.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

// A picture whose every byte is `value`.
pix::PixelBufferRef uniform(int width, int height, std::uint8_t value) {
    auto picture = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    std::memset(picture->baseAddress(), value, picture->dataSize());
    return picture;
}

bool sameBytes(const pix::PixelBuffer& a, const pix::PixelBuffer& b) {
    // The sizes are compared first, so memcmp never reads past the shorter buffer. Padding at the
    // row ends counts as part of the picture.
    return a.width() == b.width() && a.height() == b.height() && a.dataSize() == b.dataSize() &&
           std::memcmp(a.baseAddress(), b.baseAddress(), a.dataSize()) == 0;
}

TEST(FrameReplay, ASessionHandsOnItsPicturesInTurnAndRendersSizesItDoesNotHold) {
    capturetest::ProfileScope profile;
    dispatch::ManualClock clock;
    capture::Session session;
    session.setFrameDelivery(capture::Session::FrameDelivery::manual);
    ASSERT_TRUE(session.addInput(capturetest::backWideInput()));
    ASSERT_TRUE(session.setSessionPreset(capture::SessionPreset::vga640x480));
    auto output = std::make_shared<capture::VideoDataOutput>();
    ASSERT_TRUE(session.addOutput(output));
    dispatch::Queue queue("replay frames");
    capturetest::RecordingDelegate delegate(&queue);
    output->setSampleBufferDelegate(&delegate, &queue);
    session.startRunning();

    ASSERT_EQ(session.deliverFrames(1), 1);  // frame 0, rendered
    // The pictures take their size from a delivered frame, since a replay of any other size is not
    // used.
    const int width = delegate.deliveries()[0].width, height = delegate.deliveries()[0].height;
    const std::vector<pix::PixelBufferRef> pictures = {uniform(width, height, 10), uniform(width, height, 20),
                                                       uniform(width, height, 30)};
    session.setFrameReplay(std::make_shared<capture::FrameReplay>(pictures));
    ASSERT_EQ(session.deliverFrames(4), 4);  // frames 1 to 4: pictures 1, 2, 0, 1

    // A replay of another size is passed over: the camera renders.
    session.setFrameReplay(std::make_shared<capture::FrameReplay>(
        std::vector<pix::PixelBufferRef>{uniform(width / 2, height, 10)}));
    ASSERT_EQ(session.deliverFrames(1), 1);
    session.setFrameReplay(nullptr);
    ASSERT_EQ(session.deliverFrames(1), 1);
    session.stopRunning();
    // The delegate and the queue are declared after the output and so are destroyed before it;
    // clearing them leaves it no dangling pointers.
    output->setSampleBufferDelegate(nullptr, nullptr);

    const auto deliveries = delegate.deliveries();
    ASSERT_EQ(deliveries.size(), 7u);
    // Frame number modulo three: frame 1 takes picture 1, frame 3 wraps to picture 0. Counting
    // starts with the session, so the rendered frame 0 used up picture 0's first turn.
    const int expected[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sameBytes(*deliveries[1 + i].sample->imageBuffer(), *pictures[expected[i]])) << "frame " << 1 + i;
    for (int i : {0, 5, 6}) {
        const auto& image = *deliveries[i].sample->imageBuffer();
        EXPECT_EQ(image.width(), width);
        for (const auto& picture : pictures) EXPECT_FALSE(sameBytes(image, *picture)) << "frame " << i;
        // Compares the first byte of the leftmost pixel with that of the middle one, four bytes to
        // a pixel: offset 1280 for a width of 640. In a uniform picture they would be equal.
        EXPECT_NE(image.row(height / 2)[0], image.row(height / 2)[4 * (width / 2)]) << "frame " << i << " is a render";
    }
    // The rest of the session runs as live: one frame duration apart, in order.
    for (std::size_t i = 1; i < deliveries.size(); ++i)
        EXPECT_EQ(deliveries[i].time - deliveries[i - 1].time, deliveries[1].time - deliveries[0].time);
    // Nothing to fill from, or a picture of another format: refused.
    auto target = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    EXPECT_FALSE(capture::FrameReplay({}).fill(0, *target));
    // Same size and bytes per pixel, so only the channel order can be the reason for refusing.
    EXPECT_FALSE(capture::FrameReplay({pix::PixelBuffer::create(width, height, pix::PixelFormat::rgba32)}).fill(0, *target));
}

}  // namespace
