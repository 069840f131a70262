#include "filters/looks/named_colour_look_table.h"

namespace quorin::named_looks {

// The example row, spelled out. A look is its code, its class name (the
// encoder label; the description adds " (Metal)"), its kernel in the shader
// library (shaders/colour_look_kernels.cpp, where the kernel says what it
// does with each image), and its bundle images in binding order: the first
// at texture 2, the next at 3. Images are PNG unless the row says "pvr";
// each is generated at build time from its line in
// resources/lookup_images/*.images. Everything else keeps the shape's
// defaults: `intensity` 1.0 bound alone at buffer 0 (with the range the
// editor's ruler offers), `threshold` 0.2 and `quantizationLevels` 15.0
// held but never bound. The kernel declares what it reads where it is
// registered; the filter catalogue checks the row against it. A row with own parameters
// lists them with their initial values and names what each buffer index
// binds (see KodakPortra400 in filters/film_effects/film_stock_table.cpp).
const LookDescription xpro2{
    .code = 78,
    .filter =
        {
            .className = "Xpro2Filter",
            .kernel = "xpro2Lookup",
            .intensityRange = lookStrength,
            .images = {{"xproMap"}, {"plusDarker"}},
        },
};

// The other rows use the common shape's shorthand.
const LookDescription charmes = lookRow(56, "CharmesFilter", "charmesLookup", {{"vogue_map"}});
const LookDescription ashby =
    lookRow(57, "AshbyFilter", "ashbyLookup", {{"classy_look_levels2"}, {"classy_look_tonemap1"}});
const LookDescription helena = lookRow(58, "HelenaFilter", "helenaLookup", {{"epic_1"}, {"epic_2"}});
const LookDescription brooklyn = lookRow(59, "BrooklynFilter", "brooklynLookup", {{"crossprotwo_curves"}});
const LookDescription dogpatch = lookRow(60, "DogpatchFilter", "dogpatchLookup",
                                         {{"bleach_reduction_curves1"}, {"bleach_reduction_lgg"}});
const LookDescription skyline = lookRow(61, "SkylineFilter", "skylineLookup", {{"super_film_stock_curves"}});
const LookDescription ginza = lookRow(62, "GinzaFilter", "ginzaLookup", {{"chic_curves1"}, {"chic_curves2"}});
const LookDescription maven = lookRow(63, "MavenFilter", "mavenLookup", {{"Lansdowne1"}, {"Lansdowne2"}});
const LookDescription vesper = lookRow(64, "VesperFilter", "vesperLookup", {{"luster_map"}});
const LookDescription stinson = lookRow(65, "StinsonFilter", "stinsonLookup", {{"seventies_curves"}});
const LookDescription kelvin = lookRow(66, "KelvinFilter", "kelvinLookup", {{"kelvinMap"}});
const LookDescription walden = lookRow(67, "WaldenFilter", "waldenLookup", {{"vignetteMap"}, {"waldenMap"}});
const LookDescription toaster = lookRow(68, "ToasterFilter", "toasterLookup",
                                        {{"toasterColorShift"},
                                         {"toasterCurves"},
                                         {"metalTexture2", "pvr"},
                                         {"toasterSoftLight"},
                                         {"toasterOverlayMapWarm"}});
const LookDescription sutro = lookRow(69, "SutroFilter", "sutroLookup",
                                      {{"sutroCurves"},
                                       {"sutroEdgeBurn", "pvr"},
                                       {"softLight"},
                                       {"sutroMetal", "pvr"},
                                       {"blackOverlayMapRGB"}});
const LookDescription nashville = lookRow(70, "NashvilleFilter", "nashvilleLookup", {{"nashvilleMap"}});
const LookDescription hefe = lookRow(
    71, "HefeFilter", "hefeLookup",
    {{"hefeMap"}, {"edgeBurn", "pvr"}, {"hefeGradientMap"}, {"hefeMetal", "pvr"}, {"hefeSoftLight"}});
const LookDescription inkwell = lookRow(72, "InkwellFilter", "inkwellLookup", {{"inkwellMap"}});
const LookDescription brannan =
    lookRow(73, "BrannanFilter", "berannanLookup",
            {{"brannanProcess"}, {"brannanBlowout"}, {"brannanLuma"}, {"brannanContrast"}, {"brannanScreen"}});
const LookDescription earlybird =
    lookRow(74, "EarlybirdFilter", "earlybirdLookup",
            {{"earlybirdMap"}, {"earlybirdBlowout"}, {"earlyBirdCurves"}, {"earlybirdOverlayMap"}, {"plusDarker"}});
const LookDescription loFi = lookRow(75, "LoFiFilter", "loFiLookup", {{"lomoMap"}, {"blackOverlayMapRGB"}});
const LookDescription willow = lookRow(76, "WillowFilter", "willowLookup",
                                       {{"willowMap"},
                                        {"borderTexture"},
                                        {"glowField"},
                                        {"overlayMap81"},
                                        {"willowSoftLight100"},
                                        {"willowVignette"}});
const LookDescription sierra = lookRow(
    77, "SierraFilter", "sierraLookup",
    {{"sierraMap"}, {"overlayMap"}, {"sierraSmoke"}, {"softLight100"}, {"sierraVignette"}});
const LookDescription valencia =
    lookRow(79, "ValenciaFilter", "valenciaLookup", {{"valenciaMap"}, {"valenciaGradientMap"}});
const LookDescription hudson =
    lookRow(80, "HudsonFilter", "hudsonLookup", {{"hudsonMap"}, {"hudsonBackground", "pvr"}, {"overlayMap"}});
const LookDescription rise = lookRow(81, "RiseFilter", "riseLookup", {{"riseMap"}, {"blackboard"}, {"overlayMap"}});
const LookDescription mayfair = lookRow(
    82, "MayfairFilter", "mayfairLookup",
    {{"mayfairColorGradient"}, {"mayfairColorOverlay"}, {"mayfairGlowField"}, {"mayfairOverlayMap100"}});
const LookDescription look1977 = lookRow(83, "Filter1977", "kernel1977", {{"1977"}});
const LookDescription gingham = lookRow(84, "GinghamFilter", "ginghamKernel", {{"Gingham1"}, {"Gingham2"}});
const LookDescription moon = lookRow(85, "MoonFilter", "moonKernel", {{"Moon1"}, {"Moon2"}});
const LookDescription lark = lookRow(86, "LarkFilter", "larkLookup", {{"lark_map"}});
const LookDescription reyes = lookRow(87, "ReyesFilter", "reyesKernel", {{"reyes_map"}});
const LookDescription juna = lookRow(88, "JunaFilter", "junaKernel", {{"juno_map"}});
const LookDescription slumber = lookRow(89, "SlumberFilter", "slumberKernel", {{"slumber_map"}});
const LookDescription crema = lookRow(90, "CremaFilter", "cremaKernel", {{"crema_map"}});
const LookDescription ludwig = lookRow(91, "LudwigFilter", "lugwidKernel", {{"ludwig_map"}});
const LookDescription aden = lookRow(92, "AdenFilter", "adenLookup", {{"aden_map"}});
const LookDescription perpetua =
    lookRow(93, "PerpetuaFilter", "perpetuaLookup", {{"perpetua_map"}, {"perpetua_overlay"}});
const LookDescription amaro =
    lookRow(94, "AmaroFilter", "amaroLookup", {{"blackboard"}, {"amaroMap"}, {"overlayMap"}});

// Strength 0 by default: the kernel's plain monochrome (see "kernelbw");
// towards 1 a red taking filter, towards -1 a blue one.
const LookDescription blackAndWhite{
    .filter = {.className = "BWFilter",
               .kernel = "kernelbw",
               .intensity = 0.0f,
               .intensityRange = {-1.0f, 1.0f, 0.01f}},
};

const LookDescription clarendon{
    .filter = {.className = "ClarendonFilter", .kernel = {}, .intensityRange = lookStrength, .images = {{"Glacial2"}}}};
const LookDescription rgbaErosion{
    .filter =
        {
            .className = "RGBAErosionFilter",
            .kernel = {},
            .intensityRange = lookStrength,
            .images = {{"willowMap"},
                       {"borderTexture"},
                       {"glowField"},
                       {"overlayMap81"},
                       {"willowSoftLight100"},
                       {"willowVignette"}},
            .texturePath = false,
        },
};

const std::vector<const LookDescription*>& all() {
    static const std::vector<const LookDescription*> rows{
        &charmes, &ashby,     &helena, &brooklyn, &dogpatch, &skyline, &ginza,   &maven,         &vesper,
        &stinson, &kelvin,    &walden, &toaster,  &sutro,    &nashville, &hefe,  &inkwell,       &brannan,
        &earlybird, &loFi,    &willow, &sierra,   &xpro2,    &valencia, &hudson, &rise,          &mayfair,
        &look1977, &gingham,  &moon,   &lark,     &reyes,    &juna,    &slumber, &crema,         &ludwig,
        &aden,     &perpetua, &amaro,  &blackAndWhite, &clarendon, &rgbaErosion};
    return rows;
}

}  // namespace quorin::named_looks
