// The quorin program itself: a headless run writes the root screen, a bad
// script is refused, and under a virtual display the window shows the same
// screen.
#include <gtest/gtest.h>


#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/color.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ProgramRun;

// Runs the program with a fresh data folder and no display, unless the
// command puts one in front (`prefix`).
ProgramRun runProgram(const fs::path& folder, const std::vector<std::string>& args, const std::string& prefix = "") {
    return testsupport::runProgram(
        {QUORIN_PROGRAM, folder, folder / "data", args, folder / "output.txt", 120, prefix});
}

bool programBuilt() { return fs::exists(QUORIN_PROGRAM); }

// Pixels of the first-run screen: black, with the blue "Finish" title near the bottom.
void expectRootScreen(const imageio::Image& b) {
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.colorAt(b.pixelWidth() / 2, b.pixelHeight() / 3), ui::Color::black());
    int blue = 0;
    for (int y = b.pixelHeight() * 8 / 10; y < b.pixelHeight(); ++y) {
        for (int x = 0; x < b.pixelWidth(); ++x) {
            ui::Color c = b.colorAt(x, y);
            blue += c.blue > c.red + 0.25;
        }
    }
    EXPECT_GT(blue, 15) << "the Finish button's title";
}

TEST(Program, HeadlessRunWritesTheRootScreen) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ProgramRun run = runProgram(folder.path(), {"--screenshots", "shots", "--scale", "0.5"});
    ASSERT_EQ(run.status, 0) << run.output;
    fs::path shot = folder.path() / "shots" / "root.png";
    EXPECT_NE(run.output.find("Screenshot: shots/root.png"), std::string::npos) << run.output;
    auto png = foundation::readFile(shot);
    ASSERT_TRUE(png);
    auto picture = imageio::decodeImage(*png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 215);  // 430 points at half a pixel a point
    EXPECT_EQ(picture->pixelHeight(), 466);
    expectRootScreen(*picture);
}

// Blue pixels (the system button's title colour) in rows [top, bottom).
int bluePixels(const imageio::Image& b, int top, int bottom) {
    int blue = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, b.pixelHeight()); ++y) {
        for (int x = 0; x < b.pixelWidth(); ++x) {
            ui::Color c = b.colorAt(x, y);
            blue += c.blue > c.red + 0.25;
        }
    }
    return blue;
}

std::optional<imageio::Image> screenshotAt(const fs::path& file) {
    auto png = foundation::readFile(file);
    if (!png) return std::nullopt;
    return imageio::decodeImage(*png);
}

// Pixels in the rectangle [x0, x1) x [y0, y1) that pass `test`.
template <class Test>
int countPixels(const imageio::Image& b, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, b.pixelHeight()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, b.pixelWidth()); ++x) n += test(b.colorAt(x, y));
    return n;
}

// The camera screen at half scale (430 x 932 points): the preview framed
// between the status strip and the control deck shows the simulated
// camera's colour chart (strong reds, greens, blues and yellows); the
// shutter ring (72 points, centred 215, 854) is drawn around its outlet's
// centre; the status strip carries text.
void expectCameraScreen(const imageio::Image& b) {
    auto saturated = [](double r, double g, double bl) {
        return [=](ui::Color c) { return std::abs(c.red - r) < 0.25 && std::abs(c.green - g) < 0.25 && std::abs(c.blue - bl) < 0.25; };
    };
    int previewTop = 35 / 2, previewBottom = (932 - 145) / 2;
    EXPECT_GT(countPixels(b, 0, previewTop, b.pixelWidth(), previewBottom, saturated(0.8, 0.15, 0.15)), 4) << "red";
    EXPECT_GT(countPixels(b, 0, previewTop, b.pixelWidth(), previewBottom, saturated(0.2, 0.6, 0.25)), 4) << "green";
    EXPECT_GT(countPixels(b, 0, previewTop, b.pixelWidth(), previewBottom, saturated(0.15, 0.25, 0.75)), 4) << "blue";
    EXPECT_GT(countPixels(b, 0, previewTop, b.pixelWidth(), previewBottom, saturated(0.9, 0.8, 0.15)), 4) << "yellow";

    // The ring: bright pixels on a circle of about 33 points around the centre.
    int cx = 215 / 2, cy = 854 / 2, ring = 0;
    for (int angle = 0; angle < 360; angle += 15) {
        double a = angle * 3.14159265358979 / 180;
        int x = cx + static_cast<int>(std::lround(16.5 * std::cos(a))), y = cy + static_cast<int>(std::lround(16.5 * std::sin(a)));
        ring += countPixels(b, x - 1, y - 1, x + 2, y + 2, [](ui::Color c) { return c.red > 0.8 && c.green > 0.8 && c.blue > 0.8; }) > 0;
    }
    EXPECT_GE(ring, 20) << "the shutter ring around its centre";

    auto text = [](ui::Color c) { return c.alpha > 0.9 && (c.red > 0.5 || c.green > 0.5); };
    EXPECT_GT(countPixels(b, 0, 2, b.pixelWidth() / 2, 16, text), 20) << "the status text";
}

// The road a first-time user takes: the first-run screen, a tap on
// "Finish", the camera screen with What's New over it, closed with its
// close button, then the settings menu's settings screen; the next launch opens the camera screen directly (What's
// New only once per version). At half scale the 430 x 932 screen's Finish
// button (20 pt from the sides, 100 pt above the bottom, 50 pt tall) spans
// rows 416 to 441.
TEST(Program, FirstRunFinishLeadsToTheCameraScreenAndStaysThere) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "road.txt",
        foundation::dataFromString("screenshot first\ntap 215 857\nwait 1\nscreenshot whatsnew\ntap 215 638\nwait 3\n"
                                   "screenshot camera\ntap menuButton\nwait 1\ntap 163 582\nwait 2\nscreenshot settings\n")));
    ProgramRun run = runProgram(folder.path(), {"--headless", "--script", "road.txt", "--screenshots", "shots", "--scale", "0.5"});
    ASSERT_EQ(run.status, 0) << run.output;

    auto first = screenshotAt(folder.path() / "shots" / "first.png");
    ASSERT_TRUE(first) << run.output;
    EXPECT_GT(bluePixels(*first, 416, 441), 15) << "the Finish title inside its button";
    EXPECT_EQ(bluePixels(*first, 0, 410), 0) << "nothing else on the first-run screen";
    EXPECT_EQ(first->colorAt(first->pixelWidth() / 2, first->pixelHeight() / 3), ui::Color::black());

    // What's New covers the camera screen until its close button (the lower
    // of the card's two buttons, 215, 638) is tapped.
    auto whatsNew = screenshotAt(folder.path() / "shots" / "whatsnew.png");
    ASSERT_TRUE(whatsNew) << run.output;
    EXPECT_EQ(whatsNew->colorAt(107, 100).alpha, 1.0);
    // The card's two buttons where its layout puts them (points 36...394
    // across; the yellow update button 555...603 down, the grey close button
    // 615...663 with its light title), at half a pixel a point.
    auto yellow = [](ui::Color c) { return c.red > 0.85 && c.green > 0.7 && c.blue < 0.3; };
    auto grey = [](ui::Color c) { return std::abs(c.red - c.green) < 0.05 && std::abs(c.green - c.blue) < 0.05 && c.red > 0.15 && c.red < 0.45; };
    auto light = [](ui::Color c) { return c.red > 0.75 && c.green > 0.75 && c.blue > 0.75; };
    EXPECT_GT(countPixels(*whatsNew, 20, 280, 195, 300, yellow), 2500) << "the update button";
    EXPECT_GT(countPixels(*whatsNew, 20, 310, 195, 330, grey), 2000) << "the close button";
    EXPECT_GT(countPixels(*whatsNew, 95, 312, 120, 327, light), 10) << "the close button's title";

    auto camera = screenshotAt(folder.path() / "shots" / "camera.png");
    ASSERT_TRUE(camera) << run.output;
    expectCameraScreen(*camera);

    // The menu button slides the settings menu up; its settings
    // entry (the second of the first row, 163, 582) pushes the settings
    // screen: a white title, yellow section headings and grey rows on black,
    // no camera picture behind.
    auto settings = screenshotAt(folder.path() / "shots" / "settings.png");
    ASSERT_TRUE(settings) << run.output;
    auto white = [](ui::Color c) { return c.red > 0.8 && c.green > 0.8 && c.blue > 0.8; };
    auto heading = [](ui::Color c) { return c.red > 0.7 && c.green > 0.45 && c.blue < 0.45; };
    auto row = [](ui::Color c) { return c.red > 0.08 && c.red < 0.35 && std::abs(c.red - c.blue) < 0.05; };
    auto brick = [](ui::Color c) { return c.red > c.blue + 0.25 && c.green < 0.45; };
    EXPECT_GT(countPixels(*settings, 70, 26, 145, 46, white), 20) << "the title";
    EXPECT_GT(countPixels(*settings, 5, 63, 80, 77, heading), 10) << "the first section heading";
    EXPECT_GT(countPixels(*settings, 10, 86, 205, 108, row), 1500) << "the first row";
    int bricks = countPixels(*camera, 0, 60, 215, 380, brick);
    EXPECT_GT(bricks, 4000) << "the camera screen's picture";
    EXPECT_LT(countPixels(*settings, 0, 60, 215, 380, brick), bricks / 20) << "the camera screen is covered";

    // The camera's first frames take a moment to reach the preview.
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "again.txt",
        foundation::dataFromString("wait 3\nscreenshot root\n")));
    ProgramRun again = runProgram(folder.path(), {"--headless", "--script", "again.txt", "--screenshots", "again", "--scale", "0.5"});
    ASSERT_EQ(again.status, 0) << again.output;
    auto second = screenshotAt(folder.path() / "again" / "root.png");
    ASSERT_TRUE(second) << again.output;
    expectCameraScreen(*second);
}

// The HDR pages from the camera screen: menu, settings entry, the
// "hdriSettings" row (fourth of the first section, 344...404 down), the
// calibration button (732...776) and twice the back button (12...56, 50...94),
// at half a pixel a point.
TEST(Program, SettingsMenuLeadsToTheHdrPagesAndBackTwiceToTheMenu) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "hdr.txt",
        foundation::dataFromString("tap 215 857\nwait 1\ntap 215 638\nwait 3\ntap menuButton\nwait 1\ntap 163 582\nwait 2\n"
                                   "tap 215 374\nwait 2\nscreenshot hdr\ntap 215 754\nwait 2\nscreenshot algorithm\n"
                                   "tap 34 72\nwait 2\ntap 34 72\nwait 2\nscreenshot menu\n")));
    ProgramRun run = runProgram(folder.path(), {"--headless", "--script", "hdr.txt", "--screenshots", "shots", "--scale", "0.5"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto green = [](ui::Color c) { return c.green > 0.9 && c.red < 0.2 && c.blue < 0.2; };
    auto heading = [](ui::Color c) { return c.red > 0.7 && c.green > 0.45 && c.blue < 0.45; };
    auto row = [](ui::Color c) { return c.red > 0.08 && c.red < 0.35 && std::abs(c.red - c.blue) < 0.05; };
    auto hdr = screenshotAt(folder.path() / "shots" / "hdr.png");
    ASSERT_TRUE(hdr) << run.output;
    EXPECT_GT(countPixels(*hdr, 10, 80, 72, 100, green), 600) << "the automatic mode button, green";
    EXPECT_EQ(countPixels(*hdr, 76, 80, 210, 100, green), 0) << "the other mode buttons, black";
    auto algorithm = screenshotAt(folder.path() / "shots" / "algorithm.png");
    ASSERT_TRUE(algorithm) << run.output;
    EXPECT_GT(countPixels(*algorithm, 10, 62, 70, 71, heading), 10) << "the method heading";
    EXPECT_EQ(countPixels(*algorithm, 10, 80, 72, 100, green), 0) << "the HDR page is covered";
    auto menu = screenshotAt(folder.path() / "shots" / "menu.png");
    ASSERT_TRUE(menu) << run.output;
    EXPECT_GT(countPixels(*menu, 5, 63, 80, 77, heading), 10) << "the settings menu's first heading";
    EXPECT_GT(countPixels(*menu, 10, 86, 205, 108, row), 1500) << "its first row";
}

// The camera screen under a finger and a changing phone, at one pixel a
// point: a tap at (100, 600), below the mode's help card, draws the yellow
// focus square with its corner there, a critical thermal state turns the status strip (8...422, 4...32)
// red, and the phone tilted to landscape left turns the flash button's icon
// (41...77, 39...75) a quarter.
TEST(Program, TheCameraScreenFollowsATapTheHeatAndTheTilt) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "camera.txt",
        foundation::dataFromString("tap 215 857\nwait 1\ntap 215 638\nwait 3\nscreenshot camera\n"
                                   "tap 100 600\nwait 1\nscreenshot focus\n"
                                   "thermal critical\nwait 1\nscreenshot hot\n"
                                   "tilt -1 0 0\nwait 2\nscreenshot turned\n")));
    ProgramRun run = runProgram(folder.path(), {"--headless", "--script", "camera.txt", "--screenshots", "shots", "--scale", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto shot = [&](const char* name) { return screenshotAt(folder.path() / "shots" / (std::string(name) + ".png")); };
    auto camera = shot("camera"), focus = shot("focus"), hot = shot("hot"), turned = shot("turned");
    ASSERT_TRUE(camera && focus && hot && turned) << run.output;

    // The square's top and left edges, 3 points inside its frame.
    auto yellow = [](ui::Color c) { return c.red > 0.9 && c.green > 0.72 && c.green < 0.92 && c.blue < 0.25; };
    auto square = [&](const imageio::Image& b) {
        return countPixels(b, 100, 601, 150, 606, yellow) + countPixels(b, 101, 600, 106, 650, yellow);
    };
    EXPECT_GT(square(*focus), square(*camera) + 40) << "the focus square where the finger was";

    auto red = [](ui::Color c) { return c.red > 0.8 && c.green < 0.2 && c.blue < 0.2; };
    EXPECT_LT(countPixels(*focus, 8, 4, 422, 32, red), 100) << "a dark strip while the phone is cool";
    EXPECT_GT(countPixels(*hot, 8, 4, 422, 32, red), 6000) << "a red strip when critical";

    // The flash button's pixels before and after the turn.
    int changed = 0;
    for (int y = 39; y < 75; ++y)
        for (int x = 41; x < 77; ++x) {
            auto a = hot->colorAt(x, y), b = turned->colorAt(x, y);
            changed += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.5;
        }
    EXPECT_GT(changed, 30) << "the flash icon turned";
}

TEST(Program, ScriptsAreCheckedBeforeLaunching) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "bad.txt", foundation::dataFromString("wait 1\nscreenshot ../../x\n")));
    ProgramRun bad = runProgram(folder.path(), {"--headless", "--script", "bad.txt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("bad.txt: line 2: screenshot needs a NAME"), std::string::npos) << bad.output;
    EXPECT_FALSE(fs::exists(folder.path() / "data")) << "nothing launched";
    ProgramRun unknown = runProgram(folder.path(), {"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown argument: --frobnicate"), std::string::npos);
}

TEST(Program, WindowOnAVirtualDisplayShowsTheRootScreen) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::TempFolder folder;
    ProgramRun run = runProgram(folder.path(), {"--window", "--frames", "5", "--scale", "0.5", "--screenshots", "window"},
                         "xvfb-run -a -s '-screen 0 640x640x24' ");
    if (run.output.find("Xvfb failed to start") != std::string::npos) GTEST_SKIP() << "Xvfb cannot start here";
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Window: 430 x 932 points at 0.5 pixels a point"), std::string::npos) << run.output;
    auto shown = imageio::decodeImage(*foundation::readFile(folder.path() / "window" / "window.png"));
    ASSERT_TRUE(shown);
    expectRootScreen(*shown);

    // The same screen as a headless run draws it.
    ProgramRun headless = runProgram(folder.path(), {"--screenshots", "headless", "--scale", "0.5"});
    ASSERT_EQ(headless.status, 0) << headless.output;
    auto drawn = imageio::decodeImage(*foundation::readFile(folder.path() / "headless" / "root.png"));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(shown->pixelWidth(), drawn->pixelWidth());
    ASSERT_EQ(shown->pixelHeight(), drawn->pixelHeight());
    double difference = 0;
    auto a = shown->copyPixels(imageio::PixelLayout::bgraPremultiplied);
    auto b = drawn->copyPixels(imageio::PixelLayout::bgraPremultiplied);
    for (std::size_t i = 0; i < a.size(); ++i) difference += std::abs(int(a[i]) - int(b[i]));
    EXPECT_LT(difference / double(a.size()), 0.5);
}

// A red and blue photo in the library the program will open.
void seedRedBluePhoto(const std::filesystem::path& folder) {
    auto library = photos::PhotoLibrary::open(folder / "data" / "Photo Library");
    ASSERT_TRUE(library);
    (*library)->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    auto picture = imageio::Image::filled(200, 100, 0.9, 0, 0);
    std::vector<std::uint8_t> bytes = picture->copyPixels(imageio::PixelLayout::rgbaStraight);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) bytes[(y * 200 + x) * 4] = 0, bytes[(y * 200 + x) * 4 + 2] = 230;
    auto image = imageio::Image::fromPixels(200, 100, imageio::PixelLayout::rgbaStraight, bytes.data(), 800);
    auto jpeg = imageio::jpegData(*image, 1.0);
    ASSERT_TRUE(jpeg);
    ASSERT_FALSE((*library)->performChangesAndWait([&](photos::ChangeTransaction& t) {
        t.creationRequestForAsset().addResource(photos::ResourceType::photo, *jpeg);
    }));
}

TEST(Program, OpenPresentsTheEditScreenOnTheNewestPhoto) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(seedRedBluePhoto(folder.path()));
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "open.txt", foundation::dataFromString("wait 2\nscreenshot edit\n")));
    ProgramRun run = runProgram(folder.path(), {"--open", "EditView", "--script", "open.txt", "--screenshots", "shots",
                                                "--scale", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto shot = imageio::decodeImage(*foundation::readFile(folder.path() / "shots" / "edit.png"));
    ASSERT_TRUE(shot);
    // Black, the photo across the middle (red left, blue right), the chevron top left.
    const int w = shot->pixelWidth();
    EXPECT_EQ(shot->colorAt(w / 2, 150), ui::Color::black());
    ui::Color left = shot->colorAt(w / 4, 357), right = shot->colorAt(3 * w / 4, 357);
    EXPECT_GT(left.red, 0.7);
    EXPECT_LT(left.blue, 0.2);
    EXPECT_GT(right.blue, 0.7);
    EXPECT_LT(right.red, 0.2);
    int white = 0;
    for (int x = 8; x < 48; ++x) white += shot->colorAt(x, 32).green > 0.8;
    EXPECT_GT(white, 0) << "the back chevron";

    ProgramRun refused = runProgram(folder.path(), {"--open", "../EditView"});
    EXPECT_EQ(refused.status, 2) << refused.output;
}

// A user opens the photo, taps "RAW" in the menu, taps the Brightness
// tile and drags its ruler: the picture brightens. Points from the edit
// screen's layout on the 430 x 932 screen: the menu strip from y 808, the
// panel's tiles above it, the ruler band over the panel's foot.
TEST(Program, TheRawMenuBrightnessRulerBrightensTheOpenedPhoto) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(seedRedBluePhoto(folder.path()));
    const char* script =
        "wait 3\nscreenshot before\n"
        "tap 280 853\nwait 1\nscreenshot raw\n"  // "RAW", the sixth item
        "tap 57 733\nwait 1\n"                      // the Brightness tile
        "drag 400 782 40 782 0.3\nwait 5\nscreenshot after\n";
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "raw.txt", foundation::dataFromString(script)));
    ProgramRun run = runProgram(folder.path(), {"--open", "EditView", "--script", "raw.txt", "--screenshots", "shots",
                                                "--scale", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto before = imageio::decodeImage(*foundation::readFile(folder.path() / "shots" / "before.png"));
    auto raw = imageio::decodeImage(*foundation::readFile(folder.path() / "shots" / "raw.png"));
    auto after = imageio::decodeImage(*foundation::readFile(folder.path() / "shots" / "after.png"));
    ASSERT_TRUE(before && raw && after);
    // The tools list appeared over the panel area: Contrast's "1.0" in white
    // where its tile stands (the fourth, x 245 ... 320).
    int white = 0;
    for (int y = 680; y < 720; ++y)
        for (int x = 250; x < 315; ++x) white += raw->colorAt(x, y).green > 0.8 && raw->colorAt(x, y).red > 0.8;
    EXPECT_GT(white, 10) << "Contrast's value";
    auto sum = [](const ui::Color& c) { return c.red + c.green + c.blue; };
    const int w = before->pixelWidth();
    EXPECT_GT(sum(after->colorAt(w / 4, 357)), sum(before->colorAt(w / 4, 357)) + 0.15);
    EXPECT_NE(run.output.find("editedMetalTexture"), std::string::npos);
}

TEST(Program, OpenPresentsTheHdrEditorMergingTheNewestPhoto) {
    if (!programBuilt()) GTEST_SKIP() << "the program is not built";
    testsupport::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(seedRedBluePhoto(folder.path()));
    ASSERT_TRUE(foundation::writeFileAtomically(folder.path() / "hdr.txt", foundation::dataFromString("wait 2\nscreenshot hdr\n")));
    ProgramRun run = runProgram(folder.path(), {"--open", "HDREditView", "--script", "hdr.txt", "--screenshots", "shots",
                                                "--scale", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    auto shot = imageio::decodeImage(*foundation::readFile(folder.path() / "shots" / "hdr.png"));
    ASSERT_TRUE(shot);
    // The one-frame fusion in the middle of the preview, no overlay over it.
    const int w = shot->pixelWidth();
    ui::Color left = shot->colorAt(w / 4, 360), right = shot->colorAt(3 * w / 4, 360);
    EXPECT_GT(left.red, 0.7);
    EXPECT_LT(left.blue, 0.25);
    EXPECT_GT(right.blue, 0.7);
    EXPECT_LT(right.red, 0.25);
    EXPECT_NE(run.output.find("PHImageRequestOptions Data : "), std::string::npos);
}

}  // namespace
