// Bundles other than the application's: a folder of a component's own
// resources, found by the identifier in its Info.plist or opened at a path,
// with named string tables per language.
//
// Layout of a bundle folder: "Info.plist" (CFBundleIdentifier), resources
// directly inside (files or folders such as "Resource.bundle"), and string
// tables as "<language>.lproj/<table>.strings", each a property-list
// dictionary of key to text. Lookups take resource names, never paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class ComponentBundle {
public:
    // The folder (named *.framework or *.bundle) among the main bundle's
    // resource folders whose Info.plist carries the identifier; none when
    // no folder does.
    static std::optional<ComponentBundle> withIdentifier(const std::string& identifier);
    // The bundle at a folder; none when it is not a folder.
    static std::optional<ComponentBundle> atPath(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return folder_; }
    // A file or folder directly inside, "<name>.<extension>"; none when absent.
    std::optional<std::filesystem::path> urlForResource(const std::string& name, const std::string& extension) const;
    std::optional<std::string> infoValue(const std::string& key) const;
    // The text of `key` in `table`, in the first of `languages` the bundle
    // has ("fr-CA" also matches "fr"), else in English; `value` when the
    // table or the key is missing.
    std::string localizedString(const std::string& key, const std::string& value, const std::string& table,
                                const std::vector<std::string>& languages) const;

private:
    explicit ComponentBundle(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
};

}  // namespace foundation
