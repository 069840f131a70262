/*
 * Checks the bridge between images and OpenCV matrices in both directions. Small hand-made inputs
 * with known bytes go in, and single pixels, sizes and matrix types are compared on the way out.
 * The last test compares two paths with each other instead of with constants: float results
 * rendered directly, and the same matrix converted by OpenCV first. Inputs that cannot be
 * converted must give an empty matrix or no image.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "hdr/image_mat.h"

namespace {

using imageio::Image;
namespace cvbridge = quorin::cvbridge;

// 4 x 2 pixels at scale 2: the left half red (200, 10, 20), the right half
// blue (5, 6, 250).
Image twoColours() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            const std::uint8_t p[4] = {std::uint8_t(left ? 200 : 5), std::uint8_t(left ? 10 : 6),
                                       std::uint8_t(left ? 20 : 250), 255};
            rgba.insert(rgba.end(), p, p + 4);
        }
    // A row is 4 pixels of 4 bytes, hence the stride of 16. At scale 2 the image measures 2 x 1
    // points, and each point covers a 2 x 2 block of a single colour, so shrinking to point size
    // cannot blend red with blue.
    return *Image::fromPixels(4, 2, imageio::PixelLayout::rgbaStraight, rgba.data(), 16, 2);
}

TEST(ImageMatrices, ImagesBecomeRedGreenBlueMatricesAtTheirPointSize) {
    const Image image = twoColours();

    const cv::Mat four = cvbridge::cvMatWithImage(image), three = cvbridge::CVMat3(image);
    const cv::Mat grey = cvbridge::CVGrayscaleMat(image), pixels = cvbridge::imageToMatPixels(image);

    ASSERT_EQ(four.type(), CV_8UC4);
    ASSERT_EQ(three.type(), CV_8UC3);
    ASSERT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(four.size(), cv::Size(2, 1));  // points, not pixels
    EXPECT_EQ(three.size(), cv::Size(2, 1));
    EXPECT_EQ(pixels.size(), cv::Size(4, 2));
    EXPECT_EQ(three.at<cv::Vec3b>(0, 0), cv::Vec3b(200, 10, 20));
    EXPECT_EQ(three.at<cv::Vec3b>(0, 1), cv::Vec3b(5, 6, 250));
    // The fourth byte is left out of the comparison, so the test does not settle what it holds.
    EXPECT_EQ(cv::Vec3b(four.at<cv::Vec4b>(0, 0)[0], four.at<cv::Vec4b>(0, 0)[1], four.at<cv::Vec4b>(0, 0)[2]),
              cv::Vec3b(200, 10, 20));
    EXPECT_GT(grey.at<std::uint8_t>(0, 0), grey.at<std::uint8_t>(0, 1));  // the red is the lighter one
    // Mat::at takes the row first: this is x = 3, y = 1, the last pixel, which exists only because
    // this conversion keeps the full pixel size.
    EXPECT_EQ(pixels.at<cv::Vec3b>(1, 3), cv::Vec3b(5, 6, 250));
    EXPECT_TRUE(cvbridge::CVMat3(Image()).empty());
}

TEST(ImageMatrices, MatricesBecomeImagesByTheirLayout) {
    // The same bytes 1, 2, 3 go through both readers: MatToUIImage takes them as red, green, blue,
    // while UIImageFromCVMat gives 3, 2, 1. A fourth byte of 0 must still come out as alpha 255,
    // so it is not read as transparency.
    struct Case {
        const char* name;
        cv::Mat mat;
        bool littleEndian;  // read as UIImageFromCVMat reads
        Image::RGBA expected;
    } cases[] = {
        {"grey", cv::Mat(1, 1, CV_8UC1, cv::Scalar(77)), false, {77, 77, 77, 255}},
        {"red, green, blue", cv::Mat(1, 1, CV_8UC3, cv::Scalar(1, 2, 3)), false, {1, 2, 3, 255}},
        {"red, green, blue, skipped", cv::Mat(1, 1, CV_8UC4, cv::Scalar(1, 2, 3, 0)), false, {1, 2, 3, 255}},
        {"little-endian blue, green, red", cv::Mat(1, 1, CV_8UC3, cv::Scalar(1, 2, 3)), true, {3, 2, 1, 255}},
        {"little-endian with a skipped byte", cv::Mat(1, 1, CV_8UC4, cv::Scalar(1, 2, 3, 0)), true, {3, 2, 1, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = c.littleEndian ? cvbridge::UIImageFromCVMat(c.mat) : cvbridge::MatToUIImage(c.mat);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), 1.0);
        EXPECT_EQ(image->orientation(), imageio::Orientation::up);
        EXPECT_EQ(image->pixel(0, 0), c.expected);
    }
    EXPECT_FALSE(cvbridge::MatToUIImage(cv::Mat()));
    EXPECT_FALSE(cvbridge::MatToUIImage(cv::Mat(2, 2, CV_32FC3)));
    EXPECT_FALSE(cvbridge::imageWithCVMat(cv::Mat(2, 2, CV_8UC2)));
}

// Float results rendered row by row give the image of the whole matrix
// converted: the same rounding, clamping below 0 and above 255, by layout.
TEST(ImageMatrices, RenderedResultsAreTheWholeMatrixConverted) {
    // The fixed seed gives the same matrices on each run, so a mismatch can be repeated.
    cv::RNG rng(3);
    cv::Mat colour(37, 53, CV_32FC3), grey(9, 11, CV_32FC1);
    rng.fill(colour, cv::RNG::UNIFORM, -0.2, 1.3);
    rng.fill(grey, cv::RNG::UNIFORM, -40.0, 300.0);
    // Times 255 these come to about 0.5, 1.5 and 2.5, where rounding half up and rounding half to
    // even give different bytes.
    colour.at<cv::Vec3f>(4, 5) = cv::Vec3f(0.5f / 255, 1.5f / 255, 2.5f / 255);  // halves
    // The ranges overshoot both ends once scaled: colour runs from about -51 to 331, grey from -40
    // to 300, so clamping is exercised as well as rounding.
    for (const auto& [mat, scale] : {std::pair{colour, 255.0}, std::pair{grey, 1.0}}) {
        cv::Mat whole;
        mat.convertTo(whole, CV_8U, scale);
        auto rendered = cvbridge::renderedImage(mat, scale);
        auto expected = cvbridge::MatToUIImage(whole);
        ASSERT_TRUE(rendered && expected);
        EXPECT_TRUE(rendered->samePixels(*expected));
        EXPECT_EQ(rendered->orientation(), imageio::Orientation::up);
    }
    EXPECT_FALSE(cvbridge::renderedImage(cv::Mat(), 255.0));
    EXPECT_FALSE(cvbridge::renderedImage(cv::Mat(2, 2, CV_32FC2), 255.0));
}

}  // namespace
