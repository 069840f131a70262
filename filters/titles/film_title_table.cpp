/*
 * Defines the film-title looks as data: a code, a class name, a kernel name and the images in
 * binding order. Small helpers return fresh copies of the image lists that several looks share,
 * and lookRow wraps each list into a row with `intensity` at its common default. Two rows need a
 * change the shorthand cannot express and are built by lambdas that run once during
 * initialisation. all() then exposes the finished rows by address.
 */
#include "filters/titles/film_title_table.h"

namespace quorin::film_titles {

namespace {

// Image sets several looks bind, each look with a kernel of its own.
std::vector<BundleImage> riseSet() { return {{"riseMap"}, {"blackboard"}, {"overlayMap"}}; }
// Order is part of the contract with the kernels: valenciaMap lands at texture 2 and
// valenciaGradientMap at 3. Reordering a set changes what each look using it reads.
std::vector<BundleImage> valenciaSet() { return {{"valenciaMap"}, {"valenciaGradientMap"}}; }
std::vector<BundleImage> sierraSet() {
    return {{"sierraMap"}, {"overlayMap"}, {"sierraSmoke"}, {"softLight100"}, {"sierraVignette"}};
}
// These names end in "x", so they are different images from those the named look Mayfair binds.
std::vector<BundleImage> mayfairXSet() {
    return {{"mayfairColorGradientx"}, {"mayfairColorOverlayx"}, {"mayfairGlowFieldx"}, {"mayfairOverlayMap100x"}};
}
// The five finishing images of the Willow family after a first image.
std::vector<BundleImage> willowFinish(std::string_view first) {
    // `first` takes texture 2 and the finishing images follow at 3 to 7, so a caller varies the
    // first image without moving the others.
    return {{first}, {"borderTexture"}, {"glowField"}, {"overlayMap81"}, {"willowSoftLight100"}, {"willowVignette"}};
}
// `first` goes to texture 2, with epic_2 always at 3.
std::vector<BundleImage> epic(std::string_view first) { return {{first}, {"epic_2"}}; }

}  // namespace

const LookDescription starWars = lookRow(19, "StarWars", "starWars", riseSet());
const LookDescription moonlight = lookRow(
    20, "Moonlight", "moonlight", {{"moonlight_curves1"}, {"moonlight_curves2"}, {"moonlight_curves3"}});
// The class name and the kernel name are separate strings and may differ, as here: the kernel is
// found by "AngryMen", while messages use "AngryMen12".
const LookDescription angryMen12 = lookRow(21, "AngryMen12", "AngryMen", willowFinish("willowMap"));
const LookDescription eskiya = lookRow(22, "Eskiya", "Eskiya", {{"nashvilleMap"}});
const LookDescription theGodfather = lookRow(23, "TheGodfather", "TheGodfather", mayfairXSet());
const LookDescription theLordoftheRings =
    lookRow(24, "TheLordoftheRings", "TheLordoftheRings", willowFinish("sutroCurves"));
// Seven images: willowFinish fills textures 2 to 7, and the one appended here becomes texture 8.
// It has to stay last, because inserting it earlier would shift the finishing images.
const LookDescription pulpFiction = [] {
    auto images = willowFinish("bleach_reduction_curves1");
    images.push_back({"bleach_reduction_lgg"});
    return lookRow(25, "PulpFiction", "PulpFiction", std::move(images));
}();
const LookDescription theGoodtheBadandtheUgly =
    lookRow(26, "TheGoodtheBadandtheUgly", "TheGoodtheBadandtheUgly", valenciaSet());
const LookDescription theMatrix = lookRow(27, "TheMatrix", "TheMatrix", epic("epic_1_matrix"));
// Binds the same two images as theMatrix and theCasablanca row below; only the kernel sets these
// looks apart.
const LookDescription sevenSamurai = lookRow(28, "SevenSamurai", "SevenSamurai", epic("epic_1_matrix"));
const LookDescription theGreenMile = lookRow(29, "TheGreenMile", "TheGreenMile", willowFinish("sutroCurves"));
const LookDescription hababamSinifi = lookRow(30, "HababamSinifi", "HababamSinifi", valenciaSet());
const LookDescription interstellar = lookRow(31, "Interstellar", "Interstellar", sierraSet());
const LookDescription leon = lookRow(32, "Leon", "Leon", willowFinish("sutroCurves"));
const LookDescription theUsualSuspects = lookRow(33, "TheUsualSuspects", "TheUsualSuspects", valenciaSet());
const LookDescription backtotheFuture =
    lookRow(34, "BacktotheFuture", "BacktotheFuture", willowFinish("sutroCurves"));
const LookDescription theTerminator = lookRow(35, "TheTerminator", "TheTerminator", mayfairXSet());
const LookDescription casablanca = lookRow(36, "Casablanca", "Casablanca", epic("epic_1_matrix"));
// The images are those of the named look LoFi, in the same order, under a kernel of this look's
// own.
const LookDescription alien = lookRow(37, "Alien", "Alien", {{"lomoMap"}, {"blackOverlayMapRGB"}});
// Runs the named colour look Willow's kernel with two images only; its
// textures 4 to 7 stay unbound.
const LookDescription raidersoftheLostArk = [] {
    // valenciaSet fills textures 2 and 3, while Willow's own row supplies 2 to 7. The remaining
    // four are declared unbound in the row, which lookRow has no argument for, so the row is
    // amended before it becomes const.
    auto row = lookRow(38, "RaidersoftheLostArk", "willowLookup", valenciaSet());
    row.filter.unboundTextures = {4, 5, 6, 7};
    return row;
}();
const LookDescription braveheart = lookRow(39, "Braveheart", "Braveheart", epic("epic_1"));
// Code 40 is skipped between the previous row and this one, so codes cannot be derived by counting
// rows.
const LookDescription aSpaceOdyssey2001 = lookRow(41, "ASpaceOdyssey2001", "ASpaceOdyssey", sierraSet());
const LookDescription eternalSunshineoftheSpotlessMind =
    lookRow(42, "EternalSunshineoftheSpotlessMind", "EternalSunshineoftheSpotlessMind", sierraSet());
const LookDescription aClockworkOrange = lookRow(43, "AClockworkOrange", "AClockworkOrange", valenciaSet());
// Shares its two images with the named look Moon, so changing either image alters both looks.
const LookDescription metropolis1927 = lookRow(44, "Metropolis1927", "Metropolis1927", {{"Moon1"}, {"Moon2"}});
const LookDescription senAydinlatirsinGeceyi =
    lookRow(45, "SenAydinlatirsinGeceyi", "SenAydinlatirsinGeceyi", {{"inkwellMap"}});
const LookDescription pansLabyrinth = lookRow(46, "PansLabyrinth", "PansLabyrinth", epic("epic_1_panslabirnth"));
const LookDescription vforVendetta = lookRow(47, "VforVendetta", "VforVendetta", epic("epic_1_vendetta"));
const LookDescription jurassicPark = lookRow(48, "JurassicPark", "JurassicPark", riseSet());
const LookDescription bladeRunner = lookRow(49, "BladeRunner", "BladeRunner", riseSet());
const LookDescription theTrumanShow = lookRow(50, "TheTrumanShow", "TheTrumanShow", {{"seventies_curves"}});
const LookDescription killBill = lookRow(51, "KillBill", "KillBill", epic("epic_1_killbill"));
const LookDescription theBigLebowski =
    lookRow(52, "TheBigLebowski", "TheBigLebowski", willowFinish("sutroCurves"));
const LookDescription theGrandBudapestHotel =
    lookRow(53, "TheGrandBudapestHotel", "TheGrandBudapestHotel", epic("epic_1_budapest"));
const LookDescription tron = lookRow(54, "Tron", "Tron", epic("epic_1_tron"));

const std::vector<const LookDescription*>& all() {
    // Holds addresses, not copies, so a caller sees the same objects the look classes refer to.
    // The list is kept by hand in code order: a new row has to be added here as well as defined
    // above, and needs its class in the catalogue to be reachable by code.
    static const std::vector<const LookDescription*> rows{
        &starWars,         &moonlight,      &angryMen12,       &eskiya,
        &theGodfather,     &theLordoftheRings, &pulpFiction,   &theGoodtheBadandtheUgly,
        &theMatrix,        &sevenSamurai,   &theGreenMile,     &hababamSinifi,
        &interstellar,     &leon,           &theUsualSuspects, &backtotheFuture,
        &theTerminator,    &casablanca,     &alien,            &raidersoftheLostArk,
        &braveheart,       &aSpaceOdyssey2001, &eternalSunshineoftheSpotlessMind, &aClockworkOrange,
        &metropolis1927,   &senAydinlatirsinGeceyi, &pansLabyrinth, &vforVendetta,
        &jurassicPark,     &bladeRunner,    &theTrumanShow,    &killBill,
        &theBigLebowski,   &theGrandBudapestHotel, &tron};
    return rows;
}

}  // namespace quorin::film_titles
