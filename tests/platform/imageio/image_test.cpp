/*
 * Checks the image type and the functions around it: orientation, size in points, byte layouts,
 * storage, resizing, and the conversions to and from pixel buffers, textures and JPEG. Pixels go
 * in through a layout or format, are held as premultiplied BGRA, and come out as straight colour
 * or in a requested layout. Test pictures have known or repeatable bytes, so a misplaced pixel or
 * swapped channel shows up in the comparison. The JPEG tests compare two routes from the same
 * pixels, one coding the rows directly and one going through an image, and expect identical bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/imageio/image.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/pixel_conversion.h"

namespace {

using imageio::Image;
using imageio::Orientation;
using imageio::PixelLayout;

// A 3 x 2 picture whose every pixel is different: red = 40 x + 1, green = 60 y + 1.
Image labelled() {
    // The nested array is contiguous, so it can be handed over as two rows of 12 bytes each.
    std::uint8_t rgba[2][3][4];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            rgba[y][x][0] = static_cast<std::uint8_t>(40 * x + 1);
            rgba[y][x][1] = static_cast<std::uint8_t>(60 * y + 1);
            rgba[y][x][2] = 7;
            // Full alpha keeps the labels exact, since premultiplying by 255 changes nothing.
            rgba[y][x][3] = 255;
        }
    return *Image::fromPixels(3, 2, PixelLayout::rgbaStraight, &rgba[0][0][0], 12);
}

struct Stored {
    int x, y;
};
// Undoes the numbering of labelled() to tell which stored pixel is shown at (x, y). For example
// red 81 and green 61 give (80 / 40, 60 / 60) = (2, 1).
Stored label(const Image& image, int x, int y) {
    auto p = image.pixel(x, y);
    return {(p.r - 1) / 40, (p.g - 1) / 60};
}

TEST(ImageOrientation, DrawnUprightPutsEachStoredCornerWhereTheTagSays) {
    // Which stored pixel shows at the top-left and top-right, from the EXIF
    // definitions of the eight tags (stored picture 3 wide, 2 high).
    struct Case {
        Orientation orientation;
        int width, height;
        // The two top corners together are different for all eight orientations, so they are
        // enough to tell each from the rest. With right, stored (0, 0) moves to the top-right and
        // (0, 1) to the top-left, a quarter turn clockwise. The four quarter-turn cases also swap
        // 3 x 2 into 2 x 3.
        Stored topLeft, topRight;
    } cases[] = {
        {Orientation::up, 3, 2, {0, 0}, {2, 0}},
        {Orientation::upMirrored, 3, 2, {2, 0}, {0, 0}},
        {Orientation::down, 3, 2, {2, 1}, {0, 1}},
        {Orientation::downMirrored, 3, 2, {0, 1}, {2, 1}},
        {Orientation::leftMirrored, 2, 3, {0, 0}, {0, 1}},
        {Orientation::right, 2, 3, {0, 1}, {0, 0}},
        {Orientation::rightMirrored, 2, 3, {2, 1}, {2, 0}},
        {Orientation::left, 2, 3, {2, 0}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(imageio::exifValue(c.orientation));
        Image tagged = labelled().withOrientation(c.orientation);
        // The tag alone already swaps the reported size, before any pixel is moved.
        EXPECT_EQ(tagged.size().width, c.width);
        auto upright = imageio::drawnUpright(tagged);
        ASSERT_TRUE(upright);
        // The turn is now in the pixels, so the tag has to go back to up; keeping the old one
        // would turn the picture a second time.
        EXPECT_EQ(upright->orientation(), Orientation::up);
        ASSERT_EQ(upright->pixelWidth(), c.width);
        ASSERT_EQ(upright->pixelHeight(), c.height);
        auto tl = label(*upright, 0, 0), tr = label(*upright, c.width - 1, 0);
        EXPECT_EQ(tl.x, c.topLeft.x);
        EXPECT_EQ(tl.y, c.topLeft.y);
        EXPECT_EQ(tr.x, c.topRight.x);
        EXPECT_EQ(tr.y, c.topRight.y);
    }
}

TEST(ImageOrientation, NumberingsConvert) {
    // The image-object numbering (0 up ... 7 right mirrored) against EXIF.
    int exifOf[] = {1, 3, 8, 6, 2, 4, 5, 7};
    // Both directions are checked, so a wrong entry in either conversion fails. Raw 2, for
    // instance, is EXIF 8 and has to come back as 2.
    for (int raw = 0; raw < 8; ++raw) {
        auto o = imageio::orientationFromImageOrientationValue(raw);
        ASSERT_TRUE(o);
        EXPECT_EQ(imageio::exifValue(*o), exifOf[raw]);
        EXPECT_EQ(imageio::imageOrientationValue(*o), raw);
    }
    // One past the end of the raw range 0..7, then one either side of the EXIF range 1..8. Such
    // values give no orientation instead of falling back to up.
    EXPECT_FALSE(imageio::orientationFromImageOrientationValue(8));
    EXPECT_FALSE(imageio::orientationFromEXIF(0));
    EXPECT_FALSE(imageio::orientationFromEXIF(9));
}

TEST(Image, SizeInPointsFollowsScaleAndOrientation) {
    auto image = *Image::filled(300, 200, 1, 0, 0);
    EXPECT_EQ(image.withScale(2).size(), (imageio::Size{150, 100}));
    // 300 x 200 pixels at scale 2 are 150 x 100 points, and the quarter turn then swaps the sides.
    EXPECT_EQ(image.withScale(2).withOrientation(Orientation::right).size(), (imageio::Size{100, 150}));
    Image copy = image;  // shares its pixels
    EXPECT_EQ(copy.bitmap(), image.bitmap());
    // A default image tests false, and a picture with a zero side is not made at all.
    EXPECT_FALSE(Image());
    EXPECT_FALSE(Image::filled(0, 5, 0, 0, 0));
}

TEST(Image, LayoutsConvertBothWaysAndAlphaIsPremultipliedInStorage) {
    const std::uint8_t straight[4] = {200, 100, 50, 128};
    auto image = Image::fromPixels(1, 1, PixelLayout::rgbaStraight, straight, 4);
    ASSERT_TRUE(image);
    const std::uint8_t* stored = image->row(0);
    // Storage order is blue, green, red, alpha, so index 0 is blue although the input began with
    // red.
    EXPECT_EQ(stored[0], 25);   // blue 50 x 128 / 255
    EXPECT_EQ(stored[2], 100);  // red 200 x 128 / 255
    EXPECT_EQ(stored[3], 128);
    auto back = image->copyPixels(PixelLayout::rgbaStraight);
    // Premultiplied storage rounds to whole bytes, so the way back is only near: 100 x 255 / 128
    // is about 199, not 200. The loss grows as alpha falls.
    EXPECT_NEAR(back[0], 200, 1);
    EXPECT_NEAR(back[1], 100, 1);
    EXPECT_NEAR(back[2], 50, 2);
    auto argb = image->copyPixels(PixelLayout::argbPremultiplied);
    // This layout puts alpha first and stays premultiplied, so red reads 100 and not 200.
    EXPECT_EQ(argb[0], 128);
    EXPECT_EQ(argb[1], 100);
    // Two pixels need 8 bytes a row and the stride given is 4.
    EXPECT_FALSE(Image::fromPixels(2, 1, PixelLayout::rgbaStraight, straight, 4));  // row too short
}

// The swap runs in vector lanes with a tail a pixel at a time: rows of
// every length around the lane widths, offset from aligned memory, in place.
TEST(Image, RedAndBlueTradePlacesOnRowsOfAnyLength) {
    for (int count : {1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 64, 1919}) {
        SCOPED_TRACE(count);
        // The row starts one byte into each buffer. The target also has four spare bytes at its
        // end, and its 0xEE filling shows any write before or after the row.
        std::vector<std::uint8_t> source(static_cast<std::size_t>(count) * 4 + 1), target(source.size() + 4, 0xEE);
        // 37 is odd, so the bytes run through all 256 values before repeating and neighbouring
        // channels differ. Some colours exceed their alpha, which does no harm here: both layouts
        // are premultiplied, so the bytes only change places.
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const std::uint8_t* from = source.data() + 1;  // not on a pixel boundary of the allocation
        imageio::convertRow(from, PixelLayout::bgraPremultiplied, target.data() + 1, PixelLayout::rgbaPremultiplied,
                            count);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* in = from + 4 * i;
            const std::uint8_t* out = target.data() + 1 + 4 * i;
            ASSERT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{in[2], in[1], in[0], in[3]}))
                << "pixel " << i;
        }
        EXPECT_EQ(target[0], 0xEE);
        EXPECT_EQ(target[1 + 4 * static_cast<std::size_t>(count)], 0xEE);  // nothing past the row
        // Source and target are the same memory here. Each call swaps red and blue once, so two
        // calls have to restore the row.
        std::vector<std::uint8_t> twice(from, from + 4 * count);
        imageio::convertRow(twice.data(), PixelLayout::rgbaPremultiplied, twice.data(), PixelLayout::bgraPremultiplied,
                            count);
        imageio::convertRow(twice.data(), PixelLayout::bgraPremultiplied, twice.data(), PixelLayout::rgbaPremultiplied,
                            count);
        EXPECT_EQ(twice, std::vector<std::uint8_t>(from, from + 4 * count));
    }
}

TEST(Image, ColourAtAPixelIsStraightAndClearOutside) {
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
    auto image = Image::fromPixels(2, 1, PixelLayout::rgbaStraight, rgba, 8);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->colorAt(0, 0), graphics::Color::redColor());
    auto half = image->colorAt(1, 0);
    // Stored blue is 128 under alpha 128; colorAt() divides the alpha out again, giving full blue.
    EXPECT_NEAR(half.blue, 1, 0.01);
    EXPECT_NEAR(half.alpha, 128 / 255.0, 1e-9);
    // One step outside each of the four edges: left, right, below and above. Reading there gives
    // clear instead of failing, and so does an image without pixels.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 1}, {0, -1}}) EXPECT_EQ(image->colorAt(x, y), graphics::Color::clear());
    EXPECT_EQ(Image().colorAt(0, 0), graphics::Color::clear());
}

TEST(Image, StorageOfALargePictureFreedAndTakenAgainStartsClear) {
    // Large enough for the storage kept for reuse (a screen drawn at three pixels a point).
    const int w = 1290, h = 2796;
    // The first round leaves the storage full of 0xff and frees it at the end of the loop body.
    // The second would find those bytes if reused storage were handed out uncleared.
    for (int round = 0; round < 2; ++round) {
        auto bitmap = imageio::Bitmap::create(w, h);
        ASSERT_TRUE(bitmap);
        // The first and last pixel bytes of the top, middle and bottom rows are sampled, so
        // clearing only part of the storage is likely to show.
        for (int y : {0, h / 2, h - 1}) {
            EXPECT_EQ(bitmap->row(y)[0], 0);
            EXPECT_EQ(bitmap->row(y)[w * 4 - 1], 0);
        }
        std::memset(bitmap->data(), 0xff, bitmap->bytesPerRow() * h);
    }
}

TEST(ImageTransforms, ResizeAndCropKeepScaleAndOrientation) {
    auto image = Image::filled(40, 20, 0, 0, 1)->withScale(2).withOrientation(Orientation::left);
    // Width and height are in stored pixels: the left tag does not swap them and the scale of 2
    // does not multiply them.
    auto smaller = imageio::resized(image, 10, 5);
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->pixelWidth(), 10);
    EXPECT_EQ(smaller->orientation(), Orientation::left);
    EXPECT_EQ(smaller->pixel(4, 2), (Image::RGBA{0, 0, 255, 255}));
    // The rectangle is in stored pixels too and is cut to the 40 x 20 picture: x 30..80 becomes
    // 30..40 and y 10..60 becomes 10..20, leaving 10 x 10.
    auto part = imageio::cropped(image, {30, 10, 50, 50});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelWidth(), 10);
    EXPECT_EQ(part->pixelHeight(), 10);
    EXPECT_EQ(part->scale(), 2);
    // A rectangle wholly outside the picture leaves nothing to crop, so there is no image.
    EXPECT_FALSE(imageio::cropped(image, {50, 50, 5, 5}));
}

TEST(PixelConversion, TexturesAreReadByTheirFormat) {
    // One orange pixel laid out as each texture format stores it.
    const std::uint8_t rgba[4] = {255, 128, 0, 255};
    const std::uint8_t bgra[4] = {0, 128, 255, 255};
    // The fields are width, height, bytes per row, format and the pixel bytes.
    auto fromRGBA = imageio::imageFromTextureBytes({1, 1, 4, pix::PixelFormat::rgba32, rgba});
    auto fromBGRA = imageio::imageFromTextureBytes({1, 1, 4, pix::PixelFormat::bgra32, bgra});
    ASSERT_TRUE(fromRGBA && fromBGRA);
    EXPECT_EQ(fromRGBA->pixel(0, 0), (Image::RGBA{255, 128, 0, 255}));
    EXPECT_EQ(fromBGRA->pixel(0, 0), (Image::RGBA{255, 128, 0, 255}));
    // Asking for the format the texture came in gives back its four bytes unchanged.
    EXPECT_EQ(imageio::textureBytesFromImage(*fromBGRA, pix::PixelFormat::bgra32),
              (std::vector<std::uint8_t>{0, 128, 255, 255}));
    EXPECT_FALSE(imageio::imageFromTextureBytes({1, 1, 4, pix::PixelFormat::rgba32, nullptr}));
    // Only the two 8-bit byte orders are texture bytes.
    EXPECT_FALSE(imageio::imageFromTextureBytes({1, 1, 4, pix::PixelFormat::oneComponentFloat32, rgba}));
    EXPECT_FALSE(imageio::textureBytesFromImage(*fromBGRA, pix::PixelFormat::argb32));
}

TEST(PixelConversion, PixelBuffersOfEachFormatBecomeImages) {
    auto bgra = pix::PixelBuffer::create(4, 2, pix::PixelFormat::bgra32);
    // In BGRA order this is blue 0x10, green 0x20, red 0x30, opaque. Going through row() keeps the
    // pixels in place even when the rows are padded.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) std::memcpy(bgra->row(y) + x * 4, "\x10\x20\x30\xff", 4);
    auto image = imageio::imageFromPixelBuffer(*bgra);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(3, 1), (Image::RGBA{0x30, 0x20, 0x10, 0xff}));
    auto back = imageio::makePixelBuffer(*image, pix::PixelFormat::argb32);
    ASSERT_TRUE(back);
    // Byte 12 starts the fourth pixel of the row; ARGB puts its alpha there and its red next.
    EXPECT_EQ(back->row(1)[12], 0xff);
    EXPECT_EQ(back->row(1)[13], 0x30);

    // Full-range 4:2:0: mid grey, then a pure colour difference.
    auto yuv = pix::PixelBuffer::create(4, 2, pix::PixelFormat::yuv420Full);
    // Two rows of luma but one of chroma, as 4:2:0 keeps one chroma row for every two picture
    // rows. A chroma value of 128 means no colour.
    std::memset(yuv->baseAddress(0), 128, yuv->bytesPerRow(0) * 2);
    std::memset(yuv->baseAddress(1), 128, yuv->bytesPerRow(1));
    auto grey = imageio::imageFromPixelBuffer(*yuv);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixel(0, 0), (Image::RGBA{128, 128, 128, 255}));
    yuv->row(0, 1)[1] = 255;  // Cr of the first two columns: towards red
    auto reddish = imageio::imageFromPixelBuffer(*yuv);
    // Cr at 127 above neutral pushes red past 255, where it is clamped, and pulls green down.
    // Pixel (1, 1) shares the chroma pair of (0, 0).
    EXPECT_GT(reddish->pixel(1, 1).r, 250);
    EXPECT_LT(reddish->pixel(1, 1).g, 100);
    // Column 2 has the next chroma pair and stays exactly grey, so chroma is not blended across
    // columns.
    EXPECT_EQ(reddish->pixel(2, 0), (Image::RGBA{128, 128, 128, 255}));

    // Depth samples are distances, not colours, so no image is made from them.
    auto depth = pix::PixelBuffer::create(4, 2, pix::PixelFormat::depthFloat32);
    EXPECT_FALSE(imageio::imageFromPixelBuffer(*depth));
}

// Coded straight from the rows, a buffer's JPEG is byte for byte the one its
// image makes, in every byte order and for planar buffers alike.
TEST(PixelConversion, APixelBuffersJPEGIsItsImagesJPEG) {
    for (auto format : {pix::PixelFormat::bgra32, pix::PixelFormat::rgba32, pix::PixelFormat::argb32,
                        pix::PixelFormat::yuv420Full}) {
        SCOPED_TRACE(static_cast<int>(format));
        // An odd size, rows padded past the pixels, a gradient with grain.
        auto buffer = pix::PixelBuffer::create(37, 21, format);
        // 37 x 21 is a multiple of neither 8 nor 2, so the JPEG blocks and the halved chroma both
        // have incomplete edges to fill.
        ASSERT_TRUE(buffer);
        std::uint32_t noise = 7;
        // The max makes the loop run once for a packed buffer even if it reports no planes.
        for (int plane = 0; plane < std::max(1, buffer->planeCount()); ++plane)
            for (int y = 0; y < buffer->heightOfPlane(plane); ++y)
                for (std::size_t x = 0; x < buffer->bytesPerRow(plane); ++x) {
                    // A fixed seed and unsigned wraparound give the same grain on every run. The
                    // top three bits add 0 to 7 to the gradient.
                    noise = noise * 1664525u + 1013904223u;
                    // The loop runs over bytesPerRow, so any padding gets noise as well, and
                    // coding it by mistake could change the JPEG.
                    buffer->row(y, plane)[x] = static_cast<std::uint8_t>(x * 5 + y * 3 + (noise >> 29));
                }
        auto image = imageio::imageFromPixelBuffer(*buffer);
        ASSERT_TRUE(image);
        for (double quality : {0.1, 0.9}) {
            auto direct = imageio::jpegDataFromPixelBuffer(*buffer, quality);
            auto viaImage = imageio::jpegData(*image, quality);
            ASSERT_TRUE(direct && viaImage);
            // Equality of the whole byte strings, not of the decoded pictures: both routes have to
            // feed the coder the same samples and settings.
            EXPECT_EQ(*direct, *viaImage) << quality;
        }
    }
    auto depth = pix::PixelBuffer::create(4, 2, pix::PixelFormat::depthFloat32);
    EXPECT_FALSE(imageio::jpegDataFromPixelBuffer(*depth, 0.1));
}

// Coded straight from a texture's rows, the JPEG is byte for byte the one
// of the image read from them, in both byte orders, with premultiplied
// pixels under partial alpha; rows it cannot read give none.
TEST(PixelConversion, ATexturesJPEGIsItsImagesJPEG) {
    constexpr int width = 37, height = 21;
    constexpr std::size_t stride = width * 4 + 12;  // rows padded past the pixels
    // The 12 padding bytes of each row keep this 0xee, as the loop below writes only the 148 bytes
    // of pixels.
    std::vector<std::uint8_t> rows(stride * height, 0xee);
    std::uint32_t noise = 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = &rows[y * stride + x * 4];
            // Alpha is written before the colours because the next line reads it. It is byte 3 in
            // both RGBA and BGRA, so the same rows serve both formats.
            p[3] = static_cast<std::uint8_t>(x < 8 ? 128 : 255);
            // The remainder keeps each colour no greater than its alpha, as premultiplied pixels
            // require: under alpha 128 the values run from 0 to 128.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((x * 5 + y * (3 + c) + (noise >> 29)) % (p[3] + 1));
        }
    for (auto format : {pix::PixelFormat::rgba32, pix::PixelFormat::bgra32}) {
        SCOPED_TRACE(static_cast<int>(format));
        const imageio::TextureBytes texture{width, height, stride, format, rows.data()};
        auto image = imageio::imageFromTextureBytes(texture);
        ASSERT_TRUE(image);
        for (double quality : {0.1, 1.0}) {
            auto direct = imageio::jpegDataFromTextureBytes(texture, quality);
            auto viaImage = imageio::jpegData(*image, quality);
            ASSERT_TRUE(direct && viaImage);
            EXPECT_EQ(*direct, *viaImage) << quality;
        }
    }
    // In turn: a format that is not 8-bit colour, no pixels, a stride of 147 where a row needs
    // 148, and a zero width. Each differs from the readable texture in one field, so each has to
    // be refused on its own.
    for (const imageio::TextureBytes& unreadable :
         {imageio::TextureBytes{width, height, stride, pix::PixelFormat::oneComponentFloat32, rows.data()},
          imageio::TextureBytes{width, height, stride, pix::PixelFormat::rgba32, nullptr},
          imageio::TextureBytes{width, height, width * 4 - 1, pix::PixelFormat::rgba32, rows.data()},
          imageio::TextureBytes{0, height, stride, pix::PixelFormat::rgba32, rows.data()}})
        EXPECT_FALSE(imageio::jpegDataFromTextureBytes(unreadable, 1.0));
}

}  // namespace
