// Every named colour look and the black-and-white renderer: its class, its
// code in the catalogue, and what its renders bind where.
#include <gtest/gtest.h>

#include "filters/looks/filter_catalogue.h"
#include "filters/looks/named_colour_looks.h"
#include "platform/foundation/console.h"
#include "tests/filters/looks/look_checks.h"

namespace {

using namespace quorin;
using lookchecks::Expected;
using lookchecks::Row;
using lookchecks::row;

// The black-and-white row has to stay last: the catalogue has no entry for it and is compared
// index by index, so an earlier place would shift the looks after it. Its buffer is given because
// its strength starts at 0 and not at 1. Names are matched letter for letter, berannanLookup and
// lugwidKernel included. A .pvr ending is cut off before the comparison, and images count up from
// texture 2: Toaster's metalTexture2.pvr, third in its list, is expected at texture 4 under the
// label metalTexture2.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        row<CharmesFilter>({56, "CharmesFilter", "charmesLookup", "vogue_map"}),
        row<AshbyFilter>({57, "AshbyFilter", "ashbyLookup", "classy_look_levels2 classy_look_tonemap1"}),
        row<HelenaFilter>({58, "HelenaFilter", "helenaLookup", "epic_1 epic_2"}),
        row<BrooklynFilter>({59, "BrooklynFilter", "brooklynLookup", "crossprotwo_curves"}),
        row<DogpatchFilter>({60, "DogpatchFilter", "dogpatchLookup", "bleach_reduction_curves1 bleach_reduction_lgg"}),
        row<SkylineFilter>({61, "SkylineFilter", "skylineLookup", "super_film_stock_curves"}),
        row<GinzaFilter>({62, "GinzaFilter", "ginzaLookup", "chic_curves1 chic_curves2"}),
        row<MavenFilter>({63, "MavenFilter", "mavenLookup", "Lansdowne1 Lansdowne2"}),
        row<VesperFilter>({64, "VesperFilter", "vesperLookup", "luster_map"}),
        row<StinsonFilter>({65, "StinsonFilter", "stinsonLookup", "seventies_curves"}),
        row<KelvinFilter>({66, "KelvinFilter", "kelvinLookup", "kelvinMap"}),
        row<WaldenFilter>({67, "WaldenFilter", "waldenLookup", "vignetteMap waldenMap"}),
        row<ToasterFilter>({68, "ToasterFilter", "toasterLookup",
                            "toasterColorShift toasterCurves metalTexture2.pvr toasterSoftLight toasterOverlayMapWarm"}),
        row<SutroFilter>({69, "SutroFilter", "sutroLookup",
                          "sutroCurves sutroEdgeBurn.pvr softLight sutroMetal.pvr blackOverlayMapRGB"}),
        row<NashvilleFilter>({70, "NashvilleFilter", "nashvilleLookup", "nashvilleMap"}),
        row<HefeFilter>({71, "HefeFilter", "hefeLookup", "hefeMap edgeBurn.pvr hefeGradientMap hefeMetal.pvr hefeSoftLight"}),
        row<InkwellFilter>({72, "InkwellFilter", "inkwellLookup", "inkwellMap"}),
        row<BrannanFilter>({73, "BrannanFilter", "berannanLookup",
                            "brannanProcess brannanBlowout brannanLuma brannanContrast brannanScreen"}),
        row<EarlybirdFilter>({74, "EarlybirdFilter", "earlybirdLookup",
                              "earlybirdMap earlybirdBlowout earlyBirdCurves earlybirdOverlayMap plusDarker"}),
        row<LoFiFilter>({75, "LoFiFilter", "loFiLookup", "lomoMap blackOverlayMapRGB"}),
        row<WillowFilter>({76, "WillowFilter", "willowLookup",
                           "willowMap borderTexture glowField overlayMap81 willowSoftLight100 willowVignette"}),
        row<SierraFilter>(
            {77, "SierraFilter", "sierraLookup", "sierraMap overlayMap sierraSmoke softLight100 sierraVignette"}),
        row<Xpro2Filter>({78, "Xpro2Filter", "xpro2Lookup", "xproMap plusDarker"}),
        row<ValenciaFilter>({79, "ValenciaFilter", "valenciaLookup", "valenciaMap valenciaGradientMap"}),
        row<HudsonFilter>({80, "HudsonFilter", "hudsonLookup", "hudsonMap hudsonBackground.pvr overlayMap"}),
        row<RiseFilter>({81, "RiseFilter", "riseLookup", "riseMap blackboard overlayMap"}),
        row<MayfairFilter>({82, "MayfairFilter", "mayfairLookup",
                            "mayfairColorGradient mayfairColorOverlay mayfairGlowField mayfairOverlayMap100"}),
        row<Filter1977>({83, "Filter1977", "kernel1977", "1977"}),
        row<GinghamFilter>({84, "GinghamFilter", "ginghamKernel", "Gingham1 Gingham2"}),
        row<MoonFilter>({85, "MoonFilter", "moonKernel", "Moon1 Moon2"}),
        row<LarkFilter>({86, "LarkFilter", "larkLookup", "lark_map"}),
        row<ReyesFilter>({87, "ReyesFilter", "reyesKernel", "reyes_map"}),
        row<JunaFilter>({88, "JunaFilter", "junaKernel", "juno_map"}),
        row<SlumberFilter>({89, "SlumberFilter", "slumberKernel", "slumber_map"}),
        row<CremaFilter>({90, "CremaFilter", "cremaKernel", "crema_map"}),
        row<LudwigFilter>({91, "LudwigFilter", "lugwidKernel", "ludwig_map"}),
        row<AdenFilter>({92, "AdenFilter", "adenLookup", "aden_map"}),
        row<PerpetuaFilter>({93, "PerpetuaFilter", "perpetuaLookup", "perpetua_map perpetua_overlay"}),
        row<AmaroFilter>({94, "AmaroFilter", "amaroLookup", "blackboard amaroMap overlayMap"}),
        row<BWFilter>({0, "BWFilter", "kernelbw", "", {lookchecks::bytesOf(0.0f)}}),
    };
    return table;
}

TEST(NamedColourLooks, EachClassBindsItsKernelImagesAndStrengthOnBothPaths) {
    foundation::ConsoleCapture quiet;
    // Each look goes through both paths as one object, first with a frame and then, after
    // prepareTextures, with a still. No strength is set on the way, so buffer 0 also proves the
    // default of each class.
    lookchecks::expectEveryRow(rows());
}

TEST(NamedColourLooks, TheCatalogueHoldsCodes56To94EachWithItsClass) {
    // Codes 56 to 94 make 39 entries. expectCatalogue checks only the entries it is given, so the
    // count has to be pinned here.
    ASSERT_EQ(namedColourLookCatalogue().size(), 39u);  // every row but the black and white
    // Both factories are run and the dynamic types compared, so an entry with the right name that
    // makes another class fails.
    lookchecks::expectCatalogue(namedColourLookCatalogue(), rows());
}

TEST(NamedColourLooks, ThresholdChangesNothingAndStrengthReachesTheKernelUnclamped) {
    foundation::ConsoleCapture quiet;
    KelvinFilter look;
    look.prepareTextures();
    // The colour depends on the column alone, with red at 0, 60, 120 and 180, so it does not
    // matter which row is read back.
    auto still = testframes::rgbaTexture(4, 2, [](int x, int) { return testframes::RGBA{std::uint8_t(60 * x), 128, 200, 255}; });
    // The look is captured by reference, so each call sees the settings made since the last. The
    // recorder is new each time, which makes pass 0 the pass of this render.
    auto render = [&] {
        gpu::TraceRecorder trace;
        auto out = look.renderTexture(still);
        std::vector<testframes::RGBA> pixels;
        for (int x = 0; x < 4; ++x) pixels.push_back(testframes::at(*out, x, 1));
        return std::make_pair(pixels, trace.passes().at(0).buffer(0)->as<float>());
    };
    // The baseline, taken while threshold and strength still have their defaults.
    auto [plain, one] = render();
    look.threshold = 0.9f;
    EXPECT_EQ(render().first, plain);
    // One strength at the lower end of the range 0 to 1 and one beyond each end. Clamping would
    // bind 1 for 2.5 and 0 for -1, and the exact comparison would catch both.
    for (float strength : {0.0f, 2.5f, -1.0f}) {
        look.intensity = strength;
        auto [pixels, bound] = render();
        EXPECT_EQ(bound, strength);
        if (strength == 0.0f) {
            // The second pixel comes back as it went in, with red at 60 x 1.
            EXPECT_EQ(pixels[1], (testframes::RGBA{60, 128, 200, 255}));  // no look at all
        }
        else EXPECT_NE(pixels, plain);
    }
    EXPECT_EQ(one, 1.0f);
}

TEST(NamedColourLooks, AnExhaustedPoolNamesTheLookAndTheNextFrameAsksAgain) {
    Xpro2Filter look;
    look.prepareFilter(testframes::bgra(4, 4), 3);
    auto frame = testframes::solid(4, 4, {9, 9, 9, 255});
    // Opened after the preparation, so that the list below holds only what the failed render
    // writes.
    foundation::ConsoleCapture console;
    look.skeleton().outputPixelBufferPool()->setExhaustedForTesting(true);
    EXPECT_FALSE(look.renderPixelBuffer(frame));
    // The text in the last brackets is the look's description, which tells one look's failure from
    // another's.
    EXPECT_EQ(console.lines(), std::vector<std::string>{
                                   "Allocation failure: Could not get pixel buffer from pool. (Xpro2Filter (Metal))"});
    look.skeleton().outputPixelBufferPool()->setExhaustedForTesting(false);
    // There is no second prepareFilter: a frame lost to the pool leaves the look prepared, and the
    // next one can succeed.
    EXPECT_TRUE(look.renderPixelBuffer(frame));
}

}  // namespace
