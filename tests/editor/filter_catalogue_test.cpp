/*
 * Checks the filter catalogue at three levels: single entries looked up by code, the lists built
 * for the camera and the editor, and the picture and renderer an entry leads to. Codes run from 2
 * to 112 without a gap: 2 to 18 are analog, 19 to 54 dovizaza, and the rest effects, which the
 * camera keeps in one list while the editor splits them at 95 and leaves out 112. The helpers
 * reduce a list to its codes, so one comparison covers membership, order and repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "editor/filter_catalogue.h"
#include "filters/factory/filter_factory.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/image.h"

namespace {

using quorin::FilterEntry;
using quorin::FilterType;

// Each entry must hold an integer FilterCode, because the optional is dereferenced unchecked.
std::vector<std::int64_t> codes(const std::vector<FilterEntry>& list) {
    std::vector<std::int64_t> out;
    for (const auto& e : list) out.push_back(*e.integer("FilterCode"));
    return out;
}

// Both ends are included: range(2, 18) gives 17 codes.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> out;
    for (auto c = first; c <= last; ++c) out.push_back(c);
    return out;
}

TEST(FilterCatalogue, EntriesAreReadByTheirKeysAndTypes) {
    auto entry = quorin::filterEntry(32);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->integer("FilterCode"), 32);
    EXPECT_EQ(entry->text("name"), "L\u00e9on");
    EXPECT_EQ(entry->text("imageName"), "Leon");
    // A key of the other type, or one the entry has not, gives none.
    EXPECT_EQ(entry->text("FilterCode"), std::nullopt);
    EXPECT_EQ(entry->integer("name"), std::nullopt);
    EXPECT_EQ(entry->integer("imageName"), std::nullopt);
    // Keys are case-sensitive, so a small f finds nothing.
    EXPECT_EQ(entry->text("filterCode"), std::nullopt);
    EXPECT_EQ(entry->integer(""), std::nullopt);

    // 1 and 113 lie one step past either end of the codes in use.
    EXPECT_FALSE(quorin::filterEntry(1));
    EXPECT_FALSE(quorin::filterEntry(113));
    EXPECT_FALSE(quorin::filterEntry(-1));
}

TEST(FilterCatalogue, CameraListsHoldEveryCodeOnceInOrder) {
    const auto lists = quorin::makeCameraFilterLists();
    // The sizes follow from the code ranges: 112 - 55 + 1 = 58, 18 - 2 + 1 = 17 and 54 - 19 + 1 =
    // 36.
    EXPECT_EQ(lists.filterListArray.size(), 58u);
    EXPECT_EQ(lists.analogfilterListArray.size(), 17u);
    EXPECT_EQ(lists.dovizazafilterListArray.size(), 36u);
    EXPECT_EQ(codes(lists.list(FilterType::fxfilter)), range(55, 112));
    EXPECT_EQ(codes(lists.list(FilterType::analog)), range(2, 18));
    EXPECT_EQ(codes(lists.list(FilterType::dovizaza)), range(19, 54));
    EXPECT_TRUE(lists.list(FilterType::filters).empty());
    EXPECT_EQ(lists.filterListArray.back().name(), "ChromaKeyBlendFilter");
}

TEST(FilterCatalogue, EditorListsHoldCodesTwoToOneHundredElevenOnce) {
    const auto lists = quorin::makeEditorFilterLists();
    EXPECT_EQ(codes(lists.list(FilterType::filters)), range(55, 94));
    EXPECT_EQ(codes(lists.list(FilterType::fxfilter)), range(95, 111));
    EXPECT_EQ(codes(lists.list(FilterType::analog)), range(2, 18));
    EXPECT_EQ(codes(lists.list(FilterType::dovizaza)), range(19, 54));
    std::multiset<std::int64_t> all;
    for (auto kind : {FilterType::dovizaza, FilterType::fxfilter, FilterType::analog, FilterType::filters})
        for (auto c : codes(lists.list(kind))) all.insert(c);
    // 40 + 17 + 17 + 36 = 110. The multiset keeps repeats and the set drops them, so equal sizes
    // mean no code stands twice.
    EXPECT_EQ(all.size(), 110u);
    EXPECT_EQ(std::set<std::int64_t>(all.begin(), all.end()).size(), 110u);
    EXPECT_EQ(all.count(112), 0u);
}

TEST(FilterCatalogue, BothPickersHoldIdenticalEntriesForSharedCodes) {
    const auto camera = quorin::makeCameraFilterLists();
    const auto editor = quorin::makeEditorFilterLists();
    std::vector<FilterEntry> cameraAll, editorAll;
    for (auto kind : {FilterType::analog, FilterType::dovizaza, FilterType::fxfilter})
        for (const auto& e : camera.list(kind)) cameraAll.push_back(e);
    // The order of kinds matters, since the vectors are compared element by element: filters (55
    // to 94) must come before fxfilter (95 to 111) to line up with the camera's single run from
    // 55.
    for (auto kind : {FilterType::analog, FilterType::dovizaza, FilterType::filters, FilterType::fxfilter})
        for (const auto& e : editor.list(kind)) editorAll.push_back(e);
    // fxfilter was appended last, so code 112 is at the back.
    cameraAll.pop_back();  // the chroma key, the camera's own
    EXPECT_EQ(cameraAll, editorAll);
}

TEST(FilterCatalogue, NamesAndImageNamesStandCharacterForCharacter) {
    struct Case {
        int code;
        const char* name;
        const char* imageName;
    };
    const Case cases[] = {
        {2, "Kodak Portra 400", "KodakPortra400"},
        {15, "Fujifilm Superia X-Tra 400", "FujifilmSuperiaXTra400"},
        {19, "Star Wars: A New Hope", "starwars"},
        {20, "Moonlight", "moonlight"},
        {21, "12 Angry Men", "angryman12"},
        {22, "Eskiya", "eskiya"},
        {23, "The Godfather", "godfather"},
        {24, "The Lord of the Rings", "lordoftherings"},
        {32, "L\u00e9on", "Leon"},
        {40, "Toy Story", "ToyStory"},
        {41, "2001: A Space Odyssey", "2001ASpaceOdyssey"},
        {46, "Pan's Labyrinth", "PansLabyrinth"},
        {54, "Tron", "Tron"},
        {55, "Beauty", ""},
        {83, "1977", ""},
        {94, "Amaro", ""},
        {95, "Toon", ""},
        {105, "SobelEdge", ""},
        {111, "Crosshatch", ""},
        {112, "ChromaKeyBlendFilter", ""},
    };
    for (const auto& c : cases) {
        auto entry = quorin::filterEntry(c.code);
        ASSERT_TRUE(entry) << c.code;
        EXPECT_EQ(entry->name(), c.name) << c.code;
        EXPECT_EQ(entry->imageName(), c.imageName) << c.code;
    }
    // Exactly the film stocks and titles carry a picture; six of them lower case.
    int withImage = 0, lowerCase = 0;
    for (int code = 2; code <= 112; ++code) {
        const std::string image = quorin::filterEntry(code)->imageName();
        EXPECT_EQ(!image.empty(), code <= 54) << code;
        if (!image.empty()) ++withImage;
        // islower needs a value that fits an unsigned char, hence the cast. A leading digit, as in
        // 2001ASpaceOdyssey, does not count as lower case.
        if (!image.empty() && std::islower(static_cast<unsigned char>(image[0]))) ++lowerCase;
    }
    EXPECT_EQ(withImage, 53);
    // These are codes 19 to 24 in the table above, from starwars to lordoftherings.
    EXPECT_EQ(lowerCase, 6);
}

TEST(FilterCatalogue, EveryImageNameLoads) {
    for (int code = 2; code <= 54; ++code) {
        const std::string name = quorin::filterEntry(code)->imageName();
        EXPECT_TRUE(foundation::Bundle::main().pathForResource(name, "svg")) << name;
        auto image = ui::Image::named(name);
        // A missing picture ends the test here, before the pointer is dereferenced, whereas a
        // missing file above lets the loop go on.
        ASSERT_TRUE(image) << name;
        EXPECT_GT(image->size().width, 0) << name;
    }
}

TEST(FilterCatalogue, EveryEditorCodeMakesARenderer) {
    const auto lists = quorin::makeEditorFilterLists();
    // The walk covers the editor's four lists, so the camera's 112 is not tried here.
    for (auto kind : {FilterType::dovizaza, FilterType::fxfilter, FilterType::analog, FilterType::filters})
        for (const auto& e : lists.list(kind))
            EXPECT_TRUE(quorin::makeFilterRenderer(static_cast<int>(e.code()))) << e.code() << " " << e.name();
}

}  // namespace
