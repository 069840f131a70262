/*
 * Maps filter codes to names through one constant table and cuts it into the lists shown by the
 * camera and the editor. A code becomes a row index by subtracting the first code, so the order of
 * the rows is the numbering. The list builders fetch their entries through filterEntry, which
 * copies the names out of the table, and list() hands out references into the built struct.
 */
#include "app/core/filter_catalogue.h"

#include <array>

namespace quorin {

namespace {

struct Row {
    std::string_view name;
    std::string_view imageName;
};

// Codes 2 to 112 in order: film stocks, film titles, named looks (the
// beauty filter first), effects, the chroma key. Names are shown as they
// stand in every language and some panels recognise filters by them.
constexpr std::array<Row, 111> rows{{
    {"Kodak Portra 400", "KodakPortra400"},
    {"Kodak Gold 200", "KodakGold200"},
    {"Kodak Ektar 100", "KodakEktar100"},
    {"Fujifilm Provia 100F", "FujifilmProvia100F"},
    {"Kodak Tri-X 400TX", "KodakTriX400TX"},
    {"Lomography Color 400", "LomographyColor400"},
    {"Fuji Pro 400H", "FujiPro400H"},
    {"Lomochrome Purple", "LomochromePurple"},
    {"Ektachrome 100", "Ektachrome100"},
    {"Fuji Velvia 50", "FujiVelvia50"},
    {"Ilford SFX 200", "IlfordSFX200"},
    {"Lomography XPro 200", "LomographyXPro200"},
    {"Kodak Ultramax 400", "KodakUltramax400"},
    {"Fujifilm Superia X-Tra 400", "FujifilmSuperiaXTra400"},
    {"Kodak Colorplus 200", "KodakColorplus200"},
    {"Agfa Vista Plus 200", "AgfaVistaPlus200"},
    {"Ilford HP5 Plus 400", "IlfordHP5Plus400"},
    {"Star Wars: A New Hope", "starwars"},
    {"Moonlight", "moonlight"},
    {"12 Angry Men", "angryman12"},
    {"Eskiya", "eskiya"},
    {"The Godfather", "godfather"},
    {"The Lord of the Rings", "lordoftherings"},
    {"Pulp Fiction", "PulpFiction"},
    {"The Good, the Bad and the Ugly", "TheGoodtheBadandtheUgly"},
    {"The Matrix", "TheMatrix"},
    {"Seven Samurai", "SevenSamurai"},
    {"The Green Mile", "TheGreenMile"},
    {"Hababam Sinifi", "HababamSinifi"},
    {"Interstellar", "Interstellar"},
    {"L\u00e9on", "Leon"},
    {"The Usual Suspects", "TheUsualSuspects"},
    {"Back to the Future", "BacktotheFuture"},
    {"The Terminator", "TheTerminator"},
    {"Casablanca", "Casablanca"},
    {"Alien", "Alien"},
    {"Raiders of the Lost Ark", "RaidersoftheLostArk"},
    {"Braveheart", "Braveheart"},
    {"Toy Story", "ToyStory"},
    {"2001: A Space Odyssey", "2001ASpaceOdyssey"},
    {"Eternal Sunshine of the Spotless Mind", "EternalSunshineoftheSpotlessMind"},
    {"A Clockwork Orange", "AClockworkOrange"},
    {"Metropolis 1927", "Metropolis1927"},
    {"Sen Aydinlatirsin Geceyi", "SenAydinlatirsinGeceyi"},
    {"Pan's Labyrinth", "PansLabyrinth"},
    {"V for Vendetta", "VforVendetta"},
    {"Jurassic Park", "JurassicPark"},
    {"Blade Runner", "BladeRunner"},
    {"The Truman Show", "TheTrumanShow"},
    {"Kill Bill", "KillBill"},
    {"The Big Lebowski", "TheBigLebowski"},
    {"The Grand Budapest Hotel", "TheGrandBudapestHotel"},
    {"Tron", "Tron"},
    {"Beauty", ""}, {"Charmes", ""}, {"Ashby", ""}, {"Helena", ""}, {"Brooklyn", ""}, {"Dogpatch", ""},
    {"Skyline", ""}, {"Ginza", ""}, {"Maven", ""}, {"Vesper", ""}, {"Stinson", ""}, {"Kelvin", ""},
    {"Walden", ""}, {"Toaster", ""}, {"Sutro", ""}, {"Nashville", ""}, {"Hefe", ""}, {"Inkwell", ""},
    {"Brannan", ""}, {"Earlybird", ""}, {"LoFi", ""}, {"Willow", ""}, {"Sierra", ""}, {"Xpro2", ""},
    {"Valencia", ""}, {"Hudson", ""}, {"Rise", ""}, {"Mayfair", ""}, {"1977", ""}, {"Gingham", ""},
    {"Moon", ""}, {"Lark", ""}, {"Reyes", ""}, {"Juno", ""}, {"Slumber", ""}, {"Crema", ""},
    {"Ludwig", ""}, {"Aden", ""}, {"Perpetua", ""}, {"Amaro", ""},
    {"Toon", ""}, {"Pixellate", ""}, {"Monochrome", ""}, {"Posterize", ""}, {"Sketch", ""}, {"ZoomBlur", ""},
    {"MotionBlur", ""}, {"ColorInversion", ""}, {"Sharpen", ""}, {"Swirl", ""}, {"SobelEdge", ""},
    {"GaussianBlur", ""}, {"BoxBlur", ""}, {"PolarPixellate", ""}, {"PolkaDot", ""}, {"Halftone", ""},
    {"Crosshatch", ""},
    {"ChromaKeyBlendFilter", ""},
}};
// 112 - 2 + 1 gives 111, so moving a code bound without resizing the table stops the build. The
// check sees the declared length, not the rows written: leaving one out would shift the codes
// after it.
static_assert(rows.size() == cameraLastFilterCode - firstFilterCode + 1);

// First codes of the groups.
constexpr int firstFilmTitle = 19, firstNamedLook = 55, firstEffect = 95;

// Copies the entries from first to last, both included. The bounds must lie within 2 to 112,
// because the optional is dereferenced without a test.
std::vector<FilterEntry> entries(int first, int last) {
    std::vector<FilterEntry> out;
    out.reserve(static_cast<std::size_t>(last - first + 1));
    for (int code = first; code <= last; ++code) out.push_back(*filterEntry(code));
    return out;
}

// list() returns a reference, so its empty answer has to be an object that outlives the call.
const std::vector<FilterEntry> noEntries;

}  // namespace

// An entry made by empty() gives none even for FilterCode, although code() returns 0 for it.
std::optional<std::int64_t> FilterEntry::integer(std::string_view key) const {
    if (!hasKeys_) return std::nullopt;
    if (key == "FilterCode") return code_;
    return std::nullopt;
}

// For a filter without an image, such as Beauty, imageName gives an empty text rather than none;
// none means the key is not held.
std::optional<std::string> FilterEntry::text(std::string_view key) const {
    if (!hasKeys_) return std::nullopt;
    if (key == "name") return name_;
    if (key == "imageName") return imageName_;
    return std::nullopt;
}

// The range test precedes the subtraction and the cast, so a negative or very large code cannot
// become an index. Code 19 reads row 17, Star Wars: A New Hope; 1 and 113 give none.
std::optional<FilterEntry> filterEntry(std::int64_t code) {
    if (code < firstFilterCode || code > cameraLastFilterCode) return std::nullopt;
    const Row& row = rows[static_cast<std::size_t>(code - firstFilterCode)];
    return FilterEntry(code, std::string(row.name), std::string(row.imageName));
}

// Splits the 111 codes without gaps or overlap: 17 film stocks, 36 film titles and 58 others.
// Ending a run one before the next group's first code keeps them adjoining when a bound moves.
CameraFilterLists makeCameraFilterLists() {
    CameraFilterLists lists;
    lists.filterListArray = entries(firstNamedLook, cameraLastFilterCode);
    lists.analogfilterListArray = entries(firstFilterCode, firstFilmTitle - 1);
    lists.dovizazafilterListArray = entries(firstFilmTitle, firstNamedLook - 1);
    return lists;
}

// fxfilter gives looks, effects and the chroma key together. The reference points into this
// object, so it must not be used after the lists are destroyed.
const std::vector<FilterEntry>& CameraFilterLists::list(FilterType kind) const {
    switch (kind) {
        case FilterType::dovizaza: return dovizazafilterListArray;
        case FilterType::fxfilter: return filterListArray;
        case FilterType::analog: return analogfilterListArray;
        case FilterType::filters: return noEntries;
    }
    return noEntries;
}

// Looks and effects are separate here, 40 and 17 entries. The last run stops at 111, so the chroma
// key, code 112, is in none of these lists.
EditorFilterLists makeEditorFilterLists() {
    EditorFilterLists lists;
    lists.filterListArray = entries(firstNamedLook, firstEffect - 1);
    lists.fxListArray = entries(firstEffect, editorLastFilterCode);
    lists.analogfilterListArray = entries(firstFilterCode, firstFilmTitle - 1);
    lists.dovizazafilterListArray = entries(firstFilmTitle, firstNamedLook - 1);
    return lists;
}

// A kind can select differently from the camera's list(): fxfilter gives the effects alone, and
// filters gives the named looks instead of an empty list.
const std::vector<FilterEntry>& EditorFilterLists::list(FilterType kind) const {
    switch (kind) {
        case FilterType::dovizaza: return dovizazafilterListArray;
        case FilterType::fxfilter: return fxListArray;
        case FilterType::analog: return analogfilterListArray;
        case FilterType::filters: return filterListArray;
    }
    return noEntries;
}

}  // namespace quorin
