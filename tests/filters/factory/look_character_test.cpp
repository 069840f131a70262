// The looks look like their names: monochrome looks give grey, warm looks
// warm, cool looks cool; and every look keeps its reads and writes on the
// images whatever the grid and the input's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "filters/factory/filter_factory.h"
#include "filters/looks/named_colour_looks.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace quorin;
using testframes::RGBA;

std::unique_ptr<FilterRenderer> lookOf(int code) {
    return code ? makeFilterRenderer(code) : std::unique_ptr<FilterRenderer>(new BWFilter);
}

// The look applied to one colour, on the texture path.
RGBA through(FilterRenderer& look, RGBA colour) {
    look.prepareTextures();
    auto out = look.renderTexture(testframes::rgbaTexture(8, 8, [&](int, int) { return colour; }));
    EXPECT_TRUE(out);
    return out ? testframes::at(*out, 4, 4) : RGBA{};
}

TEST(LookCharacter, MonochromeLooksGiveGrey) {
    foundation::ConsoleCapture quiet;
    for (int code : {6, 18, 28, 36, 72, 0}) {  // Tri-X, HP5, Seven Samurai, Casablanca, Inkwell, black and white
        auto look = lookOf(code);
        for (RGBA colour : {RGBA{200, 40, 40, 255}, RGBA{40, 180, 60, 255}, RGBA{30, 60, 220, 255}}) {
            RGBA out = through(*look, colour);
            int spread = std::max({out[0], out[1], out[2]}) - std::min({out[0], out[1], out[2]});
            EXPECT_LE(spread, 2) << look->description();
        }
    }
}

TEST(LookCharacter, WarmCoolAndTintedLooksTintGrey) {
    foundation::ConsoleCapture quiet;
    using Tint = bool (*)(int r, int g, int b);
    struct Case {
        int code;
        const char* tint;
        Tint holds;
    } cases[] = {
        {66, "warm", [](int r, int, int b) { return r > b + 20; }},                 // Kelvin
        {80, "cool", [](int r, int, int b) { return b > r + 10; }},                 // Hudson
        {27, "green", [](int r, int g, int b) { return g > r + 10 && g > b + 10; }},  // The Matrix
        {54, "blue", [](int r, int, int b) { return b > r + 20; }},                 // Tron
        {51, "yellow", [](int r, int g, int b) { return r > b + 20 && g > b + 20; }}, // Kill Bill
        {70, "pink", [](int r, int g, int) { return r > g + 5; }},                   // Nashville
    };
    for (const auto& c : cases) {
        auto look = lookOf(c.code);
        RGBA out = through(*look, {128, 128, 128, 255});
        EXPECT_TRUE(c.holds(out[0], out[1], out[2]))
            << look->description() << " should be " << c.tint << ", gives " << int(out[0]) << " " << int(out[1]) << " "
            << int(out[2]);
    }
}

TEST(LookCharacter, LomochromePurpleTurnsGreensPurpleAndSparesSkin) {
    foundation::ConsoleCapture quiet;
    auto look = lookOf(9);
    RGBA leaf = through(*look, {60, 150, 50, 255});
    EXPECT_GT(leaf[0], leaf[1]);
    EXPECT_GT(leaf[2], leaf[1]);
    RGBA skin = through(*look, {220, 170, 140, 255});
    EXPECT_GT(skin[0], skin[2]);  // still warm
}

TEST(LookCharacter, TheBlackAndWhiteStrengthChoosesTheTakingFilter) {
    foundation::ConsoleCapture quiet;
    BWFilter look;
    const RGBA sky{70, 120, 220, 255};
    RGBA neutral = through(look, sky);
    look.intensity = 1.0f;  // red filter: blue skies go dark
    RGBA red = through(look, sky);
    look.intensity = -1.0f;  // blue filter: they go light
    RGBA blue = through(look, sky);
    EXPECT_LT(red[0] + 20, neutral[0]);
    EXPECT_GT(blue[0], neutral[0] + 20);
}

TEST(LookCharacter, EveryLookStaysOnItsImagesWhateverTheGridAndInputSize) {
    foundation::ConsoleCapture quiet;
    std::vector<int> codes{0};
    for (const auto& entry : lookCatalogue()) codes.push_back(entry.code);
    auto big = testframes::frame(9, 7, [](int x, int y) { return RGBA{std::uint8_t(x * 25), std::uint8_t(y * 30), 90, 255}; });
    for (int code : codes) {
        auto look = lookOf(code);
        // Prepared for a smaller frame than it is given: the grid follows the
        // input, the output keeps the prepared size.
        look->prepareFilter(testframes::bgra(4, 3), 3);
        auto out = look->renderPixelBuffer(big);
        ASSERT_TRUE(out) << look->description();
        EXPECT_EQ(out->width(), 4);
        EXPECT_EQ(out->height(), 3);
        // A 1 x 1 still: a whole threadgroup for one pixel.
        look->prepareTextures();
        EXPECT_TRUE(look->renderTexture(testframes::rgbaTexture(1, 1, [](int, int) { return RGBA{9, 9, 9, 255}; })));
    }
}

// Points the bundle's generated resources at an empty folder while it lives.
class NoGeneratedImages {
public:
    NoGeneratedImages() {
        if (const char* saved = std::getenv("QUORIN_GENERATED_RESOURCES")) saved_ = saved;
        setenv("QUORIN_GENERATED_RESOURCES", empty_.path().c_str(), 1);
        foundation::Bundle::main().reload();
    }
    ~NoGeneratedImages() {
        if (saved_) setenv("QUORIN_GENERATED_RESOURCES", saved_->c_str(), 1);
        else unsetenv("QUORIN_GENERATED_RESOURCES");
        foundation::Bundle::main().reload();
    }

private:
    testsupport::TempFolder empty_;
    std::optional<std::string> saved_;
};

TEST(LookCharacter, WithoutTheirImagesLooksStillRender) {
    NoGeneratedImages none;
    foundation::ConsoleCapture quiet;
    auto frame = testframes::frame(6, 4, [](int x, int y) { return RGBA{std::uint8_t(x * 40), std::uint8_t(y * 60), 90, 255}; });
    for (const auto& entry : lookCatalogue()) {
        auto look = entry.make();
        look->prepareFilter(testframes::bgra(6, 4), 3);
        gpu::TraceRecorder trace;
        EXPECT_TRUE(look->renderPixelBuffer(frame)) << entry.className;
        ASSERT_FALSE(trace.passes().empty());
        EXPECT_EQ(trace.passes()[0].textures.size(), 2u) << entry.className;  // the images' indices stay unbound
    }
}

}  // namespace
