/*
 * Checks resizing, turning, pixel-buffer, texture and PNG helpers on small made-up pictures,
 * comparing output size, scale and a few chosen pixels instead of whole reference images. A plain
 * green picture is enough where only the size matters, while a four-colour one shows which way the
 * pixels moved. The video frame size also depends on the process-wide device profile, so those
 * tests change it through a guard that puts the old profile back. Helpers that can fail return an
 * optional, which the tests mostly assert before reading through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "app/core/image_helpers.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_source.h"

namespace {

using imageio::Image;
using imageio::Size;

// A green picture of w x h points made of fewer pixels (scale <= 1, a power
// of two so the point size is exact), so that full-size redraws are tested
// without full-size inputs.
Image pointsImage(Size points, double scale) {
    // The scale is pixels per point, so 3000 x 2000 points at 1/8 is stored as 375 x 250 pixels
    // and still reports 3000 x 2000. The int casts drop fractions, so a size that does not divide
    // evenly would report fewer points than were asked for.
    return Image::filled(int(points.width * scale), int(points.height * scale), 0, 1, 0)->withScale(scale);
}

// Stored 2 x 2: red, green on top; blue, white below.
Image quadrants() {
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The last argument is the bytes per row: 2 pixels of 4 bytes each.
    return *Image::fromPixels(2, 2, imageio::PixelLayout::rgbaStraight, px, 8);
}
const Image::RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};

// Sets the screen scale for one scope. The profile is global, so without the restore in the
// destructor a changed scale would leak into whatever test runs next.
class ScreenScale {
public:
    explicit ScreenScale(double scale) : saved_(foundation::deviceProfile()) {
        // Works on a copy of the whole profile, so that only the scale differs and the other
        // fields keep their values.
        auto p = saved_;
        p.screenScale = scale;
        foundation::setDeviceProfile(p);
    }
    ~ScreenScale() { foundation::setDeviceProfile(saved_); }

private:
    foundation::DeviceProfile saved_;
};

TEST(ImageHelpers, FixedSizeRedrawsStretchToTheirTargets) {
    struct Case {
        // The three redraw helpers share this signature, which lets one table drive them all.
        std::optional<Image> (*redraw)(const Image&);
        Size input;
        double scale;
        Size output;
    } cases[] = {
        {quorin::redrawnTo48MP, {1000, 1000}, 1.0 / 8, {8064, 6048}},
        {quorin::redrawnTo48MP, {3000, 2000}, 1.0 / 8, {8064, 6048}},  // stretched
        {quorin::redrawnTo48MP, {2000, 3000}, 1.0 / 8, {6048, 8064}},
        {quorin::redrawnTo12MP, {3000, 2000}, 1.0 / 8, {4032, 3024}},
        {quorin::redrawnTo12MP, {2000, 3000}, 1.0 / 8, {3024, 4032}},
        {quorin::redrawnForPanorama, {8064, 6048}, 1.0 / 32, {7076, 5307}},
        {quorin::redrawnForPanorama, {8063, 30}, 1, {8063, 30}},
    };
    for (const auto& c : cases) {
        // The panorama rows show both outcomes: 8064 x 6048 shrinks to 7076 x 5307, keeping 4:3,
        // while 8063 x 30 comes back at its own size.
        auto out = c.redraw(pointsImage(c.input, c.scale));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->scale(), 1);
        EXPECT_EQ(Size(out->pixelWidth(), out->pixelHeight()), c.output) << c.input.width << " x " << c.input.height;
        // The centre pixel must be opaque green, since a canvas of the right size with nothing
        // drawn on it would pass the size check alone.
        EXPECT_EQ(out->pixel(out->pixelWidth() / 2, out->pixelHeight() / 2), (Image::RGBA{0, 255, 0, 255}));
    }
}

TEST(ImageHelpers, VideoFrameSizeFollowsTheScreenScale) {
    struct Case {
        double screenScale;
        Size image;
        double pixelsPerPoint;
        Size frame;
    } cases[] = {
        {3, {4032, 3024}, 1.0 / 8, {1344, 1008}},
        {3, {3024, 4032}, 1.0 / 8, {900, 1200}},
        {3, {6048, 8064}, 1.0 / 8, {894.857142857, 1193.142857142}},
        {3, {375, 812}, 1, {564.705882353, 1197.176470588}},  // the width may end below 800
        {1, {1920, 1080}, 1.0 / 8, {1400, 793.333333333}},
        {1, {640, 480}, 1, {800, 600}},
        {1, {1010, 1010}, 1, {1024, 1024}},  // 63.125 sixteens go up to 64, never down to 63
    };
    for (const auto& c : cases) {
        // The guard lives for one pass of the loop, so each case starts from the original profile
        // and not from the scale of the case before it. At scale 3, 4032 x 3024 gives 1344 x 1008,
        // a third of each side, but the same picture on its side gives 900 x 1200.
        ScreenScale scale(c.screenScale);
        Size frame = quorin::videoFrameSize(pointsImage(c.image, c.pixelsPerPoint));
        // The tolerance is needed because expected values such as 894.857142857 are recurring
        // fractions cut off after nine decimals.
        EXPECT_NEAR(frame.width, c.frame.width, 1e-6) << c.image.width << " x " << c.image.height;
        EXPECT_NEAR(frame.height, c.frame.height, 1e-6) << c.image.width << " x " << c.image.height;
    }
    // Held to the end of the test, because the redraw below gets its frame size from the screen
    // scale too: 640 x 480 at scale 1 must again give 800 x 600.
    ScreenScale one(1);
    auto movieFrame = quorin::redrawnForVideoFrame(*Image::filled(640, 480, 0, 0, 1));
    ASSERT_TRUE(movieFrame);
    EXPECT_EQ(movieFrame->size(), (Size{800, 600}));
}

Image::RGBA at(const Image& image, int x, int y) { return image.pixel(x, y); }

TEST(ImageHelpers, RedrawnUprightHandlesEveryOrientationMirroredOnesIncluded) {
    // Three corners are enough, as the fourth has the colour left over. For orientation 6, a
    // quarter turn clockwise, stored blue moves from bottom-left to top-left, red to top-right and
    // white to bottom-left.
    struct Case {
        int orientation;
        Image::RGBA topLeft, topRight, bottomLeft;
    } cases[] = {
        {1, red, green, blue},   {2, green, red, white}, {3, white, blue, green}, {4, blue, white, red},
        {5, red, blue, green},   {6, blue, red, white},  {7, white, green, blue}, {8, green, white, red},
    };
    for (const auto& c : cases) {
        // The input has scale 3 so that the check for scale 1 proves the output does not inherit
        // it.
        auto out = quorin::redrawnUpright(quadrants().withScale(3), c.orientation);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->scale(), 1);
        EXPECT_EQ(at(*out, 0, 0), c.topLeft) << c.orientation;
        EXPECT_EQ(at(*out, 1, 0), c.topRight) << c.orientation;
        EXPECT_EQ(at(*out, 0, 1), c.bottomLeft) << c.orientation;
    }
    // The uneven sides show whether width and height are swapped: orientation 1 keeps the width of
    // 40, while the quarter turns 6 and 8 make it 10. Orientations run from 1 to 8, so 0 and 9
    // must give no image.
    auto wide = *Image::filled(40, 10, 0, 0, 0);
    EXPECT_EQ(quorin::redrawnUpright(wide, 1)->pixelWidth(), 40);
    EXPECT_EQ(quorin::redrawnUpright(wide, 6)->pixelWidth(), 10);
    EXPECT_EQ(quorin::redrawnUpright(wide, 8)->pixelWidth(), 10);
    EXPECT_FALSE(quorin::redrawnUpright(wide, 0));
    EXPECT_FALSE(quorin::redrawnUpright(wide, 9));
}

TEST(ImageHelpers, PixelBufferFramesComeOutInPortrait) {
    auto buffer = pix::PixelBuffer::create(1920, 1080, pix::PixelFormat::bgra32);
    // The bytes are in BGRA order, so ff 00 00 ff is opaque blue. The length is given because the
    // literal contains zero bytes, at which a string copy would stop.
    std::memcpy(buffer->row(1079), "\xff\x00\x00\xff", 4);  // blue in the bottom-left corner of the sensor frame
    auto image = quorin::imageWithPixelBuffer(*buffer);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 1080);
    EXPECT_EQ(image->pixelHeight(), 1920);
    EXPECT_EQ(image->pixel(0, 0), blue);  // turned a quarter clockwise: that corner is now top-left
}

TEST(ImageHelpers, RotatedImageTurnsAboutTheCentreInAFlooredCanvas) {
    // The float nearest to a quarter turn is slightly more than the exact angle, so the turned
    // bounds come out a few millionths above 50 x 100. Flooring gives 50 x 100, where rounding up
    // would add a stray pixel row and column.
    auto turned = quorin::rotatedImage(*Image::filled(100, 50, 1, 0, 0), static_cast<float>(std::numbers::pi / 2));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), (Size{50, 100}));
    auto pair = quorin::rotatedImage(quadrants().withScale(1), static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(pair->pixel(1, 0), red);  // clockwise: the top-left quadrant goes top-right
    EXPECT_EQ(pair->pixel(0, 1), white);
    // Unlike the fixed-size redraws, which come out at scale 1, a rotation keeps the scale of its
    // input.
    auto scaled = quorin::rotatedImage(Image::filled(100, 50, 1, 0, 0)->withScale(2), 0.3f);
    EXPECT_EQ(scaled->scale(), 2);
    EXPECT_FALSE(quorin::rotatedImage(Image(), 1.0f));
}

TEST(ImageHelpers, TexturesConvertByTheirFormatAndPNGKeepsThePixels) {
    // Red, green / blue, white, as a BGRA texture stores them.
    const std::uint8_t bgra[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    // Uploads the same 16 bytes under whichever format is asked for, so that any difference in the
    // resulting image comes from the format alone.
    auto makeTexture = [&](gpu::PixelFormat format) {
        auto t = gpu::Texture::make(gpu::TextureDescriptor::texture2D(format, 2, 2));
        t->replaceRegion({0, 0, 2, 2}, bgra, 8);
        return t;
    };
    auto image = quorin::makeCGImage(*makeTexture(gpu::PixelFormat::bgra32));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 2);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->pixel(0, 0), red);
    EXPECT_EQ(image->pixel(0, 1), blue);
    EXPECT_EQ(quorin::makeUIImage(*makeTexture(gpu::PixelFormat::rgba32))->pixel(0, 0), blue);  // same bytes read as RGBA
    // A texture with a single float channel has no conversion to an image, so the result is empty.
    EXPECT_FALSE(quorin::makeCGImage(*gpu::Texture::make(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::oneComponentFloat32, 2, 2))));

    // The image came from a BGRA texture and goes into an RGBA one, so matching pixels after the
    // way back show that red and blue were not swapped.
    auto texture = quorin::makeTexture(*image, gpu::PixelFormat::rgba32);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(quorin::makeCGImage(*texture)->samePixels(*image));

    // The PNG is written from an image tagged left but reads back as up with the same stored
    // pixels, so the tag is dropped and the pixels are not turned to make up for it.
    auto png = quorin::pngData(image->withOrientation(imageio::Orientation::left));
    ASSERT_TRUE(png);
    auto source = imageio::ImageSource::create(*png);
    EXPECT_EQ(source->orientation(), imageio::Orientation::up);
    EXPECT_TRUE(source->createImage()->samePixels(*image));
}

}  // namespace
