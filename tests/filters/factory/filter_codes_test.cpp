// The effects the filter codes name, as the camera's and the editor's
// renderer lists hold them.
#include <gtest/gtest.h>

#include <set>

#include "filters/factory/filter_factory.h"

namespace {

using namespace quorin;

TEST(EffectCodes, EachCodeMakesANewRendererOfItsClass) {
    struct Code {
        // Two codes may share a class, as 40 and 95 do, so a description alone does not identify a
        // code.
        int code;
        const char* description;
    } codes[] = {
        {40, "ToonFilter (Metal)"},           {55, "BeautyFilter (Metal)"},
        {95, "ToonFilter (Metal)"},           {96, "PixellateFilter (Metal)"},
        {97, "MonochromeFilter (Metal)"},     {98, "PosterizeFilter (Metal)"},
        {99, "SketchFilter (Metal)"},         {100, "ZoomBlurFilter (Metal)"},
        {101, "MotionBlurFilter (Metal)"},    {102, "ColorInversionFilter (Metal)"},
        {103, "SharpenFilter (Metal)"},       {104, "SwirlFilter (Metal)"},
        {105, "SobelEdgeDetectionFilter (Metal)"}, {106, "GaussianBlurFilter (Metal)"},
        {107, "BoxBlurFilter (Metal)"},       {108, "PolarPixellateFilter (Metal)"},
        {109, "PolkaDotFilter (Metal)"},      {110, "HalftoneFilter (Metal)"},
        {111, "CrosshatchFilter (Metal)"},    {112, "ChromaKeyBlendFilter (Metal)"},
    };
    for (const auto& c : codes) {
        // Each code is made twice to show that the factory builds a new object per call; a shared
        // one would let two users overwrite each other's parameters.
        auto first = makeFilterRenderer(c.code), second = makeFilterRenderer(c.code);
        ASSERT_TRUE(first && second) << c.code;
        EXPECT_EQ(first->description(), c.description) << c.code;
        EXPECT_NE(first.get(), second.get());
        // The factory does not prepare what it makes. The caller does that once the frame format
        // is known.
        EXPECT_FALSE(first->isPrepared());
    }
    // 112 is the highest code, and the one after it gives null.
    EXPECT_FALSE(makeFilterRenderer(113));
}

TEST(EffectCodes, TheListsHoldEachCodeAtIndexCodeMinusTwo) {
    std::set<int> seen;
    // insert reports false in second when the code is already in the set, which is how a duplicate
    // entry is caught.
    for (const auto& entry : filterCatalogue()) EXPECT_TRUE(seen.insert(entry.code).second) << entry.code << " twice";
    // Every code in the range must have an entry, so the lists built from it have no gaps.
    for (int code = firstFilterCode; code <= cameraLastFilterCode; ++code) EXPECT_TRUE(seen.count(code)) << code;

    auto camera = makeFilterRenderers(cameraLastFilterCode);
    auto editor = makeFilterRenderers(editorLastFilterCode);
    // Codes 2 to 112 make 111 entries and the editor's 2 to 111 make 110. These are assertions
    // because the fixed indices below would otherwise read past the end.
    ASSERT_EQ(camera.size(), 111u);
    ASSERT_EQ(editor.size(), 110u);
    EXPECT_EQ(camera[93]->description(), "ToonFilter (Metal)");
    EXPECT_EQ(camera[38]->description(), "ToonFilter (Metal)");
    EXPECT_NE(camera[38], camera[93]);  // codes 40 and 95: two instances
    EXPECT_EQ(camera[53]->description(), "BeautyFilter (Metal)");
    // Index 104 is code 106 and index 105 is code 107; a list shifted by one would swap in a
    // neighbour.
    EXPECT_EQ(camera[104]->description(), "GaussianBlurFilter (Metal)");
    EXPECT_EQ(camera[105]->description(), "BoxBlurFilter (Metal)");
    EXPECT_EQ(editor[109]->description(), "CrosshatchFilter (Metal)");
    // Code 112 sits at the end of the camera's list only; the editor's stops at 111.
    EXPECT_EQ(camera[110]->description(), "ChromaKeyBlendFilter (Metal)");
}

}  // namespace
