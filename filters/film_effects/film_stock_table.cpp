/*
 * Defines the data rows the film-stock classes are constructed from: code, class name, kernel,
 * images and, where a stock needs them, its own parameters and buffer bindings. Plain stocks come
 * from `lookRow`, those with a base tone from `tintedRow`, and the rows that fit neither helper
 * are written out in full. The classes refer to their rows instead of holding the data themselves,
 * so the rows are namespace-scope objects that last as long as the program. `all` gathers their
 * addresses for code that walks the whole table.
 */
#include "filters/film_effects/film_stock_table.h"

namespace quorin::film_stocks {

namespace {

// The stock's base tone, bound whole (16 bytes) after `intensity`.
constexpr QuorinMetalColor baseTone{0.7f, 0.6f, 0.5f, 1.0f};

// Starts from an ordinary look row and replaces its parameter and buffer lists. The name "color"
// has to be the same in both lists and in the `TintedLook` member that looks it up.
LookDescription tintedRow(int code, std::string_view className, std::string_view kernel,
                          std::vector<BundleImage> images) {
    LookDescription row = lookRow(code, className, kernel, std::move(images));
    row.filter.parameters = {{"color", baseTone}};
    // The place in this list is the buffer index: `intensity` goes to 0 and `color` to 1.
    row.filter.buffers = {"intensity", "color"};
    return row;
}

}  // namespace

const LookDescription kodakPortra400 =
    tintedRow(2, "KodakPortra400", "kodakPortra400", {{"classy_look_levels2"}, {"classy_look_tonemap1"}});
// Its encoder label is a text of its own, not the class name; the
// description still follows the class name.
const LookDescription kodakGold200{
    .code = 3,
    .filter = {.className = "KodakGold200",
               .kernel = "kodakGold200",
               .intensityRange = lookStrength,
               .images = {{"reyes_map"}},
               .encoderLabel = "Gold 200 film pass"},
};
const LookDescription kodakEktar100 = tintedRow(4, "KodakEktar100", "kodakEktar100", {{"vogue_map"}});
// Only the second image sets the second field, to "pvr"; the other two leave it at its default.
const LookDescription fujifilmProvia100F = lookRow(5, "FujifilmProvia100F", "fujifilmProvia100F",
                                                   {{"hudsonMap"}, {"hudsonBackground", "pvr"}, {"overlayMap"}});
const LookDescription kodakTriX400TX = lookRow(6, "KodakTriX400TX", "kodakTriX400TX", {{"inkwellMap"}});
const LookDescription lomographyColor400 =
    lookRow(7, "LomographyColor400", "lomographyColor400",
            {{"earlybirdMap"}, {"earlybirdBlowout"}, {"earlyBirdCurves"}, {"earlybirdOverlayMap"}, {"plusDarker"}});
const LookDescription fujiPro400H = lookRow(8, "FujiPro400H", "fujiPro400H", {{"nashvilleMap"}});
// The hue angle, derived from `intensity` at every render, goes to buffer 0
// in place of `intensity` (LomochromePurple).
const LookDescription lomochromePurple{
    .code = 9,
    .filter = {.className = "LomochromePurple",
               .kernel = "lomochromePurple",
               .intensityRange = lookStrength,
               .parameters = {{"_hue", 1.0f, {-6.3f, 6.3f, 0.01f}}},
               .buffers = {"_hue"}},
};
const LookDescription ektachrome100 = lookRow(10, "Ektachrome100", "ektachrome100",
                                              {{"sutroCurves"},
                                               {"sutroEdgeBurn", "pvr"},
                                               {"softLight"},
                                               {"sutroMetal", "pvr"},
                                               {"blackOverlayMapRGB"}});
const LookDescription fujiVelvia50 = lookRow(11, "FujiVelvia50", "fujiVelvia50", {{"epic_1"}, {"epic_2"}});
const LookDescription ilfordSFX200 = lookRow(12, "IlfordSFX200", "ilfordSFX200", {{"Moon1"}, {"Moon2"}});
// Uses the same image as code 8, `nashvilleMap`, with a kernel of its own.
const LookDescription lomographyXPro200 = lookRow(13, "LomographyXPro200", "lomographyXPro200", {{"nashvilleMap"}});
const LookDescription kodakUltramax400 = lookRow(14, "KodakUltramax400", "kodakUltramax400", {{"juno_map"}});
const LookDescription fujifilmSuperiaXTra400 =
    lookRow(15, "FujifilmSuperiaXTra400", "fujifilmSuperiaXTra400", {{"vignetteMap"}, {"waldenMap"}});
const LookDescription kodakColorplus200 = lookRow(
    16, "KodakColorplus200", "kodakColorplus200",
    {{"hefeMap"}, {"edgeBurn", "pvr"}, {"hefeGradientMap"}, {"hefeMetal", "pvr"}, {"hefeSoftLight"}});
const LookDescription agfaVistaPlus200 = lookRow(
    17, "AgfaVistaPlus200", "agfaVistaPlus200",
    {{"sierraMap"}, {"overlayMap"}, {"sierraSmoke"}, {"softLight100"}, {"sierraVignette"}});
// Shares `inkwellMap` with code 6; again the kernel is separate.
const LookDescription ilfordHP5Plus400 = lookRow(18, "IlfordHP5Plus400", "ilfordHP5Plus400", {{"inkwellMap"}});

const std::vector<const LookDescription*>& all() {
    // Holds addresses only, so building the list reads no row. A new row must be entered here too,
    // or checks over the table pass it by.
    static const std::vector<const LookDescription*> rows{
        &kodakPortra400,    &kodakGold200,    &kodakEktar100,  &fujifilmProvia100F,     &kodakTriX400TX,
        &lomographyColor400, &fujiPro400H,    &lomochromePurple, &ektachrome100,        &fujiVelvia50,
        &ilfordSFX200,      &lomographyXPro200, &kodakUltramax400, &fujifilmSuperiaXTra400, &kodakColorplus200,
        &agfaVistaPlus200,  &ilfordHP5Plus400};
    return rows;
}

}  // namespace quorin::film_stocks
