/*
 * Finds a component's bundle folder and reads resources, Info values and translated strings
 * straight from disk, with no index kept between calls. An instance holds just its folder path;
 * Info values and string tables both go through stringIn, which reads the property list anew each
 * time.
 */
#include "platform/foundation/component_bundle.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_names.h"
#include "platform/foundation/plist.h"

namespace foundation {

namespace {

// An unreadable file, a missing key and a value that isn't text all give nullopt, so callers can't
// tell them apart.
std::optional<std::string> stringIn(const std::filesystem::path& plist, const std::string& key) {
    auto root = readPlistFile(plist);
    if (!root) return std::nullopt;
    const PlistValue* value = root->find(key);
    if (!value) return std::nullopt;
    if (const auto* text = value->get<std::string>()) return *text;
    return std::nullopt;
}

}  // namespace

std::optional<ComponentBundle> ComponentBundle::atPath(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return ComponentBundle(folder);
}

std::optional<ComponentBundle> ComponentBundle::withIdentifier(const std::string& identifier) {
    for (const auto& root : Bundle::main().resourceFolders()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto extension = it->path().extension();
            if (!it->is_directory(ec) || (extension != ".framework" && extension != ".bundle")) continue;
            // An empty optional never equals a string, so a folder without a readable identifier
            // is passed over, even when an empty one is asked for.
            if (stringIn(it->path() / "Info.plist", "CFBundleIdentifier") == identifier) return ComponentBundle(it->path());
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ComponentBundle::urlForResource(const std::string& name,
                                                                     const std::string& extension) const {
    const std::string file = extension.empty() ? name : name + "." + extension;
    // Checks the joined name, so neither part can bring in a path.
    if (!isPlainFileName(file)) return std::nullopt;
    std::error_code ec;
    auto path = folder_ / file;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return path;
}

std::optional<std::string> ComponentBundle::infoValue(const std::string& key) const {
    return stringIn(folder_ / "Info.plist", key);
}

std::string ComponentBundle::localizedString(const std::string& key, const std::string& value,
                                             const std::string& table, const std::vector<std::string>& languages) const {
    if (!isPlainFileName(table)) return value;
    std::vector<std::string> candidates;
    for (const auto& language : languages) {
        candidates.push_back(language);
        // Cuts at the first dash: "zh-Hant-TW" is tried whole, then as "zh", never as "zh-Hant".
        if (auto dash = language.find('-'); dash != std::string::npos) candidates.push_back(language.substr(0, dash));
    }
    candidates.push_back("en");
    for (const auto& language : candidates) {
        if (!isPlainFileName(language)) continue;
        const auto file = folder_ / (language + ".lproj") / (table + ".strings");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // The first table file found decides: a key missing there gives `value`, without trying
        // the remaining languages or English.
        return stringIn(file, key).value_or(value);
    }
    return value;
}

}  // namespace foundation
