// The 8-bit box blurs against box blurs worked out plainly: each box in
// turn, its input's edges repeated, in exact arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/box_blurs.h"

namespace {

using Plane = std::vector<double>;

// One box of odd `size` along x (or y) over a width x height plane: each
// line's sums run along it, the line's ends repeated outward.
Plane box(const Plane& in, int width, int height, int size, bool alongRows) {
    Plane out(in.size());
    const int r = size / 2, length = alongRows ? width : height, lines = alongRows ? height : width;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) {
            const int k = std::clamp(i, 0, length - 1);
            return static_cast<std::size_t>(alongRows ? line * width + k : k * width + line);
        };
        double sum = 0;
        for (int k = -r; k <= r; ++k) sum += in[at(k)];
        for (int i = 0; i < length; ++i) {
            out[at(i)] = sum / size;
            sum += in[at(i + r + 1)] - in[at(i - r)];
        }
    }
    return out;
}

std::vector<std::uint8_t> noise(int width, int height, std::uint32_t seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width * height * 4));
    for (auto& p : px) seed = seed * 1664525u + 1013904223u, p = static_cast<std::uint8_t>(seed >> 24);
    return px;
}

TEST(BoxBlurs8, MatchBoxesAppliedInTurnWithRepeatedEdges) {
    struct Case {
        int width, height;
        std::vector<int> widths, heights;
        // Exact while the sums fit; the widest boxes keep the first pass's
        // results to a fraction of a level, which may move the last by one.
        int tolerance;
    } cases[] = {
        {1, 1, {3}, {3}, 0},
        {5, 3, {1}, {3}, 0},
        {70, 33, {25}, {65}, 0},                   // the box blur's window, taller than the picture
        {37, 23, {5, 5, 7}, {5, 5, 7}, 0},         // a Gaussian's three boxes; 16 lines and a few more
        {33, 17, {3, 3, 5}, {}, 0},                // along the rows only
        {41, 19, {65, 65, 67}, {65, 65, 67}, 1},   // boxes wider than the picture
        // Frames the workers share out in strips and bands, each reading
        // around its own as far as the boxes reach.
        {203, 157, {65, 65, 67}, {65, 65, 67}, 1},
        {517, 90, {25}, {65}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " boxes " + std::to_string(c.widths.size()));
        const auto source = noise(c.width, c.height, static_cast<std::uint32_t>(c.width * 31 + c.height));
        // Rows with spare bytes at their ends, as texture rows may have.
        const std::size_t stride = static_cast<std::size_t>(c.width) * 4 + 12;
        std::vector<std::uint8_t> in(stride * static_cast<std::size_t>(c.height), 7), out(in.size(), 9);
        for (int y = 0; y < c.height; ++y)
            std::copy_n(&source[static_cast<std::size_t>(y * c.width * 4)], c.width * 4, &in[y * stride]);
        ASSERT_TRUE(gpu::boxBlurs8(in.data(), stride, out.data(), stride, c.width, c.height, c.widths, c.heights));
        std::vector<std::uint8_t> inPlace = in;
        ASSERT_TRUE(gpu::boxBlurs8(inPlace.data(), stride, inPlace.data(), stride, c.width, c.height, c.widths, c.heights));
        for (int y = 0; y < c.height; ++y)
            ASSERT_TRUE(std::equal(&out[y * stride], &out[y * stride] + c.width * 4, &inPlace[y * stride])) << "in place, row " << y;
        for (int channel = 0; channel < 4; ++channel) {
            Plane plane(static_cast<std::size_t>(c.width * c.height));
            for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = source[4 * i + static_cast<std::size_t>(channel)];
            for (int w : c.widths) plane = box(plane, c.width, c.height, w, true);
            for (int h : c.heights) plane = box(plane, c.width, c.height, h, false);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const int expected = static_cast<int>(std::lround(plane[static_cast<std::size_t>(y * c.width + x)]));
                    const int got = out[y * stride + static_cast<std::size_t>(x * 4 + channel)];
                    ASSERT_NEAR(got, expected, c.tolerance) << x << "," << y << " channel " << channel;
                }
            // The spare bytes past each row are left alone.
            for (int y = 0; y < c.height; ++y) ASSERT_EQ(out[y * stride + static_cast<std::size_t>(c.width) * 4], 9);
        }
    }
}

TEST(BoxBlurs8, DeclinesBoxesItCannotSumAndLeavesTheDestination) {
    std::vector<std::uint8_t> in(4 * 4 * 4, 100), out(in.size(), 9);
    const std::vector<std::vector<int>> refused{{4}, {0}, {3, 3, 3, 3}, {1001, 1001, 1001}};
    for (const auto& boxes : refused) {
        EXPECT_FALSE(gpu::boxBlurs8(in.data(), 16, out.data(), 16, 4, 4, boxes, {3}));
        EXPECT_FALSE(gpu::boxBlurs8(in.data(), 16, out.data(), 16, 4, 4, {3}, boxes));
    }
    EXPECT_EQ(out, std::vector<std::uint8_t>(in.size(), 9));
}

}  // namespace
