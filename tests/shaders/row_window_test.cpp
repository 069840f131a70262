// The rows neighbourhood kernels read: 8-bit pixels widened in either byte
// order, edges repeated, and only the channels a kernel asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"
#include "shaders/row_window.h"

namespace {

using gpu::PixelFormat;
using shaders::RowOut;
using shaders::RowWindow;
using shaders::Texture2D;

// Every byte value in every channel across the rows, alpha included.
std::uint8_t byteAt(int x, int y, int channel) { return static_cast<std::uint8_t>(x * 7 + y * 61 + channel * 89); }

// Bytes go in by storage position, so the same data reads as different colours in the two formats:
// channel 0 is blue in bgra32 and red in rgba32. One row buffer serves all the uploads, so it is
// refilled before each call.
gpu::TextureRef patterned(PixelFormat format, int w, int h) {
    auto t = gpu::Device::systemDefault()->newTexture({format, w, h, 3});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(x) * 4 + c] = byteAt(x, y, c);
        t->replaceRegion({0, y, w, 1}, row.data(), w * 4);
    }
    return t;
}

TEST(RowWindow, WidensRowsAsTheTextureReadsThemWithEdgesRepeated) {
    // Rows of 37 pixels are not a multiple of 4, 8 or 16, so a loop that works in such blocks also
    // has a remainder to handle.
    const int w = 37, h = 5, reach = 2;
    for (PixelFormat format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        auto t = patterned(format, w, h);
        const Texture2D view(t.get());
        // Windows of one thread share its scratch rows: one after the other.
        std::vector<float> luma;
        {
            RowWindow both(view, reach, reach);
            for (int y = 0; y < h; ++y) {
                both.centreOn(y);
                for (int dy = -reach; dy <= reach; ++dy) {
                    const RowWindow::Row full = both.row(dy);
                    // Rows past the top or bottom repeat the edge row: y = 0 with dy = -2 expects
                    // row 0, and y = 4 with dy = 2 expects row 4.
                    const int sourceY = std::clamp(y + dy, 0, h - 1);
                    // The row pointers are indexed from -2 to 38, so the window has to provide
                    // readable columns on both sides; x = -2 expects column 0 and x = 38 expects
                    // column 36.
                    for (int x = -reach; x < w + reach; ++x) {
                        const shaders::float4 expected = view.load(std::clamp(x, 0, w - 1), sourceY);
                        ASSERT_EQ(full.r[x], expected.r) << pix::formatName(format) << " " << x << "," << y + dy;
                        ASSERT_EQ(full.g[x], expected.g);
                        ASSERT_EQ(full.b[x], expected.b);
                        ASSERT_EQ(full.a[x], expected.a);
                        // This window ends with the block, so its luma is kept here for comparison
                        // with the next window.
                        luma.push_back(full.luma[x]);
                    }
                }
            }
        }
        RowWindow lumaOnly(view, reach, reach, RowWindow::luminance);
        // These loops must visit y, dy and x in the same order as those above, since the iterator
        // pairs values by position alone: 5 * 5 * 41 = 1025 for each format.
        auto next = luma.begin();
        for (int y = 0; y < h; ++y) {
            lumaOnly.centreOn(y);
            for (int dy = -reach; dy <= reach; ++dy) {
                const RowWindow::Row lean = lumaOnly.row(dy);
                for (int x = -reach; x < w + reach; ++x) {
                    ASSERT_EQ(lean.luma[x], *next++) << pix::formatName(format) << " " << x << "," << y + dy;
                    // Alpha is checked although only luminance was asked for; r, g and b are not
                    // read from this window.
                    ASSERT_EQ(lean.a[x], view.load(std::clamp(x, 0, w - 1), std::clamp(y + dy, 0, h - 1)).a);
                }
            }
        }
    }
}

TEST(RowWindow, RowsNarrowBackToTheirBytesInEitherByteOrder) {
    // With one row, a channel's bytes are x * 7 plus a constant, modulo 256. As 7 is odd, 256
    // columns give each byte value exactly once in each channel.
    const int w = 256;
    for (PixelFormat format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        auto t = patterned(format, w, 1);
        const Texture2D view(t.get());
        std::vector<float> channels(4 * w);
        // Four planes of 256 floats share one vector, starting at 0, 256, 512 and 768.
        const RowOut row{channels.data(), channels.data() + w, channels.data() + 2 * w, channels.data() + 3 * w};
        std::vector<std::uint8_t> back(4 * w);
        // The byte order is a template argument, so a format known only at run time needs a
        // branch; true goes with bgra32.
        if (format == PixelFormat::bgra32) {
            shaders::loadRow8<true>(view.row(0), w, row);
            shaders::storeRow8<true>(row, w, back.data());
        } else {
            shaders::loadRow8<false>(view.row(0), w, row);
            shaders::storeRow8<false>(row, w, back.data());
        }
        // Load and store could both swap red and blue and still give the bytes back, so the
        // widened values are compared with view.load as well.
        for (int x = 0; x < w; ++x) {
            const shaders::float4 expected = view.load(x, 0);
            ASSERT_EQ(row.r[x], expected.r) << pix::formatName(format) << " " << x;
            ASSERT_EQ(row.a[x], expected.a);
        }
        EXPECT_EQ(back, std::vector<std::uint8_t>(view.row(0), view.row(0) + 4 * w)) << pix::formatName(format);
    }
}

}  // namespace
