#include <gtest/gtest.h>

#include <cstring>

#include "capture/preview_metal_view.h"

namespace {

using quorin::PreviewRotation;

TEST(PreviewGeometry, FitsTheFrameWholeAndCentred) {
    struct Case {
        int w, h;
        double bw, bh;
        PreviewRotation rotation;
        float x, y;
    } cases[] = {
        {1920, 1080, 390, 844, PreviewRotation::rotate0Degrees, 1, 0.25993f},
        {1920, 1080, 390, 844, PreviewRotation::rotate90Degrees, 1, 0.82148f},
        {1080, 1920, 390, 844, PreviewRotation::rotate0Degrees, 1, 0.82148f},
        {0, 0, 390, 844, PreviewRotation::rotate0Degrees, 1, 1},
    };
    for (const auto& c : cases) {
        auto g = quorin::previewGeometry(c.w, c.h, c.bw, c.bh, false, c.rotation);
        EXPECT_NEAR(g.x, c.x, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(g.y, c.y, 1e-4) << c.w << "x" << c.h;
        EXPECT_EQ(g.vertices[0][0], -g.x);
        EXPECT_EQ(g.vertices[3][1], g.y);
    }
    auto mirrored = quorin::previewGeometry(1920, 1080, 390, 844, true, PreviewRotation::rotate0Degrees);
    EXPECT_EQ(mirrored.vertices[0][0], 1.f);  // left and right swap
    auto turned = quorin::previewGeometry(1920, 1080, 390, 844, false, PreviewRotation::rotate90Degrees);
    EXPECT_EQ(turned.textureCoordinates[0][0], 1.f);
    EXPECT_EQ(turned.textureCoordinates[1][1], 0.f);
}

TEST(PreviewMetalView, DrawsTheLatestFrameLetterBoxedAndMirrored) {
    quorin::PreviewMetalView view;
    auto target = pix::PixelBuffer::create(39, 84, pix::PixelFormat::bgra32);
    EXPECT_FALSE(view.draw(*target));
    // Left half red, right half blue.
    auto frame = pix::PixelBuffer::create(16, 9, pix::PixelFormat::bgra32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t px[4] = {static_cast<std::uint8_t>(x < 8 ? 0 : 255), 0, static_cast<std::uint8_t>(x < 8 ? 255 : 0), 255};
            std::memcpy(frame->row(y) + x * 4, px, 4);
        }
    view.setMirroring(false);
    view.setPixelBuffer(frame);
    ASSERT_TRUE(view.draw(*target));
    EXPECT_EQ(target->row(2)[2], 0);           // bars above and below
    EXPECT_EQ(target->row(42)[2 * 4 + 2], 255);  // red on the left
    EXPECT_EQ(target->row(42)[36 * 4 + 0], 255);  // blue on the right
    view.setMirroring(true);
    ASSERT_TRUE(view.draw(*target));
    EXPECT_EQ(target->row(42)[2 * 4 + 0], 255);
    view.clear();
    EXPECT_FALSE(view.draw(*target));
}

}  // namespace
