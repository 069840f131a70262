#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/core/jpeg_encoding_helpers.h"
#include "app/core/run_time_values.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/pixel_conversion.h"

namespace {

using foundation::Data;
using foundation::PlistDict;
using imageio::Image;

// 64 x 48, dark, with a white 16 x 16 block in the stored top-left corner.
Image marked() {
    auto bitmap = imageio::Bitmap::create(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t v = x < 16 && y < 16 ? 255 : 20;
            std::uint8_t* p = bitmap->row(y) + x * 4;
            p[0] = p[1] = p[2] = v, p[3] = 255;
        }
    return Image(std::move(bitmap));
}

PlistDict metadata(int orientation) {
    return {{"{Exif}", PlistDict{{"ExposureTime", 0.01}}}, {"Orientation", std::int64_t{orientation}}};
}

// Where the white block is in the decoded stored pixels: 0 top-left,
// 1 top-right, 2 bottom-left, 3 bottom-right.
int markedCorner(const Image& image) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    int corners[4][2] = {{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}};
    for (int i = 0; i < 4; ++i)
        if (image.pixel(corners[i][0], corners[i][1]).r > 200) return i;
    return -1;
}

struct OrientationAndCamera {
    OrientationAndCamera(std::int64_t mode, std::int64_t camera) {
        quorin::MainSettings::runTimeValues.deviceOrientationMode = mode;
        quorin::MainSettings::runTimeValues.currentCameraCode = camera;
    }
    ~OrientationAndCamera() {
        quorin::MainSettings::runTimeValues.deviceOrientationMode = 2;
        quorin::MainSettings::runTimeValues.currentCameraCode = 0;
    }
};

TEST(JPEGEncodingHelpers, EachHelperTurnsByItsRuleKeepsTheWholePictureAndTagsTurnedOnesUpright) {
    auto fromData = [](auto f) {
        return [f](const PlistDict& p) { return f(*imageio::jpegData(marked(), 0.95), p); };
    };
    auto fromBuffer = [](auto f) {
        return [f](const PlistDict& p) { return f(*imageio::makePixelBuffer(marked()), p); };
    };
    using Helper = std::function<std::optional<Data>(const PlistDict&)>;
    struct Case {
        const char* name;
        Helper helper;
        std::int64_t mode, camera;
        int width, corner;  // of the written stored pixels
        int tag;            // orientation written
    } cases[] = {
        {"jpegDataFromPixelBuffer", fromBuffer(quorin::jpegDataFromPixelBuffer), 0, 0, 64, 0, 6},
        {"orientedJPEGDataFromPixelBuffer portrait", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 2, 0, 64, 0, 6},
        {"orientedJPEGDataFromPixelBuffer landscape", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 0, 0, 48, 2, 1},
        {"orientedJPEGDataFromPixelBuffer front", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 0, 9, 48, 1, 1},
        // The other landscape and upside down turn the other way and half round.
        {"orientedJPEGDataFromPixelBuffer top right", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 1, 0, 48, 1, 1},
        {"orientedJPEGDataFromPixelBuffer top right front", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 1, 9, 48, 2, 1},
        {"orientedJPEGDataFromPixelBuffer upside down", fromBuffer(quorin::orientedJPEGDataFromPixelBuffer), 3, 0, 64, 3, 1},
        {"jpegDataWithMetadata", fromData(quorin::jpegDataWithMetadata), 0, 0, 64, 0, 6},
        // The half turn keeps the picture as the properties show it: 6 turned with the pixels is 8.
        {"makeOrientedJPEGData portrait", fromData(quorin::makeOrientedJPEGData), 2, 0, 64, 3, 8},
        {"makeOrientedJPEGData landscape", fromData(quorin::makeOrientedJPEGData), 0, 0, 64, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrientationAndCamera settings(c.mode, c.camera);
        auto jpeg = c.helper(metadata(6));
        ASSERT_TRUE(jpeg);
        auto source = imageio::ImageSource::create(*jpeg);
        auto stored = source->createImage();
        EXPECT_EQ(stored->pixelWidth(), c.width);
        EXPECT_EQ(stored->pixelWidth() * stored->pixelHeight(), 64 * 48);  // nothing cropped
        EXPECT_EQ(markedCorner(*stored), c.corner);
        EXPECT_EQ(imageio::exifValue(source->orientation()), c.tag);
        auto properties = source->properties();
        EXPECT_NEAR(*imageio::numberValue(properties.at("{Exif}").find("ExposureTime")), 0.01, 1e-9);
    }
}

// A crop comes as it shows: it is stored turned back by the photo's own
// orientation, which it keeps, so that orientation shows it as it came,
// whichever camera took it and however the phone was held.
TEST(JPEGEncodingHelpers, ACropIsStoredSoThatItsOrientationShowsItAsGiven) {
    struct Case {
        int tag;
        int width, corner;  // of the written stored pixels
    } cases[] = {{1, 64, 0}, {3, 64, 3}, {6, 48, 2}, {8, 48, 1}};
    const auto crop = *imageio::jpegData(marked(), 0.95);
    for (const auto& c : cases) {
        for (std::int64_t mode : {0, 1, 2, 3})
            for (std::int64_t camera : {0, 9}) {
                SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", mode " << mode << ", camera " << camera);
                OrientationAndCamera settings(mode, camera);
                auto jpeg = quorin::jpegDataForCrop(crop, metadata(c.tag));
                ASSERT_TRUE(jpeg);
                auto source = imageio::ImageSource::create(*jpeg);
                auto stored = source->createImage();
                EXPECT_EQ(stored->pixelWidth(), c.width);
                EXPECT_EQ(markedCorner(*stored), c.corner);
                EXPECT_EQ(imageio::exifValue(source->orientation()), c.tag);
                EXPECT_EQ(markedCorner(*imageio::drawnUpright(stored->withOrientation(source->orientation()))), 0) << "shown as given";
                EXPECT_NEAR(*imageio::numberValue(source->properties().at("{Exif}").find("ExposureTime")), 0.01, 1e-9);
            }
    }
}

TEST(JPEGEncodingHelpers, KeepingImageOrientationTurnsByTheDecodedPicturesOrientation) {
    // Stored pixels tagged right (6): the output stands upright, tagged 1.
    auto tagged = *imageio::encodeImage(marked(), imageio::ImageFormat::jpeg, metadata(6));
    auto jpeg = quorin::jpegDataKeepingImageOrientation(tagged, metadata(6));
    ASSERT_TRUE(jpeg);
    auto source = imageio::ImageSource::create(*jpeg);
    EXPECT_EQ(source->createImage()->pixelWidth(), 48);
    EXPECT_EQ(markedCorner(*source->createImage()), 1);  // a quarter clockwise: top-left goes top-right
    EXPECT_EQ(source->orientation(), imageio::Orientation::up);

    // The image-orientation values and what each applies (above 7: right).
    int applied[] = {1, 3, 8, 6, 2, 4, 5, 7, 6, 6};
    for (int raw = 0; raw < 10; ++raw)
        EXPECT_EQ(imageio::exifValue(quorin::exifOrientationForImageOrientationValue(raw)), applied[raw]) << raw;
}

TEST(JPEGEncodingHelpers, DataThatDoesNotDecodeGivesNothingAndSaysNothing) {
    foundation::ConsoleCapture console;
    Data junk = foundation::dataFromString("definitely not a picture");
    EXPECT_FALSE(quorin::jpegDataWithMetadata(junk, {}));
    EXPECT_FALSE(quorin::jpegDataForCrop(junk, {}));
    EXPECT_FALSE(quorin::jpegDataKeepingImageOrientation(junk, {}));
    EXPECT_FALSE(quorin::makeOrientedJPEGData(junk, {}));
    EXPECT_TRUE(console.lines().empty());
    // A buffer that is no picture (a depth map) is a render failure, reported.
    auto depth = pix::PixelBuffer::create(4, 4, pix::PixelFormat::depthFloat32);
    EXPECT_FALSE(quorin::jpegDataFromPixelBuffer(*depth, {}));
    EXPECT_TRUE(console.contains("Failed to create CGImage"));
}

}  // namespace
