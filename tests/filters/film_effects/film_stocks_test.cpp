// The film-stock emulations: each class's code, kernel, images and bytes by
// index; the base tone of two stocks; Lomochrome Purple's hue angle.
#include <gtest/gtest.h>

#include "filters/film_effects/film_effect_catalogue.h"
#include "filters/film_effects/film_stocks.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "tests/filters/looks/look_checks.h"

namespace {

using namespace quorin;
using lookchecks::bytesOf;
using lookchecks::Expected;
using lookchecks::Row;
using lookchecks::row;

// bytesOf compares this as raw memory, so each component has to be the very float the classes
// hold; a nearly equal one fails.
const QuorinMetalColor baseTone{0.7f, 0.6f, 0.5f, 1.0f};

// Row order matters: the catalogue is compared with this table index by index. Images are matched
// by place too, from texture 2 up, so Provia's three sit at 2, 3 and 4. A row that names no
// buffers expects a single 1.0f, the default strength; Gold 200 spells that buffer out because its
// encoder label, which differs from the class name, comes after it in the struct.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        row<KodakPortra400>({2, "KodakPortra400", "kodakPortra400", "classy_look_levels2 classy_look_tonemap1",
                             {bytesOf(1.0f), bytesOf(baseTone)}}),
        row<KodakGold200>({3, "KodakGold200", "kodakGold200", "reyes_map", {bytesOf(1.0f)}, "Gold 200 film pass"}),
        row<KodakEktar100>({4, "KodakEktar100", "kodakEktar100", "vogue_map", {bytesOf(1.0f), bytesOf(baseTone)}}),
        row<FujifilmProvia100F>(
            {5, "FujifilmProvia100F", "fujifilmProvia100F", "hudsonMap hudsonBackground.pvr overlayMap"}),
        row<KodakTriX400TX>({6, "KodakTriX400TX", "kodakTriX400TX", "inkwellMap"}),
        row<LomographyColor400>({7, "LomographyColor400", "lomographyColor400",
                                 "earlybirdMap earlybirdBlowout earlyBirdCurves earlybirdOverlayMap plusDarker"}),
        row<FujiPro400H>({8, "FujiPro400H", "fujiPro400H", "nashvilleMap"}),
        row<LomochromePurple>({9, "LomochromePurple", "lomochromePurple", "", {bytesOf(1.7453291f)}}),
        row<Ektachrome100>({10, "Ektachrome100", "ektachrome100",
                            "sutroCurves sutroEdgeBurn.pvr softLight sutroMetal.pvr blackOverlayMapRGB"}),
        row<FujiVelvia50>({11, "FujiVelvia50", "fujiVelvia50", "epic_1 epic_2"}),
        row<IlfordSFX200>({12, "IlfordSFX200", "ilfordSFX200", "Moon1 Moon2"}),
        row<LomographyXPro200>({13, "LomographyXPro200", "lomographyXPro200", "nashvilleMap"}),
        row<KodakUltramax400>({14, "KodakUltramax400", "kodakUltramax400", "juno_map"}),
        row<FujifilmSuperiaXTra400>({15, "FujifilmSuperiaXTra400", "fujifilmSuperiaXTra400", "vignetteMap waldenMap"}),
        row<KodakColorplus200>({16, "KodakColorplus200", "kodakColorplus200",
                                "hefeMap edgeBurn.pvr hefeGradientMap hefeMetal.pvr hefeSoftLight"}),
        row<AgfaVistaPlus200>({17, "AgfaVistaPlus200", "agfaVistaPlus200",
                               "sierraMap overlayMap sierraSmoke softLight100 sierraVignette"}),
        row<IlfordHP5Plus400>({18, "IlfordHP5Plus400", "ilfordHP5Plus400", "inkwellMap"}),
    };
    return table;
}

TEST(FilmStocks, EachClassBindsItsKernelImagesAndBytesOnBothPaths) {
    foundation::ConsoleCapture quiet;
    lookchecks::expectEveryRow(rows());
    // The shared row check covers the defaults of threshold and quantizationLevels but not of
    // intensity, which differs between looks: BWFilter starts at 0.
    for (const auto& r : rows()) EXPECT_EQ(float(r.make()->intensity), 1.0f) << r.expected.className;
}

TEST(FilmStocks, TheCatalogueHoldsCodes2To18InOrder) {
    // expectCatalogue walks the entries and accepts fewer of them than rows, so without this a
    // catalogue that lost its last stocks would pass.
    ASSERT_EQ(filmStockCatalogue().size(), rows().size());
    lookchecks::expectCatalogue(filmStockCatalogue(), rows());
}

TEST(FilmStocks, TheBaseToneIsBoundWholeAfterTheStrengthWhateverTheStrength) {
    KodakPortra400 portra;
    QuorinMetalColor tone = portra.color;
    EXPECT_EQ(lookchecks::bytesOf(tone), lookchecks::bytesOf(baseTone));
    portra.intensity = 0.25f;
    portra.prepareTextures();
    gpu::TraceRecorder trace;
    ASSERT_TRUE(portra.renderTexture(testframes::rgbaTexture(2, 2, [](int, int) { return testframes::RGBA{1, 2, 3, 4}; })));
    auto pass = trace.passes().at(0);
    EXPECT_EQ(pass.buffer(0)->as<float>(), 0.25f);
    EXPECT_EQ(pass.buffer(1)->floats(), (std::vector<float>{0.7f, 0.6f, 0.5f, 1.0f}));
}

// The angle is intensity times 100, taken modulo 360 and turned into radians: 1 gives 100 degrees,
// or 1.7453291. The remainder keeps the sign, so -1 gives -100 degrees and not 260. Floats and
// printed digits are compared exactly, so the precision of the arithmetic counts: in double
// precision 3.6f x 100 stays just under 360, and the angle would be about 6.283 instead of 0.
TEST(LomochromePurple, TheStrengthBecomesAHueAngleInHundredsOfDegrees) {
    struct Case {
        float intensity, hue;
        const char* line;
    } cases[] = {
        {1.0f, 1.7453291f, "_hue : 1.7453291"},
        {4.0f, 0.6981316f, "_hue : 0.6981316"},  // 400 degrees wrap to 40
        {3.6f, 0.0f, "_hue : 0.0"},              // 3.6 x 100 is exactly 360 in single precision
        {-1.0f, -1.7453291f, "_hue : -1.7453291"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LomochromePurple::hueAngle(c.intensity), c.hue) << c.intensity;
        for (bool pixelBuffers : {true, false}) {
            // A new look for each path, so hue() below cannot hold an angle left by the other.
            LomochromePurple look;
            look.intensity = c.intensity;
            foundation::ConsoleCapture console;
            gpu::TraceRecorder trace;
            if (pixelBuffers) {
                look.prepareFilter(testframes::bgra(3, 3), 3);
                // Leaves only the render's own output for the exact comparison below. The texture
                // branch has no such call, so there prepareTextures must write nothing.
                console.clear();
                ASSERT_TRUE(look.renderPixelBuffer(testframes::solid(3, 3, {40, 160, 40, 255})));
            } else {
                look.prepareTextures();
                ASSERT_TRUE(look.renderTexture(testframes::rgbaTexture(3, 3, [](int, int) { return testframes::RGBA{40, 160, 40, 255}; })));
            }
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.line});
            EXPECT_EQ(look.hue(), c.hue);
            auto pass = trace.passes().at(0);
            ASSERT_EQ(pass.buffers.size(), 1u);  // the angle in place of the strength
            EXPECT_EQ(pass.buffer(0)->as<float>(), c.hue);
        }
    }
}

// The two faults in the pixel-buffer path bracket the moment the line is written: after the
// frame's textures exist, before the command buffer is needed.
TEST(LomochromePurple, TheLineIsWrittenOnceTheTexturesAreMadeAlsoWhenTheRenderThenFails) {
    LomochromePurple look;
    foundation::ConsoleCapture console;
    EXPECT_FALSE(look.renderPixelBuffer(testframes::solid(3, 3, {1, 2, 3, 255})));  // unprepared: no line
    look.prepareFilter(testframes::bgra(3, 3), 3);
    console.clear();
    {
        // The fault lasts as long as its block, so the next render gets past this step.
        gpu::FaultInjection fault(gpu::Fault::cacheTexture);  // no frame textures: no line
        EXPECT_FALSE(look.renderPixelBuffer(testframes::solid(3, 3, {1, 2, 3, 255})));
    }
    EXPECT_TRUE(console.lines().empty());
    {
        gpu::FaultInjection fault(gpu::Fault::commandBuffer);
        EXPECT_FALSE(look.renderPixelBuffer(testframes::solid(3, 3, {1, 2, 3, 255})));
    }
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"_hue : 1.7453291", "Failed to create a Metal command queue."}));

    // The texture path tells the angle also when its output cannot be made.
    look.prepareTextures();
    // Made before the fault is set, so that the fault meets the output texture and not this input.
    auto still = testframes::rgbaTexture(3, 3, [](int, int) { return testframes::RGBA{1, 2, 3, 4}; });
    console.clear();
    {
        gpu::FaultInjection fault(gpu::Fault::newTexture);
        EXPECT_FALSE(look.renderTexture(still));
    }
    // Unlike the pixel-buffer path, this one goes on after the failed allocation, so the angle
    // follows the error message.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"can not create outputTexture", "_hue : 1.7453291"}));
}

}  // namespace
