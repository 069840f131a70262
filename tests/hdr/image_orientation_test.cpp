/*
 * Checks how images are turned upright, redrawn to an orientation or merely relabelled. Tiny grey
 * images with a distinct value in each pixel make a turn or mirroring readable as rows of numbers.
 * The first test runs a table of orientations through both redrawing functions, and the second
 * covers scale, bitmap sharing and the empty image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hdr/image_orientation.h"

namespace {

using imageio::Image;
using ImageOrientation = imageio::Orientation;

// A grey image from rows of values.
Image grey(const std::vector<std::vector<int>>& rows, ImageOrientation orientation, double scale = 1) {
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long. The width also serves as the stride, since a grey pixel takes one byte.
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::vector<std::uint8_t> values;
    for (const auto& row : rows)
        for (int v : row) values.push_back(static_cast<std::uint8_t>(v));
    return *Image::fromPixels(width, height, imageio::PixelLayout::gray, values.data(), width, scale, orientation);
}

// Reading red alone is enough, because a grey pixel has the same value in all three channels.
std::vector<std::vector<int>> rowsOf(const Image& image) {
    std::vector<std::vector<int>> rows(image.pixelHeight());
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) rows[y].push_back(image.pixel(x, y).r);
    return rows;
}

// Stored pixels     shown as
//   1 2 3
//   4 5 6
const std::vector<std::vector<int>> stored = {{1, 2, 3}, {4, 5, 6}};

struct Case {
    ImageOrientation orientation;
    std::vector<std::vector<int>> shown;
};
// For right, a clockwise turn, stored (x, y) is shown at (1 - y, x): the 4 at (0, 1) moves to the
// top left corner. The case up is absent here because the second test covers it.
const Case cases[] = {
    {ImageOrientation::down, {{6, 5, 4}, {3, 2, 1}}},
    {ImageOrientation::left, {{3, 6}, {2, 5}, {1, 4}}},
    {ImageOrientation::right, {{4, 1}, {5, 2}, {6, 3}}},
    {ImageOrientation::upMirrored, {{3, 2, 1}, {6, 5, 4}}},
    {ImageOrientation::downMirrored, {{4, 5, 6}, {1, 2, 3}}},
    {ImageOrientation::leftMirrored, {{1, 4}, {2, 5}, {3, 6}}},
    {ImageOrientation::rightMirrored, {{6, 3}, {5, 2}, {4, 1}}},
};

TEST(ImageOrientation, UprightCopiesShowThePixelsAsTheOrientationSays) {
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        auto upright = quorin::rotateToImageOrientation(grey(stored, c.orientation));
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), ImageOrientation::up);
        EXPECT_EQ(rowsOf(*upright), c.shown);
        // Giving an upright image an orientation and redrawing it does the same.
        auto redrawn = quorin::rotateBitmapToOrientation(grey(stored, ImageOrientation::up), c.orientation);
        ASSERT_TRUE(redrawn);
        EXPECT_EQ(rowsOf(*redrawn), c.shown);
    }
}

TEST(ImageOrientation, UpImagesStayThemselvesAndOthersComeBackAtTheirPointSize) {
    auto up = grey(stored, ImageOrientation::up, 2);
    auto same = quorin::rotateToImageOrientation(up);
    ASSERT_TRUE(same);
    // Comparing the shared bitmaps shows that no redraw took place, which equal pixels alone would
    // not prove.
    EXPECT_EQ(same->sharedBitmap(), up.sharedBitmap());
    EXPECT_EQ(same->scale(), 2.0);

    // 4 x 2 pixels at scale 2, turned right: shown 1 x 2 points.
    auto retina = grey({{10, 10, 30, 30}, {10, 10, 30, 30}}, ImageOrientation::right, 2);
    auto upright = quorin::rotateToImageOrientation(retina);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->scale(), 1.0);
    // The left half, 10, turns to the top. Each shown point averages a 2 x 2 block of one value,
    // so the expected numbers are exact.
    EXPECT_EQ(rowsOf(*upright), (std::vector<std::vector<int>>{{10}, {30}}));

    // Only the orientation label changes here: bitmap and scale stay, unlike in the redrawing
    // functions above.
    auto relabelled = quorin::rotateExifToOrientation(up, ImageOrientation::left);
    EXPECT_EQ(relabelled.orientation(), ImageOrientation::left);
    EXPECT_EQ(relabelled.sharedBitmap(), up.sharedBitmap());
    EXPECT_EQ(relabelled.scale(), 2.0);

    EXPECT_FALSE(quorin::rotateToImageOrientation(Image()));
}

}  // namespace
