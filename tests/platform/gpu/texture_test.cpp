// Textures, the zero-copy texture cache, the texture loader and the blurs.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/gpu/faults.h"
#include "platform/gpu/half_float.h"
#include "platform/gpu/image_kernels.h"
#include "platform/gpu/texture_cache.h"
#include "platform/gpu/texture_loader.h"
#include "platform/pix/pixel_buffer.h"

namespace {

using gpu::PixelFormat;

gpu::DeviceRef device() { return gpu::Device::systemDefault(); }

TEST(Texture, ReplaceRegionAndGetBytesStayInside) {
    auto t = device()->newTexture({PixelFormat::rgba32, 4, 3});
    std::uint8_t block[2 * 2 * 4];
    // Numbered from 1, so no written byte looks like an untouched 0. With rows of 8 bytes, the
    // four pixels of the block begin with 1, 5, 9 and 13.
    for (int i = 0; i < 16; ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    // The block lands at column 1, row 1, so its second pixel is at (2, 1) and its third at (1,
    // 2).
    EXPECT_TRUE(t->replaceRegion({1, 1, 2, 2}, block, 8));
    // Columns 3 to 4 and rows 2 to 3 leave a 4 x 3 texture. The region is refused whole, not
    // clipped: pixel (3, 2), which lies inside, stays 0.
    EXPECT_FALSE(t->replaceRegion({3, 2, 2, 2}, block, 8));  // past the corner
    EXPECT_FALSE(t->replaceRegion({-1, 0, 1, 1}, block, 8));

    std::vector<std::uint8_t> all(4 * 3 * 4);
    ASSERT_TRUE(t->getBytes(all.data(), 16, {0, 0, 4, 3}));
    // The first byte of a pixel in the tightly packed copy, whose rows are 4 * 4 = 16 bytes.
    auto at = [&](int x, int y) { return all[static_cast<std::size_t>(y * 16 + x * 4)]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 1), 1);
    EXPECT_EQ(at(2, 1), 5);
    EXPECT_EQ(at(1, 2), 9);
    EXPECT_EQ(at(3, 2), 0);  // the refused writes left nothing
    EXPECT_FALSE(t->getBytes(all.data(), 15, {0, 0, 4, 1}));  // destination rows too short
}

TEST(Texture, WrapsMemoryItsOwnerKeepsAlive) {
    auto owner = std::make_shared<std::vector<std::uint8_t>>(3 * 16);
    std::weak_ptr<std::vector<std::uint8_t>> watch = owner;
    // Three refusals in turn: no memory, rows of 15 bytes where four pixels need 16, and no owner
    // to keep the memory alive.
    EXPECT_FALSE(gpu::Texture::wrap(owner, nullptr, 16, PixelFormat::bgra32, 4, 3, gpu::TextureUsage::shaderWrite));
    EXPECT_FALSE(gpu::Texture::wrap(owner, owner->data(), 15, PixelFormat::bgra32, 4, 3, gpu::TextureUsage::shaderWrite));
    EXPECT_FALSE(gpu::Texture::wrap(nullptr, owner->data(), 16, PixelFormat::bgra32, 4, 3, gpu::TextureUsage::shaderWrite));
    auto t = gpu::Texture::wrap(owner, owner->data(), 16, PixelFormat::bgra32, 4, 3, gpu::TextureUsage::shaderWrite);
    ASSERT_TRUE(t);
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(t->replaceRegion({3, 2, 1, 1}, pixel, 4));
    // Row 2 begins at byte 32, pixel 3 lies 12 further and its third byte 2 more: offset 46, which
    // holds the 3.
    EXPECT_EQ((*owner)[2 * 16 + 12 + 2], 3);  // written into the owner's memory
    // From here the texture has the only reference to the memory. The refused calls above must not
    // have kept one, or the last check would find the owner still alive.
    owner.reset();
    EXPECT_FALSE(watch.expired());  // the texture holds it
    t.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(TextureCache, WrapsPixelBufferMemoryOfAMatchingFormat) {
    auto cache = gpu::TextureCache::create(device());
    ASSERT_TRUE(cache);
    // The buffer is 6 x 4 in every case; width and height are those asked of the texture. A
    // texture is made only if the formats agree in layout and the size fits within the buffer.
    struct Case {
        pix::PixelFormat buffer;
        PixelFormat texture;
        int width, height;
        bool made;
    } cases[] = {
        {pix::PixelFormat::bgra32, PixelFormat::bgra32, 6, 4, true},
        {pix::PixelFormat::bgra32, PixelFormat::bgra32, 3, 2, true},   // a smaller view
        {pix::PixelFormat::bgra32, PixelFormat::bgra32, 7, 4, false},  // wider than the buffer
        {pix::PixelFormat::bgra32, PixelFormat::rgba32, 6, 4, false},  // byte order differs
        {pix::PixelFormat::rgba32, PixelFormat::rgba32, 6, 4, true},
        {pix::PixelFormat::depthFloat16, PixelFormat::oneComponentFloat16, 6, 4, true},
        {pix::PixelFormat::disparityFloat32, PixelFormat::oneComponentFloat32, 6, 4, true},
        {pix::PixelFormat::yuv420Full, PixelFormat::bgra32, 6, 4, false},
        {pix::PixelFormat::argb32, PixelFormat::bgra32, 6, 4, false},
    };
    for (const auto& c : cases) {
        auto buffer = pix::PixelBuffer::create(6, 4, c.buffer);
        auto texture = cache->createTexture(buffer, c.texture, c.width, c.height);
        ASSERT_EQ(bool(texture), c.made) << pix::formatName(c.buffer) << " as " << pix::formatName(c.texture);
        if (!texture) continue;
        EXPECT_EQ(texture->contents(), buffer->baseAddress());  // no copy
        // The stride is the buffer's even for the 3 x 2 view, whose rows would otherwise begin in
        // the wrong place.
        EXPECT_EQ(texture->bytesPerRow(), buffer->bytesPerRow());
        EXPECT_EQ(texture->pixelBuffer(), buffer);
        // Written through the texture at row 1, byte 1, and read back through the buffer, which
        // shows that the memory is shared in use as well as in address.
        texture->contents()[texture->bytesPerRow() + 1] = 77;
        EXPECT_EQ(buffer->row(1)[1], 77);
    }
    EXPECT_FALSE(cache->createTexture(nullptr, PixelFormat::bgra32, 1, 1));
}

TEST(TextureCache, FailuresCanBeInjected) {
    {
        gpu::FaultInjection fault(gpu::Fault::textureCacheCreation);
        EXPECT_FALSE(gpu::TextureCache::create(device()));
    }
    // Made after the creation fault has ended and before the next one begins, so the failure below
    // is that of the texture alone.
    auto cache = gpu::TextureCache::create(device());
    auto buffer = pix::PixelBuffer::create(2, 2, pix::PixelFormat::bgra32);
    {
        gpu::FaultInjection fault(gpu::Fault::cacheTexture);
        EXPECT_FALSE(cache->createTexture(buffer, PixelFormat::bgra32, 2, 2));
    }
    EXPECT_TRUE(cache->createTexture(buffer, PixelFormat::bgra32, 2, 2));
    cache->flush();
    // One flush counts as 1, so neither the failed nor the successful texture call added to the
    // count.
    EXPECT_EQ(cache->flushCount(), 1);
}

// --- Encoded fixtures.

const std::uint8_t pixels3x2[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                  10, 20, 30, 40, 200, 100, 50, 255, 1, 2, 3, 4};

// The first write call has no buffer and only reports the size; the second fills a buffer of that
// size. The struct is zeroed beforehand because libpng expects its unused fields clear. A row
// stride of 0 means tightly packed rows.
foundation::Data png3x2() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels3x2, 0, nullptr);
    foundation::Data out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels3x2, 0, nullptr);
    return out;
}

// Encodes a picture of one colour in memory. For grey, `r` is the level and `g` and `b` are
// ignored. With the standard error handler, a fatal libjpeg error ends the process and is not
// returned.
foundation::Data jpegSolid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool grey = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from the input colour space, so that must be set first. They also
    // set a quality, so the quality of 95 has to come after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w; ++x) {
        if (grey) row.push_back(r);
        else row.insert(row.end(), {r, g, b});
    }
    // libjpeg advances next_scanline with each row written, which ends the loop. Every row is the
    // same, so one buffer serves them all.
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The size is final only after jpeg_finish_compress. libjpeg allocated the buffer with malloc
    // and leaves it to the caller, hence the copy and then the free.
    foundation::Data out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

// Builds a PVR file: a header of 13 little-endian words, 52 bytes, then `metadata` filler bytes,
// then the pixel data as given. The data is not checked against the size, which lets a test build
// a file that is cut short.
foundation::Data pvr(const char* order, int channels, int w, int h, const std::vector<std::uint8_t>& data,
                     std::uint32_t metadata = 0) {
    foundation::Data out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::uint32_t names = 0, bits = 0;
    // Channel c takes byte c of both words, its letter in one and its 8 bits in the other. For
    // "rgb" the bits are 0x00080808, with the fourth channel left at zero.
    for (int c = 0; c < channels; ++c) names |= std::uint32_t(std::uint8_t(order[c])) << (8 * c), bits |= 8u << (8 * c);
    put(0x03525650);
    put(0);
    put(names);
    put(bits);
    put(0);
    put(0);
    // The height is written before the width; swapped, a 3 x 2 picture would be read as 2 x 3.
    put(static_cast<std::uint32_t>(h));
    put(static_cast<std::uint32_t>(w));
    for (std::uint32_t v : {1u, 1u, 1u, 1u, metadata}) put(v);
    out.insert(out.end(), metadata, 0xEE);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Packs the pixels without row padding, so the result compares directly with a plain list. The
// texture must have four bytes per pixel; the order is whatever the texture holds.
std::vector<std::uint8_t> rgbaOf(const gpu::Texture& t) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(t.width() * t.height() * 4));
    t.getBytes(out.data(), static_cast<std::size_t>(t.width()) * 4, {0, 0, t.width(), t.height()});
    return out;
}

TEST(TextureLoader, DecodesPngAndPvrExactlyWithoutSrgbConversion) {
    gpu::TextureLoader loader(device());
    // Some of these pixels are partly transparent, such as green 255 with alpha 128. An exact
    // match therefore rules out premultiplied colour as well as a colour-space conversion.
    auto expected = std::vector<std::uint8_t>(std::begin(pixels3x2), std::end(pixels3x2));
    struct Case {
        const char* name;
        foundation::Data data;
    } cases[] = {
        {"png", png3x2()},
        {"pvr rgba", pvr("rgba", 4, 3, 2, expected, 12)},
        {"pvr bgra", [&] {
             auto swapped = expected;
             // Red and blue trade places in the file, so the loader must swap them back to arrive
             // at the same pixels.
             for (std::size_t i = 0; i < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
             return pvr("bgra", 4, 3, 2, swapped);
         }()},
    };
    for (const auto& c : cases) {
        auto t = loader.newTexture(c.data);
        ASSERT_TRUE(t) << c.name << ": " << t.error();
        // The bgra file too ends up as rgba32: the loader settles on one order whatever the source
        // had.
        EXPECT_EQ((*t)->pixelFormat(), PixelFormat::rgba32) << c.name;
        EXPECT_EQ((*t)->width(), 3);
        EXPECT_EQ(rgbaOf(**t), expected) << c.name;
    }
    // Three channels and grey fill in what is missing.
    auto rgb = loader.newTexture(pvr("rgb", 3, 1, 1, {9, 8, 7}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgbaOf(**rgb), (std::vector<std::uint8_t>{9, 8, 7, 255}));
    auto grey = loader.newTexture(pvr("l", 1, 1, 1, {60}));
    ASSERT_TRUE(grey);
    EXPECT_EQ(rgbaOf(**grey), (std::vector<std::uint8_t>{60, 60, 60, 255}));
}

TEST(TextureLoader, DecodesJpeg) {
    gpu::TextureLoader loader(device());
    auto colour = loader.newTexture(jpegSolid(16, 8, 30, 140, 220));
    ASSERT_TRUE(colour) << colour.error();
    EXPECT_EQ((*colour)->width(), 16);
    EXPECT_EQ((*colour)->height(), 8);
    auto px = rgbaOf(**colour);
    // JPEG is lossy, so colours may move by a few levels. Alpha is not in the file and must be
    // exactly 255.
    EXPECT_NEAR(px[0], 30, 3);
    EXPECT_NEAR(px[1], 140, 3);
    EXPECT_NEAR(px[2], 220, 3);
    EXPECT_EQ(px[3], 255);
    auto grey = loader.newTexture(jpegSolid(8, 8, 90, 0, 0, true));
    ASSERT_TRUE(grey);
    auto g = rgbaOf(**grey);
    EXPECT_NEAR(g[0], 90, 2);
    // The level may be slightly off, but all three channels must carry the same one.
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
}

TEST(TextureLoader, RejectsWhatItCannotDecode) {
    gpu::TextureLoader loader(device());
    auto truncatedJpeg = jpegSolid(16, 16, 1, 2, 3);
    truncatedJpeg.resize(truncatedJpeg.size() / 3);
    auto png = png3x2();
    png.resize(png.size() / 2);
    // The last two cases edit the header word at bytes 12 to 15, which holds the channels' bit
    // counts: all four zeroed mark compressed data, and zeroing byte 12 alone leaves the first
    // channel without bits.
    foundation::Data cases[] = {
        foundation::dataFromString("not an image"),
        {},
        png,
        pvr("rgba", 4, 3, 2, {1, 2, 3}),           // pixel data cut short
        pvr("rgba", 4, 70000, 1, {}),              // absurd size
        [] { auto d = pvr("rgba", 4, 1, 1, {1, 2, 3, 4}); std::fill(d.begin() + 12, d.begin() + 16, 0); return d; }(),  // compressed
        [] { auto d = pvr("rgba", 4, 1, 1, {1, 2, 3, 4}); d[12] = 0; return d; }(),  // a channel of no bits
    };
    int i = 0;
    for (const auto& data : cases) {
        auto t = loader.newTexture(data);
        // The error may be read only from a failed result, so a picture that loads ends the test
        // here.
        ASSERT_FALSE(t) << "case " << i;
        EXPECT_FALSE(t.error().empty());
        ++i;
    }
    // A truncated JPEG decodes what it has (libjpeg pads) or fails; it never crashes.
    (void)loader.newTexture(truncatedJpeg);
}

// --- Blurs.

gpu::TextureRef floatTexture(int w, int h, const std::vector<float>& values) {
    auto t = device()->newTexture({PixelFormat::oneComponentFloat32, w, h, 3});
    t->replaceRegion({0, 0, w, h}, values.data(), static_cast<std::size_t>(w) * 4);
    return t;
}

// Copies without row padding, so texel (x, y) is at y * w + x. Only for textures of four-byte
// floats.
std::vector<float> floatsOf(const gpu::Texture& t) {
    std::vector<float> out(static_cast<std::size_t>(t.width() * t.height()));
    t.getBytes(out.data(), static_cast<std::size_t>(t.width()) * 4, {0, 0, t.width(), t.height()});
    return out;
}

// The encoding function is called at once, so it may hold the caller's locals by reference. As
// there is no wait after the commit, results are read on the footing that the work has been done
// when it returns.
void run(const std::function<void(gpu::CommandBuffer&)>& encode) {
    auto commands = device()->newCommandQueue()->commandBuffer();
    encode(*commands);
    commands->commit();
}

TEST(ImageKernels, BoxBlurAveragesWithClampedEdges) {
    auto in = floatTexture(3, 3, {0, 0, 0, 0, 9, 0, 0, 0, 0});
    // Filled with -1, a value no average of the input can give, so a blur that never wrote would
    // be noticed.
    auto out = floatTexture(3, 3, std::vector<float>(9, -1));
    run([&](gpu::CommandBuffer& c) { gpu::BoxBlur(device(), 3, 3).encode(c, in, out); });
    auto v = floatsOf(*out);
    EXPECT_FLOAT_EQ(v[4], 1.0f);  // 9 / 9
    EXPECT_FLOAT_EQ(v[0], 1.0f);  // the corner sees the centre once, the clamped border elsewhere (0)
    // Edges clamped, not zero-padded: a flat picture stays flat, even in the corners.
    auto flat = floatTexture(5, 4, std::vector<float>(20, 0.25f));
    run([&](gpu::CommandBuffer& c) { gpu::BoxBlur(device(), 5, 5).encodeInPlace(c, flat); });
    // A border of zeros would darken the edges: in the corner a 5 x 5 box covers only 9 texels of
    // the picture, which would give 0.25 * 9 / 25 = 0.09.
    for (float f : floatsOf(*flat)) EXPECT_FLOAT_EQ(f, 0.25f);
}

TEST(ImageKernels, GaussianBlurSpreadsEvenlyAndKeepsFlatAreas) {
    std::vector<float> impulse(9 * 9, 0.0f);
    // A single 1 in the middle, four sigmas from each edge, so the output is practically the
    // blur's own weights and almost nothing is lost over the border.
    impulse[4 * 9 + 4] = 1.0f;
    auto in = floatTexture(9, 9, impulse);
    auto out = floatTexture(9, 9, impulse);
    run([&](gpu::CommandBuffer& c) { gpu::GaussianBlur(device(), 1.0f).encode(c, in, out); });
    auto v = floatsOf(*out);
    float sum = 0;
    for (float f : v) sum += f;
    EXPECT_NEAR(sum, 1.0f, 1e-4);
    // The peak of a two-dimensional Gaussian with sigma 1 is about 0.16. A destination that was
    // never written would still hold the 1 it was made with.
    EXPECT_LT(v[4 * 9 + 4], 0.25f);
    // Left equals right, and above equals left, so the weights are symmetric and the same along
    // both axes.
    EXPECT_FLOAT_EQ(v[4 * 9 + 3], v[4 * 9 + 5]);
    EXPECT_FLOAT_EQ(v[3 * 9 + 4], v[4 * 9 + 3]);

    // 8-bit and half-float textures too, edges clamped.
    auto bgra = device()->newTexture({PixelFormat::bgra32, 6, 5, 3});
    std::vector<std::uint8_t> px(6 * 5 * 4, 0);
    // Four different channel values, so mixed-up channels would show. Averaging equal pixels must
    // give exactly the same bytes back, with no drift from rounding.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 10, px[i + 1] = 20, px[i + 2] = 200, px[i + 3] = 255;
    bgra->replaceRegion({0, 0, 6, 5}, px.data(), 24);
    auto half = device()->newTexture({PixelFormat::oneComponentFloat16, 6, 5, 3});
    std::vector<std::uint16_t> h(30, gpu::floatToHalf(0.75f));
    half->replaceRegion({0, 0, 6, 5}, h.data(), 12);
    // One blur object encodes both formats into the same command buffer, so it must not be tied to
    // the format it met first.
    run([&](gpu::CommandBuffer& c) {
        gpu::GaussianBlur blur(device(), 2.0f);
        blur.encodeInPlace(c, bgra);
        blur.encodeInPlace(c, half);
    });
    std::vector<std::uint8_t> after(px.size());
    bgra->getBytes(after.data(), 24, {0, 0, 6, 5});
    EXPECT_EQ(after, px);
    std::vector<std::uint16_t> hAfter(30);
    half->getBytes(hAfter.data(), 12, {0, 0, 6, 5});
    EXPECT_EQ(hAfter, h);
}

TEST(ImageKernels, WideGaussianBlursFollowTheGaussianAcrossAStep) {
    // A step from 0 to 1 at 100, across the columns and then across the rows
    // (which the blurs work on in bands): the blurred profile follows the
    // Gaussian's integral, whichever way the blur is computed at each width.
    const int n = 240, across = 6;
    for (bool rows : {false, true})
        for (float sigma : {6.0f, 12.0f, 33.0f}) {
            SCOPED_TRACE(std::string(rows ? "rows " : "columns ") + std::to_string(sigma));
            // The long side follows the direction of the step and the short side is 6 texels, so
            // the other pass only averages equal values.
            const int w = rows ? across : n, h = rows ? n : across;
            std::vector<float> step(static_cast<std::size_t>(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) step[static_cast<std::size_t>(y * w + x)] = (rows ? y : x) >= 100 ? 1.0f : 0.0f;
            auto in = floatTexture(w, h, step);
            auto out = floatTexture(w, h, step);
            run([&](gpu::CommandBuffer& c) { gpu::GaussianBlur(device(), sigma).encode(c, in, out); });
            auto v = floatsOf(*out);
            // With texel centres at whole numbers, the step lies between 99 and 100, at 99.5. For
            // sigma 6, texel 99 is half a texel before it and should read about 0.467, and texel
            // 102 about 0.66.
            for (int i = 0; i < n; i += 3) {
                // Replicated edges: 0 before the step and 1 after it, out to infinity.
                double expected = 0.5 * (1.0 + std::erf((i - 99.5) / (sigma * std::sqrt(2.0))));
                // Samples run along the middle of the short side, at index 3, and step in the
                // blur's direction: by whole rows for a step across the rows, by single texels
                // otherwise.
                auto at = static_cast<std::size_t>(rows ? i * w + across / 2 : (across / 2) * w + i);
                EXPECT_NEAR(v[at], expected, 0.012) << "at " << i;
            }
        }
}

TEST(ImageKernels, MismatchedTexturesLeaveTheDestinationAlone) {
    auto in = floatTexture(3, 3, std::vector<float>(9, 1));
    auto out = floatTexture(4, 3, std::vector<float>(12, 5));
    // The widths differ, 3 against 4. The call returns no error, so the untouched 5s are the only
    // sign that the blur was refused.
    run([&](gpu::CommandBuffer& c) { gpu::GaussianBlur(device(), 1).encode(c, in, out); });
    for (float f : floatsOf(*out)) EXPECT_EQ(f, 5.0f);
}

TEST(HalfFloat, ConvertsBothWaysWithRounding) {
    // The values sit at the format's limits: 65504 is the largest finite half, 1e6 overflows to
    // infinity, 5.96e-8 is the smallest subnormal, 6.1e-5 the smallest normal value, and 1.0009766
    // is one step of 1/1024 above 1.
    struct Case {
        float value;
        std::uint16_t half;
    } cases[] = {
        {0.0f, 0x0000}, {-0.0f, 0x8000}, {1.0f, 0x3C00}, {-2.0f, 0xC000}, {0.5f, 0x3800},
        {65504.0f, 0x7BFF}, {1e6f, 0x7C00}, {5.9604645e-8f, 0x0001}, {6.1035156e-5f, 0x0400},
        {1.0009766f, 0x3C01},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gpu::floatToHalf(c.value), c.half) << c.value;
        // Infinity is left out of the way back because the 1e6 it came from cannot be recovered.
        // The other values are exact halves and must return unchanged.
        if (c.half != 0x7C00) {
            EXPECT_EQ(gpu::halfToFloat(c.half), c.value) << c.value;
        }
    }
    EXPECT_EQ(gpu::floatToHalf(1.0f + 1.0f / 4096), 0x3C00);  // a tie rounds to even
    // NaN compares unequal even to itself, so it is tested with isnan and has no row in the table.
    EXPECT_TRUE(std::isnan(gpu::halfToFloat(gpu::floatToHalf(NAN))));
}

}  // namespace
