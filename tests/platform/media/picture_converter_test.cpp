// Decoded pictures into BGRA, the way every decoder's frame reaches the
// editor: greys and primaries come out within one level of the textbook
// conversion for each matrix and range (saturated colours within two).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/media/ffmpeg_support.h"

namespace {

using media::ff::Frame;

struct Colour {
    double r, g, b;  // 0...255
};

// The textbook inverse of one Y'CbCr sample.
Colour reference(int y, int cb, int cr, AVColorSpace matrix, bool full) {
    const double kr = matrix == AVCOL_SPC_BT709 ? 0.2126 : 0.299;
    const double kb = matrix == AVCOL_SPC_BT709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    const double ly = (y - (full ? 0 : 16)) / (full ? 255.0 : 219.0);
    const double pb = (cb - 128) / (full ? 255.0 : 224.0), pr = (cr - 128) / (full ? 255.0 : 224.0);
    const double r = ly + 2 * (1 - kr) * pr, b = ly + 2 * (1 - kb) * pb;
    const double g = (ly - kr * r - kb * b) / kg;
    auto level = [](double v) { return std::clamp(v * 255, 0.0, 255.0); };
    return {level(r), level(g), level(b)};
}

// A planar 4:2:0 frame of flat patches, each one (y, cb, cr) sample over
// 3 x 3 chroma blocks, so that the middle block's chroma is its own however
// it is interpolated.
struct Sample {
    int y, cb, cr;
};
constexpr int patch = 3;

Frame patchFrame(const std::vector<Sample>& samples, int columns, int rows, AVColorSpace matrix, bool full) {
    Frame frame = media::ff::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 2 * patch * columns;
    frame->height = 2 * patch * rows;
    frame->colorspace = matrix;
    frame->color_range = full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    for (int row = 0; row < patch * rows; ++row)
        for (int column = 0; column < patch * columns; ++column) {
            const auto index = static_cast<std::size_t>(row / patch * columns + column / patch);
            const Sample& s = samples[index % samples.size()];
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    frame->data[0][(2 * row + dy) * frame->linesize[0] + 2 * column + dx] =
                        static_cast<std::uint8_t>(s.y);
            frame->data[1][row * frame->linesize[1] + column] = static_cast<std::uint8_t>(s.cb);
            frame->data[2][row * frame->linesize[2] + column] = static_cast<std::uint8_t>(s.cr);
        }
    return frame;
}

std::vector<Sample> greysAndPrimaries(bool full) {
    std::vector<Sample> samples;
    const int low = full ? 0 : 16, high = full ? 255 : 235;
    for (int y = low; y <= high; ++y) samples.push_back({y, 128, 128});
    // Red, green, blue, cyan, magenta, yellow at their BT.709 video-range codes,
    // which are in gamut for both matrices and ranges closely enough to check.
    for (Sample s : {Sample{63, 102, 240}, Sample{173, 42, 26}, Sample{32, 240, 118}, Sample{188, 154, 16},
                     Sample{78, 214, 230}, Sample{219, 16, 138}})
        samples.push_back(s);
    return samples;
}

TEST(PictureConverter, GreysAndPrimariesKeepTheirLevelsForEachMatrixAndRange) {
    struct Case {
        AVColorSpace matrix;
        bool full;
    } cases[] = {{AVCOL_SPC_BT709, false}, {AVCOL_SPC_BT709, true}, {AVCOL_SPC_SMPTE170M, false},
                 {AVCOL_SPC_SMPTE170M, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.matrix == AVCOL_SPC_BT709 ? "BT.709" : "BT.601") + (c.full ? " full" : " video"));
        const auto samples = greysAndPrimaries(c.full);
        const int columns = 16, rows = static_cast<int>((samples.size() + columns - 1) / columns);
        Frame frame = patchFrame(samples, columns, rows, c.matrix, c.full);
        ASSERT_TRUE(frame);
        media::ff::PictureConverter converter;
        auto buffer = converter.frameToBuffer(frame.get(), pix::PixelFormat::bgra32, frame->width, frame->height);
        ASSERT_TRUE(buffer);
        double worstGrey = 0, worstColour = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const Sample& s = samples[static_cast<std::size_t>(row * columns + column) % samples.size()];
                const Colour want = reference(s.y, s.cb, s.cr, c.matrix, c.full);
                // The four pixels of the patch's middle block.
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = 2 * (patch * column + 1) + dx, y = 2 * (patch * row + 1) + dy;
                        const std::uint8_t* p = buffer->row(y) + 4 * x;
                        for (auto [got, expected] : {std::pair{p[2], want.r}, {p[1], want.g}, {p[0], want.b}})
                            (s.cb == 128 && s.cr == 128 ? worstGrey : worstColour) =
                                std::max(s.cb == 128 && s.cr == 128 ? worstGrey : worstColour,
                                         std::abs(got - expected));
                        EXPECT_EQ(p[3], 255);
                    }
            }
        // Saturated colours: FFmpeg's own matrix coefficients are up to 1.6
        // levels from the formula at the accurate setting too.
        EXPECT_LE(worstGrey, 1.0);
        EXPECT_LE(worstColour, 2.0);
    }
}

}  // namespace
