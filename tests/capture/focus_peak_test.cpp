#include <gtest/gtest.h>

#include <cstring>

#include "capture/focus_peak_filter.h"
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

}  // namespace
