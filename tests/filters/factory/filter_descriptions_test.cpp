// Every filter description of the tree is checked against its kernel's
// declared layout when the catalogue is built; a wrong row is an error with
// a message that names it, never a detached slot, a zero value or a
// fallback.
#include <gtest/gtest.h>

#include <regex>

#include "filters/core/compute_filter.h"
#include "filters/factory/filter_descriptions.h"
#include "filters/factory/filter_factory.h"

namespace {

using namespace quorin;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

TEST(FilterDescriptions, EveryRowOfEveryTableIsSound) {
    const auto& rows = allFilterDescriptions();
    // The framework's 8, 47 adjustments, 23 effects, 17 stocks, 35 titles,
    // 40 named looks with a kernel, 2 dilation passes.
    EXPECT_EQ(rows.size(), 8u + 47u + 23u + 17u + 35u + 40u + 2u);
    EXPECT_EQ(joined(filterDescriptionProblems(rows)), "");
}

// A sound row to break one way at a time: the monochrome filter's shape.
FilterDescription soundRow() {
    return {.className = "TestFilter",
            .kernel = "monochromeKernel",
            .parameters = {{"color", metal_color::white}},
            .buffers = {"color", "intensity"}};
}

TEST(FilterDescriptions, EachKindOfWrongRowFailsWithAMessageThatNamesIt) {
    ASSERT_EQ(joined(descriptionProblems(soundRow())), "");
    struct Case {
        const char* fault;
        FilterDescription row;
        const char* message;  // a part of the one problem reported
    };
    std::vector<Case> cases;
    auto add = [&](const char* fault, auto change, const char* message) {
        FilterDescription row = soundRow();
        change(row);
        cases.push_back({fault, row, message});
    };
    add("unknown name", [](auto& r) { r.buffers = {"colour", "intensity"}; },
        "TestFilter: buffer \"colour\" names no parameter");
    add("wrong type", [](auto& r) { r.parameters = {{"color", 0.5f}}; },
        "TestFilter: buffer 0 binds \"color\" as float, but kernel \"monochromeKernel\" reads float4");
    add("buffer read but unbound", [](auto& r) { r.buffers = {"color"}; },
        "TestFilter: kernel \"monochromeKernel\" reads buffer 1, which nothing binds");
    add("buffer bound but unread", [](auto& r) { r.buffers = {"color", "intensity", "threshold"}; },
        "TestFilter: buffer 2 binds \"threshold\", which kernel \"monochromeKernel\" does not read");
    add("texture read but unbound",
        [](auto& r) { r.kernel = "xpro2Lookup", r.parameters.clear(), r.buffers = {"intensity"}, r.images = {{"xproMap"}}; },
        "TestFilter: kernel \"xpro2Lookup\" reads texture 3, which nothing binds");
    add("default outside range", [](auto& r) { r.intensity = 1.5f; },
        "TestFilter: the initial value of \"intensity\" lies outside its range 0.000000 to 1.000000");
    add("a component outside range", [](auto& r) { r.parameters = {{"color", QuorinMetalColor{0, 2, 0, 1}}}; },
        "TestFilter: the initial value of \"color\" lies outside its range");
    add("empty range", [](auto& r) { r.parameters = {{"color", metal_color::white, {1.0f, 0.0f, 0.1f}}}; },
        "TestFilter: the range of \"color\" is empty or has no step");
    add("no step", [](auto& r) { r.thresholdRange = {0.0f, 1.0f, 0.0f}; },
        "TestFilter: the range of \"threshold\" is empty or has no step");
    add("declared twice", [](auto& r) { r.parameters.push_back({"color", metal_color::black}); },
        "TestFilter: parameter \"color\" is declared twice");
    add("unknown kernel", [](auto& r) { r.kernel = "monochromeKernal"; },
        "TestFilter: no kernel \"monochromeKernal\" in the default library");
    add("stale unbound texture", [](auto& r) { r.unboundTextures = {2}; },
        "TestFilter: texture 2 is listed as left unbound, but kernel \"monochromeKernel\" does not read it");
    for (const auto& c : cases) {
        auto problems = descriptionProblems(c.row);
        ASSERT_EQ(problems.size(), 1u) << c.fault << ":\n" << joined(problems);
        EXPECT_NE(problems.front().find(c.message), std::string::npos) << c.fault << ": " << problems.front();
    }
}

TEST(FilterDescriptions, ImagesAndTheClassesOwnTexturesCountAsBound) {
    FilterDescription look = soundRow();
    look.kernel = "xpro2Lookup";  // reads textures 2 and 3
    look.parameters.clear();
    look.buffers = {"intensity"};
    look.images = {{"xproMap"}};
    EXPECT_EQ(joined(descriptionProblems(look)), "TestFilter: kernel \"xpro2Lookup\" reads texture 3, which nothing binds\n");
    look.classTextures = 1;  // the class binds one of its own before the image
    EXPECT_EQ(joined(descriptionProblems(look)), "");
    look.classTextures = 0;
    look.unboundTextures = {3};  // left out on purpose
    EXPECT_EQ(joined(descriptionProblems(look)), "");
}

TEST(FilterDescriptions, AWrongTableStopsTheProgramWithEveryProblem) {
    FilterDescription typo = soundRow();
    typo.buffers = {"colour", "intensity"};
    FilterDescription outOfRange = soundRow();
    outOfRange.intensity = -1.0f;
    std::vector<const FilterDescription*> rows{&typo, &outOfRange};
    EXPECT_DEATH(requireSoundFilterDescriptions(rows),
                 "names no parameter(.|\n)*outside its range(.|\n)*2 problem\\(s\\) in the filter tables");
}

// A filter class asking for a parameter its row lacks, or with another type.
class MisnamedFilter : public ComputeFilter {
public:
    explicit MisnamedFilter(const FilterDescription& row) : ComputeFilter(row) {}
    Parameter<float> strength = parameter<float>("strength");
};
class MistypedFilter : public ComputeFilter {
public:
    explicit MistypedFilter(const FilterDescription& row) : ComputeFilter(row) {}
    Parameter<float> color = parameter<float>("color");
};

TEST(FilterDescriptions, AClassThatDoesNotMatchItsRowStopsWhenMade) {
    static const FilterDescription row = soundRow();
    EXPECT_DEATH(MisnamedFilter{row}, "TestFilter: no parameter \"strength\" in its description");
    EXPECT_DEATH(MistypedFilter{row}, "TestFilter: parameter \"color\" is declared with another type");
}

TEST(FilterDescriptions, TheEditorGetsTheBoundCommonParametersAndTheOwnOnesButDerived) {
    FilterDescription row = soundRow();
    row.intensityRange = {-2.0f, 2.0f, 0.5f};
    row.parameters.push_back({"_derived", 0.0f});
    auto adjustable = adjustableParameters(row);
    ASSERT_EQ(adjustable.size(), 2u);
    EXPECT_EQ(adjustable[0].name, "intensity");
    EXPECT_EQ(adjustable[0].range.minimum, -2.0f);
    EXPECT_EQ(adjustable[0].range.step, 0.5f);
    EXPECT_EQ(adjustable[1].name, "color");
}

TEST(FilterDescriptions, EveryCodedFilterCanBeMadeFromTheCheckedCatalogue) {
    // Building the catalogue runs the check; every coded class is then made
    // once, which checks each class's parameters against its row.
    for (const auto& entry : filterCatalogue()) EXPECT_TRUE(entry.make()) << entry.code;
}

}  // namespace
