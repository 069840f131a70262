// The film-title looks' kernels, each a recipe of the look engine's stages
// (look_engine.h): the grade a film is remembered by. Several films bind
// the same images (a 3D table, finishing layers) and differ by what their
// kernels do with them. Texture numbers are the look's images in binding
// order, from 2.
#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

namespace {

using namespace look;

// Images of the rise set: 2 riseMap (warm table), 3 blackboard (chalky
// texture), 4 overlayMap (soft edges).

// Desert suns and blue space: warm highlights, teal shadows.
constexpr Recipe starWars = recipe({
    lut(2, 0.4f),
    temperature(0.2f),
    splitTone(rgb(0x1a4050), rgb(0xffd8a0), 0.55f),
    contrast(1.15f),
    saturation(1.05f),
    layer(4, Blend::overlay, 0.3f),
    layer(3, Blend::screen, 0.08f),
    grain(0.03f),
});

// Lush tropical greens under warm light.
constexpr Recipe jurassicPark = recipe({
    lut(2, 0.3f),
    temperature(0.45f, -0.4f),
    vibrance(0.4f),
    saturation(1.2f),
    contrast(1.12f),
    layer(4, Blend::overlay, 0.2f),
    grain(0.025f),
});

// Neon night in smog: teal shadows, sodium-orange highlights, haze.
constexpr Recipe bladeRunner = recipe({
    lut(2, 0.2f),
    splitTone(rgb(0x004860), rgb(0xff9030), 0.65f),
    exposure(-0.35f),
    contrast(1.25f),
    saturation(1.15f),
    layer(3, Blend::screen, 0.25f),
    layer(4, Blend::overlay, 0.3f),
    grain(0.04f),
});

// Deep blue shadows, magenta highlights, vivid skin.
constexpr Recipe moonlight = recipe({
    curves(2),
    curves(3, 0.6f),
    curves(4),
    splitTone(rgb(0x103070), rgb(0xf0a0d0), 0.35f),
    saturation(1.25f),
});

// Images of the willow set: 2 a table or curves, 3 borderTexture, 4
// glowField, 5 overlayMap81, 6 willowSoftLight100, 7 willowVignette.

// A hot jury room in black and white: willowMap (2) as a toned ramp, hard
// contrast, heavy edges, grain.
constexpr Recipe angryMen = recipe({
    gradientMap(2),
    contrast(1.35f),
    sCurve(0.3f),
    layer(5, Blend::overlay, 0.5f),
    layer(7, Blend::multiply, 0.8f),
    layer(4, Blend::screen, 0.1f),
    layer(6, Blend::softLight, 0.3f),
    grain(0.06f),
    layer(3, Blend::multiply, 0.5f),
});

// Middle-earth: green-gold and earthy.
constexpr Recipe lordOfTheRings = recipe({
    curves(2, 0.4f),
    temperature(0.25f, -0.3f),
    splitTone(rgb(0x203818), rgb(0xf0e0a0), 0.35f),
    saturation(0.9f),
    contrast(1.1f),
    layer(4, Blend::screen, 0.12f),
    layer(6, Blend::softLight, 0.3f),
    layer(7, Blend::multiply, 0.5f),
    layer(5, Blend::overlay, 0.3f),
});

// Nineties crime: warm, saturated yellows and reds, hard curves (2, 8).
constexpr Recipe pulpFiction = recipe({
    curves(2, 0.5f),
    curves(8),
    temperature(0.35f),
    saturation(1.3f),
    contrast(1.15f),
    layer(5, Blend::overlay, 0.3f),
    layer(7, Blend::multiply, 0.4f),
    layer(4, Blend::screen, 0.08f),
    grain(0.04f, 0.3f),
    layer(3, Blend::multiply, 0.4f),
});

// Golden, soft, a sickly green tint in the cells.
constexpr Recipe greenMile = recipe({
    curves(2, 0.3f),
    temperature(0.45f, -0.15f),
    fade(0.04f),
    saturation(0.85f),
    layer(4, Blend::screen, 0.15f),
    layer(6, Blend::softLight, 0.4f),
    layer(7, Blend::multiply, 0.55f),
    grain(0.03f),
});

// Moody brown-green apartments.
constexpr Recipe leon = recipe({
    curves(2, 0.5f),
    temperature(0.3f, -0.2f),
    exposure(-0.1f),
    contrast(1.15f),
    saturation(0.8f),
    layer(5, Blend::overlay, 0.35f),
    layer(7, Blend::multiply, 0.6f),
    grain(0.03f),
});

// Eighties blockbuster: saturated orange and teal.
constexpr Recipe backToTheFuture = recipe({
    curves(2, 0.3f),
    splitTone(rgb(0x1a5060), rgb(0xffb060), 0.4f),
    saturation(1.3f),
    contrast(1.1f),
    layer(4, Blend::screen, 0.12f),
    layer(7, Blend::multiply, 0.35f),
    grain(0.03f),
});

// A bowling alley in the nineties: warm orange-brown, soft.
constexpr Recipe bigLebowski = recipe({
    curves(2, 0.4f),
    temperature(0.55f, 0.1f),
    saturation(1.1f),
    fade(0.05f, rgb(0xffd8a0)),
    layer(4, Blend::screen, 0.12f),
    layer(6, Blend::softLight, 0.35f),
    layer(7, Blend::multiply, 0.4f),
    grain(0.04f),
});

// Images of the valencia set: 2 valenciaMap (faded warm table), 3
// valenciaGradientMap (a gradient map).

// The spaghetti western: scorched orange, bleached and hard.
constexpr Recipe goodBadUgly = recipe({
    lut(2, 0.5f),
    gradientMap(3, Blend::softLight, 0.3f),
    temperature(0.7f),
    saturation(0.85f),
    contrast(1.3f),
    exposure(0.1f),
    vignette(0.35f, 0.45f, 1.1f, rgb(0x3a2010)),
    grain(0.05f),
});

// A seventies Turkish classroom comedy: faded yellow print.
constexpr Recipe hababamSinifi = recipe({
    lut(2, 0.7f),
    gradientMap(3, Blend::softLight, 0.35f),
    fade(0.1f, rgb(0xfff0c0)),
    saturation(0.75f),
    temperature(0.35f),
    grain(0.06f, 0.4f),
    vignette(0.2f),
});

// Cool, drained blue-grey noir.
constexpr Recipe usualSuspects = recipe({
    lut(2, 0.3f),
    temperature(-0.45f),
    saturation(0.55f),
    contrast(1.15f),
    splitTone(rgb(0x203040), rgb(0xd0d8e0), 0.3f),
    vignette(0.3f),
});

// Harsh orange against teal.
constexpr Recipe clockworkOrange = recipe({
    lut(2, 0.3f),
    splitTone(rgb(0x006070), rgb(0xff8020), 0.5f),
    saturation(1.35f),
    contrast(1.3f),
    vignette(0.25f),
});

// Images of the mayfair x set: 2 an amber gradient map, 3 an amber overlay,
// 4 a glow, 5 a deep vignette.

// Amber darkness: crushed blacks, yellow highlights.
constexpr Recipe godfather = recipe({
    gradientMap(2, Blend::normal, 0.55f),
    exposure(-0.25f),
    contrast(1.2f),
    layer(3, Blend::overlay, 0.35f),
    layer(4, Blend::screen, 0.15f),
    layer(5, Blend::multiply, 0.8f),
    saturation(0.8f),
});

// Cold blue steel in the dark.
constexpr Recipe terminator = recipe({
    gradientMap(2, Blend::luminosity, 0.5f),
    temperature(-0.9f, 0.05f),
    splitTone(rgb(0x0a1a40), rgb(0xb0c8ff), 0.45f),
    exposure(-0.2f),
    contrast(1.25f),
    saturation(0.7f),
    layer(5, Blend::multiply, 0.7f),
    layer(4, Blend::screen, 0.08f),
});

// Images of the epic set: 2 a per-film table, 3 epic_2 (a vignette).

// The green code of the Matrix.
constexpr Recipe matrix = recipe({lut(2), layer(3, Blend::multiply, 0.4f), contrast(1.05f)});

// Gritty black and white of rain and mud (live frames are dilated after).
constexpr Recipe sevenSamurai = recipe({
    lut(2),
    mono({0.3f, 0.6f, 0.1f}),
    contrast(1.4f),
    sCurve(0.35f),
    layer(3, Blend::multiply, 0.6f),
    grain(0.1f),
});

// Black-and-white glamour, soft and silvery (live frames glow through the
// dilation after).
constexpr Recipe casablanca = recipe({
    lut(2, 0.3f),
    mono(),
    sCurve(0.2f),
    fade(0.04f),
    layer(3, Blend::multiply, 0.5f),
    grain(0.03f),
});

// Cold highlands: blue-green, desaturated, hard.
constexpr Recipe braveheart = recipe({
    lut(2, 0.3f),
    temperature(-0.35f, -0.15f),
    saturation(0.7f),
    contrast(1.25f),
    splitTone(rgb(0x203848), rgb(0xe8e8d8), 0.3f),
    layer(3, Blend::multiply, 0.5f),
    grain(0.03f),
});

// Dark fairy tale: teal-green shadows, gold light.
constexpr Recipe pansLabyrinth = recipe({lut(2), layer(3, Blend::multiply, 0.6f), grain(0.02f)});

// Drained and steely.
constexpr Recipe vForVendetta = recipe({lut(2), layer(3, Blend::multiply, 0.55f), grain(0.03f)});

// Saturated yellow and punchy red.
constexpr Recipe killBill = recipe({lut(2), layer(3, Blend::multiply, 0.4f)});

// Pastel pink and lavender confection.
constexpr Recipe grandBudapest = recipe({lut(2), layer(3, Blend::multiply, 0.3f)});

// Neon cyan glowing out of black.
constexpr Recipe tron = recipe({lut(2), layer(3, Blend::multiply, 0.6f), sCurve(0.3f)});

// Images of the sierra set: 2 sierraMap (a warm glow in the middle), 3
// overlayMap, 4 sierraSmoke, 5 softLight100, 6 sierraVignette.

// Dust and distance: cool, desaturated, amber highlights.
constexpr Recipe interstellar = recipe({
    layer(2, Blend::screen, 0.35f),
    temperature(-0.3f),
    saturation(0.5f),
    splitTone(rgb(0x405060), rgb(0xf0c080), 0.35f),
    contrast(1.1f),
    layer(4, Blend::screen, 0.1f),
    layer(6, Blend::multiply, 0.4f),
    grain(0.03f),
});

// Clinical white: high key, cool, sharp.
constexpr Recipe spaceOdyssey = recipe({
    layer(2, Blend::screen, 0.1f),
    exposure(0.25f),
    temperature(-0.2f),
    saturation(0.8f),
    contrast(1.15f),
    layer(3, Blend::overlay, 0.2f),
    layer(5, Blend::softLight, 0.2f),
});

// Faded blue memories with warm highlights, dreamy.
constexpr Recipe eternalSunshine = recipe({
    layer(2, Blend::screen, 0.3f),
    temperature(-0.6f),
    splitTone(rgb(0x4060a0), rgb(0xffd0b0), 0.45f),
    fade(0.1f, rgb(0xc0d4ff)),
    saturation(0.8f),
    layer(4, Blend::screen, 0.15f),
    layer(5, Blend::softLight, 0.4f),
    sCurve(-0.15f),
});

// Images of the moon set: 2 Moon1 (monochrome table), 3 Moon2 (curves).

// A silent film: sepia-silver, hard, deep vignette, heavy grain.
constexpr Recipe metropolis = recipe({
    lut(2),
    curves(3),
    wash(rgb(0xd8b890), Blend::multiply, 0.5f),
    contrast(1.35f),
    vignette(0.65f, 0.3f, 1.0f),
    grain(0.12f),
    fade(0.05f),
});

// Warm-toned black-and-white nostalgia (inkwellMap, 2).
constexpr Recipe senAydinlatirsinGeceyi = recipe({
    lut(2),
    splitTone(rgb(0x402818), rgb(0xfff0d8), 0.5f),
    sCurve(-0.1f),
    fade(0.06f),
    vignette(0.35f),
    grain(0.05f),
});

// A sun-baked Turkish bandit story: earthy, warm, desaturated.
constexpr Recipe eskiya = recipe({
    lut(2, 0.25f),
    temperature(0.7f),
    saturation(0.6f),
    contrast(1.15f),
    fade(0.04f, rgb(0xf0d8b0)),
    vignette(0.3f),
    grain(0.05f),
});

// The Nostromo: cold green-cyan, dark, closed in (2 lomoMap, 3 deep corners).
constexpr Recipe alien = recipe({
    lut(2, 0.3f),
    temperature(-0.4f, -0.4f),
    exposure(-0.25f),
    saturation(0.65f),
    contrast(1.3f),
    splitTone(rgb(0x002820), rgb(0xc0f0e0), 0.4f),
    layer(3, Blend::multiply, 0.85f),
    grain(0.04f),
});

// A television-perfect town: bright, pastel, sunny (seventies_curves, 2).
constexpr Recipe trumanShow = recipe({
    curves(2, 0.4f),
    exposure(0.2f),
    vibrance(0.5f),
    saturation(1.15f),
    temperature(0.15f, 0.15f),
    fade(0.05f, rgb(0xffe0f0)),
});

}  // namespace

void addFilmTitleKernels(gpu::KernelRegistry& registry) {
    addLook<starWars>(registry, "starWars");
    addLook<moonlight>(registry, "moonlight");
    addLook<angryMen>(registry, "AngryMen");
    addLook<eskiya>(registry, "Eskiya");
    addLook<godfather>(registry, "TheGodfather");
    addLook<lordOfTheRings>(registry, "TheLordoftheRings");
    addLook<pulpFiction>(registry, "PulpFiction");
    addLook<goodBadUgly>(registry, "TheGoodtheBadandtheUgly");
    addLook<matrix>(registry, "TheMatrix");
    addLook<sevenSamurai>(registry, "SevenSamurai");
    addLook<greenMile>(registry, "TheGreenMile");
    addLook<hababamSinifi>(registry, "HababamSinifi");
    addLook<interstellar>(registry, "Interstellar");
    addLook<leon>(registry, "Leon");
    addLook<usualSuspects>(registry, "TheUsualSuspects");
    addLook<backToTheFuture>(registry, "BacktotheFuture");
    addLook<terminator>(registry, "TheTerminator");
    addLook<casablanca>(registry, "Casablanca");
    addLook<alien>(registry, "Alien");
    addLook<braveheart>(registry, "Braveheart");
    addLook<spaceOdyssey>(registry, "ASpaceOdyssey");
    addLook<eternalSunshine>(registry, "EternalSunshineoftheSpotlessMind");
    addLook<clockworkOrange>(registry, "AClockworkOrange");
    addLook<metropolis>(registry, "Metropolis1927");
    addLook<senAydinlatirsinGeceyi>(registry, "SenAydinlatirsinGeceyi");
    addLook<pansLabyrinth>(registry, "PansLabyrinth");
    addLook<vForVendetta>(registry, "VforVendetta");
    addLook<jurassicPark>(registry, "JurassicPark");
    addLook<bladeRunner>(registry, "BladeRunner");
    addLook<trumanShow>(registry, "TheTrumanShow");
    addLook<killBill>(registry, "KillBill");
    addLook<bigLebowski>(registry, "TheBigLebowski");
    addLook<grandBudapest>(registry, "TheGrandBudapestHotel");
    addLook<tron>(registry, "Tron");
}

}  // namespace shaders
