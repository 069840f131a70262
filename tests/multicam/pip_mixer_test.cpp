// The picture-in-picture mixers on solid-colour frames: where each window
// lands, what is clipped, what is bound, and how preparation fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "multicam/pip_video_mixer.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/trace.h"

namespace {

// The members stand in the byte order of a BGRA pixel, which lets the helpers below copy a whole
// pixel to or from a buffer with one memcpy of 4 bytes.
struct Bgra {
    std::uint8_t b, g, r, a;
    friend bool operator==(const Bgra&, const Bgra&) = default;
};
// Colours are compared exactly, so a blended or rounded pixel counts as none of the three.
constexpr Bgra grey{90, 90, 90, 255}, red{0, 0, 250, 255}, blue{250, 0, 0, 255};

// Goes through row(y) for each line instead of one running pointer, as a buffer's rows may be
// longer in memory than their pixels.
pix::PixelBufferRef solid(int width, int height, Bgra colour) {
    auto buffer = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::memcpy(buffer->row(y) + x * 4, &colour, 4);
    return buffer;
}

// Does not check the position, so callers must keep x and y inside the buffer.
Bgra at(const pix::PixelBuffer& buffer, int x, int y) {
    Bgra c;
    std::memcpy(&c, buffer.row(y) + x * 4, 4);
    return c;
}

pix::FormatDescriptionRef bgraFormat(int width, int height) {
    return pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, width, height);
}

// The bounding box of the pixels of `colour`; empty (-1) when there are none.
struct Box {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;  // inclusive
};
// Gives only the outer bounds and does not tell whether the area between them is filled. A window
// partly covered by another therefore keeps its full box as long as its outermost rows and columns
// still show somewhere.
Box boxOf(const pix::PixelBuffer& buffer, Bgra colour) {
    Box box;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            if (!(at(buffer, x, y) == colour)) continue;
            if (box.x0 < 0 || x < box.x0) box.x0 = x;
            // Rows are visited from top to bottom, so the first hit fixes y0 for good and the
            // latest one is y1. Columns start over on each row and need a real minimum and
            // maximum.
            if (box.y0 < 0) box.y0 = y;
            box.x1 = std::max(box.x1, x);
            box.y1 = y;
        }
    return box;
}

int count(const pix::PixelBuffer& buffer, Bgra colour) {
    int n = 0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) n += at(buffer, x, y) == colour;
    return n;
}

TEST(PiPVideoMixer, ZeroWindowsGiveTheFullScreenFrameAlone) {
    quorin::PiPVideoMixer mixer;
    EXPECT_EQ(mixer.description(), "Video Mixer");
    mixer.prepare(bgraFormat(64, 48), 3);
    ASSERT_TRUE(mixer.isPrepared());
    // The window cameras deliver full-size frames here, yet with the window rectangles left at
    // their defaults not one of their pixels may show.
    auto out = mixer.mix(solid(64, 48, grey), solid(64, 48, red), solid(64, 48, blue));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 64);
    EXPECT_EQ(out->height(), 48);
    EXPECT_EQ(count(*out, grey), 64 * 48);
}

TEST(PiPVideoMixer, WindowsShowTheirCamerasWherePlacedWithinAPixel) {
    // Windows as fractions of the full frame; the window cameras deliver
    // frames of other sizes, which the window size is scaled by.
    struct Case {
        // The origin is a fraction of the full frame, the size a fraction of the window camera's
        // own frame. In the second row red starts at 0.5 * 200 = 100 and is 0.5 * 100 = 50 wide,
        // which gives columns 100 to 149, the same as 0.25 of a 200 wide frame in the first row.
        int pipWidth, pipHeight;  // size of the window cameras' frames
        graphics::Rect pip, pip2;
        Box red, blue;  // expected, inclusive pixel bounds on a 200 x 100 frame
    } cases[] = {
        {200, 100, {0.5, 0.1, 0.25, 0.3}, {0.05, 0.6, 0.2, 0.2}, {100, 10, 149, 39}, {10, 60, 49, 79}},
        {100, 50, {0.5, 0.1, 0.5, 0.6}, {0.05, 0.6, 0.4, 0.4}, {100, 10, 149, 39}, {10, 60, 49, 79}},
        // Overlapping: window 2 lies over window 1.
        {200, 100, {0.1, 0.1, 0.5, 0.5}, {0.4, 0.4, 0.5, 0.5}, {20, 10, 119, 59}, {80, 40, 179, 89}},
    };
    for (const auto& c : cases) {
        quorin::PiPVideoMixer mixer;
        mixer.prepare(bgraFormat(200, 100), 3);
        mixer.pipFrame = c.pip;
        mixer.pip2Frame = c.pip2;
        auto out = mixer.mix(solid(200, 100, grey), solid(c.pipWidth, c.pipHeight, red),
                             solid(c.pipWidth, c.pipHeight, blue));
        ASSERT_TRUE(out);
        // In the overlapping case blue covers only red's lower right corner, columns 80 to 119 of
        // rows 40 to 59, so red's box still comes out whole.
        const Box r = boxOf(*out, red), b = boxOf(*out, blue);
        EXPECT_NEAR(b.x0, c.blue.x0, 1);
        EXPECT_NEAR(b.y0, c.blue.y0, 1);
        EXPECT_NEAR(b.x1, c.blue.x1, 1);
        EXPECT_NEAR(b.y1, c.blue.y1, 1);
        EXPECT_NEAR(r.x0, c.red.x0, 1);
        EXPECT_NEAR(r.y0, c.red.y0, 1);
        EXPECT_NEAR(r.x1, c.red.x1, 1);
        EXPECT_NEAR(r.y1, c.red.y1, 1);
        // The top right and bottom left corners lie outside every window in the table and must
        // keep the full-screen picture.
        EXPECT_EQ(at(*out, 199, 0), grey);
        EXPECT_EQ(at(*out, 0, 99), grey);
    }
}

TEST(PiPVideoMixer, WindowsOffTheFrameAreClippedOrDrawNothing) {
    const double nan = NAN;
    struct Case {
        graphics::Rect pip;
        // Counted on a 40 x 20 frame. The first window spans columns 30 to 50 and rows -5 to 5, of
        // which 10 x 5 pixels lie inside.
        int redPixels;
    } cases[] = {
        {{0.75, -0.25, 0.5, 0.5}, 10 * 5},      // half outside right and top: the quarter inside
        {{-0.5, 0.5, 1.0, 1.0}, 20 * 10},       // half outside left and bottom
        {{1.5, 0.2, 0.3, 0.3}, 0},              // wholly outside
        {{0.2, 0.2, -0.3, 0.3}, 0},             // negative width
        {{0.2, 0.2, 0.0, 0.3}, 0},              // empty
        {{nan, 0.2, 0.3, 0.3}, 0},              // not a number
        {{0.2, 0.2, 0.3, nan}, 0},
        {{-1e30, -1e30, 1e31, 1e31}, 40 * 20},  // far beyond: covers everything, no overflow
    };
    for (const auto& c : cases) {
        quorin::PiPVideoMixer2 mixer;
        mixer.prepare(bgraFormat(40, 20), 3);
        mixer.pipFrame = c.pip;
        auto out = mixer.mix(solid(40, 20, grey), solid(40, 20, red));
        // A window that cannot be drawn must not cost the frame: the full-screen picture still
        // comes out.
        ASSERT_TRUE(out);
        EXPECT_EQ(count(*out, red), c.redPixels) << c.pip.x() << ", " << c.pip.y();
        // Red and grey together fill all 800 pixels, so clipping leaves no pixel unwritten or in a
        // mixed colour.
        EXPECT_EQ(count(*out, red) + count(*out, grey), 40 * 20);
    }
}

TEST(PiPVideoMixer2, WritesTextureTwoAndBindsOneWindow) {
    quorin::PiPVideoMixer2 mixer;
    EXPECT_EQ(mixer.description(), "Video Mixer2");
    mixer.prepare(bgraFormat(32, 16), 3);
    mixer.pipFrame = {0.5, 0.5, 0.25, 0.5};
    // Covers the whole frame, so it would show at once in the pixel count below if this mixer took
    // notice of it.
    mixer.pip2Frame = {0, 0, 1, 1};  // not used by the one-window mixer
    // Created before the mix so that its pass is recorded.
    gpu::TraceRecorder trace;
    auto out = mixer.mix(solid(32, 16, grey), solid(32, 16, red));
    ASSERT_TRUE(out);
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 1u);
    const auto& pass = passes.front();
    EXPECT_EQ(pass.label, "pip Video Mixer");
    EXPECT_EQ(pass.kernel, "reporterMixer2");
    ASSERT_EQ(pass.textures.size(), 3u);
    // The output buffer's own memory is bound as the third texture, so the kernel writes straight
    // into the frame that mix() returns.
    EXPECT_EQ(pass.texture(2)->contents, out->baseAddress());
    ASSERT_EQ(pass.buffers.size(), 1u);
    // The window in pixels as x, y, width, height: 0.5 * 32 = 16, 0.5 * 16 = 8, 0.25 * 32 = 8 and
    // 0.5 * 16 = 8.
    EXPECT_EQ(pass.buffers[0].floats(), (std::vector<float>{16, 8, 8, 8}));
    EXPECT_EQ(count(*out, red), 8 * 8);

    quorin::PiPVideoMixer three;
    three.prepare(bgraFormat(32, 16), 3);
    // Drops the pass of the first mixer, so that the count of one below is about the second mixer
    // alone.
    trace.clear();
    ASSERT_TRUE(three.mix(solid(32, 16, grey), solid(32, 16, red), solid(32, 16, blue)));
    // This replaces the elements that the reference pass points into, so the checks from here on
    // read passes[0] instead.
    passes = trace.passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].kernel, "reporterMixer");
    // The second window adds one texture and one buffer to what the one-window mixer binds.
    EXPECT_EQ(passes[0].textures.size(), 4u);
    EXPECT_EQ(passes[0].buffers.size(), 2u);
}

TEST(PiPVideoMixer, AfterAResetTheNextPreparedFrameIsMixed) {
    quorin::PiPVideoMixer mixer;
    mixer.prepare(bgraFormat(16, 16), 3);
    mixer.reset();
    EXPECT_FALSE(mixer.isPrepared());
    // Mixing without preparation gives no frame, so prepare() has to be called again after each
    // reset.
    EXPECT_FALSE(mixer.mix(solid(16, 16, grey), solid(16, 16, red), solid(16, 16, blue)));
    mixer.prepare(bgraFormat(16, 16), 3);
    mixer.pipFrame = {0, 0, 0.5, 0.5};
    auto out = mixer.mix(solid(16, 16, grey), solid(16, 16, red), solid(16, 16, blue));
    ASSERT_TRUE(out);
    // Half of 16 each way gives 8 x 8 red pixels, which shows that the mixer really draws again
    // and does not just return a frame.
    EXPECT_EQ(count(*out, red), 8 * 8);
}

TEST(PiPVideoMixer, FailuresDropTheFrameWithTheirMessage) {
    // One capture serves all the blocks below, so messages pile up from block to block unless
    // cleared.
    foundation::ConsoleCapture console;
    {
        quorin::PiPVideoMixer mixer;
        // Only the pixel format differs from the formats accepted elsewhere in these tests; the
        // missing description after it must be refused in the same way.
        mixer.prepare(pix::makeVideoFormatDescription(pix::PixelFormat::rgba32, 16, 16), 3);
        EXPECT_FALSE(mixer.isPrepared());
        mixer.prepare(nullptr, 3);
        EXPECT_FALSE(mixer.isPrepared());
    }
    {
        // A texture cache that could not be made still counts as prepared.
        gpu::FaultInjection fault(gpu::Fault::textureCacheCreation);
        quorin::PiPVideoMixer2 mixer;
        mixer.prepare(bgraFormat(16, 16), 3);
        // Being prepared is thus no promise that a frame can be mixed: callers still have to check
        // what mix() returns.
        EXPECT_TRUE(mixer.isPrepared());
        EXPECT_FALSE(mixer.mix(solid(16, 16, grey), solid(16, 16, red)));
        EXPECT_TRUE(console.contains("No texture cache"));
    }
    {
        quorin::PiPVideoMixer2 mixer;
        mixer.prepare(bgraFormat(16, 16), 3);
        // A window frame that is not BGRA cannot be viewed as a texture.
        EXPECT_FALSE(mixer.mix(solid(16, 16, grey), pix::PixelBuffer::create(16, 16, pix::PixelFormat::rgba32)));
        EXPECT_TRUE(console.contains("Video mixer failed to create preview texture"));
        // Injected only after the texture failure has been checked. That the second mix gets as
        // far as the encoder shows that a dropped frame leaves the mixer usable.
        gpu::FaultInjection fault(gpu::Fault::computeEncoder);
        EXPECT_FALSE(mixer.mix(solid(16, 16, grey), solid(16, 16, red)));
        EXPECT_TRUE(console.contains("Failed to create Metal command encoder"));
    }
    {
        quorin::PiPVideoMixer2 mixer;
        mixer.prepare(bgraFormat(16, 16), 3);
        // The pool is taken from the mixer after prepare(), and the fault is set on it directly,
        // so only this mixer runs out of buffers.
        mixer.outputPixelBufferPool()->setExhaustedForTesting(true);
        EXPECT_FALSE(mixer.mix(solid(16, 16, grey), solid(16, 16, red)));
        // The message ends with the mixer's description, which tells the two mixers apart in the
        // console.
        EXPECT_TRUE(console.contains("Allocation failure: Could not get pixel buffer from pool (Video Mixer2)"));
    }
    {
        // In force before the mixer is constructed, since its pipeline is already expected to be
        // missing before prepare() is called.
        gpu::FaultInjection fault(gpu::Fault::pipelineState);
        quorin::PiPVideoMixer mixer;
        EXPECT_FALSE(mixer.computePipelineState());
        mixer.prepare(bgraFormat(16, 16), 3);
        // The encoder block above has logged the very message expected here, so without clearing
        // the last check would pass whatever this mixer did.
        console.clear();
        EXPECT_FALSE(mixer.mix(solid(16, 16, grey), solid(16, 16, red), solid(16, 16, blue)));
        // A missing pipeline is reported with the same words as a missing encoder, so the message
        // alone does not tell which of the two failed.
        EXPECT_TRUE(console.contains("Failed to create Metal command encoder"));
    }
}

}  // namespace
