#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/imageio/image_source.h"
#include "platform/imageio/jpeg_stream_encoder.h"
#include "platform/imageio/pixel_conversion.h"

namespace {

constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

// A flat grey frame (one DC difference, end-of-block only: few symbols) or
// a grainy gradient with edges (most of the symbols a JPEG can code).
pix::PixelBufferRef frame(pix::PixelFormat format, bool detailed) {
    auto buffer = pix::PixelBuffer::create(160, 96, format);
    std::uint32_t noise = 99;
    for (int plane = 0; plane < std::max(1, buffer->planeCount()); ++plane)
        for (int y = 0; y < buffer->heightOfPlane(plane); ++y)
            for (std::size_t x = 0; x < buffer->bytesPerRow(plane); ++x) {
                noise = noise * 1664525u + 1013904223u;
                const auto grain = static_cast<int>(noise >> 26);
                buffer->row(y, plane)[x] =
                    detailed ? static_cast<std::uint8_t>(x * 3 + y + grain + ((x / 13 + y / 9) % 2) * 90) : 128;
            }
    return buffer;
}

// The number of symbols each Huffman table of a JPEG codes, by table class
// (0 DC, 1 AC) and index, as the file's DHT segments hold them.
std::map<std::pair<int, int>, int> symbolsPerTable(const foundation::Data& jpeg) {
    std::map<std::pair<int, int>, int> symbols;
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        if (jpeg[at] != 0xFF) break;
        const int marker = jpeg[at + 1];
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (marker == 0xC4) {
            for (std::size_t p = at + 4; p + 17 <= at + 2 + length;) {
                int count = 0;
                for (int i = 1; i <= 16; ++i) count += jpeg[p + static_cast<std::size_t>(i)];
                symbols[{jpeg[p] >> 4, jpeg[p] & 15}] = count;
                p += 17 + static_cast<std::size_t>(count);
            }
        }
        if (marker == 0xDA) break;  // the coded data follows
        at += 2 + length;
    }
    return symbols;
}

std::vector<std::uint8_t> decodedPixels(const foundation::Data& jpeg) {
    auto image = imageio::decodeImage(jpeg);
    if (!image) return {};
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < image->pixelHeight(); ++y)
        pixels.insert(pixels.end(), image->row(y), image->row(y) + image->pixelWidth() * 4);
    return pixels;
}

// A later frame coded with tables fitted to a flat first frame uses symbols
// that frame never had; they have codes, and the frame decodes to exactly
// the pixels of the frame coded with its own tables (only the Huffman codes
// differ). Straight rows and a planar buffer coded through an image alike.
TEST(JPEGStreamEncoder, ALaterFrameWithSymbolsTheFittedFrameLackedDecodesToItsOwnPixels) {
    for (auto format : {pix::PixelFormat::bgra32, pix::PixelFormat::yuv420Full}) {
        SCOPED_TRACE(static_cast<int>(format));
        imageio::JPEGStreamEncoder encoder(0.1, 30, kNoBound);
        auto flat = frame(format, false), detailed = frame(format, true);

        auto first = encoder.encode(*flat);
        ASSERT_TRUE(first);
        EXPECT_TRUE(encoder.lastFrameFitted());
        EXPECT_EQ(*first, *imageio::jpegDataFromPixelBuffer(*flat, 0.1));
        EXPECT_LE(symbolsPerTable(*first)[std::make_pair(1, 0)], 2);  // the luma's AC: end of block and little else

        auto later = encoder.encode(*detailed);
        ASSERT_TRUE(later);
        EXPECT_FALSE(encoder.lastFrameFitted());
        // Every DC size category and every AC symbol has a code, luma and chroma.
        auto tables = symbolsPerTable(*later);
        for (int index : {0, 1}) {
            EXPECT_EQ((tables[{0, index}]), 12) << index;
            EXPECT_EQ((tables[{1, index}]), 162) << index;
        }
        auto own = imageio::jpegDataFromPixelBuffer(*detailed, 0.1);
        ASSERT_TRUE(own);
        EXPECT_NE(*later, *own);
        auto pixels = decodedPixels(*later);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels, decodedPixels(*own));
    }
    auto depth = pix::PixelBuffer::create(4, 2, pix::PixelFormat::depthFloat32);
    imageio::JPEGStreamEncoder encoder(0.1, 30, kNoBound);
    EXPECT_FALSE(encoder.encode(*depth));
}

// Tables are fitted again after every `refitEvery` frames, and at once for
// a frame the kept tables would make larger than the bound: that frame goes
// out with its own tables, the smallest file.
TEST(JPEGStreamEncoder, TablesAreFittedAgainNowAndThenAndForAFrameOverTheBound) {
    auto flat = frame(pix::PixelFormat::bgra32, false), detailed = frame(pix::PixelFormat::bgra32, true);
    const auto own = *imageio::jpegDataFromPixelBuffer(*detailed, 0.1);

    imageio::JPEGStreamEncoder everyThird(0.1, 3, kNoBound);
    std::vector<bool> fitted;
    std::vector<foundation::Data> files;
    for (const auto* picture : {&flat, &detailed, &detailed, &detailed, &detailed}) {
        files.push_back(*everyThird.encode(**picture));
        fitted.push_back(everyThird.lastFrameFitted());
    }
    EXPECT_EQ(fitted, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(files[3], own);
    // Tables from a frame like it code the detailed frame smaller than the flat frame's did.
    EXPECT_LT(files[4].size(), files[1].size());

    // The flat frame's tables make the detailed frame larger than its own file.
    ASSERT_GT(files[1].size(), own.size());
    imageio::JPEGStreamEncoder bounded(0.1, 30, own.size());
    bounded.encode(*flat);
    bounded.encode(*flat);
    EXPECT_FALSE(bounded.lastFrameFitted());  // within the bound
    EXPECT_EQ(*bounded.encode(*detailed), own);
    EXPECT_TRUE(bounded.lastFrameFitted());
}

// Each pixel of `small` as a 2 x 2 block whose mean is that pixel but no
// pixel of which is (v + d, v - d above v - d, v + d): halving by means gives
// `small` back exactly, taking any one pixel of a block does not.
pix::PixelBufferRef spreadIntoBlocks(const pix::PixelBuffer& small) {
    auto big = pix::PixelBuffer::create(small.width() * 2, small.height() * 2, small.format());
    for (int y = 0; y < big->height(); ++y)
        for (int x = 0; x < big->width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int v = small.row(y / 2)[(x / 2) * 4 + c];
                const int d = std::min({v, 255 - v, 20});
                big->row(y)[x * 4 + c] = static_cast<std::uint8_t>((x + y) % 2 ? v - d : v + d);
            }
    return big;
}

// A frame larger than the receiver's picture either way is scaled down to
// fit it, proportions kept, each pixel the mean of those it covers: a frame
// of 2 x 2 blocks halved is coded as the frame of its blocks' means. One
// that fits goes as it is.
TEST(JPEGStreamEncoder, AFrameLargerThanTheReceiversPictureIsScaledDownToFitIt) {
    const auto detailed = frame(pix::PixelFormat::bgra32, true);  // 160 x 96
    const auto big = spreadIntoBlocks(*detailed);                  // 320 x 192
    struct Case {
        const char* name;
        imageio::JPEGStreamEncoder::Fit fit;
        const pix::PixelBufferRef& source;
        const pix::PixelBufferRef& codedAs;
    } cases[] = {
        {"too wide", {160, 400}, big, detailed},
        {"too tall", {400, 96}, big, detailed},
        {"both, the height the bound", {200, 96}, big, detailed},
        {"fits", {160, 96}, detailed, detailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imageio::JPEGStreamEncoder encoder(0.1, 30, kNoBound, c.fit);
        for (int i = 0; i < 2; ++i) {  // fitted tables, then the kept ones: the same pixels
            auto coded = encoder.encode(*c.source);
            ASSERT_TRUE(coded);
            EXPECT_EQ(decodedPixels(*coded), decodedPixels(*imageio::jpegDataFromPixelBuffer(*c.codedAs, 0.1)));
            if (i == 0) {
                EXPECT_EQ(*coded, *imageio::jpegDataFromPixelBuffer(*c.codedAs, 0.1));
            }
        }
    }
    // A ratio that is no whole number, and a planar frame: 160 x 96 into
    // 64 x 64 is 64 x 38, the flat grey still grey.
    for (auto format : {pix::PixelFormat::bgra32, pix::PixelFormat::yuv420Full}) {
        SCOPED_TRACE(static_cast<int>(format));
        imageio::JPEGStreamEncoder encoder(0.1, 30, kNoBound, imageio::JPEGStreamEncoder::Fit{64, 64});
        auto coded = encoder.encode(*frame(format, false));
        ASSERT_TRUE(coded);
        auto image = imageio::decodeImage(*coded);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 64);
        EXPECT_EQ(image->pixelHeight(), 38);
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const auto p = image->pixel(x, y);
                ASSERT_LE(std::max({std::abs(p.r - 128), std::abs(p.g - 128), std::abs(p.b - 128)}), 3) << x << ", " << y;
            }
    }
}

}  // namespace
