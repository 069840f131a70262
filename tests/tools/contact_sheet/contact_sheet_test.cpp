// The contact sheet's looks: every coded look gives a picture of the test
// scene, no two looks give nearly the same picture, and every look still
// gives the picture kept in looks_reference.png (made with `contact_sheet
// --cells looks_reference.png 64 36`), so a faster kernel keeps the look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "tests/support/temp_folder.h"
#include "tools/contact_sheet/contact_sheet.h"

namespace {

// Mean absolute difference per channel, in 8-bit levels.
double difference(const pix::PixelBuffer& a, const pix::PixelBuffer& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x)
            if (x % 4 != 3) sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
    return sum / (a.width() * a.height() * 3.0);
}

TEST(ContactSheet, EveryLookGivesAVisiblyDistinctPicture) {
    foundation::ConsoleCapture quiet;
    auto scene = contact_sheet::testScene(64, 40);
    auto cells = contact_sheet::renderLooks(scene);
    ASSERT_EQ(cells.size(), 17u + 35u + 39u + 1u);  // film stocks, film titles, colour looks, black and white
    for (const auto& cell : cells) {
        ASSERT_TRUE(cell.image) << cell.code << " " << cell.name;
        EXPECT_GT(difference(*cell.image, *scene), 4.0) << cell.name << " leaves the scene as it was";
    }
    struct Pair {
        double difference;
        std::string a, b;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = i + 1; j < cells.size(); ++j)
            pairs.push_back({difference(*cells[i].image, *cells[j].image), cells[i].name, cells[j].name});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) { return p.difference < q.difference; });
    for (std::size_t i = 0; i < 25 && std::getenv("LOOKS_DEBUG"); ++i)
        std::printf("%6.2f %s %s\n", pairs[i].difference, pairs[i].a.c_str(), pairs[i].b.c_str());
    EXPECT_GT(pairs.front().difference, 5.0) << pairs.front().a << " and " << pairs.front().b << " look alike";
}

TEST(ContactSheet, EveryLookKeepsItsReferencePicture) {
    foundation::ConsoleCapture quiet;
    constexpr int width = 64, height = 36, columns = 10;
    auto cells = contact_sheet::renderLooks(contact_sheet::testScene(width, height));
    auto grid = contact_sheet::cellGrid(cells, columns);
    ASSERT_TRUE(grid);
    auto bytes = foundation::readFile(LOOKS_REFERENCE);
    ASSERT_TRUE(bytes) << LOOKS_REFERENCE;
    auto reference = imageio::decodeRGBAPixels(*bytes);
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->width, grid->width());
    ASSERT_EQ(reference->height, grid->height());
    // Kernels are built for several processor classes, whose fused
    // multiply-adds round differently: a level or two apart is the same look.
    constexpr int tolerance = 2;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int x0 = static_cast<int>(i % columns) * width, y0 = static_cast<int>(i / columns) * height;
        int largest = 0;
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) {
                const std::uint8_t* ours = grid->row(y) + x * 4;  // B, G, R, A
                const std::uint8_t* kept = &reference->bytes[(static_cast<std::size_t>(y) * reference->width + x) * 4];
                for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(ours[2 - c]) - int(kept[c])));
            }
        EXPECT_LE(largest, tolerance) << cells[i].code << " " << cells[i].name << " no longer gives its picture";
    }
}

TEST(ContactSheet, TheSheetIsWrittenAsOnePng) {
    testsupport::TempFolder folder;
    foundation::ConsoleCapture quiet;
    auto scene = contact_sheet::testScene(32, 20);
    auto cells = contact_sheet::renderLooks(scene);
    auto file = folder.path() / "sheet.png";
    ASSERT_TRUE(contact_sheet::writeSheet(scene, cells, file, 10));
    auto bytes = foundation::readFile(file);
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 8u);
    EXPECT_EQ(std::string(bytes->begin() + 1, bytes->begin() + 4), "PNG");
    EXPECT_FALSE(contact_sheet::writeSheet(scene, cells, folder.path() / "missing" / "sheet.png"));
}

}  // namespace
