#include "app/core/localization_tool.h"

#include <atomic>
#include <map>
#include <memory>

#include "platform/foundation/bundle.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"

namespace quorin {

namespace {

// Only entries with a string "value" are kept: every other entry reads as ""
// anyway, so dropping them at load time keeps the lookup a single find.
using StringTable = std::map<std::string, std::string, std::less<>>;

// Swapped as one whole immutable table; readers on any queue take a
// reference for the length of one lookup.
std::atomic<std::shared_ptr<const StringTable>>& currentStringTable() {
    static std::atomic<std::shared_ptr<const StringTable>> table{std::make_shared<const StringTable>()};
    return table;
}

std::shared_ptr<const StringTable> readStringTable(const std::string& resourceName) {
    auto path = foundation::Bundle::main().pathForResource(resourceName, "plist");
    if (!path) return nullptr;
    auto root = foundation::readPlistFile(*path);
    if (!root) return nullptr;
    auto* dict = root->get<foundation::PlistDict>();
    if (!dict) return nullptr;
    auto table = std::make_shared<StringTable>();
    for (const auto& [key, entry] : *dict) {
        const auto* value = entry.find("value");
        const auto* text = value ? value->get<std::string>() : nullptr;
        if (text) table->emplace(key, *text);
    }
    return table;
}

}  // namespace

const InterfaceLanguage& matchInterfaceLanguage(std::string_view code) {
    for (const auto& language : interfaceLanguages) {
        if (code.find(language.code) != std::string_view::npos) return language;
    }
    return interfaceLanguages[1];  // English
}

LocalizationTool& LocalizationTool::shared() {
    static LocalizationTool tool;
    return tool;
}

void LocalizationTool::loadLanguageTable(const std::string& code) {
    const auto& language = matchInterfaceLanguage(code);
    foundation::UserDefaults::standard().setString(currentLanguageDefaultsKey, language.code);
    if (auto table = readStringTable(language.resourceName)) currentStringTable().store(std::move(table));
}

std::string LocalizationTool::lookupLocalizedString(std::string_view key) const {
    auto table = currentStringTable().load();
    auto it = table->find(key);
    return it == table->end() ? std::string() : it->second;
}

std::string localizedText(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

std::string localizedTextIn(std::string_view code, std::string_view key) {
    auto table = readStringTable(matchInterfaceLanguage(code).resourceName);
    if (!table) return {};
    auto it = table->find(key);
    return it == table->end() ? std::string() : it->second;
}

}  // namespace quorin
