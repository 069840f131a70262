// The JSON value: what it reads and writes back, kinds of number kept
// apart, and outside input that is not JSON (or nests without end) failing
// cleanly.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/json.h"

namespace {

using foundation::Json;
using foundation::parseJson;

TEST(Json, ReadsAndWritesBackTheCompactForm) {
    const char* texts[] = {
        R"({"b":true,"a":[1,-2,18446744073709551615,0.5,1.0,1e-05,null],"s":"\"é\"\n\u0001"})",
        R"([])",
        R"({})",
        R"(3)",
        R"("x")",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto value = parseJson(text);
        ASSERT_TRUE(value);
        auto again = parseJson(*value->dump());
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *value);
    }
    auto value = parseJson(R"( {"b" : true, "a" : [1, -2, 18446744073709551615, 0.5, 1.0], "s" : "\u0001"} )");
    ASSERT_TRUE(value);
    // Members keep their order; 1.0 stays a real.
    EXPECT_EQ(value->dump(), R"({"b":true,"a":[1,-2,18446744073709551615,0.5,1.0],"s":"\u0001"})");
    // A number without a sign reads as unsigned, a negative one as signed.
    const auto& items = value->find("a")->items();
    EXPECT_EQ(items[0].kind(), Json::Kind::unsignedInteger);
    EXPECT_EQ(items[1].kind(), Json::Kind::integer);
    EXPECT_EQ(items[1].asInteger(), -2);
    EXPECT_EQ(items[2].asUnsigned(), 18446744073709551615u);
    EXPECT_TRUE(items[4].isReal());
    EXPECT_EQ(items[4].asDouble(), 1.0);
    EXPECT_EQ(value->find("missing"), nullptr);
}

TEST(Json, SettingAMemberTwiceKeepsItsPlace) {
    Json object = Json::object();
    object.set("z", 1);
    object.set("a", "text");
    object.set("z", 2.5);
    Json list = Json::array();
    list.push(true);
    list.push(nullptr);
    object.set("list", std::move(list));
    EXPECT_EQ(object.dump(), R"({"z":2.5,"a":"text","list":[true,null]})");
    // The last of a read object's repeated keys counts, in the first one's place.
    EXPECT_EQ(parseJson(R"({"k":1,"j":2,"k":3})")->dump(), R"({"k":3,"j":2})");
}

TEST(Json, WhatIsNotJSONFails) {
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2", "[1e400]", "\"\xff\"", "{\"a\":1}x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseJson(text));
    }
    // A string that is not UTF-8 has no JSON text.
    EXPECT_FALSE(Json(std::string("\xff")).dump());
}

// Nesting past the limit fails cleanly, however deep: neither the reading
// nor the value's end may walk a stack as deep as the input.
TEST(Json, NestingPastTheLimitFails) {
    auto nested = [](int depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    EXPECT_TRUE(parseJson(nested(foundation::jsonDepthLimit, '[', ']')));
    EXPECT_FALSE(parseJson(nested(foundation::jsonDepthLimit + 1, '[', ']')));
    EXPECT_FALSE(parseJson(nested(100'000, '[', ']')));
    std::string objects;
    for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
    objects += "1" + std::string(100'000, '}');
    EXPECT_FALSE(parseJson(objects));
    EXPECT_TRUE(parseJson(nested(3, '[', ']'), 3));
    EXPECT_FALSE(parseJson(nested(4, '[', ']'), 3));
}

}  // namespace
