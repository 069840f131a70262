// contact_sheet [<output.png>] [<cell width> <cell height> [<first code> <last code>]]
// contact_sheet --cells <output.png> <cell width> <cell height>
// Writes the contact sheet of every look (default contact_sheet.png, cells
// of 320 x 200), or of the codes first...last only, and says how many looks
// gave no picture. With --cells, the bare pictures in rows of ten (no scene,
// labels or gaps): the reference the looks' test compares with.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/console.h"
#include "tools/contact_sheet/contact_sheet.h"

namespace {

std::optional<int> number(const char* text, int lo, int hi) {
    int value = 0;
    auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc() || *end != '\0' || value < lo || value > hi) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--cells") == 0) {
        std::optional<int> width = argc == 5 ? number(argv[3], 16, 4096) : std::nullopt;
        std::optional<int> height = argc == 5 ? number(argv[4], 16, 4096) : std::nullopt;
        if (!width || !height) {
            std::fprintf(stderr, "usage: contact_sheet --cells <output.png> <cell width> <cell height>\n");
            return 2;
        }
        foundation::setConsoleQuiet(true);
        auto grid = contact_sheet::cellGrid(contact_sheet::renderLooks(contact_sheet::testScene(*width, *height)));
        if (!grid || !contact_sheet::writePng(*grid, argv[2])) {
            std::fprintf(stderr, "contact_sheet: could not write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::string output = argc > 1 ? argv[1] : "contact_sheet.png";
    std::optional<int> width = 320, height = 200, first = 0, last = 1000;
    if (argc > 3) width = number(argv[2], 16, 4096), height = number(argv[3], 16, 4096);
    if (argc > 5) first = number(argv[4], 0, 1000), last = number(argv[5], 0, 1000);
    if (!width || !height || !first || !last || (argc != 1 && argc != 2 && argc != 4 && argc != 6)) {
        std::fprintf(stderr,
                     "usage: contact_sheet [<output.png>] [<cell width> <cell height> [<first code> <last code>]]\n"
                     "       (cells 16 to 4096 pixels, codes 0 to 1000)\n");
        return 2;
    }
    foundation::setConsoleQuiet(true);  // the looks' preparation lines
    auto scene = contact_sheet::testScene(*width, *height);
    auto cells = contact_sheet::renderLooks(scene);
    std::erase_if(cells, [&](const contact_sheet::Cell& cell) { return cell.code < *first || cell.code > *last; });
    int missing = 0;
    for (const auto& cell : cells) missing += cell.image ? 0 : 1;
    if (!contact_sheet::writeSheet(scene, cells, output)) {
        std::fprintf(stderr, "contact_sheet: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu looks, %d without a picture\n", output.c_str(), cells.size(), missing);
    return missing == 0 ? 0 : 1;
}
