/*
 * Tests the JSON form of an edit by encoding models, altering the text at chosen spots and
 * decoding it again. The strict reader rejects the whole edit when one of its 24 members is
 * missing or mistyped, and names that member. A broken depth effect or a filter index outside the
 * list costs that part alone and prints a line. The crop readers are tolerant and put zeros where
 * a member cannot be read. A console capture has to exist before the decode whose lines it
 * collects.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "editor/adjustment_model.h"
#include "platform/foundation/console.h"

namespace {

using quorin::AdjustmentModelEncode;
using Json = nlohmann::json;

// A model with every persisted value distinct, a depth effect and a flip.
AdjustmentModelEncode everyValueSet() {
    AdjustmentModelEncode m = quorin::freshAdjustmentModel();
    m.cropInfos = {1.5f, -2.25f, 0.3f, 1.25f, 300, 400, 390, 700};
    // The twenty fields get 0.625, 1.125 and so on up to 10.125. These are exact in binary, and
    // since they differ, a value read into the wrong field makes the models unequal.
    float v = 0.125f;
    for (float* f : {&m.brightness, &m.exposure, &m.temperature, &m.contrast, &m.saturation, &m.sharpen, &m.fade,
                     &m.highlight, &m.shadows, &m.gamma, &m.bloom, &m.hue, &m.vibrance, &m.whiteBalance, &m.tint,
                     &m.noiceReduction, &m.haze, &m.hazeSlope, &m.vintage, &m.monochrome})
        *f = (v += 0.5f);
    m.selectedFilterId = 81;
    m.selectedFilterVal1 = 0.7f;
    m.selectedFilterVal2 = -3.1f;
    // A code other than noDepthEffect is what makes the writer add the depthEffect member.
    m.selectedDepthFilterId = 4;
    m.selectedDepthFilterVal1 = 12;
    m.selectedDepthFilterVal2 = 7;
    m.selectedDepthRulerVal = 0.9f;
    m.flipValue = 1;
    return m;
}

Json written(const AdjustmentModelEncode& m) {
    auto text = quorin::encodeAdjustmentModel(m);
    // gtest evaluates the streamed message on failure alone, so error() is not asked of a result
    // that holds text. ASSERT_TRUE cannot stand in a function that returns a value, so a failed
    // write goes on as a null Json.
    EXPECT_TRUE(text) << text.error().description();
    return text ? Json::parse(*text) : Json();
}

TEST(AdjustmentModel, RoundTripKeepsEveryMemberTheDepthEffectIncluded) {
    const auto model = everyValueSet();
    auto read = quorin::decodeAdjustmentModel(written(model).dump());
    ASSERT_TRUE(read) << read.error().description();
    EXPECT_EQ(*read, model);
}

// The depth effect is one member of its own, beside the 24: a reader that
// knows only those (an older editor) reads the rest of the edit unchanged.
TEST(AdjustmentModel, TheDepthEffectIsOneMemberThatOtherReadersPassOver) {
    const Json json = written(everyValueSet());
    // Twenty adjustments, cropInfos and the filter's index with its two values make 24; the depth
    // effect is the 25th.
    ASSERT_EQ(json.size(), 25u);
    ASSERT_TRUE(json["depthEffect"].is_object());
    EXPECT_EQ(json["depthEffect"]["code"], 4);
    // nlohmann compares 4 and 4.0 as equal, so the integer type needs a check of its own.
    EXPECT_TRUE(json["depthEffect"]["code"].is_number_integer());
    EXPECT_EQ(json["depthEffect"]["value1"], 12);
    EXPECT_EQ(json["depthEffect"]["value2"], 7);
    // Compared as a float, because 0.9f widened to double is not the double 0.9.
    EXPECT_FLOAT_EQ(json["depthEffect"]["strength"].get<float>(), 0.9f);
    EXPECT_EQ(json["depthEffect"]["flip"], 1);
    // The equal count and the lookup of each key together rule out both a lost and a surplus
    // member.
    ASSERT_EQ(json["depthEffect"].size(), quorin::depthEffectKeys.size());
    for (auto key : quorin::depthEffectKeys) EXPECT_TRUE(json["depthEffect"].contains(std::string(key))) << key;

    // Without it (a file an older editor wrote): no depth effect, the rest kept.
    Json older = json;
    older.erase("depthEffect");
    auto read = quorin::decodeAdjustmentModel(older.dump());
    ASSERT_TRUE(read);
    auto expected = everyValueSet();
    // What a model without an effect holds: the first parameter reads 30 and the strength 0.5,
    // neither zero nor the 12 and 0.9 of the model that was written.
    expected.selectedDepthFilterId = quorin::noDepthEffect;
    expected.selectedDepthFilterVal1 = 30;
    expected.selectedDepthFilterVal2 = 0;
    expected.selectedDepthRulerVal = 0.5f;
    expected.flipValue = 0;
    EXPECT_EQ(*read, expected);

    // The effect cleared again is written as before: exactly the 24.
    auto cleared = everyValueSet();
    // The other depth values stay set, which shows that the code alone decides whether the member
    // is written.
    cleared.selectedDepthFilterId = quorin::noDepthEffect;
    EXPECT_FALSE(written(cleared).contains("depthEffect"));
}

// A depth effect that cannot be read loses the effect alone, with a line.
TEST(AdjustmentModel, AnUnreadableDepthEffectIsPassedOverAndTheEditStands) {
    const Json good = written(everyValueSet());
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer, so a row can carry
        // its own edit.
        void (*spoil)(Json&);
        const char* said;
    };
    const Case cases[] = {
        {"not an object", [](Json& j) { j["depthEffect"] = 3; }, "\"depthEffect\": not an object"},
        {"no code", [](Json& j) { j["depthEffect"].erase("code"); }, "\"depthEffect.code\": missing"},
        {"code past the effects", [](Json& j) { j["depthEffect"]["code"] = 15; }, "\"depthEffect.code\": no depth effect"},
        {"negative code", [](Json& j) { j["depthEffect"]["code"] = -1; }, "\"depthEffect.code\": no depth effect"},
        {"code a fraction", [](Json& j) { j["depthEffect"]["code"] = 2.5; }, "\"depthEffect.code\": not a whole"},
        {"strength text", [](Json& j) { j["depthEffect"]["strength"] = "0.5"; }, "\"depthEffect.strength\": not a number"},
        {"no flip", [](Json& j) { j["depthEffect"].erase("flip"); }, "\"depthEffect.flip\": missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json spoilt = good;
        c.spoil(spoilt);
        // A new capture per case keeps the lines of one case out of the next.
        foundation::ConsoleCapture console;
        auto read = quorin::decodeAdjustmentModel(spoilt.dump());
        ASSERT_TRUE(read) << read.error().description();
        // One bad part drops the effect as a whole: in the strength and flip cases the code 4 is
        // still readable, yet it reads as none and the first parameter goes back from 12 to 30.
        EXPECT_EQ(read->selectedDepthFilterId, quorin::noDepthEffect);
        EXPECT_EQ(read->selectedDepthFilterVal1, 30);
        EXPECT_EQ(read->flipValue, 0);
        EXPECT_EQ(read->exposure, everyValueSet().exposure);
        EXPECT_EQ(read->selectedFilterId, 81);
        const auto lines = console.lines();
        // said may be just the beginning of a message, as in \"not a whole\", so it is looked for
        // inside the lines rather than compared with them.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.said) != std::string::npos; }))
            << testing::PrintToString(lines);
    }
    // A value that is not finite is not written: the write names it.
    auto m = everyValueSet();
    // An effect is chosen here, so its strength belongs in the text and the infinity has to stop
    // the write. Without an effect such a value is left out and does not matter.
    m.selectedDepthRulerVal = std::numeric_limits<float>::infinity();
    auto text = quorin::encodeAdjustmentModel(m);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().member, "depthEffect.strength");
}

TEST(AdjustmentModel, WritesExactlyTheTwentyFourMembers) {
    const Json json = written(quorin::freshAdjustmentModel());
    ASSERT_EQ(json.size(), 24u);
    for (auto key : quorin::adjustmentModelKeys) EXPECT_TRUE(json.contains(std::string(key))) << key;
    EXPECT_EQ(json["bloom"], 0);
    EXPECT_EQ(json["contrast"], 1);
    EXPECT_EQ(json["saturation"], 1);
    EXPECT_EQ(json["gamma"], 1);
    EXPECT_EQ(json["selectedFilterId"], -1);
    EXPECT_TRUE(json["selectedFilterId"].is_number_integer());
    // No crop is eight zeros, not a missing member.
    ASSERT_TRUE(json["cropInfos"].is_object());
    ASSERT_EQ(json["cropInfos"].size(), 8u);
    for (auto key : quorin::cropInfosKeys) EXPECT_EQ(json["cropInfos"][std::string(key)], 0) << key;
    // The depth fields must not appear at the top level under their own names; their place is
    // inside depthEffect, which a fresh model does not write.
    EXPECT_FALSE(json.contains("selectedDepthFilterId"));
    EXPECT_FALSE(json.contains("flipValue"));
}

// JSON has no NaN or infinity, and nlohmann writes them as null, which the strict reader rejects.
// Failing at the write keeps such an unreadable edit from being stored.
TEST(AdjustmentModel, NonFiniteValuesFailTheWriteNamingTheMember) {
    struct Case {
        const char* member;
        void (*set)(AdjustmentModelEncode&);
    };
    const Case cases[] = {
        {"exposure", [](AdjustmentModelEncode& m) { m.exposure = std::numeric_limits<float>::quiet_NaN(); }},
        {"gamma", [](AdjustmentModelEncode& m) { m.gamma = std::numeric_limits<float>::infinity(); }},
        {"cropInfos.scale", [](AdjustmentModelEncode& m) { m.cropInfos.scale = -std::numeric_limits<float>::infinity(); }},
        {"selectedFilterVal2", [](AdjustmentModelEncode& m) { m.selectedFilterVal2 = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh model, so the member named in the error can be no other
        // than the one just set.
        auto m = quorin::freshAdjustmentModel();
        c.set(m);
        auto text = quorin::encodeAdjustmentModel(m);
        ASSERT_FALSE(text) << c.member;
        EXPECT_EQ(text.error().member, c.member);
    }
    // A non-finite depth value is never written, so it does not matter.
    auto m = quorin::freshAdjustmentModel();
    m.flipValue = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(quorin::encodeAdjustmentModel(m));
}

// Every member in turn, and every crop member: missing, null, text.
TEST(AdjustmentModel, EachMissingNullOrMistypedMemberRejectsTheWhole) {
    const Json good = written(everyValueSet());
    // Pairs the name expected in the error with the path to the member: \"cropInfos.scale\" goes
    // with /cropInfos/scale. The 24 members and the 8 of the crop make 32 entries.
    std::vector<std::pair<std::string, Json::json_pointer>> members;
    for (auto key : quorin::adjustmentModelKeys) members.push_back({std::string(key), Json::json_pointer("/" + std::string(key))});
    for (auto key : quorin::cropInfosKeys)
        members.push_back({"cropInfos." + std::string(key), Json::json_pointer("/cropInfos/" + std::string(key))});
    for (const auto& [name, pointer] : members) {
        Json missing = good;
        // Erasing needs the containing object: for /exposure the parent is the root, for
        // /cropInfos/scale it is cropInfos.
        missing[pointer.parent_pointer()].erase(pointer.back());
        auto read = quorin::decodeAdjustmentModel(missing.dump());
        ASSERT_FALSE(read) << name;
        EXPECT_EQ(read.error().member, name);
        // These four suit neither a number nor the cropInfos object, so the same list serves for
        // the whole table. \"3\" and true are there to show that text and booleans are not
        // converted to numbers.
        for (const Json& bad : {Json(nullptr), Json("3"), Json::array({1}), Json(true)}) {
            Json changed = good;
            changed[pointer] = bad;
            auto r = quorin::decodeAdjustmentModel(changed.dump());
            ASSERT_FALSE(r) << name << " = " << bad.dump();
            EXPECT_EQ(r.error().member, name) << bad.dump();
        }
    }
}

TEST(AdjustmentModel, ReadRefusesWhatAFieldCannotHold) {
    const std::string good = written(quorin::freshAdjustmentModel()).dump();
    auto with = [&](const std::string& member, const std::string& literal) {
        // Literals nlohmann would narrow on the way in, spliced as text.
        std::string text = good;
        auto at = text.find("\"" + member + "\":");
        EXPECT_NE(at, std::string::npos) << member;
        // The two quotes and the colon add 3 to the name's length, so the value of
        // selectedFilterId starts 16 + 3 = 19 past the match. It ends at the next comma or closing
        // brace, which works for numbers but not for an object.
        auto start = at + member.size() + 3, end = text.find_first_of(",}", start);
        return text.replace(start, end - start, literal);
    };
    struct Case {
        const char* member;
        const char* literal;
        bool accepted;
    };
    // 18446744073709551615 is 2^64 − 1 and 9223372036854775808 is 2^63, one more than a signed
    // 64-bit integer holds; 3.0 passes because it is whole. A float ends near 3.4028e38, so 1e39
    // is refused, whereas 1e-50 is merely too small, and losing digits, as with 2^64 − 1, is
    // allowed.
    const Case cases[] = {
        {"selectedFilterId", "3.5", false},
        {"selectedFilterId", "\"3\"", false},
        {"selectedFilterId", "18446744073709551615", false},
        {"selectedFilterId", "9223372036854775808", false},
        {"selectedFilterId", "1e300", false},
        {"selectedFilterId", "3.0", true},
        {"selectedFilterId", "-1", true},
        {"exposure", "1e39", false},
        {"exposure", "-1e39", false},
        {"exposure", "3.4e38", true},
        {"exposure", "18446744073709551615", true},
        {"exposure", "1e-50", true},
        {"translationX", "1e39", false},
    };
    for (const auto& c : cases) {
        auto read = quorin::decodeAdjustmentModel(with(c.member, c.literal));
        EXPECT_EQ(static_cast<bool>(read), c.accepted) << c.member << " = " << c.literal;
        if (!read && !c.accepted) {
            // For \"cropInfos.translationX\" this leaves translationX. A name without a dot gives
            // npos, and npos + 1 wraps to 0, so the whole name is compared.
            EXPECT_EQ(read.error().member.substr(read.error().member.rfind('.') + 1), c.member);
        }
    }
    // The table shows just that 3.0 is accepted; this shows that it arrives as the index 3.
    auto three = quorin::decodeAdjustmentModel(with("selectedFilterId", "3.0"));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->selectedFilterId, 3);
}

TEST(AdjustmentModel, FilterIndexOutsideTheEditorsListReadsAsNone) {
    Json json = written(quorin::freshAdjustmentModel());
    struct Case {
        std::int64_t stored, read;
        bool logged;
    };
    // The list runs from 0 to 109 and −1 means none, so these pass silently, while 110 and −2
    // become −1 with one line. INT64_MIN tests the order of range check and narrowing: cut to 32
    // bits first, it would turn into 0, a valid index.
    for (const Case& c : {Case{-1, -1, false}, Case{0, 0, false}, Case{109, 109, false}, Case{110, -1, true},
                          Case{-2, -1, true}, Case{INT64_MIN, -1, true}}) {
        json["selectedFilterId"] = c.stored;
        foundation::ConsoleCapture console;
        auto read = quorin::decodeAdjustmentModel(json.dump());
        ASSERT_TRUE(read) << c.stored;
        EXPECT_EQ(read->selectedFilterId, c.read);
        EXPECT_EQ(console.lines().size(), c.logged ? 1u : 0u) << c.stored;
    }
}

TEST(AdjustmentModel, ExtraMembersAreIgnored) {
    Json json = written(everyValueSet());
    // Top-level members of the depth fields' names are not the depth effect.
    json["selectedDepthFilterId"] = 5;
    json["flipValue"] = 0;
    json["somethingElse"] = Json::array({1, 2});
    json["cropInfos"]["extra"] = "x";
    json["depthEffect"]["extra"] = "y";
    auto read = quorin::decodeAdjustmentModel(json.dump());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, everyValueSet());
}

TEST(AdjustmentModel, TextThatIsNoModelFailsWithoutThrowing) {
    // Two million nested arrays: a reader that called itself once per level would run out of stack
    // instead of returning an error.
    const std::string deep = std::string(2'000'000, '[') + std::string(2'000'000, ']');
    // The same danger with 300,000 nested objects. This text is valid JSON with an object outside,
    // so it cannot be refused for its outer type as the arrays can.
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 300'000; ++i) s += "{\"a\":";
        s += "0";
        s += std::string(300'000, '}');
        return s;
    }();
    for (const std::string& text : {std::string(""), std::string("{"), std::string("not json"), std::string("[]"),
                                    std::string("3"), std::string("null"), std::string("\"text\""),
                                    std::string("{\"cropInfos\":[]}"), std::string("{\"cropInfos\":null}"),
                                    std::string("{\"a\":1} trailing"), deep, deepObject}) {
        // nlohmann's parse throws on malformed text by default; the reader has to hand that back
        // as an error result.
        auto read = quorin::decodeAdjustmentModel(text);
        // The message is cut to 40 characters because the two deep texts are millions long.
        EXPECT_FALSE(read) << text.substr(0, 40);
    }
    // The two reasons keep the cases apart: [] parses but has the wrong type, { does not parse at
    // all.
    EXPECT_EQ(quorin::decodeAdjustmentModel("[]").error().reason, "not an object");
    EXPECT_EQ(quorin::decodeAdjustmentModel("{").error().reason, "not JSON");
}

TEST(AdjustmentModel, TolerantCropReadersPrintALinePerBadMember) {
    {
        foundation::ConsoleCapture console;
        auto crop = quorin::decodeCropInfos(R"({"translationX": 4.5})");
        ASSERT_TRUE(crop);
        EXPECT_EQ(*crop, (quorin::CropInfos{{4.5f, 0, 0, 0, 0, 0, 0, 0}}));
        // One of the eight members is present, so seven lines are printed and those seven fields
        // read as zero.
        EXPECT_EQ(console.lines().size(), 7u);
        EXPECT_TRUE(console.contains("\"scale\": missing"));
    }
    {
        foundation::ConsoleCapture console;
        auto crop = quorin::decodeCropInfos(R"({"translationX": "4", "translationY": null, "rotation": 1e39,
            "scale": 2, "cropSizeWidth": 1, "cropSizeHeight": 1, "imageViewSizeWidth": 1, "imageViewSizeHeight": 1})");
        ASSERT_TRUE(crop);
        EXPECT_EQ(*crop, (quorin::CropInfos{{0, 0, 0, 2, 1, 1, 1, 1}}));
        // The full list is compared, so the order of the lines counts too. 1e39 is a number, but
        // too large for a float, and becomes 0 rather than infinity.
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"\"translationX\": not a number", "\"translationY\": null",
                                                             "\"rotation\": out of the range of a Float"}));
    }
    {
        foundation::ConsoleCapture console;
        auto model = quorin::decodeAdjustmentModelCrop(R"({"exposure": 1})");
        ASSERT_TRUE(model);
        EXPECT_EQ(model->cropInfos, quorin::CropInfos{});
        // One line in total: this reader looks at the crop alone, so the other absent members of
        // the model are not mentioned, and a missing crop reads as eight zeros.
        EXPECT_EQ(console.lines(), std::vector<std::string>{"\"cropInfos\": missing"});
    }
    // The tolerance is for members. Text whose outer value is not an object fails in both readers.
    EXPECT_FALSE(quorin::decodeAdjustmentModelCrop("[1]"));
    EXPECT_FALSE(quorin::decodeCropInfos("7"));
}

// Unlike the crop readers, this one forgives nothing: both members are required, 1.5 is no index,
// and a single text or oversized element in the list rejects the whole section.
TEST(AdjustmentModel, SelectedSectionIsReadStrictly) {
    const quorin::SelectedSection section{2, {0, 5, 9}};
    auto text = quorin::encodeSelectedSection(section);
    ASSERT_TRUE(text);
    auto back = quorin::decodeSelectedSection(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, section);
    for (const char* bad : {R"({"index": 1})", R"({"selectedIndex": []})", R"({"index": 1.5, "selectedIndex": []})",
                            R"({"index": 1, "selectedIndex": [1, "2"]})", R"({"index": 1, "selectedIndex": 3})",
                            R"({"index": 1, "selectedIndex": [18446744073709551615]})", "[]"})
        EXPECT_FALSE(quorin::decodeSelectedSection(bad)) << bad;
}

}  // namespace
