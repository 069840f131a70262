// The main road (scripts/headless-road.txt) played in the window on a
// virtual display gives the screens the headless run gives: the same
// screenshots, one for one, each within a small difference of the other,
// and the same controls tapped where they stood. Skipped where Xvfb cannot
// start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "tests/support/played_road.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramRun;

// The lines of `output` that start with `prefix`, the prefix dropped.
std::vector<std::string> linesStarting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output.compare(start, prefix.size(), prefix) == 0)
            out.push_back(output.substr(start + prefix.size(), end - start - prefix.size()));
        start = end + 1;
    }
    return out;
}

// The road at half a pixel a point into `name` (screenshots `name`/, data
// `name`-data), `host` the program's host argument, `prefix` a runner in front.
ProgramRun playRoad(const fs::path& folder, const std::string& name, const std::string& host,
                    const std::string& prefix = "") {
    return testsupport::runProgram({QUORIN_PROGRAM, folder, folder / (name + "-data"),
                                    {host, "--script", QUORIN_ROAD, "--screenshots", name, "--scale", "0.5"},
                                    folder / (name + ".txt"), testsupport::kRoadPlayLimitSeconds, prefix});
}

// Mean difference of the colours two same-sized pictures show over black
// (the window is opaque; a screenshot need not be), 0...1 a channel; 1 when
// their sizes differ.
double difference(const imageio::Image& a, const imageio::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 1;
    auto pa = a.copyPixels(imageio::PixelLayout::bgraPremultiplied);
    auto pb = b.copyPixels(imageio::PixelLayout::bgraPremultiplied);
    double sum = 0;
    for (std::size_t i = 0; i < pa.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(pa[i]) - int(pb[i]));
    return sum / (255.0 * 3 * double(pa.size() / 4));
}

std::optional<imageio::Image> picture(const fs::path& file) {
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::nullopt;
    return imageio::decodeImage(*bytes);
}

TEST(WindowRoad, TheWindowShowsTheScreensOfTheHeadlessRun) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::TempFolder folder;
    // The window's run on a fresh data folder, beside the headless one when
    // the suite has not played that already.
    auto inWindow = std::async(std::launch::async, [&] {
        return playRoad(folder.path(), "window", "--window", "xvfb-run -a -s '-screen 0 640x640x24' ");
    });
    testsupport::PlayedRoad road(QUORIN_PROGRAM, QUORIN_ROAD);
    const ProgramRun& headless = road.run();
    ProgramRun window = inWindow.get();
    if (window.output.find("Xvfb failed to start") != std::string::npos) GTEST_SKIP() << "Xvfb cannot start here";
    ASSERT_EQ(headless.status, 0) << headless.output;
    ASSERT_EQ(window.status, 0) << window.output;
    EXPECT_NE(window.output.find("Window: 430 x 932 points at 0.5 pixels a point"), std::string::npos) << window.output;

    // The same controls, tapped where they stood.
    EXPECT_EQ(linesStarting(window.output, "Tap "), linesStarting(headless.output, "Tap "));
    auto shotsInWindow = linesStarting(window.output, "Screenshot: ");
    auto shotsHeadless = linesStarting(headless.output, "Screenshot: ");
    ASSERT_EQ(shotsInWindow.size(), shotsHeadless.size()) << window.output;
    ASSERT_GT(shotsInWindow.size(), 10u) << window.output;
    std::vector<imageio::Image> drawn;
    for (std::size_t i = 0; i < shotsInWindow.size(); ++i) {
        SCOPED_TRACE(shotsInWindow[i]);
        EXPECT_EQ(fs::path(shotsInWindow[i]).filename(), fs::path(shotsHeadless[i]).filename());
        auto shown = picture(folder.path() / shotsInWindow[i]);
        auto headlessShot = picture(road.folder() / shotsHeadless[i]);
        ASSERT_TRUE(shown && headlessShot);
        drawn.push_back(*headlessShot);
        EXPECT_EQ(shown->pixelWidth(), 215);  // 430 points at half a pixel a point
        // The app shows a few things off the script's clock (the preview's
        // frame rate, a look reaching the preview from its own queue), so
        // the two runs may differ a little in the preview and status strip;
        // a screen of the road differs from the one before by more, and the
        // window's shows its own screen, not the one before.
        double own = difference(*shown, drawn[i]);
        EXPECT_LT(own, 0.01);
        if (i > 0) {
            EXPECT_LT(own, difference(*shown, drawn[i - 1])) << "the window shows the screen before";
        }
    }
}

}  // namespace
