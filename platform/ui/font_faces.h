// Font faces: how the face names screens ask for ("System",
// "HelveticaNeue", "HelveticaNeue-CondensedBold", "Courier-Bold", ...) map
// onto the families installed with the program (Noto Sans, DejaVu Sans and
// its condensed cut, Noto Serif, DejaVu Sans Mono; Arabic and CJK text falls
// back to Noto Sans Arabic and Noto Sans CJK through fontconfig).
//
// A face name is a family, optionally followed by "-" and a style made of
// weight, width and slant words ("CondensedBold", "LightItalic"); a weight
// word in the style wins over the font's own weight.
#pragma once

#include <string>

#include "platform/ui/text.h"

namespace ui {

struct FontFace {
    std::string families;  // a fontconfig family list, most wanted first
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    bool condensed = false;

    friend bool operator==(const FontFace&, const FontFace&) = default;
};

FontFace resolveFontFace(const Font& font);

}  // namespace ui
