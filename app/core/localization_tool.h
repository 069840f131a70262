// LocalizationTool: the one current string table and the lookup of every
// user-visible text by key.
//
// A string table is a property list in the bundle, "Localizations" plus a
// two-letter suffix (type "plist"): a dictionary from text key to an entry
// dictionary whose "value" is the text. One table is in force at a time; a
// load replaces it as a whole (never merged), so a lookup on any thread sees
// either the whole old or the whole new table.
//
// Usage:
//   quorin::LocalizationTool().loadLanguageTable("de");       // start-up, language list
//   auto title = quorin::LocalizationTool::shared().lookupLocalizedString("languagesTitle");
//   auto text = quorin::localizedText("helpISO");              // the same, shorter
//
// There is no fallback per key: a key the current table lacks gives "", and
// so does every lookup before the first load. Fallback is per table only: a
// language code that matches none of the eleven languages selects English.
// Loading a language whose file is missing or unreadable keeps the previous
// table, silently.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorin {

// One of the eleven interface languages.
struct InterfaceLanguage {
    const char* code;          // two-letter code the loader tests for and stores, "ja"
    const char* resourceName;  // string table resource (type "plist"), "LocalizationsJP"
};

// In the order the loader tests them; English is also the fallback.
inline constexpr std::array<InterfaceLanguage, 11> interfaceLanguages{{
    {"tr", "LocalizationsTR"},
    {"en", "LocalizationsEN"},
    {"ar", "LocalizationsAR"},
    {"de", "LocalizationsDE"},
    {"es", "LocalizationsES"},
    {"fr", "LocalizationsFR"},
    {"it", "LocalizationsIT"},
    {"ja", "LocalizationsJP"},
    {"ko", "LocalizationsKR"},
    {"pt", "LocalizationsPT"},
    {"pl", "LocalizationsPL"},
}};

// User-defaults key (standard defaults) of the code last requested.
inline constexpr const char* currentLanguageDefaultsKey = "currentLan";

// The language a code selects: the first of the eleven whose code the given
// one contains as a case-sensitive substring ("en-GB" -> en, "pt-BR" -> pt,
// "entr" -> tr); English when none does ("0", "", "xx").
const InterfaceLanguage& matchInterfaceLanguage(std::string_view code);

class LocalizationTool {
public:
    virtual ~LocalizationTool() = default;

    // The shared instance. Every instance works on the same current table,
    // so a fresh LocalizationTool() gives the same results.
    static LocalizationTool& shared();

    // Selects the language of `code` (matchInterfaceLanguage), stores its
    // two-letter code under "currentLan" (before the file is sought, whether
    // or not it is found), and installs its table as the current one.
    virtual void loadLanguageTable(const std::string& code);

    // The text of `key` in the current table, exactly as written; "" when
    // the key is missing or its entry has no string "value".
    virtual std::string lookupLocalizedString(std::string_view key) const;
};

// LocalizationTool::shared().lookupLocalizedString(key).
std::string localizedText(std::string_view key);

// The text of `key` in the table of the language `code` selects, whatever
// table is current (a message that must be read in a language of its own);
// "" when that table or the key is missing.
std::string localizedTextIn(std::string_view code, std::string_view key);

}  // namespace quorin
