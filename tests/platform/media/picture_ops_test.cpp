// Turning decoded pictures upright: every quarter turn and mirror puts each
// pixel where the transform shows it, on pictures larger than the turn's
// tiles; pictures turned into a pool reuse only the buffers given up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/media/picture_ops.h"

namespace {

using media::AffineTransform;

// Each pixel's own value: its position.
pix::PixelBufferRef numberedPicture(int width, int height) {
    auto picture = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = static_cast<std::uint32_t>(y * width + x);
            std::memcpy(picture->row(y) + 4 * x, &value, 4);
        }
    return picture;
}

std::uint32_t pixel(const pix::PixelBuffer& picture, int x, int y) {
    std::uint32_t value;
    std::memcpy(&value, picture.row(y) + 4 * x, 4);
    return value;
}

TEST(OrientPicture, EachPixelGoesWhereTheTransformShowsIt) {
    const int width = 150, height = 67;  // past two tiles one way, odd the other
    auto source = numberedPicture(width, height);
    const AffineTransform mirror = AffineTransform::scale(-1, 1);
    for (const AffineTransform& transform :
         {AffineTransform::rotation(M_PI / 2), AffineTransform::rotation(M_PI), AffineTransform::rotation(-M_PI / 2),
          mirror, mirror.concatenating(AffineTransform::rotation(M_PI / 2)), AffineTransform::scale(1, -1),
          mirror.concatenating(AffineTransform::rotation(-M_PI / 2))}) {
        SCOPED_TRACE(transform.rotationDegrees());
        auto turned = media::orientPicture(source, transform);
        ASSERT_TRUE(turned);
        const media::Size size = transform.applyToSize({double(width), double(height)});
        ASSERT_EQ(turned->width(), std::lround(std::fabs(size.width)));
        ASSERT_EQ(turned->height(), std::lround(std::fabs(size.height)));
        // Pixel centres through the transform, moved so the picture starts at the origin.
        const double left = std::min(0.0, size.width), top = std::min(0.0, size.height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto at = transform.apply({x + 0.5, y + 0.5});
                const int nx = static_cast<int>(std::floor(at.x - left)), ny = static_cast<int>(std::floor(at.y - top));
                ASSERT_EQ(pixel(*turned, nx, ny), static_cast<std::uint32_t>(y * width + x))
                    << "from " << x << "," << y;
            }
    }
    EXPECT_EQ(media::orientPicture(source, AffineTransform::identity()), source);
}

TEST(OrientPicture, PooledPicturesReuseOnlyTheBuffersGivenUp) {
    const auto quarter = AffineTransform::rotation(M_PI / 2);
    pix::PixelBufferPoolRef pool;
    auto held = media::orientPicture(numberedPicture(96, 80), quarter, &pool);
    ASSERT_TRUE(held && pool);
    const auto heldPixels = std::vector<std::uint8_t>(held->baseAddress(), held->baseAddress() + held->dataSize());
    auto given = media::orientPicture(numberedPicture(96, 80), quarter, &pool);
    ASSERT_TRUE(given);
    EXPECT_NE(given->baseAddress(), held->baseAddress());
    const std::uint8_t* givenUp = given->baseAddress();
    given.reset();
    auto next = media::orientPicture(numberedPicture(96, 80), quarter, &pool);
    EXPECT_EQ(next->baseAddress(), givenUp);  // no fresh memory while one is free
    EXPECT_EQ(pool->buffersOut(), 2);
    // The picture still held was never written again.
    EXPECT_EQ(std::vector<std::uint8_t>(held->baseAddress(), held->baseAddress() + held->dataSize()), heldPixels);
    // Another size takes a pool of its own.
    auto other = media::orientPicture(numberedPicture(40, 30), quarter, &pool);
    EXPECT_EQ(other->width(), 30);
    EXPECT_EQ(pool->attributes().width, 30);
}

}  // namespace
