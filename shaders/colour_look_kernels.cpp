// The named colour looks' kernels and the black-and-white kernel, each a
// recipe of the look engine's stages (look_engine.h). Texture numbers are
// the look's images in binding order, from 2; what each image holds is in
// resources/lookup_images/colour_looks.images.
#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

namespace {

using namespace look;

// The example to copy. Cross-processed slide film: the xproMap curves (2)
// pull the channels apart (blue lifted in the shadows and held down in the
// highlights), shadows go cyan and highlights yellow, and plusDarker (3)
// burns the corners.
constexpr Recipe xpro2 = recipe({
    curves(2),
    splitTone(rgb(0x26909a), rgb(0xffe070), 0.35f),
    contrast(1.08f),
    layer(3, Blend::linearBurn, 0.55f),
});

// Glossy magazine warmth: rosy, firm contrast.
constexpr Recipe charmes = recipe({lut(2), vibrance(0.15f), vignette(0.25f)});

// Classic and restrained: levels (2), a warm tone map (3), a breath of fade.
constexpr Recipe ashby = recipe({curves(2), lut(3), fade(0.03f), contrast(1.1f), saturation(0.9f), vignette(0.3f)});

// Teal shadows, warm skin (2), a cinematic vignette (3).
constexpr Recipe helena = recipe({lut(2), layer(3, Blend::multiply, 0.6f), sCurve(0.1f)});

// Cross-processed pastel: lifted, greenish, soft.
constexpr Recipe brooklyn = recipe({
    curves(2),
    saturation(0.85f),
    temperature(0.05f, -0.1f),
    fade(0.05f, rgb(0xe0f0e0)),
});

// Bleach reduction: hard curves (2), silver retained, a lift-gamma-gain
// finish (3).
constexpr Recipe dogpatch = recipe({curves(2), bleach(0.6f), curves(3), contrast(1.05f)});

// Super film stock: bright, vivid, blue skies.
constexpr Recipe skyline = recipe({
    curves(2),
    vibrance(0.4f),
    saturation(1.15f),
    exposure(0.1f),
    temperature(-0.05f),
});

// Bright and chic: warm lifted curves (2), a contrast curve at part strength (3).
constexpr Recipe ginza =
    recipe({curves(2), curves(3, 0.6f), saturation(1.05f), temperature(0.2f), exposure(0.15f)});

// Yellow-green and brooding: the grade (2), crushed curves (3), darker edges.
constexpr Recipe maven = recipe({lut(2), curves(3), vignette(0.2f)});

// Pure lookups: the whole look is the table (2).
constexpr Recipe lookupOnly = recipe({lut(2)});

// Seventies print: faded warm curves, muted colour, a little grain.
constexpr Recipe stinson = recipe({curves(2), saturation(0.7f), temperature(0.35f), fade(0.05f), grain(0.03f)});

// Sun-yellowed and faded (3) inside a soft brown vignette (2).
constexpr Recipe walden = recipe({lut(3), layer(2, Blend::multiply, 0.7f)});

// Burnt orange: warm shift (2), curves (3), a bright centre and burnt edges
// (5, 6), brushed metal (4) showing through faintly.
constexpr Recipe toaster = recipe({
    lut(2),
    curves(3),
    layer(5, Blend::softLight, 0.8f),
    layer(6, Blend::overlay, 0.45f),
    tile(4, Blend::overlay, 0.12f),
});

// Dark purple-brown, drained of colour, heavy burned edges.
constexpr Recipe sutro = recipe({
    curves(2),
    saturation(0.6f),
    layer(4, Blend::softLight, 0.6f),
    layer(3, Blend::multiply, 0.8f),
    tile(5, Blend::overlay, 0.1f),
    layer(6, Blend::multiply, 0.5f),
});

// High-contrast gold: the grade (2), a gradient map (4), warm light (6),
// burned edges (3) and metal (5).
constexpr Recipe hefe = recipe({
    lut(2),
    gradientMap(4, Blend::softLight, 0.5f),
    layer(6, Blend::softLight, 0.6f),
    layer(3, Blend::multiply, 0.75f),
    tile(5, Blend::overlay, 0.1f),
});

// Metallic, hard and greyish: process (2), brightness falling off to the
// corners (3), luma (4) and contrast (5) curves, a faint screen (6).
constexpr Recipe brannan = recipe({
    lut(2),
    radialCurves(3),
    curves(4),
    curves(5, 0.8f),
    layer(6, Blend::screen, 0.6f),
});

// Faded cream vintage with warm, darkening corners.
constexpr Recipe earlybird = recipe({
    lut(2),
    curves(4),
    radialCurves(3),
    layer(5, Blend::overlay, 0.4f),
    layer(6, Blend::linearBurn, 0.5f),
});

// Saturated and contrasty (2) with deep black corners (3).
constexpr Recipe loFi = recipe({lut(2), layer(3, Blend::multiply, 0.75f)});

// Toned monochrome: the picture's luminance mapped through willowMap (2,
// a cool-black to paper-white ramp), a glow (4), gentle edges (5, 6, 7) and
// a pale border (3) on top. Raiders of the Lost Ark runs this kernel with a
// 3D table at 2, which the lookup stage reads (and the gradient map stage
// passes by), and a gradient map at 3 (a map is transparent, so as a layer
// it shows nothing).
constexpr Recipe willow = recipe({
    lut(2),
    gradientMap(2),
    sCurve(0.15f),
    layer(4, Blend::screen, 0.15f),
    layer(5, Blend::overlay, 0.5f),
    layer(6, Blend::softLight, 0.5f),
    layer(7, Blend::multiply, 0.6f),
    vignette(0.15f),
    grain(0.02f),
    layer(3, Blend::normal),
});

// Soft, warm and faded, a warm glow in the middle (2, sierraMap) and a
// smoky haze (4).
constexpr Recipe sierra = recipe({
    fade(0.1f, rgb(0xe8d8d0)),
    saturation(0.8f),
    contrast(0.9f),
    temperature(0.15f),
    layer(2, Blend::screen, 0.6f),
    layer(4, Blend::screen, 0.12f),
    layer(5, Blend::softLight, 0.5f),
    layer(3, Blend::overlay, 0.35f),
    layer(6, Blend::multiply, 0.5f),
});

// Faded warm vintage (2) toned through a gradient map (3).
constexpr Recipe valencia = recipe({lut(2), gradientMap(3, Blend::softLight, 0.45f)});

// Icy and high-key (2) on a cool paper texture (3), soft edges (4).
constexpr Recipe hudson = recipe({lut(2), layer(3, Blend::multiply, 0.25f), layer(4, Blend::overlay, 0.3f)});

// Golden-hour glow: warm and lifted (2), a chalky haze (3), soft edges (4).
constexpr Recipe rise = recipe({lut(2), layer(3, Blend::screen, 0.2f), layer(4, Blend::overlay, 0.3f), sCurve(-0.1f)});

// Warm pink centre: a gradient map (2), a rosy overlay (3), a glow (4), a
// soft vignette (5).
constexpr Recipe mayfair = recipe({
    gradientMap(2, Blend::softLight, 0.5f),
    layer(3, Blend::overlay, 0.4f),
    layer(4, Blend::screen, 0.25f),
    layer(5, Blend::multiply, 0.4f),
});

// Seventies pink: faded reds (2) with a rosy wash.
constexpr Recipe look1977 = recipe({lut(2), wash(rgb(0xf06070), Blend::screen, 0.15f)});

// Washed-out gingham: desaturated and lifted (2), soft curves (3).
constexpr Recipe gingham = recipe({lut(2), curves(3), vignette(0.1f)});

// Cool monochrome (2) with lifted, bluish shadows (3).
constexpr Recipe moon = recipe({lut(2), curves(3)});

// Pastel green-yellow (2) under a soft-light gradient (3).
constexpr Recipe perpetua = recipe({lut(2), layer(3, Blend::softLight, 0.6f)});

// Bright and lifted (3), a chalky screen (2), darker edges (4).
constexpr Recipe amaro = recipe({lut(3), layer(2, Blend::screen, 0.15f), layer(4, Blend::overlay, 0.45f)});

// Black and white through a taking filter chosen by the strength (buffer 0:
// 0 neutral, towards 1 red, towards -1 blue), with a gentle print curve.
// The strength chooses the filter; it does not fade the look.
constexpr Recipe blackAndWhite = recipe({monoFilter(0), sCurve(0.25f)}, Strength::full);

}  // namespace

void addColourLookKernels(gpu::KernelRegistry& registry) {
    addLook<xpro2>(registry, "xpro2Lookup");
    addLook<charmes>(registry, "charmesLookup");
    addLook<ashby>(registry, "ashbyLookup");
    addLook<helena>(registry, "helenaLookup");
    addLook<brooklyn>(registry, "brooklynLookup");
    addLook<dogpatch>(registry, "dogpatchLookup");
    addLook<skyline>(registry, "skylineLookup");
    addLook<ginza>(registry, "ginzaLookup");
    addLook<maven>(registry, "mavenLookup");
    addLook<lookupOnly>(registry, "vesperLookup");
    addLook<stinson>(registry, "stinsonLookup");
    addLook<lookupOnly>(registry, "kelvinLookup");
    addLook<walden>(registry, "waldenLookup");
    addLook<toaster>(registry, "toasterLookup");
    addLook<sutro>(registry, "sutroLookup");
    addLook<lookupOnly>(registry, "nashvilleLookup");
    addLook<hefe>(registry, "hefeLookup");
    addLook<lookupOnly>(registry, "inkwellLookup");
    addLook<brannan>(registry, "berannanLookup");
    addLook<earlybird>(registry, "earlybirdLookup");
    addLook<loFi>(registry, "loFiLookup");
    addLook<willow>(registry, "willowLookup");
    addLook<sierra>(registry, "sierraLookup");
    addLook<valencia>(registry, "valenciaLookup");
    addLook<hudson>(registry, "hudsonLookup");
    addLook<rise>(registry, "riseLookup");
    addLook<mayfair>(registry, "mayfairLookup");
    addLook<look1977>(registry, "kernel1977");
    addLook<gingham>(registry, "ginghamKernel");
    addLook<moon>(registry, "moonKernel");
    addLook<lookupOnly>(registry, "larkLookup");
    addLook<lookupOnly>(registry, "reyesKernel");
    addLook<lookupOnly>(registry, "junaKernel");
    addLook<lookupOnly>(registry, "slumberKernel");
    addLook<lookupOnly>(registry, "cremaKernel");
    addLook<lookupOnly>(registry, "lugwidKernel");
    addLook<lookupOnly>(registry, "adenLookup");
    addLook<perpetua>(registry, "perpetuaLookup");
    addLook<amaro>(registry, "amaroLookup");
    addLook<blackAndWhite>(registry, "kernelbw");
}

}  // namespace shaders
