// The export's frame pixels: the direct paths into and out of the render
// give the very colours the picture round trip gave, on recycled memory too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/core/image_helpers.h"
#include "editor/export_frame_pixels.h"
#include "platform/imageio/pixel_conversion.h"

namespace {

using quorin::ExportFrameBuffers;
using quorin::exportFrameTexture;

void fillRandom(std::uint8_t* bytes, std::size_t count, std::mt19937& random) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(random());
}

pix::PixelBufferRef randomFrame(int width, int height, pix::PixelFormat format, std::mt19937& random) {
    auto frame = pix::PixelBuffer::create(width, height, format);
    for (int p = 0; frame && p < frame->planeCount(); ++p)
        for (int y = 0; y < frame->heightOfPlane(p); ++y) fillRandom(frame->row(y, p), frame->bytesPerRow(p), random);
    return frame;
}

// Leaves memory of a texture of this size full of other bytes for the next to take.
void leaveDirtyTextureMemory(int width, int height) {
    auto dirty = gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, width, height));
    ASSERT_TRUE(dirty);
    std::memset(dirty->contents(), 0xAB, dirty->bytesPerRow() * static_cast<std::size_t>(height));
}

std::vector<std::uint8_t> textureRows(const gpu::Texture& texture) {
    const auto* bytes = texture.contents();
    return {bytes, bytes + texture.bytesPerRow() * static_cast<std::size_t>(texture.height())};
}

// The texture's pixels row after row, each in RGBA order.
std::vector<std::uint8_t> rgbaPixels(const gpu::Texture& texture) {
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(texture.width());
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(texture.height()));
    const auto layout = texture.pixelFormat() == gpu::PixelFormat::bgra32 ? imageio::PixelLayout::bgraPremultiplied
                                                                          : imageio::PixelLayout::rgbaPremultiplied;
    for (int y = 0; y < texture.height(); ++y)
        imageio::convertRow(texture.contents() + texture.bytesPerRow() * static_cast<std::size_t>(y), layout,
                            pixels.data() + rowBytes * static_cast<std::size_t>(y),
                            imageio::PixelLayout::rgbaPremultiplied, texture.width());
    return pixels;
}

std::vector<std::uint8_t> bufferRows(const pix::PixelBuffer& buffer) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < buffer.height(); ++y) rows.insert(rows.end(), buffer.row(y), buffer.row(y) + buffer.bytesPerRow());
    return rows;
}

TEST(ExportFramePixels, AFrameBecomesTheTextureItsPictureWouldGive) {
    std::mt19937 random(7);
    const struct {
        pix::PixelFormat format;
        int width, height;
    } cases[] = {
        // Big enough for the texture to take recycled memory, with rows
        // padded in the texture and without.
        {pix::PixelFormat::bgra32, 4100, 64},
        {pix::PixelFormat::bgra32, 1024, 256},
        {pix::PixelFormat::rgba32, 13, 7},
        {pix::PixelFormat::argb32, 13, 7},      // converted pixel by pixel
        {pix::PixelFormat::yuv420Video, 16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(pix::formatName(c.format)) + " " + std::to_string(c.width));
        auto frame = randomFrame(c.width, c.height, c.format, random);
        ASSERT_TRUE(frame);
        auto picture = imageio::imageFromPixelBuffer(*frame);
        ASSERT_TRUE(picture);
        auto expected = quorin::makeTexture(*picture, gpu::PixelFormat::rgba32);
        ASSERT_TRUE(expected);
        leaveDirtyTextureMemory(c.width, c.height);
        auto texture = exportFrameTexture(frame);
        ASSERT_TRUE(texture);
        // BGRA and RGBA frames are read where they are, in their own byte order.
        const bool fourBytes = c.format == pix::PixelFormat::bgra32 || c.format == pix::PixelFormat::rgba32;
        EXPECT_EQ(texture->pixelFormat(),
                  c.format == pix::PixelFormat::bgra32 ? gpu::PixelFormat::bgra32 : gpu::PixelFormat::rgba32);
        EXPECT_EQ(texture->contents() == frame->baseAddress(), fourBytes);
        EXPECT_EQ(texture->width(), c.width);
        EXPECT_EQ(texture->height(), c.height);
        EXPECT_EQ(rgbaPixels(*texture), rgbaPixels(*expected));
        // Other formats are converted into fresh or recycled memory, padding cleared.
        if (!fourBytes) EXPECT_EQ(textureRows(*texture), textureRows(*expected));
    }
}

TEST(ExportFramePixels, RenderedTexturesLeaveInTheBuffersTheirPicturesWouldGive) {
    std::mt19937 random(11);
    ExportFrameBuffers buffers;
    const struct {
        gpu::PixelFormat format;
        int width, height;
    } frames[] = {
        {gpu::PixelFormat::rgba32, 13, 7}, {gpu::PixelFormat::rgba32, 13, 7},  // the first buffer again
        {gpu::PixelFormat::bgra32, 13, 7}, {gpu::PixelFormat::rgba32, 20, 5},  // another size
        {gpu::PixelFormat::rgba32, 13, 7},
    };
    pix::PixelBufferRef held;
    for (const auto& f : frames) {
        SCOPED_TRACE(std::string(pix::formatName(f.format)) + " " + std::to_string(f.width));
        auto texture = gpu::Texture::make(gpu::TextureDescriptor::texture2D(f.format, f.width, f.height));
        ASSERT_TRUE(texture);
        fillRandom(texture->contents(), texture->bytesPerRow() * static_cast<std::size_t>(f.height), random);
        auto picture = quorin::makeUIImage(*texture);
        ASSERT_TRUE(picture);
        auto expected = imageio::makePixelBuffer(*picture, pix::PixelFormat::bgra32);
        ASSERT_TRUE(expected);
        held.reset();  // the encoder is done with the last frame
        held = buffers.bufferOf(*texture);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->format(), pix::PixelFormat::bgra32);
        EXPECT_EQ(held->width(), f.width);
        EXPECT_EQ(held->height(), f.height);
        EXPECT_EQ(bufferRows(*held), bufferRows(*expected));
    }
    // A frame still held by the encoder is not written over by the next.
    auto first = gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, 13, 7));
    auto second = gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, 13, 7));
    fillRandom(first->contents(), first->bytesPerRow() * 7, random);
    fillRandom(second->contents(), second->bytesPerRow() * 7, random);
    auto kept = buffers.bufferOf(*first);
    ASSERT_TRUE(kept);
    const auto keptRows = bufferRows(*kept);
    auto next = buffers.bufferOf(*second);
    ASSERT_TRUE(next);
    EXPECT_NE(next->baseAddress(), kept->baseAddress());
    EXPECT_EQ(bufferRows(*kept), keptRows);
}

}  // namespace
