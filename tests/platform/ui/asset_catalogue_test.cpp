// The asset catalogue: every image the code loads by name is there, and
// every picture in it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/ui/image.h"
#include "platform/ui/renderer.h"

namespace {

namespace fs = std::filesystem;

// Image names written as literals where the code loads them.
std::set<std::string> namesLoadedInCode(const fs::path& root) {
    // A match needs the name as a quoted literal right after the call, so
    // Image::named("closeIcon") yields closeIcon, while a name held in a variable is passed over.
    // The raw string carries the delimiter re because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one.
    static const std::regex loads(R"re((?:Image::named|TextAttachment\{)\(?\s*"([^"]+)")re");
    std::set<std::string> names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        std::string top = fs::relative(p, root).begin()->string();
        // Only the first path component is tested, so a folder called tests deeper in the tree is
        // still scanned. The prefix test covers every top-level folder whose name starts with
        // build.
        if (it->is_directory() && (top == "tests" || top.rfind("build", 0) == 0 || top.front() == '.' || top == "resources")) {
            // Without this call the iterator would still descend into the folder; continue alone
            // skips just its own entry.
            it.disable_recursion_pending();
            continue;
        }
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), loads), end; m != end; ++m) names.insert((*m)[1]);
    }
    return names;
}

TEST(AssetCatalogue, EveryImageNameInTheCodeExists) {
    auto names = namesLoadedInCode(QUORIN_SOURCE_DIR);
    // Guards the loop below, which would pass without checking anything if the scan found no
    // names.
    EXPECT_TRUE(names.count("closeIcon")) << "the scan finds the pop-up's close button image";
    for (const std::string& name : names) {
        EXPECT_TRUE(foundation::Bundle::main().pathForResource(name, "svg")) << name << ".svg is missing from resources/images";
    }
}

TEST(AssetCatalogue, EveryPictureHasASizeAndDraws) {
    auto names = foundation::Bundle::main().resourceNames("svg");
    ASSERT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto image = ui::Image::named(name);
        ASSERT_TRUE(image);
        EXPECT_GT(image->size().width, 0);
        auto pixels = ui::rasterize(*image, 2);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->pixelWidth(), int(std::ceil(image->size().width * 2)));
        int inked = 0;
        for (int y = 0; y < pixels->pixelHeight(); ++y)
            for (int x = 0; x < pixels->pixelWidth(); ++x) inked += pixels->colorAt(x, y).alpha > 0.5;
        // At least a twentieth of the pixels must be more than half opaque: a 44 x 44 bitmap has
        // 1936, the integer division gives 96, so 97 are needed.
        EXPECT_GT(inked, pixels->pixelWidth() * pixels->pixelHeight() / 20) << "an image that draws next to nothing";
    }
}

}  // namespace
