#include <gtest/gtest.h>

#include <cstring>

#include "capture/focus_peak_filter.h"
#include "platform/gpu/device.h"
#include "platform/pix/format_description.h"

namespace {

// A sharp black-to-white edge down the middle beside a soft ramp.
pix::PixelBufferRef edgeFrame() {
    auto frame = pix::PixelBuffer::create(64, 16, pix::PixelFormat::bgra32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t v = x < 32 ? static_cast<std::uint8_t>(100 + x / 4) : (x < 48 ? 0 : 255);
            std::uint8_t px[4] = {v, v, v, 255};
            std::memcpy(frame->row(y) + x * 4, px, 4);
        }
    return frame;
}

TEST(FocusPeakFilter, MarksSharpEdgesRedAndLeavesSoftAreasAlone) {
    quorin::FocusPeakFilter filter;
    EXPECT_EQ(filter.description(), "FocusPeakFilter (Metal)");
    EXPECT_EQ(filter.intensity.get(), 1.0f);
    EXPECT_EQ(filter.threshold.get(), 10.0f);
    auto frame = edgeFrame();
    EXPECT_FALSE(filter.renderPixelBuffer(frame));  // unprepared
    filter.prepareFilter(pix::makeFormatDescription(*frame), 3);
    ASSERT_TRUE(filter.isPrepared());
    auto out = filter.renderPixelBuffer(frame);
    ASSERT_TRUE(out);
    auto pixel = [&](int x) { return out->row(8) + x * 4; };  // B, G, R, A
    EXPECT_EQ(pixel(48)[2], 255);
    EXPECT_EQ(pixel(48)[1], 0);  // the edge is marked
    EXPECT_EQ(pixel(10)[0], pixel(10)[2]);  // the ramp stays grey
    EXPECT_EQ(pixel(10)[1], frame->row(8)[10 * 4 + 1]);
    EXPECT_EQ(pixel(40)[2], 0);  // flat black stays black

    filter.threshold = 1000.0f;  // nothing is that steep
    out = filter.renderPixelBuffer(frame);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::memcmp(out->row(8), frame->row(8), 64 * 4), 0);
}

gpu::TextureRef textureOf(const pix::PixelBuffer& frame) {
    auto texture = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::bgra32, frame.width(), frame.height(),
                                                             gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    for (int y = 0; y < frame.height(); ++y)
        texture->replaceRegion({0, y, frame.width(), 1}, frame.row(y), static_cast<std::size_t>(frame.width()) * 4);
    return texture;
}

const std::uint8_t* texel(const gpu::Texture& texture, int x, int y) {
    return texture.contents() + static_cast<std::size_t>(y) * texture.bytesPerRow() + static_cast<std::size_t>(x) * 4;
}

// The texture path (the preview's): the same marks, into an output texture
// that is kept from frame to frame while the size stays.
TEST(FocusPeakFilter, TexturePathMarksEdgesIntoOneKeptOutputTexture) {
    quorin::FocusPeakFilter filter;
    auto input = textureOf(*edgeFrame());
    EXPECT_FALSE(filter.renderTexture(input));  // unprepared
    filter.prepareTextures();
    ASSERT_TRUE(filter.isPrepared());
    auto out = filter.renderTexture(input);
    ASSERT_TRUE(out);
    EXPECT_NE(out, input);
    EXPECT_EQ(out->width(), 64);
    EXPECT_EQ(texel(*out, 48, 8)[2], 255);
    EXPECT_EQ(texel(*out, 48, 8)[1], 0);                   // the edge is marked
    EXPECT_EQ(texel(*out, 10, 8)[0], texel(*out, 10, 8)[2]);  // the ramp stays grey
    EXPECT_EQ(texel(*out, 40, 8)[2], 0);

    filter.threshold = 1000.0f;
    EXPECT_EQ(filter.renderTexture(input), out);  // the same texture, written again
    EXPECT_EQ(std::memcmp(texel(*out, 0, 8), texel(*input, 0, 8), 64 * 4), 0);

    // Another size gets an output texture of its own size, kept in turn.
    auto smaller = textureOf(*pix::PixelBuffer::create(32, 8, pix::PixelFormat::bgra32));
    auto small = filter.renderTexture(smaller);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 32);
    EXPECT_EQ(filter.renderTexture(smaller), small);

    filter.resetFilter();
    EXPECT_FALSE(filter.isPrepared());
    EXPECT_FALSE(filter.renderTexture(input));
}

// A frame in another format than BGRA gets no output pool: the filter stays
// unprepared and hands back nothing, so the frame path shows the frame as it is.
TEST(FocusPeakFilter, ANonBGRAFormatLeavesItUnprepared) {
    for (auto format : {pix::PixelFormat::yuv420Video, pix::PixelFormat::yuv420TenBit}) {
        quorin::FocusPeakFilter filter;
        auto frame = pix::PixelBuffer::create(64, 16, format);
        filter.prepareFilter(pix::makeFormatDescription(*frame), 3);
        EXPECT_FALSE(filter.isPrepared());
        EXPECT_FALSE(filter.renderPixelBuffer(frame));
        EXPECT_FALSE(filter.renderPixelBuffer(edgeFrame()));
    }
}

}  // namespace
