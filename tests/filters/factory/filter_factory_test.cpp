// The factory from filter code to renderer, the renderer lists built from
// it, and the resources every coded look names: kernels and images.
#include <gtest/gtest.h>

#include <set>

#include "filters/film_effects/dilation_filter.h"
#include "filters/film_effects/film_stock_table.h"
#include "filters/looks/named_colour_look_table.h"
#include "filters/titles/film_title_table.h"
#include "filters/factory/filter_factory.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/gpu/device.h"
#include "platform/gpu/texture_loader.h"

namespace {

using namespace quorin;

std::vector<const LookDescription*> allRows() {
    std::vector<const LookDescription*> rows;
    // The tables hold pointers to rows, which are copied as they are, so the rows must outlive the
    // result. All tables must have the same type for this loop to compile. A new look table has to
    // be added here, or its kernels and images go unchecked.
    for (const auto* table : {&film_stocks::all(), &film_titles::all(), &named_looks::all()})
        rows.insert(rows.end(), table->begin(), table->end());
    // The two dilation rows belong to none of the tables and are added by hand.
    rows.push_back(&film_effects_rows::dilation);
    rows.push_back(&film_effects_rows::dilationSinglePass);
    return rows;
}

TEST(FilterFactory, EveryCodeOfTheLooksMakesANewRendererOfItsClass) {
    foundation::ConsoleCapture quiet;
    std::set<int> looks;
    for (const auto& entry : lookCatalogue()) {  // the effects' codes have tests of their own
        looks.insert(entry.code);
        auto first = makeFilterRenderer(entry.code), second = makeFilterRenderer(entry.code);
        ASSERT_TRUE(first && second) << entry.code;
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(first->description(), std::string(entry.className) + " (Metal)");
        // The pointer is borrowed from first, and is null if the class is not a LookFilter, hence
        // the assertion before filterCode is read.
        auto* look = dynamic_cast<LookFilter*>(first.get());
        ASSERT_TRUE(look) << entry.className;
        // Several looks may share a class, so the object must carry the code it was made for.
        EXPECT_EQ(look->filterCode(), entry.code) << entry.className;
    }
    std::set<int> expected;
    // That is 93 codes less two, 91 in all. Comparing whole sets catches a missing look as well as
    // an extra one.
    for (int code = 2; code <= 94; ++code)
        if (code != 40 && code != 55) expected.insert(code);  // the toon and beauty effects
    EXPECT_EQ(looks, expected);
    // Codes below 2 and above 112 give null.
    for (int code : {-1, 0, 1, 113, 1000}) EXPECT_FALSE(makeFilterRenderer(code)) << code;
}

TEST(FilterFactory, TheCatalogueIsInCodeOrderWithEachCodeOnce) {
    const auto& entries = filterCatalogue();
    // Strictly less between neighbours proves both claims at once: a repeated code would sit next
    // to its equal or break the order.
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].code, entries[i].code);
}

TEST(FilterFactory, RendererListsHoldTheRendererOfCodeCAtIndexCMinus2) {
    foundation::ConsoleCapture quiet;
    auto camera = makeFilterRenderers(cameraLastFilterCode);
    auto editor = makeFilterRenderers(editorLastFilterCode);
    // The loop below indexes both lists up to 111 - 2 = 109, so their sizes have to be right
    // first.
    ASSERT_EQ(camera.size(), 111u);
    ASSERT_EQ(editor.size(), 110u);
    // The loop ends at the editor's last code because it reads both lists; the camera's extra
    // entry, code 112, is outside it.
    for (int code = firstFilterCode; code <= editorLastFilterCode; ++code) {
        auto index = static_cast<std::size_t>(code - 2);
        auto expected = makeFilterRenderer(code);
        // If the factory has no renderer for a code, its place in the list must hold null. Leaving
        // the entry out would shift every later code away from index code - 2.
        ASSERT_EQ(bool(camera[index]), bool(expected)) << code;
        if (!expected) continue;
        EXPECT_EQ(camera[index]->description(), expected->description());
        EXPECT_EQ(editor[index]->description(), expected->description());
        EXPECT_NE(camera[index], editor[index]);  // instances of their own
    }
}

TEST(LookResources, EveryKernelALookNamesIsInTheDefaultLibrary) {
    auto library = gpu::Device::systemDefault()->newDefaultLibrary();
    ASSERT_TRUE(library);
    for (const auto* row : allRows()) {
        if (row->filter.kernel.empty()) continue;  // the two uncoded looks name none
        // Kernels are looked up by name at run time, so a misspelled one would compile and show up
        // only here or when the look is used.
        EXPECT_TRUE(library->newFunction(row->filter.kernel)) << row->filter.kernel;
    }
}

TEST(LookResources, EveryImageALookNamesLoadsUnderItsExtensionOnly) {
    gpu::TextureLoader loader(gpu::Device::systemDefault());
    std::set<std::string> seen;  // one file per name, shared by the looks that name it
    for (const auto* row : allRows())
        for (const auto& image : row->filter.images) {
            std::string name(image.name), extension(image.extension);
            // The key includes the extension, so one name listed as both pvr and png is tried
            // twice, and then fails the check on the other extension.
            if (!seen.insert(name + "." + extension).second) continue;
            auto path = foundation::Bundle::main().pathForResource(name, extension);
            ASSERT_TRUE(path) << name << "." << extension;
            auto data = foundation::readFile(*path);
            ASSERT_TRUE(data) << name;
            auto texture = loader.newTexture(*data);
            ASSERT_TRUE(texture) << name << ": " << texture.error();
            // A placeholder of one pixel would decode too, so the width is checked as well.
            EXPECT_GT((*texture)->width(), 1) << name;
            // Looked up under the other extension, the image is not found.
            EXPECT_FALSE(foundation::Bundle::main().pathForResource(name, extension == "pvr" ? "png" : "pvr")) << name;
            if (extension == "pvr") {
                // The content must match the extension: a PNG renamed to .pvr would fail here even
                // if the loader could decode it.
                EXPECT_EQ(std::string(data->begin(), data->begin() + 3), "PVR") << name;
            }
        }
}

}  // namespace
