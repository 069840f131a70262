/*
 * Turns the name and weight of a font into a fontconfig family list plus weight, slant and width.
 * The name is split at its first dash: the part before it chooses the families, the part after it
 * is searched for style words. Both parts are normalised before any comparison, so the word tables
 * hold lowercase words without spaces or underscores. A family that no table knows is asked for by
 * name, with the sans families behind it.
 */
#include "platform/ui/font_faces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace ui {

namespace {

constexpr const char* sansFamilies = "Noto Sans, DejaVu Sans";
// Only DejaVu Sans has a condensed cut among the installed sans families.
constexpr const char* condensedSansFamilies = "DejaVu Sans, Noto Sans";
constexpr const char* serifFamilies = "Noto Serif, DejaVu Serif";
constexpr const char* monoFamilies = "DejaVu Sans Mono";

// "New York" becomes "newyork". The cast matters because tolower is undefined for negative char
// values, which bytes above 127 can give.
std::string lowered(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '_') out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

enum class Kind { sans, serif, mono, other };

// Mono is tested before the other kinds, so a name such as "Noto Sans Mono" is caught by the
// search for "mono" anywhere in it. The other tables match prefixes only: "timesnewroman" is serif
// through "times".
Kind familyKind(const std::string& family) {
    static constexpr std::array<std::string_view, 12> sans = {
        "system", ".sfui", "sfui", "sfpro", ".applesystem", "helvetica", "arial", "avenir",
        "verdana", "trebuchet", "gillsans", "futura"};
    static constexpr std::array<std::string_view, 6> serif = {"times", "georgia", "newyork", "serif", "baskerville",
                                                              "palatino"};
    static constexpr std::array<std::string_view, 4> mono = {"courier", "menlo", "monaco", "sfmono"};
    // An empty name, or one that starts with a dash, ends here; as `other` it would put an empty
    // entry at the head of the family list.
    if (family.empty()) return Kind::sans;
    for (auto m : mono) {
        if (startsWith(family, m)) return Kind::mono;
    }
    if (family.find("mono") != std::string::npos) return Kind::mono;
    for (auto s : sans) {
        if (startsWith(family, s)) return Kind::sans;
    }
    for (auto s : serif) {
        if (startsWith(family, s)) return Kind::serif;
    }
    return Kind::other;
}

}  // namespace

FontFace resolveFontFace(const Font& font) {
    std::string_view name = font.name;
    std::size_t dash = name.find('-');
    std::string family = lowered(name.substr(0, dash));
    std::string style = dash == std::string_view::npos ? std::string() : lowered(name.substr(dash + 1));

    FontFace face;
    face.weight = font.weight;
    // Longer words first, so that "semibold" is not read as "bold".
    static constexpr std::pair<std::string_view, FontWeight> weights[] = {
        {"ultralight", FontWeight::ultraLight}, {"extralight", FontWeight::ultraLight}, {"semibold", FontWeight::semibold},
        {"demibold", FontWeight::semibold},     {"extrabold", FontWeight::heavy},       {"thin", FontWeight::thin},
        {"light", FontWeight::light},           {"medium", FontWeight::medium},         {"bold", FontWeight::bold},
        {"heavy", FontWeight::heavy},           {"black", FontWeight::black},           {"regular", FontWeight::regular},
        {"roman", FontWeight::regular}};
    // The first word found wins, so table order decides. "CondensedBold" gives bold; a style
    // without a weight word keeps the font's own weight.
    for (const auto& [word, weight] : weights) {
        if (style.find(word) != std::string::npos) {
            face.weight = weight;
            break;
        }
    }
    face.italic = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
    face.condensed = style.find("condensed") != std::string::npos || style.find("narrow") != std::string::npos;

    switch (familyKind(family)) {
        case Kind::sans: face.families = face.condensed ? condensedSansFamilies : sansFamilies; break;
        case Kind::serif: face.families = serifFamilies; break;
        case Kind::mono: face.families = monoFamilies; break;
        case Kind::other:
            // A family installed under the asked name is used; otherwise the sans families.
        {
            std::string asked(name.substr(0, dash));
            std::replace(asked.begin(), asked.end(), ',', ' ');  // one family, not a list
            // The family keeps its original case and spaces here, unlike the normalised copy used
            // for matching. "Lobster-Bold" yields "Lobster, Noto Sans, DejaVu Sans" with bold
            // weight.
            face.families = asked + ", " + (face.condensed ? condensedSansFamilies : sansFamilies);
            break;
        }
    }
    return face;
}

}  // namespace ui
