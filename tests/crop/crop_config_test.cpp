/*
 * Checks the crop settings and what is built from them: default values, the cases that carry a
 * payload, the ratio option bits, the list of ratios offered for a picture, and the crop texts.
 * Custom ratios go from a Config through customRatioEntries() into a FixedRatioManager, which the
 * tests read back as an ordered list of names. The sort keys behind that order are tested on their
 * own with malformed names. The text tests look up strings in a resource bundle shared by the
 * process, and one of them overrides the preferred languages and has to clear them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "crop/crop_config.h"
#include "crop/crop_localization.h"
#include "crop/fixed_ratio_manager.h"
#include "platform/ui/device.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::Config;
using quorin::FixedRatioManager;
using quorin::RatioItem;
using quorin::RatioOptions;
using quorin::RatioType;

// The raw value 15 is all four option bits together: original 1, square 2, presets 4 and custom 8.
TEST(CropConfigTest, DefaultsFieldByField) {
    const Config config;
    EXPECT_EQ(config.presetTransformationType, quorin::PresetTransformationType::none());
    EXPECT_EQ(config.cropShapeType, quorin::CropShapeType::rect());
    EXPECT_EQ(config.ratioOptions.rawValue, 15);
    EXPECT_EQ(config.presetFixedRatioType, quorin::PresetFixedRatioType::canUseMultiplePresetFixedRatio());
    EXPECT_TRUE(config.showRotationDial);
    EXPECT_TRUE(config.customRatios.empty());
    const quorin::CropToolbarConfig& toolbar = config.cropToolbarConfig;
    EXPECT_EQ(toolbar.optionButtonFontSize, 14);
    EXPECT_EQ(toolbar.optionButtonFontSizeForPad, 20);
    EXPECT_EQ(toolbar.cropToolbarHeightForVertialOrientation, 44);
    EXPECT_EQ(toolbar.cropToolbarWidthForHorizontalOrientation, 80);
    EXPECT_EQ(toolbar.mode, quorin::CropToolbarMode::normal);
    EXPECT_TRUE(toolbar.includeFixedRatioSettingButton);
    // The numbers behind these enum cases are pinned too, so inserting or reordering a case fails
    // here.
    EXPECT_EQ(static_cast<int>(quorin::CropToolbarMode::simple), 1);
    EXPECT_EQ(static_cast<int>(quorin::CropViewControllerMode::customizable), 1);
}

// Each payload is read from a named variable because std::get returns a reference into it; a
// reference into a temporary would dangle on the next line.
TEST(CropConfigTest, PayloadsTravelWithTheirCases) {
    auto shape = quorin::CropShapeType::roundedRect(0.1, true);
    const auto& rounded = std::get<quorin::CropShapeType::RoundedRect>(shape.value);
    EXPECT_EQ(rounded.radiusToShortSide, 0.1);
    EXPECT_TRUE(rounded.maskOnly);
    // Equality looks at the payload as well as the case, so two ellipses with different flags
    // differ.
    EXPECT_NE(quorin::CropShapeType::ellipse(true), quorin::CropShapeType::ellipse(false));
    auto forced = quorin::PresetFixedRatioType::alwaysUsingOnePresetFixedRatio(1.5);
    EXPECT_EQ(std::get<quorin::PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(forced.value).ratio, 1.5);
    quorin::CropTransformationInfo info{{1, 2}, 0.5, 2, true, {3, 4, 5, 6}};
    auto preset = quorin::PresetTransformationType::presetInfo(info);
    EXPECT_EQ(std::get<quorin::PresetTransformationType::PresetInfo>(preset.value).info, info);
}

// The set starts as original and presets, 1 + 4 = 5, and each result below follows bit by bit from
// that number.
TEST(RatioOptionsTest, SetOperations) {
    RatioOptions o{RatioOptions::original(), RatioOptions::presets()};
    EXPECT_EQ(o.rawValue, 5);
    EXPECT_TRUE(o.contains(RatioOptions::presets()));
    EXPECT_FALSE(o.contains(RatioOptions::square()));
    EXPECT_EQ(o.unionWith(RatioOptions::square()).rawValue, 7);
    // The value 6 is square and presets: 5 and 6 share only bit 4, and they differ in bits 1 and
    // 2, which gives 3.
    EXPECT_EQ(o.intersection(RatioOptions(6)).rawValue, 4);
    EXPECT_EQ(o.symmetricDifference(RatioOptions(6)).rawValue, 3);
    EXPECT_EQ(RatioOptions::all().subtracting(o).rawValue, 10);
    EXPECT_TRUE(o.isSubset(RatioOptions::all()));
    EXPECT_TRUE(RatioOptions::all().isSuperset(o));
    EXPECT_TRUE(o.isDisjoint(RatioOptions(10)));
    EXPECT_TRUE(RatioOptions().isEmpty());
    // These two change the set in place: 5 without 1 is 4, and adding custom, 8, makes 12.
    o.remove(RatioOptions::original());
    o.insert(RatioOptions::custom());
    EXPECT_EQ(o, RatioOptions(12));
}

// A custom ratio is stored once, in its horizontal form, and its entry carries a name and a number
// for both ways round. 16:9 therefore also yields 9:16 with 9/16 = 0.5625.
TEST(CropConfigTest, CustomRatiosGiveBothForms) {
    Config config;
    config.addHorizontalCustomRatio(16, 9);
    config.addVerticalCustomRatio(2, 3);  // upright 2:3 is stored as 3:2
    EXPECT_EQ(config.customRatios[1], (quorin::CustomRatio{3, 2}));
    const auto entries = config.customRatioEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (RatioItem{"16:9", 16.0 / 9, "9:16", 9.0 / 16}));
    EXPECT_EQ(entries[1], (RatioItem{"3:2", 1.5, "2:3", 2.0 / 3}));
    EXPECT_TRUE(Config().customRatioEntries().empty());
}

// Lists the names in the manager's order, each in the form that goes with its type: the vertical
// name for a vertical manager, the horizontal one otherwise.
std::vector<std::string> shown(const FixedRatioManager& m) {
    std::vector<std::string> names;
    for (const auto& r : m.ratios) names.push_back(m.type == RatioType::vertical ? r.nameV : r.nameH);
    return names;
}

// Assigns the ratios directly instead of using the add methods, so {2, 3} stays 2:3 and is not
// turned into 3:2. The entries still come from Config, so names and numbers are built as they are
// for real settings.
std::vector<RatioItem> customs(std::vector<quorin::CustomRatio> ratios) {
    Config config;
    config.customRatios = std::move(ratios);
    return config.customRatioEntries();
}

// Horizontal lists rise by the number after the colon, vertical ones by the larger number of each
// preset. Equal keys keep their earlier order: 5:3 and 4:3 both have key 3, and a custom 2:3 lands
// behind them. Presets alone keep their listed order, which is why 3:5 precedes 3:4 there but
// follows it once Original is included. A custom ratio appears only when the custom bit is set,
// and one already listed is not repeated.
TEST(FixedRatioManagerTest, OrdersAndDuplicates) {
    using Names = std::vector<std::string>;
    const RatioOptions originalAndPresets(1 + 4);
    struct Case {
        const char* name;
        RatioType type;
        RatioOptions options;
        std::vector<quorin::CustomRatio> custom;
        Names order;
    } cases[] = {
        {"all, horizontal", RatioType::horizontal, RatioOptions::all(), {},
         {"Original", "Square", "3:2", "5:3", "4:3", "5:4", "7:5", "16:9"}},
        {"all, vertical", RatioType::vertical, RatioOptions::all(), {},
         {"Original", "Square", "2:3", "3:4", "3:5", "4:5", "5:7", "9:16"}},
        {"presets alone, horizontal", RatioType::horizontal, RatioOptions::presets(), {},
         {"3:2", "5:3", "4:3", "5:4", "7:5", "16:9"}},
        {"presets alone, vertical", RatioType::vertical, RatioOptions::presets(), {},
         {"2:3", "3:5", "3:4", "4:5", "5:7", "9:16"}},
        {"original and presets, vertical", RatioType::vertical, originalAndPresets, {},
         {"Original", "2:3", "3:4", "3:5", "4:5", "5:7", "9:16"}},
        {"custom 3:2 is listed already", RatioType::horizontal, RatioOptions::all(), {{3, 2}},
         {"Original", "Square", "3:2", "5:3", "4:3", "5:4", "7:5", "16:9"}},
        {"custom 2:3 sorts after 5:3 and 4:3", RatioType::horizontal, RatioOptions::all(), {{2, 3}},
         {"Original", "Square", "3:2", "5:3", "4:3", "2:3", "5:4", "7:5", "16:9"}},
        {"custom 21:9, horizontal", RatioType::horizontal, RatioOptions::all(), {{21, 9}},
         {"Original", "Square", "3:2", "5:3", "4:3", "5:4", "7:5", "16:9", "21:9"}},
        {"custom 21:9, vertical", RatioType::vertical, RatioOptions::all(), {{21, 9}},
         {"Original", "Square", "2:3", "3:4", "3:5", "4:5", "5:7", "9:16", "9:21"}},
        {"custom 1:1 beside Square", RatioType::horizontal, RatioOptions(2 + 8), {{1, 1}}, {"Square", "1:1"}},
        {"options 0", RatioType::horizontal, RatioOptions(0), {{4, 3}}, {}},
        {"only bits above 8", RatioType::horizontal, RatioOptions(16 + 64), {}, {}},
        {"square alone", RatioType::vertical, RatioOptions::square(), {}, {"Square"}},
    };
    for (const auto& c : cases) {
        // The last argument is the picture's own ratio, which the Original entry takes over.
        FixedRatioManager manager(c.type, c.options, customs(c.custom), 1.25);
        EXPECT_EQ(shown(manager), c.order) << c.name;
    }
    FixedRatioManager manager(RatioType::horizontal, RatioOptions::all(), {}, 1.25);
    // Original holds 1.25 in both forms; the vertical one is not inverted to 0.8.
    EXPECT_EQ(manager.ratios[0], (RatioItem{"Original", 1.25, "Original", 1.25}));
    EXPECT_EQ(manager.ratios[1], (RatioItem{"Square", 1.0, "Square", 1.0}));
    EXPECT_EQ(manager.ratios[3], (RatioItem{"5:3", 5.0 / 3, "3:5", 0.6}));
    EXPECT_EQ(manager.originalRatioH, 1.25);
}

// The horizontal key is the number after the colon and the vertical key the one before it. Empty
// pieces are dropped, so "::16::9:" reads as 16:9, but any count other than two pieces gives 0 for
// both keys. A piece may carry a sign; a letter, a space, a lone sign or a value too large for 64
// bits makes that piece 0 and leaves the other one as it is.
TEST(FixedRatioManagerTest, SortKeysReadOnlyPlainDecimalIntegers) {
    struct Case {
        const char* name;
        // The fields stand in the opposite order to the name: "16:9" has horizontal 9 and vertical
        // 16.
        std::int64_t horizontal, vertical;
    } cases[] = {
        {"16:9", 9, 16},  {"::16::9:", 9, 16}, {"+3:-2", -2, 3}, {"a:9", 9, 0},  {"3:9x", 0, 3},
        {"1:2:3", 0, 0},  {"Square", 0, 0},    {"", 0, 0},       {"+:1", 1, 0},  {"99999999999999999999:1", 1, 0},
        {"9223372036854775807:-9223372036854775808", INT64_MIN, INT64_MAX},       {" 1:2", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quorin::horizontalSortKey(c.name), c.horizontal) << c.name;
        EXPECT_EQ(quorin::verticalSortKey(c.name), c.vertical) << c.name;
    }
}

TEST(CropLocalizationTest, TheBundleHoldsEveryTextInElevenLanguages) {
    const auto& bundle = quorin::cropResourceBundle();
    ASSERT_TRUE(bundle);
    const std::vector<std::string> keys{"Reset", "Cancel", "Done", "Original", "Square"};
    for (const char* language : {"tr", "en", "ar", "de", "es", "fr", "it", "ja", "ko", "pt", "pl"}) {
        for (const auto& key : keys) {
            // The fallback is a text no translation would contain, so a failed lookup can be told
            // from a translation that equals its key, such as the English "Done". The hex escape
            // ends at the m, which is not a hex digit; a word starting with a to f would be
            // swallowed by it.
            const std::string missing = "\x01missing";
            const std::string text = bundle->localizedString(key, missing, quorin::cropStringTable, {language});
            EXPECT_NE(text, missing) << language << " " << key;
            EXPECT_FALSE(text.empty());
        }
    }
    // A regional language falls back to its base language, here de-AT to de.
    EXPECT_EQ(bundle->localizedString("Cancel", "", quorin::cropStringTable, {"de-AT"}), "Abbrechen");
    EXPECT_EQ(bundle->localizedString("Cancel", "", quorin::cropStringTable, {"xx"}), "Cancel");
    // An unknown key or an unknown table gives back the fallback text passed in.
    EXPECT_EQ(bundle->localizedString("Nope", "Nope", quorin::cropStringTable, {"de"}), "Nope");
    EXPECT_EQ(bundle->localizedString("Cancel", "Cancel", "Other", {"de"}), "Cancel");
    // A table name or a language written as a path gives the fallback, not the German text.
    EXPECT_EQ(bundle->localizedString("Cancel", "Cancel", "../de.lproj/TesseraLocalizable", {"de"}), "Cancel");
    EXPECT_EQ(bundle->localizedString("Cancel", "Cancel", quorin::cropStringTable, {"../de"}), "Cancel");
}

TEST(CropLocalizationTest, FollowsThePreferredLanguageAndFallsBackToKeys) {
    ui::setPreferredLanguages({"fr-FR"});
    EXPECT_EQ(quorin::cropLocalized("Square"), "Carré");
    ui::setPreferredLanguages({"en"});
    EXPECT_EQ(quorin::cropLocalized("Done"), "Done");
    // The override is global, so it is cleared for the tests that follow. The checks above are
    // EXPECTs, which let the test go on after a failure and reach this line.
    ui::clearPreferredLanguagesOverride();
    // Resolved once, the same from any thread.
    const foundation::ComponentBundle* seen[2] = {};
    // Compares addresses, so both threads must get the very same object and not merely equal
    // copies. Each thread writes its own slot, and both are joined before the slots are read.
    std::thread a([&] { seen[0] = &*quorin::cropResourceBundle(); }), b([&] { seen[1] = &*quorin::cropResourceBundle(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    // Without a bundle every text is its key.
    testsupport::TempFolder empty;
    // Two kinds of absence are told apart: an unknown identifier or a folder that does not exist
    // gives no bundle, while an existing empty folder gives a bundle that has no resources.
    const auto none = foundation::ComponentBundle::withIdentifier("app.quorin.nothing");
    EXPECT_FALSE(none);
    for (const char* key : {"Reset", "Cancel", "Done"}) EXPECT_EQ(quorin::cropLocalized(key, none), key);
    const auto bare = foundation::ComponentBundle::atPath(empty.path());
    ASSERT_TRUE(bare);
    EXPECT_EQ(quorin::cropLocalized("Reset", bare), "Reset");
    EXPECT_FALSE(bare->urlForResource("Resource", "bundle"));
    EXPECT_FALSE(foundation::ComponentBundle::atPath(empty.path() / "absent"));
}

}  // namespace
