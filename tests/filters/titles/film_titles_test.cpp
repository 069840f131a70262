// The film-title looks: each class's code, kernel, images and bytes by
// index, and the catalogue of codes 19 to 54.
#include <gtest/gtest.h>

#include "filters/titles/film_title_catalogue.h"
#include "filters/titles/film_titles.h"
#include "platform/foundation/console.h"
#include "tests/filters/looks/look_checks.h"

namespace {

using namespace quorin;
using lookchecks::Expected;
using lookchecks::Row;
using lookchecks::row;

// These lists name a look's images in binding order, separated by spaces. They are shared by
// several rows, so a change here alters what is expected of each look that uses the list.
const char* const rise = "riseMap blackboard overlayMap";
// Images are bound from texture 2 upwards, so these two take textures 2 and 3. That is why a look
// with this list leaves 4 to 7 unbound in a kernel that has room for six images.
const char* const valencia = "valenciaMap valenciaGradientMap";
const char* const sierra = "sierraMap overlayMap sierraSmoke softLight100 sierraVignette";
const char* const mayfairX = "mayfairColorGradientx mayfairColorOverlayx mayfairGlowFieldx mayfairOverlayMap100x";
// The leading space is needed, because this list is appended straight to the name of a first map.
// With willowMap in front it gives six names, willowMap to willowVignette, which fill textures 2
// to 7.
const char* const willowFinish = " borderTexture glowField overlayMap81 willowSoftLight100 willowVignette";

// Puts a look's own first map before a shared tail. The first part is made a std::string because
// two plain character pointers cannot be joined with +; returning a string also lets the
// PulpFiction row append a seventh name.
std::string after(const char* first, const char* rest) { return std::string(first) + rest; }

// A row gives the class as its template argument, then the code, the class name, the kernel and
// the image list. The kernel usually repeats the class name, but not for codes 19, 20, 21, 38 and
// 41, so a new row needs its kernel checked and not copied. The rows stand in rising order of
// code.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        row<StarWars>({19, "StarWars", "starWars", rise}),
        row<Moonlight>({20, "Moonlight", "moonlight", "moonlight_curves1 moonlight_curves2 moonlight_curves3"}),
        row<AngryMen12>({21, "AngryMen12", "AngryMen", after("willowMap", willowFinish)}),
        row<Eskiya>({22, "Eskiya", "Eskiya", "nashvilleMap"}),
        row<TheGodfather>({23, "TheGodfather", "TheGodfather", mayfairX}),
        row<TheLordoftheRings>({24, "TheLordoftheRings", "TheLordoftheRings", after("sutroCurves", willowFinish)}),
        row<PulpFiction>({25, "PulpFiction", "PulpFiction",
                          after("bleach_reduction_curves1", willowFinish) + " bleach_reduction_lgg"}),
        row<TheGoodtheBadandtheUgly>({26, "TheGoodtheBadandtheUgly", "TheGoodtheBadandtheUgly", valencia}),
        row<TheMatrix>({27, "TheMatrix", "TheMatrix", "epic_1_matrix epic_2"}),
        row<SevenSamurai>({28, "SevenSamurai", "SevenSamurai", "epic_1_matrix epic_2"}),
        row<TheGreenMile>({29, "TheGreenMile", "TheGreenMile", after("sutroCurves", willowFinish)}),
        row<HababamSinifi>({30, "HababamSinifi", "HababamSinifi", valencia}),
        row<Interstellar>({31, "Interstellar", "Interstellar", sierra}),
        row<Leon>({32, "Leon", "Leon", after("sutroCurves", willowFinish)}),
        row<TheUsualSuspects>({33, "TheUsualSuspects", "TheUsualSuspects", valencia}),
        row<BacktotheFuture>({34, "BacktotheFuture", "BacktotheFuture", after("sutroCurves", willowFinish)}),
        row<TheTerminator>({35, "TheTerminator", "TheTerminator", mayfairX}),
        row<Casablanca>({36, "Casablanca", "Casablanca", "epic_1_matrix epic_2"}),
        row<Alien>({37, "Alien", "Alien", "lomoMap blackOverlayMapRGB"}),
        // The named colour look Willow's kernel, with textures 4 to 7 unbound.
        row<RaidersoftheLostArk>({38, "RaidersoftheLostArk", "willowLookup", valencia}),
        row<Braveheart>({39, "Braveheart", "Braveheart", "epic_1 epic_2"}),
        row<ASpaceOdyssey2001>({41, "ASpaceOdyssey2001", "ASpaceOdyssey", sierra}),
        row<EternalSunshineoftheSpotlessMind>(
            {42, "EternalSunshineoftheSpotlessMind", "EternalSunshineoftheSpotlessMind", sierra}),
        row<AClockworkOrange>({43, "AClockworkOrange", "AClockworkOrange", valencia}),
        row<Metropolis1927>({44, "Metropolis1927", "Metropolis1927", "Moon1 Moon2"}),
        row<SenAydinlatirsinGeceyi>({45, "SenAydinlatirsinGeceyi", "SenAydinlatirsinGeceyi", "inkwellMap"}),
        row<PansLabyrinth>({46, "PansLabyrinth", "PansLabyrinth", "epic_1_panslabirnth epic_2"}),
        row<VforVendetta>({47, "VforVendetta", "VforVendetta", "epic_1_vendetta epic_2"}),
        row<JurassicPark>({48, "JurassicPark", "JurassicPark", rise}),
        row<BladeRunner>({49, "BladeRunner", "BladeRunner", rise}),
        row<TheTrumanShow>({50, "TheTrumanShow", "TheTrumanShow", "seventies_curves"}),
        row<KillBill>({51, "KillBill", "KillBill", "epic_1_killbill epic_2"}),
        row<TheBigLebowski>({52, "TheBigLebowski", "TheBigLebowski", after("sutroCurves", willowFinish)}),
        row<TheGrandBudapestHotel>({53, "TheGrandBudapestHotel", "TheGrandBudapestHotel", "epic_1_budapest epic_2"}),
        row<Tron>({54, "Tron", "Tron", "epic_1_tron epic_2"}),
    };
    return table;
}

// One table drives both tests: here each row is checked against its class, below against the
// catalogue. A look added to the table alone therefore fails the catalogue test.
TEST(FilmTitles, EachClassBindsItsKernelImagesAndStrengthOnBothPaths) {
    // Holds back what the looks log while all the rows run; the captured lines are not checked.
    foundation::ConsoleCapture quiet;
    lookchecks::expectEveryRow(rows());
}

TEST(FilmTitles, TheCatalogueHoldsCodes19To54Without40) {
    // Codes 19 to 54 are 36 numbers, and without 40 they leave 35 rows. The sizes are asserted
    // first, so lists of different length are never handed to the comparison below.
    ASSERT_EQ(filmTitleCatalogue().size(), rows().size());  // 40 has no row
    lookchecks::expectCatalogue(filmTitleCatalogue(), rows());
}

}  // namespace
