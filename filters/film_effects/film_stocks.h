// The film-stock emulations: one class per stock, each its row of
// film_stock_table.cpp (see Xpro2Filter in filters/looks for how a look is
// made). Two stocks carry a base tone; LomochromePurple turns its strength
// into a hue angle at every render.
#pragma once

#include "filters/film_effects/film_stock_table.h"
#include "filters/looks/look_filter.h"

namespace quorin {

// A look with a base tone `color`, bound at buffer 1 after `intensity`.
template <const LookDescription& Row>
class TintedLook final : public LookFilter {
public:
    TintedLook() : LookFilter(Row) {}
    static const LookDescription& row() { return Row; }

    Parameter<QuorinMetalColor> color = parameter<QuorinMetalColor>("color");
};

using KodakPortra400 = TintedLook<film_stocks::kodakPortra400>;
using KodakGold200 = Look<film_stocks::kodakGold200>;
using KodakEktar100 = TintedLook<film_stocks::kodakEktar100>;
using FujifilmProvia100F = Look<film_stocks::fujifilmProvia100F>;
using KodakTriX400TX = Look<film_stocks::kodakTriX400TX>;
using LomographyColor400 = Look<film_stocks::lomographyColor400>;
using FujiPro400H = Look<film_stocks::fujiPro400H>;
using Ektachrome100 = Look<film_stocks::ektachrome100>;
using FujiVelvia50 = Look<film_stocks::fujiVelvia50>;
using IlfordSFX200 = Look<film_stocks::ilfordSFX200>;
using LomographyXPro200 = Look<film_stocks::lomographyXPro200>;
using KodakUltramax400 = Look<film_stocks::kodakUltramax400>;
using FujifilmSuperiaXTra400 = Look<film_stocks::fujifilmSuperiaXTra400>;
using KodakColorplus200 = Look<film_stocks::kodakColorplus200>;
using AgfaVistaPlus200 = Look<film_stocks::agfaVistaPlus200>;
using IlfordHP5Plus400 = Look<film_stocks::ilfordHP5Plus400>;

// Lomochrome Purple: `intensity` is a hue angle in hundreds of degrees.
// Every render that gets its frame textures (and every prepared texture
// render, also one whose output texture cannot be made) recomputes `_hue`,
// prints "_hue : " and its value, and binds it at buffer 0 in place of
// `intensity`.
class LomochromePurple final : public LookFilter {
public:
    LomochromePurple() : LookFilter(film_stocks::lomochromePurple) {}
    static const LookDescription& row() { return film_stocks::lomochromePurple; }

    gpu::TextureRef renderTexture(const gpu::TextureRef& input) override;

    // The hue angle in radians for a strength: (intensity x 100) mod 360
    // degrees, sign kept, in single precision.
    static float hueAngle(float intensity);
    float hue() const { return hue_; }

private:
    void willRender() override;

    Parameter<float> hue_ = parameter<float>("_hue");
    bool hueWritten_ = false;
};

}  // namespace quorin
