/*
 * Answers resource lookups from an index of file names, and Info values from constants built into
 * the program. The first lookup walks the resource folders and keeps the result in index_, which
 * later lookups reuse until reload() drops it; indexMutex guards both steps. Localized strings
 * take the same route: the table is found through the index, then read as a property list on each
 * call.
 */
#include "platform/foundation/bundle.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/plist.h"

namespace foundation {

struct Bundle::Index {
    std::map<std::string, std::filesystem::path> files;  // "name.type" -> path
};

namespace {
std::mutex indexMutex;

std::filesystem::path folderFrom(const char* variable, const char* fallback) {
    // A variable set to an empty string counts as unset.
    if (const char* v = std::getenv(variable); v && *v) return v;
    return fallback;
}
}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

std::vector<std::filesystem::path> Bundle::resourceFolders() const {
    return {folderFrom("QUORIN_RESOURCES", QUORIN_SOURCE_RESOURCES),
            folderFrom("QUORIN_GENERATED_RESOURCES", QUORIN_BUILD_RESOURCES)};
}

const Bundle::Index& Bundle::index() const {
    std::lock_guard lock(indexMutex);
    if (!index_) {
        auto index = std::make_shared<Index>();
        for (const auto& folder : resourceFolders()) {
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec)) continue;
            for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                // emplace keeps the first path for a name, so a file in the source resources wins
                // over a generated one of the same name.
                if (it->is_regular_file(ec)) index->files.emplace(it->path().filename().string(), it->path());
            }
        }
        index_ = index;
    }
    return *index_;
}

void Bundle::reload() {
    std::lock_guard lock(indexMutex);
    // The next lookup scans afresh; paths already handed out are copies and don't change.
    index_.reset();
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    // A name is a file name, never a path: nothing outside the bundle is reachable.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    const auto& files = index().files;
    auto it = files.find(type.empty() ? name : name + "." + type);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Bundle::resourceNames(const std::string& type) const {
    std::vector<std::string> names;
    std::string suffix = "." + type;
    for (const auto& [file, path] : index().files) {
        // The strict size test skips a file named just ".ahap", which would give an empty name.
        // "Spawn.ahap" has 10 characters and the suffix 5, so the first 5 remain: "Spawn".
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    return names;
}

std::string Bundle::localizedString(const std::string& key) const {
    auto table = pathForResource("Localizable", "strings");
    if (!table) return key;
    auto root = readPlistFile(*table);
    const PlistValue* value = root ? root->find(key) : nullptr;
    // A value that isn't text falls back to the key, as a missing one does.
    const auto* text = value ? value->get<std::string>() : nullptr;
    return text ? *text : key;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const {
    static const std::map<std::string, std::string> info = {
        {"CFBundleIdentifier", QUORIN_BUNDLE_IDENTIFIER},
        {"CFBundleName", QUORIN_BUNDLE_NAME},
        {"CFBundleDisplayName", QUORIN_BUNDLE_DISPLAY_NAME},
        {"CFBundleShortVersionString", QUORIN_BUNDLE_SHORT_VERSION},
        {"CFBundleVersion", QUORIN_BUNDLE_VERSION},
    };
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
}

std::string Bundle::bundleIdentifier() const { return *infoValue("CFBundleIdentifier"); }

}  // namespace foundation
