/*
 * Encodes generated pictures as JPEG, PNG, TIFF, HEIF and DNG, reads the bytes back and compares
 * pixels, metadata, orientation and auxiliary images with what went in. ImageSource::createImage
 * gives the pixels as stored and marked upright, while decodeImage attaches the file's orientation
 * to them. Lossy results are compared within a tolerance, except where two routes through the same
 * JPEG must agree exactly. Reduced decodes and thumbnails are checked by their size and by four
 * flat coloured quadrants, which expose a wrong turn or mirroring.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/imageio/codecs.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/jpeg_round_trip.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/imageio/raw_image.h"
#include "tests/platform/imageio/image_fixtures.h"

namespace {

using namespace imageiotest;

using foundation::Data;
using foundation::PlistDict;
using imageio::Image;
using imageio::ImageFormat;
using imageio::ImageSource;
using imageio::Orientation;

// Bytes of a literal, embedded zeros included.
template <std::size_t N>
Data bytes(const char (&literal)[N]) {
    // N counts the literal's closing zero, which is dropped. Taking the length from the type
    // rather than searching for a zero makes "II*\0garbage" 11 bytes instead of 3.
    return Data(literal, literal + N - 1);
}

// The numbers are the ones captureMetadata() puts in, so both must change together. An ASSERT in
// here leaves only this helper, and the calling test carries on.
void expectCaptureMetadata(const PlistDict& read, Orientation orientation) {
    EXPECT_NEAR(*imageio::numberValue(at(read, "{Exif}", "ExposureTime")), 0.004, 1e-9);
    EXPECT_NEAR(*imageio::numberValue(at(read, "{Exif}", "FNumber")), 1.8, 1e-6);
    // Exif allows several ISO ratings, so the value arrives as an array even when there is one.
    const auto* iso = at(read, "{Exif}", "ISOSpeedRatings");
    ASSERT_TRUE(iso);
    ASSERT_TRUE(iso->get<foundation::PlistArray>());
    EXPECT_EQ(*imageio::numberValue(&iso->get<foundation::PlistArray>()->at(0)), 400);
    EXPECT_EQ(*at(read, "{Exif}", "LensModel")->get<std::string>(), "Back Camera 6.86mm f/1.78");
    EXPECT_EQ(*at(read, "{TIFF}", "Model")->get<std::string>(), "Simulated");
    auto gps = read.find("{GPS}");
    ASSERT_NE(gps, read.end());
    // Exif keeps latitude and longitude without a sign, next to a letter for the hemisphere. The
    // negative latitude therefore shows that the letter was written and read back as well.
    auto position = imageio::positionFromGPSDictionary(*gps->second.get<PlistDict>());
    ASSERT_TRUE(position);
    EXPECT_NEAR(position->latitude, -33.8568, 1e-5);
    EXPECT_NEAR(position->longitude, 151.2153, 1e-5);
    EXPECT_NEAR(*position->altitude, 12.5, 1e-3);
    EXPECT_EQ(imageio::orientationInProperties(read), orientation);
}

TEST(ImageCodecs, EachFormatRoundTripsPixelsAndMetadata) {
    // PNG and TIFF are lossless and must match exactly; the other two may differ by up to 12 in a
    // channel.
    struct Case {
        ImageFormat format;
        int tolerance;  // largest channel difference allowed
        const char* type;
    } cases[] = {
        {ImageFormat::jpeg, 12, "public.jpeg"},
        {ImageFormat::png, 0, "public.png"},
        {ImageFormat::tiff, 0, "public.tiff"},
        {ImageFormat::heif, 12, "public.heic"},
    };
    Image picture = gradient(64, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto encoded = imageio::encodeImage(picture, c.format, captureMetadata(Orientation::right));
        ASSERT_TRUE(encoded);
        auto source = ImageSource::create(*encoded);
        ASSERT_TRUE(source);
        EXPECT_STREQ(source->typeIdentifier(), c.type);
        // The orientation does not affect this size: the stored 64 by 48 stays, and only the shown
        // size below swaps to 48 by 64.
        EXPECT_EQ(source->pixelSize(), (imageio::Size{64, 48}));
        auto properties = source->properties();
        expectCaptureMetadata(properties, Orientation::right);
        EXPECT_EQ(*imageio::numberValue(&properties.at("PixelWidth")), 64);
        auto image = source->createImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->orientation(), Orientation::up);  // stored pixels
        EXPECT_LE(largestDifference(*image, picture), c.tolerance);
        auto shown = imageio::decodeImage(*encoded);  // carries the file's orientation
        EXPECT_EQ(shown->orientation(), Orientation::right);
        EXPECT_EQ(shown->size(), (imageio::Size{48, 64}));
    }
}

TEST(ImageCodecs, TransparencySurvivesTheFormatsThatKeepIt) {
    Image translucent = gradient(16, 16, 128);
    for (auto format : {ImageFormat::png, ImageFormat::tiff, ImageFormat::heif}) {
        auto image = imageio::decodeImage(*imageio::encodeImage(translucent, format));
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->pixel(8, 8).a, 128, 2) << imageio::typeIdentifier(format);
        // Red reads close to 255 although the pixel is half transparent, so pixel() gives the
        // colour without the alpha multiplied in.
        EXPECT_NEAR(image->pixel(15, 0).r, 255, 16) << imageio::typeIdentifier(format);
    }
    // A HEIF's alpha stays over its own pixels under every orientation, the
    // quarter turns (which swap the shown sides) included: the left half
    // nearly clear, the right half nearly opaque.
    std::vector<std::uint8_t> halves(24 * 16 * 4);
    // Red grows to the right and green downwards, so a sample's colour tells where it came from,
    // while alpha jumps at the middle column. Alpha turned or mirrored apart from its picture
    // would then put 60 or 200 over the wrong colours.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = &halves[static_cast<std::size_t>(y * 24 + x) * 4];
            p[0] = static_cast<std::uint8_t>(255 * x / 23);
            p[1] = static_cast<std::uint8_t>(255 * y / 15);
            p[2] = 90;
            p[3] = x < 12 ? 60 : 200;
        }
    const Image twoHalves = *Image::fromPixels(24, 16, imageio::PixelLayout::rgbaStraight, halves.data(), 24 * 4);
    // Exif numbers its orientations 1 to 8, and the same number converts directly to Orientation.
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        auto heif = imageio::encodeImage(twoHalves, ImageFormat::heif, {{"Orientation", std::int64_t{value}}});
        ASSERT_TRUE(heif);
        auto source = ImageSource::create(*heif);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->pixelSize(), (imageio::Size{24, 16}));
        auto image = source->createImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (imageio::Size{24, 16}));  // stored pixels
        // Columns 2 and 21 are far from the jump at column 12, where lossy coding may blur the
        // alpha.
        EXPECT_NEAR(image->pixel(2, 8).a, 60, 3);
        EXPECT_NEAR(image->pixel(21, 8).a, 200, 3);
        // At column 21 the red was 255 * 21 / 23, about 233, and at row 14 the green was 255 * 14
        // / 15 = 238.
        EXPECT_NEAR(image->pixel(21, 1).r, 233, 16);
        EXPECT_NEAR(image->pixel(21, 14).g, 238, 16);
        auto shown = imageio::decodeImage(*heif);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->orientation(), static_cast<Orientation>(value));
    }
    // JPEG keeps the picture over black.
    auto jpeg = imageio::decodeImage(*imageio::jpegData(translucent, 1.0));
    // JPEG has no alpha, so the red of 255 at half opacity comes out over black as about 128,
    // fully opaque.
    EXPECT_EQ(jpeg->pixel(8, 8).a, 255);
    EXPECT_NEAR(jpeg->pixel(15, 0).r, 128, 8);
}

TEST(ImageCodecs, QualityChangesJPEGSizeAndImageOrientationIsWrittenWhenNoneIsGiven) {
    Image picture = gradient(128, 96);
    auto low = imageio::jpegData(picture, 0.1), high = imageio::jpegData(picture, 1.0);
    EXPECT_LT(low->size(), high->size());
    // No orientation property is passed here, so the one carried by the image itself goes into the
    // file.
    auto tagged = imageio::encodeImage(picture.withOrientation(Orientation::left), ImageFormat::jpeg);
    EXPECT_EQ(ImageSource::create(*tagged)->orientation(), Orientation::left);
}

// A JPEG made and decoded in bands: every band size, the bottom's part of a
// block row and the chroma shared across band edges give the pixels of the
// whole file decoded.
TEST(ImageCodecs, AJPEGRoundTripInBandsGivesThePixelsOfTheWholeFileDecoded) {
    // Colour that changes from pixel to pixel, so the halved chroma and its
    // smooth upsampling differ at every band edge if the bands saw no context.
    std::vector<std::uint8_t> px(203 * 157 * 4);
    // A fixed seed gives the same noise on each run. At 203 by 157, neither side is a multiple of
    // 8 or 16, so the last column and the last row of blocks are only partly filled.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Every fourth byte is alpha and stays opaque. The colours take the top byte of the seed
        // because the low bits of such a generator repeat after a few steps.
        px[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    Image noisy = *Image::fromPixels(203, 157, imageio::PixelLayout::rgbaStraight, px.data(), 203 * 4);
    noisy = noisy.withOrientation(Orientation::right);
    for (double quality : {1.0, 0.5}) {
        // This is the reference: the whole file encoded and decoded in one go at the same quality.
        auto whole = imageio::decodeImage(*imageio::jpegData(noisy, quality));
        ASSERT_TRUE(whole);
        // Even with blocks 8 pixels high the picture has only 20 rows of them, so 40 asks for more
        // bands than there are rows to share out.
        for (int bands : {0, 1, 2, 3, 7, 40}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", bands " << bands);
            auto banded = imageio::jpegRoundTrip(noisy, quality, bands);
            ASSERT_TRUE(banded);
            // The comparison is exact although JPEG is lossy: both routes lose the same detail, so
            // a difference can come only from the handling of bands.
            EXPECT_TRUE(banded->samePixels(*whole));
            EXPECT_EQ(banded->orientation(), Orientation::right);
        }
        // Straight into RGBA rows with a padded stride (a texture's memory).
        const std::size_t stride = 203 * 4 + 12;
        // Each row has 812 bytes of pixels and 12 of padding. The same stride of 824 is given for
        // writing and for reading, so the padding never counts as pixels.
        std::vector<std::uint8_t> rows(stride * 157);
        ASSERT_TRUE(imageio::jpegRoundTripInto(noisy, quality, pix::PixelFormat::rgba32, rows.data(), stride, 3));
        auto read = imageio::imageFromTextureBytes({203, 157, stride, pix::PixelFormat::rgba32, rows.data()});
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->samePixels(*whole));
    }
    // An empty image is refused, and so are a destination format with a single component and a
    // stride of 808 bytes, which cannot hold a row of 812.
    EXPECT_FALSE(imageio::jpegRoundTrip(Image(), 1.0));
    std::vector<std::uint8_t> rows(203 * 4 * 157);
    EXPECT_FALSE(imageio::jpegRoundTripInto(noisy, 1.0, pix::PixelFormat::oneComponent8, rows.data(), 203 * 4));
    EXPECT_FALSE(imageio::jpegRoundTripInto(noisy, 1.0, pix::PixelFormat::rgba32, rows.data(), 203 * 4 - 4));
}

TEST(ImageCodecs, BytesThatAreNoImageAreRefused) {
    EXPECT_FALSE(ImageSource::create(foundation::dataFromString("not an image at all")));
    EXPECT_FALSE(imageio::decodeImage({}));
    auto jpeg = *imageio::jpegData(gradient(32, 32), 0.9);
    // Forty bytes keep the JPEG signature but not the picture, so the format is recognised and the
    // failure comes later, while decoding.
    Data truncated(jpeg.begin(), jpeg.begin() + 40);
    EXPECT_FALSE(imageio::decodeImage(truncated));
    // These bytes begin like a little-endian TIFF, but the offset that follows points far beyond
    // the end of the data.
    EXPECT_FALSE(imageio::decodeImage(bytes("II*\0garbage")));
    // Unreadable metadata gives an empty dictionary instead of an error.
    EXPECT_TRUE(imageio::readMetadata(truncated).empty());
}

TEST(ImageCodecs, FormatsAreRecognisedByTheirFirstBytes) {
    EXPECT_EQ(imageio::sniffImageFormat(*imageio::pngData(gradient(4, 4))), ImageFormat::png);
    EXPECT_EQ(imageio::imageFormatForTypeIdentifier("public.heic"), ImageFormat::heif);
    EXPECT_EQ(imageio::imageFormatForTypeIdentifier("com.adobe.raw-image"), ImageFormat::dng);
    EXPECT_FALSE(imageio::imageFormatForTypeIdentifier("public.mpeg-4"));
    // MP4 and HEIF files open with the same kind of box, so the brand after "ftyp" has to decide:
    // isom is video, mif1 an image. The literal is split because the f of ftyp would otherwise be
    // read as another hex digit of \x18.
    EXPECT_FALSE(imageio::sniffImageFormat(bytes("\0\0\0\x18" "ftypisom\0\0\0\0isommp42")));
    EXPECT_EQ(imageio::sniffImageFormat(bytes("\0\0\0\x18" "ftypmif1\0\0\0\0mif1heic")), ImageFormat::heif);
}

TEST(ImageCodecs, ThumbnailsAreSmallAndOptionallyUpright) {
    // Orientation 6 is a quarter turn. The stored 400 by 300 shrinks to 100 by 75, and turning it
    // upright makes that 75 by 100.
    auto jpeg = *imageio::encodeImage(gradient(400, 300), ImageFormat::jpeg, {{"Orientation", std::int64_t{6}}});
    auto source = ImageSource::create(jpeg);
    auto upright = source->createThumbnail(100, true);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->pixelWidth(), 75);
    EXPECT_EQ(upright->pixelHeight(), 100);
    auto tagged = source->createThumbnail(100, false);
    EXPECT_EQ(tagged->pixelWidth(), 100);
    EXPECT_EQ(tagged->orientation(), Orientation::right);
    EXPECT_EQ(source->createThumbnail(1000, false)->pixelWidth(), 400);  // never enlarged
}

// Four flat quadrants, stored: red top left, green top right, blue bottom
// left, white bottom right.
Image quadrants(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            bool right = x >= w / 2, bottom = y >= h / 2;
            // Red is on in the top left and bottom right, green in the right half and blue in the
            // lower half. All three meet in the bottom right, which makes it white.
            p[0] = !bottom && !right ? 255 : bottom && right ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom ? 255 : 0;
        }
    return *Image::fromPixels(w, h, imageio::PixelLayout::rgbOpaque, px.data(), static_cast<std::size_t>(w) * 3);
}

struct RGB {
    int r, g, b;
};
constexpr RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// The colour at a fraction of the stored width and height is `want`.
void expectColourAt(const Image& image, double fx, double fy, RGB want) {
    // Fractions let one check serve pictures of different sizes: 0.75 of a width of 125 is column
    // 93. They must stay below 1 to remain inside the image.
    int x = static_cast<int>(fx * image.pixelWidth()), y = static_cast<int>(fy * image.pixelHeight());
    const std::uint8_t* p = image.row(y) + x * 4;  // BGRA, opaque
    EXPECT_NEAR(p[2], want.r, 12) << fx << "," << fy;
    EXPECT_NEAR(p[1], want.g, 12) << fx << "," << fy;
    EXPECT_NEAR(p[0], want.b, 12) << fx << "," << fy;
}

// The samples sit at the centre of each quadrant, away from the borders where compression and
// scaling mix the colours.
void expectQuadrants(const Image& image, RGB topLeft, RGB topRight, RGB bottomLeft, RGB bottomRight) {
    expectColourAt(image, 0.25, 0.25, topLeft);
    expectColourAt(image, 0.75, 0.25, topRight);
    expectColourAt(image, 0.25, 0.75, bottomLeft);
    expectColourAt(image, 0.75, 0.75, bottomRight);
}

TEST(ReducedJPEGDecode, EachEighthGivesItsSizeRoundedUpAndTheSameColours) {
    auto jpeg = *imageio::encodeImage(quadrants(1000, 750), ImageFormat::jpeg, {{"LossyCompressionQuality", 0.95}});
    for (int eighths = 1; eighths <= 8; ++eighths) {
        SCOPED_TRACE(eighths);
        auto image = imageio::detail::decodeJPEG(jpeg, eighths);
        ASSERT_TRUE(image);
        // One eighth of 1000 by 750 is 125 by 93.75, and the part pixel counts as a whole one: 125
        // by 94.
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(std::ceil(1000 * eighths / 8.0)));
        EXPECT_EQ(image->pixelHeight(), static_cast<int>(std::ceil(750 * eighths / 8.0)));
        expectQuadrants(*image, red, green, blue, white);
    }
    // The answer is the fewest eighths whose result reaches the target. An eighth of 8064 is 1008,
    // so 1008 needs one and 1009 needs two; 3000 needs three, which give 3024. A target beyond the
    // full size stops at 8, and a length of zero also asks for the full decode.
    struct Case {
        double longer;
        int target, eighths;
    } cases[] = {
        {8064, 240, 1},  {8064, 1008, 1}, {8064, 1009, 2}, {8064, 3000, 3},
        {8064, 8064, 8}, {8064, 9000, 8}, {100, 1, 1},     {0, 10, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageio::detail::jpegEighthsCovering(c.longer, c.target), c.eighths) << c.longer << " " << c.target;
}

// A thumbnail comes from the smallest decode covering it, so it is never
// short of the target, keeps the file's turn and shows the right colours.
TEST(ReducedJPEGDecode, ThumbnailsReachTheTargetAndKeepOrientationAndColours) {
    auto jpeg = *imageio::encodeImage(quadrants(1000, 752), ImageFormat::jpeg,
                                      {{"Orientation", std::int64_t{6}}, {"LossyCompressionQuality", 0.95}});
    auto source = ImageSource::create(jpeg);
    ASSERT_TRUE(source);
    // The targets lead to different decodes of the 1000-pixel side: 900 needs all eight eighths,
    // 501 needs five (625), 126 needs two (250) and 40 needs one (125). 501 and 126 lie just past
    // a step, where a decode chosen too small would fall short.
    for (int target : {900, 501, 126, 40}) {
        SCOPED_TRACE(target);
        auto tagged = source->createThumbnail(target, false);
        ASSERT_TRUE(tagged);
        EXPECT_EQ(tagged->pixelWidth(), target);
        // The shorter side follows from the original picture, not from the rounded decode: 752 *
        // 501 / 1000 = 376.75 gives 377.
        EXPECT_EQ(tagged->pixelHeight(), static_cast<int>(std::lround(752.0 * target / 1000)));
        EXPECT_EQ(tagged->orientation(), Orientation::right);
        expectQuadrants(*tagged, red, green, blue, white);

        // Turned a quarter clockwise: the stored left column becomes the top row.
        auto upright = source->createThumbnail(target, true);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->pixelHeight(), target);
        EXPECT_EQ(upright->pixelWidth(), tagged->pixelHeight());
        EXPECT_EQ(upright->orientation(), Orientation::up);
        // Read from the bottom up, the stored left column is blue then red, which is now the top
        // row; white and green follow from the right column.
        expectQuadrants(*upright, blue, red, white, green);
    }
}

TEST(HEIFAuxiliaryImages, DepthAndMattesTravelWithThePhoto) {
    // Auxiliary images need not match the photo's size. The two mattes differ in size, so
    // returning one in place of the other would be noticed.
    auto disparity = disparityMap(32, 24);
    auto portrait = matte(64, 48, 1), skin = matte(32, 24, 99);
    auto heif = imageio::encodeImage(gradient(64, 48), ImageFormat::heif, captureMetadata(Orientation::up),
                                     {{imageio::AuxiliaryType::disparity, disparity},
                                      {imageio::AuxiliaryType::portraitEffectsMatte, portrait},
                                      {imageio::AuxiliaryType::skinMatte, skin}});
    ASSERT_TRUE(heif);
    auto source = ImageSource::create(*heif);
    ASSERT_TRUE(source);
    // The vectors are compared in order, so the types must be listed in this order, which is also
    // how they were passed in.
    EXPECT_EQ(source->auxiliaryTypes(),
              (std::vector<imageio::AuxiliaryType>{imageio::AuxiliaryType::disparity,
                                                   imageio::AuxiliaryType::portraitEffectsMatte,
                                                   imageio::AuxiliaryType::skinMatte}));
    expectCaptureMetadata(source->properties(), Orientation::up);
    EXPECT_EQ(source->pixelSize(), (imageio::Size{64, 48}));  // the primary image, not an auxiliary one

    auto depth = source->auxiliaryImage(imageio::AuxiliaryType::disparity);
    ASSERT_TRUE(depth);
    ASSERT_EQ(depth->buffer->format(), pix::PixelFormat::disparityFloat16);
    ASSERT_EQ(depth->buffer->width(), 32);
    auto range = imageio::depthRange(*depth->buffer);
    EXPECT_NEAR(range->first, 0.25f, 1e-3);
    EXPECT_NEAR(range->second, 1.75f, 1e-3);
    std::uint16_t middle;
    // Each sample is a two-byte half float, so column 16 starts 32 bytes into the row. Copying the
    // bytes avoids reading them through a pointer of another type.
    std::memcpy(&middle, depth->buffer->row(5) + 16 * 2, 2);
    // The values rise from 0.25 to 1.75 over 32 columns, so column 16 holds about 1.024. The
    // tolerance leaves room for the coarse steps of a half float.
    EXPECT_NEAR(imageio::halfToFloat(middle), 0.25f + 1.5f * 16 / 31, 3e-3);

    for (auto [type, original] : {std::pair{imageio::AuxiliaryType::portraitEffectsMatte, portrait},
                                  std::pair{imageio::AuxiliaryType::skinMatte, skin}}) {
        auto read = source->auxiliaryImage(type);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->buffer->width(), original->width());
        // Mattes must come back byte for byte, unlike the lossy photo. Rows are compared one at a
        // time and only over the width, so padding after a row does not matter.
        for (int y = 0; y < original->height(); ++y)
            ASSERT_EQ(std::memcmp(read->buffer->row(y), original->row(y), original->width()), 0) << y;
    }
    // A type the file does not hold gives nothing, and a plain JPEG lists no types at all.
    EXPECT_FALSE(source->auxiliaryImage(imageio::AuxiliaryType::hairMatte));
    EXPECT_TRUE(ImageSource::create(*imageio::jpegData(gradient(8, 8), 0.8))->auxiliaryTypes().empty());
}

// A larger photo carries a small copy that thumbnails decode instead of
// the whole picture; its auxiliary images are untouched by it.
TEST(HEIFThumbnails, LargePhotosCarryOneThatThumbnailsUse) {
    auto heif = imageio::encodeImage(quadrants(1200, 900), ImageFormat::heif, captureMetadata(Orientation::right),
                                     {{imageio::AuxiliaryType::disparity, disparityMap(600, 450)},
                                      {imageio::AuxiliaryType::portraitEffectsMatte, matte(300, 225, 7)}});
    ASSERT_TRUE(heif);
    // The second argument is the side the caller needs. The embedded copy is 512 wide, enough for
    // 300 but not for 600, where the whole picture is decoded instead.
    auto embedded = imageio::detail::decodeHEIF(*heif, 300);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->size(), (imageio::Size{512, 384}));  // stored pixels, as the picture's
    expectQuadrants(*embedded, red, green, blue, white);
    EXPECT_EQ(imageio::detail::decodeHEIF(*heif, 600)->size(), (imageio::Size{1200, 900}));  // too small: the picture

    auto source = ImageSource::create(*heif);
    ASSERT_TRUE(source);
    auto thumbnail = source->createThumbnail(300, false);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 300);
    // The stored proportions are kept: 900 * 300 / 1200 = 225. The orientation is only attached,
    // so the sides do not swap.
    EXPECT_EQ(thumbnail->pixelHeight(), 225);
    EXPECT_EQ(thumbnail->orientation(), Orientation::right);
    expectQuadrants(*thumbnail, red, green, blue, white);
    expectQuadrants(*source->createThumbnail(300, true), blue, red, white, green);

    // The embedded copy is not counted among the auxiliary images, and the two that were passed in
    // keep their own sizes.
    EXPECT_EQ(source->auxiliaryTypes().size(), 2u);
    auto depth = source->auxiliaryImage(imageio::AuxiliaryType::disparity);
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->buffer->width(), 600);
    EXPECT_EQ(source->auxiliaryImage(imageio::AuxiliaryType::portraitEffectsMatte)->buffer->height(), 225);

    // The answer is the longer side of what would be decoded, so it follows the same choice
    // between the copy and the picture as above.
    EXPECT_EQ(source->thumbnailSourceSide(300), 512);  // what a thumbnail costs to decode
    EXPECT_EQ(source->thumbnailSourceSide(600), 1200);

    // A small photo has none: its picture is the thumbnail.
    auto small = imageio::encodeImage(quadrants(64, 48), ImageFormat::heif, {});
    EXPECT_EQ(imageio::detail::decodeHEIF(*small, 16)->size(), (imageio::Size{64, 48}));
}

// Builds a sensor mosaic with one sample per pixel; the pattern says which colour each position
// stands for and does not change the samples.
imageio::RawImage bayer(int w, int h, imageio::CFAPattern pattern) {
    imageio::RawImage raw;
    raw.width = w;
    raw.height = h;
    raw.cfaPattern = pattern;
    raw.whiteLevel = 4095;
    raw.blackLevel = 64;
    raw.samples.resize(static_cast<std::size_t>(w) * h);
    // The samples run from the black level 64 to at most 64 + 3999 = 4063, below the white level,
    // so none is clipped at either end.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) raw.samples[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(64 + (x * 31 + y * 17) % 4000);
    return raw;
}

TEST(DNG, WrittenFilesOpenInTheRawReaderWithTheirSizeAndPattern) {
    // The same samples are written under each layout, so only the recorded pattern can make the
    // name read back differ.
    for (auto pattern : {imageio::CFAPattern::rggb, imageio::CFAPattern::bggr, imageio::CFAPattern::grbg,
                         imageio::CFAPattern::gbrg}) {
        SCOPED_TRACE(imageio::cfaPatternName(pattern));
        auto dng = imageio::encodeDNG(bayer(96, 64, pattern), captureMetadata(Orientation::right));
        ASSERT_TRUE(dng);
        EXPECT_EQ(imageio::sniffImageFormat(*dng), ImageFormat::dng);
        auto info = imageio::readRawInfo(*dng);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 96);
        EXPECT_EQ(info->height, 64);
        EXPECT_EQ(info->cfaPattern, imageio::cfaPatternName(pattern));
        EXPECT_EQ(info->make, "Quorin");
        EXPECT_NEAR(info->exposureTime, 0.004, 1e-6);
        EXPECT_EQ(info->isoSpeed, 400);
        expectCaptureMetadata(imageio::readMetadata(*dng), Orientation::right);
        // Developing the mosaic into a picture keeps the size and attaches the orientation without
        // turning the pixels.
        auto developed = imageio::decodeImage(*dng);
        ASSERT_TRUE(developed);
        EXPECT_EQ(developed->pixelWidth(), 96);
        EXPECT_EQ(developed->orientation(), Orientation::right);
    }
}

TEST(DNG, LinearRawAndBadInput) {
    // Linear raw already has three samples for each pixel, 32 * 24 * 3 in all, so there is no
    // mosaic: the reader reports three colours and an empty pattern name.
    imageio::RawImage linear;
    linear.width = 32;  // raw readers refuse pictures under 22 pixels a side
    linear.height = 24;
    linear.samplesPerPixel = 3;
    linear.samples.assign(32 * 24 * 3, 30000);
    auto dng = imageio::encodeDNG(linear, {});
    ASSERT_TRUE(dng);
    auto info = imageio::readRawInfo(*dng);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 32);
    EXPECT_EQ(info->colors, 3);
    EXPECT_TRUE(info->cfaPattern.empty());
    EXPECT_EQ(imageio::decodeImage(*dng)->pixelHeight(), 24);

    // An 8 by 8 mosaic needs 64 samples. With 63 the encoder refuses it instead of writing a file
    // that lacks one.
    auto mismatched = bayer(8, 8, imageio::CFAPattern::rggb);
    mismatched.samples.pop_back();
    EXPECT_FALSE(imageio::encodeDNG(mismatched, {}));
    EXPECT_FALSE(imageio::readRawInfo(foundation::dataFromString("no raw")));
}

}  // namespace
