// The film-stock emulations' kernels, each a recipe of the look engine's
// stages (look_engine.h): a stock's palette and contrast from its images and
// grading stages, its toe (how the shadows lift or crush) and its grain.
// Texture numbers are the look's images in binding order, from 2.
#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

namespace {

using namespace look;

// Portrait negative: soft levels (2) and a warm tone map (3) at part
// strength, highlights toned by the stock's base colour (buffer 1), gentle
// contrast, fine grain.
constexpr Recipe kodakPortra400 = recipe({
    curves(2, 0.7f),
    lut(3, 0.8f),
    exposure(0.15f),
    baseTone(1, 0.35f),
    temperature(0.1f),
    saturation(0.85f),
    sCurve(-0.15f),
    fade(0.04f),
    grain(0.035f, 0.3f),
});

// Consumer gold: warm, saturated yellows and reds, visible grain.
constexpr Recipe kodakGold200 = recipe({
    lut(2, 0.5f),
    temperature(0.5f),
    saturation(1.25f),
    contrast(1.06f),
    grain(0.05f, 0.35f),
});

// The finest-grained colour negative: vivid, punchy, toned by its base
// colour (buffer 1).
constexpr Recipe kodakEktar100 = recipe({
    lut(2, 0.6f),
    vibrance(0.45f),
    saturation(1.15f),
    contrast(1.12f),
    baseTone(1, 0.15f),
    grain(0.02f, 0.2f),
});

// Neutral-cool slide film: clean saturation, firm contrast.
constexpr Recipe fujifilmProvia100F = recipe({
    lut(2, 0.45f),
    saturation(1.12f),
    contrast(1.1f),
    temperature(-0.15f, -0.05f),
    layer(4, Blend::overlay, 0.15f),
    layer(3, Blend::multiply, 0.08f),
    grain(0.02f),
});

// Classic reportage black and white: hard contrast, gritty grain.
constexpr Recipe kodakTriX400TX = recipe({
    lut(2),
    contrast(1.25f),
    sCurve(0.3f),
    grain(0.09f),
    vignette(0.15f),
});

// Lomography colour negative: saturated, warm, dark corners, coarse grain.
constexpr Recipe lomographyColor400 = recipe({
    lut(2, 0.35f),
    saturation(1.35f),
    contrast(1.15f),
    curves(4, 0.5f),
    radialCurves(3, 0.6f),
    layer(6, Blend::linearBurn, 0.7f),
    layer(5, Blend::overlay, 0.2f),
    grain(0.06f, 0.4f),
});

// Pastel professional negative: airy, overexposed, cool green shadows.
constexpr Recipe fujiPro400H = recipe({
    lut(2, 0.3f),
    exposure(0.2f),
    temperature(-0.1f, -0.12f),
    splitTone(rgb(0x5a9080), rgb(0xfff0e8), 0.25f),
    saturation(0.85f),
    fade(0.05f),
    grain(0.035f, 0.3f),
});

// Lomochrome Purple: greens swing to purple, blues towards teal, skin
// keeps its warmth. Buffer 0 is the hue angle in radians (1.745 by default,
// a hundred degrees); greens turn 1.6 times it. The angle is the look's
// whole strength.
constexpr Recipe lomochromePurple = recipe(
    {
        hueRotateBy(0, 1.6f, rgb(0x30a030)),
        hueRotate(-40.0f, rgb(0x2040c0)),
        splitTone(rgb(0x503070), rgb(0xf0c0e0), 0.3f),
        contrast(1.15f),
        saturation(1.15f),
        grain(0.05f, 0.3f),
    },
    Strength::full);

// Ektachrome slide: cool blues, clean contrast, a hint of edge burn.
constexpr Recipe ektachrome100 = recipe({
    curves(2, 0.4f),
    saturation(1.18f),
    temperature(-0.25f),
    contrast(1.12f),
    layer(3, Blend::multiply, 0.25f),
    layer(4, Blend::softLight, 0.15f),
    tile(5, Blend::overlay, 0.04f),
    layer(6, Blend::multiply, 0.15f),
    grain(0.025f),
});

// Velvia: extreme saturation and deep contrast.
constexpr Recipe fujiVelvia50 = recipe({
    lut(2, 0.35f),
    saturation(1.45f),
    vibrance(0.3f),
    contrast(1.2f),
    sCurve(0.2f),
    layer(3, Blend::multiply, 0.35f),
    grain(0.015f),
});

// Infrared-sensitive black and white: foliage glows white, skies go dark.
constexpr Recipe ilfordSFX200 = recipe({
    mono({0.45f, 0.85f, -0.3f}),
    lut(2),
    curves(3),
    sCurve(0.25f),
    grain(0.06f),
    vignette(0.2f),
});

// Cross-processed slide: yellow-green cast, cyan shadows, hard contrast.
constexpr Recipe lomographyXPro200 = recipe({
    lut(2, 0.3f),
    temperature(0.2f, -0.35f),
    contrast(1.3f),
    splitTone(rgb(0x00a0a0), rgb(0xf8f060), 0.45f),
    saturation(1.25f),
    vignette(0.3f),
    grain(0.05f, 0.3f),
});

// Everyday warm negative: punchy and grainy.
constexpr Recipe kodakUltramax400 = recipe({
    lut(2, 0.6f),
    temperature(0.45f),
    saturation(1.1f),
    fade(0.03f),
    grain(0.08f, 0.4f),
});

// Superia: a green-cool consumer negative, soft vignette.
constexpr Recipe fujifilmSuperiaXTra400 = recipe({
    lut(3, 0.35f),
    temperature(-0.1f, -0.35f),
    saturation(1.1f),
    contrast(1.05f),
    layer(2, Blend::multiply, 0.35f),
    grain(0.06f, 0.4f),
});

// Budget warm negative: yellowish, low contrast, coarse grain.
constexpr Recipe kodakColorplus200 = recipe({
    lut(2, 0.35f),
    temperature(0.35f),
    saturation(1.05f),
    contrast(0.95f),
    fade(0.04f),
    gradientMap(4, Blend::softLight, 0.25f),
    layer(6, Blend::softLight, 0.2f),
    layer(3, Blend::multiply, 0.3f),
    tile(5, Blend::overlay, 0.05f),
    grain(0.07f, 0.4f),
});

// Agfa: rich reds, cool shadows, punchy.
constexpr Recipe agfaVistaPlus200 = recipe({
    layer(2, Blend::screen, 0.25f),
    splitTone(rgb(0x204060), rgb(0xf8d0c0), 0.3f),
    saturation(1.2f),
    contrast(1.12f),
    layer(5, Blend::softLight, 0.2f),
    layer(3, Blend::overlay, 0.2f),
    layer(4, Blend::screen, 0.05f),
    layer(6, Blend::multiply, 0.3f),
    grain(0.05f, 0.35f),
});

// HP5: classic black and white, moderate contrast, visible grain.
constexpr Recipe ilfordHP5Plus400 = recipe({lut(2), sCurve(-0.2f), grain(0.1f), fade(0.05f)});

}  // namespace

void addFilmStockKernels(gpu::KernelRegistry& registry) {
    addLook<kodakPortra400>(registry, "kodakPortra400");
    addLook<kodakGold200>(registry, "kodakGold200");
    addLook<kodakEktar100>(registry, "kodakEktar100");
    addLook<fujifilmProvia100F>(registry, "fujifilmProvia100F");
    addLook<kodakTriX400TX>(registry, "kodakTriX400TX");
    addLook<lomographyColor400>(registry, "lomographyColor400");
    addLook<fujiPro400H>(registry, "fujiPro400H");
    addLook<lomochromePurple>(registry, "lomochromePurple");
    addLook<ektachrome100>(registry, "ektachrome100");
    addLook<fujiVelvia50>(registry, "fujiVelvia50");
    addLook<ilfordSFX200>(registry, "ilfordSFX200");
    addLook<lomographyXPro200>(registry, "lomographyXPro200");
    addLook<kodakUltramax400>(registry, "kodakUltramax400");
    addLook<fujifilmSuperiaXTra400>(registry, "fujifilmSuperiaXTra400");
    addLook<kodakColorplus200>(registry, "kodakColorplus200");
    addLook<agfaVistaPlus200>(registry, "agfaVistaPlus200");
    addLook<ilfordHP5Plus400>(registry, "ilfordHP5Plus400");
}

}  // namespace shaders
