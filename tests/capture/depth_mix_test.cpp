/*
 * Checks how a filter mixes an image with its effect by depth, reading single pixels back from the
 * result. Flat grey textures and one-row depth maps are built by hand, so an expected value
 * follows from arithmetic alone. The first tests cover the mix itself, then a map whose range
 * can't be used. The later ones follow the filter's life: it has to be prepared before it renders,
 * a reset undoes that, and a refused render returns null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "capture/depth_mix_filter.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/half_float.h"

namespace {

using quorin::DepthTextureFormat;

// Gives blue, green and red the same value, so a test can read one channel and know the pixel's
// grey.
gpu::TextureRef greyTexture(int width, int height, std::uint8_t grey) {
    auto texture = gpu::Device::systemDefault()->newTexture(
        {gpu::PixelFormat::bgra32, width, height, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4, grey);
    // Byte 3 of a BGRA pixel is its alpha, put back to opaque after the fill with grey.
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    texture->replaceRegion({0, 0, width, height}, bytes.data(), static_cast<std::size_t>(width) * 4);
    return texture;
}

// One row of depth values, as 32- or 16-bit floats.
pix::PixelBufferRef depthRow(const std::vector<float>& values, DepthTextureFormat format) {
    // The format picks both the buffer's pixel format and the size of a value: 2 bytes for a half
    // float, 4 for a float.
    const bool half = format == DepthTextureFormat::r16Float;
    auto map = pix::PixelBuffer::create(static_cast<int>(values.size()), 1,
                                        half ? pix::PixelFormat::depthFloat16 : pix::PixelFormat::depthFloat32);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (half) {
            const std::uint16_t h = gpu::floatToHalf(values[i]);
            std::memcpy(map->row(0) + i * 2, &h, 2);
        } else {
            std::memcpy(map->row(0) + i * 4, &values[i], 4);
        }
    }
    return map;
}

// Blue is the first byte of a BGRA pixel. Rows are stepped by the texture's own stride, which may
// be wider than width * 4.
int blueAt(const gpu::Texture& texture, int x, int y) {
    return texture.contents()[static_cast<std::size_t>(y) * texture.bytesPerRow() + static_cast<std::size_t>(x) * 4];
}

TEST(DepthMixKernel, BlendsByNormalisedDepthWithASoftEdgeAroundTheIntensity) {
    // The image is 8 x 2, the map 4 x 1: each depth value covers a 2 x 2 block.
    // Depths 2, 3.92, 4 and a hole; offset 2 and range 4 normalise them to
    // 0, 0.48 and 0.5. Image 40, effect 240: 40 + 200 * weight, where the
    // weight is (n - 0.5) / 0.1 + 0.5 within 0 ... 1 and a hole keeps the image.
    const float nan = NAN;
    struct Case {
        DepthTextureFormat format;
        float flip;
        int expected[4];
    } cases[] = {
        {DepthTextureFormat::r32Float, 0, {40, 100, 140, 40}},
        {DepthTextureFormat::r32Float, 1, {240, 180, 140, 40}},
        {DepthTextureFormat::r16Float, 0, {40, 100, 140, 40}},
    };
    // Each case gets a new filter, so no texture or setting carries over from the one before.
    for (const auto& c : cases) {
        quorin::DepthMixFilter mix;
        mix.prepareTextures();
        mix.depthRenderParameters = {2, 4};
        mix.intensity = 0.5f;
        // A flip of 1 turns n into 1 - n: 0.48 becomes 0.52, its weight goes from 0.3 to 0.7, and
        // the pixel from 100 to 180. The hole stays at 40 either way.
        mix.flipValue = c.flip;
        auto out = mix.renderTexture(greyTexture(8, 2, 40), greyTexture(8, 2, 240), depthRow({2, 3.92f, 4, nan}, c.format),
                                     c.format);
        ASSERT_TRUE(out);
        // Both columns and both rows of a block must match, so map values may not blend into their
        // neighbours. The tolerance of 1 leaves room for rounding, such as that of 3.92 as a half
        // float.
        for (int block = 0; block < 4; ++block)
            for (int x : {block * 2, block * 2 + 1})
                for (int y : {0, 1}) EXPECT_NEAR(blueAt(*out, x, y), c.expected[block], 1) << block << " flip " << c.flip;
    }
}

TEST(DepthMixKernel, AMapWithoutRangeShowsTheImage) {
    for (float range : {0.0f, -1.0f, INFINITY}) {
        quorin::DepthMixFilter mix;
        mix.prepareTextures();
        mix.depthRenderParameters = {0, range};
        // At intensity 0 a depth normalised to 0 would still weigh 0.5. Depth 5 over an infinite
        // range does just that and would give 140, so reading 40 proves that the range itself is
        // checked.
        mix.intensity = 0;
        auto out = mix.renderTexture(greyTexture(2, 1, 40), greyTexture(2, 1, 240),
                                     depthRow({5, 5}, DepthTextureFormat::r32Float), DepthTextureFormat::r32Float);
        ASSERT_TRUE(out);
        EXPECT_EQ(blueAt(*out, 0, 0), 40) << range;
    }
}

TEST(DepthMixFilterTextures, KeepsItsOutputAcrossResetsAndRemakesItForAnotherSize) {
    quorin::DepthMixFilter mix;
    auto depth = depthRow({0, 1}, DepthTextureFormat::r32Float);
    // Without prepareTextures the render returns null, even with good inputs.
    EXPECT_FALSE(mix.renderTexture(greyTexture(4, 2, 0), greyTexture(4, 2, 0), depth, DepthTextureFormat::r32Float));
    mix.prepareTextures();
    mix.depthRenderParameters = {0, 1};
    auto first = mix.renderTexture(greyTexture(4, 2, 0), greyTexture(4, 2, 0), depth, DepthTextureFormat::r32Float);
    ASSERT_TRUE(first);
    mix.reset();
    EXPECT_FALSE(mix.isPrepared());
    // Reset drops the prepared state but not the output texture, so the next render of the same
    // size must return the very same object.
    EXPECT_EQ(mix.outputTexture(), first);
    mix.prepareTextures();
    EXPECT_EQ(mix.renderTexture(greyTexture(4, 2, 9), greyTexture(4, 2, 9), depth, DepthTextureFormat::r32Float), first);
    // A larger image gets a texture of its size, not a crop of the old one.
    auto larger = mix.renderTexture(greyTexture(6, 3, 9), greyTexture(6, 3, 9), depth, DepthTextureFormat::r32Float);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->width(), 6);
    // Pixel (5, 2) lies outside the old 4 x 2 texture. Image and effect are both 9, so the result
    // is 9 whatever the depth weighs.
    EXPECT_EQ(blueAt(*larger, 5, 2), 9);

    // A map in another format than the one named makes no texture: the cache is flushed.
    const int flushes = mix.textureCache()->flushCount();
    EXPECT_FALSE(mix.renderTexture(greyTexture(6, 3, 9), greyTexture(6, 3, 9), depth, DepthTextureFormat::r16Float));
    EXPECT_EQ(mix.textureCache()->flushCount(), flushes + 1);

    quorin::DepthMixFilter queueless;
    queueless.prepareTextures();
    foundation::ConsoleCapture console;
    // Set after prepareTextures, so that the fault strikes in the render; it lasts until the end
    // of the test.
    gpu::FaultInjection noQueue(gpu::Fault::commandQueue);
    EXPECT_FALSE(queueless.renderTexture(greyTexture(4, 2, 0), greyTexture(4, 2, 0), depth, DepthTextureFormat::r32Float));
    EXPECT_TRUE(console.contains("Failed to create a Metal command queue."));
    EXPECT_EQ(queueless.textureCache()->flushCount(), 1);
}

TEST(DepthMixFilterBuffers, PreparesOnlyForBGRAFramesAndRefusesMismatchedInputs) {
    auto camera = pix::PixelBuffer::create(4, 2, pix::PixelFormat::bgra32);
    auto depth = depthRow({0, 1}, DepthTextureFormat::r32Float);
    quorin::DepthMixFilter mix;
    mix.prepare(pix::makeFormatDescription(*pix::PixelBuffer::create(4, 2, pix::PixelFormat::yuv420Video)), 3);
    EXPECT_FALSE(mix.isPrepared());
    EXPECT_FALSE(mix.render(camera, camera, depth, DepthTextureFormat::r32Float));

    mix.prepare(pix::makeFormatDescription(*camera), 3);
    ASSERT_TRUE(mix.isPrepared());
    EXPECT_TRUE(mix.inputFormatDescription());
    // An effect of another size is refused.
    EXPECT_FALSE(mix.render(camera, pix::PixelBuffer::create(2, 2, pix::PixelFormat::bgra32), depth,
                            DepthTextureFormat::r32Float));
    // A map in another format than the one named is no depth texture.
    EXPECT_FALSE(mix.render(camera, camera, depth, DepthTextureFormat::r16Float));
    // The refusals above leave the filter prepared: the same filter still renders once its inputs
    // match.
    EXPECT_TRUE(mix.render(camera, camera, depth, DepthTextureFormat::r32Float));
}

}  // namespace
