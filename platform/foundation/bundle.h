// The application bundle: resources found by name and type, and the Info
// values (name, version, identifier).
//
// Resources live in the source tree's resources/ (string tables, asset
// images, pattern files, layouts) and in the build's resources/ (images
// generated at build time). QUORIN_RESOURCES and QUORIN_GENERATED_RESOURCES
// override the two folders. Lookups are flat, as in an application bundle:
// "Spawn" of type "ahap" is found in whichever sub-folder holds Spawn.ahap.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class Bundle {
public:
    static Bundle& main();

    // Path of the resource `name` with extension `type` ("" when the name
    // carries its extension already); none when the bundle has no such file.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;
    // Every resource of one type, by name (without extension).
    std::vector<std::string> resourceNames(const std::string& type) const;
    // "CFBundleDisplayName", "CFBundleName", "CFBundleVersion",
    // "CFBundleShortVersionString", "CFBundleIdentifier".
    std::optional<std::string> infoValue(const std::string& key) const;
    std::string bundleIdentifier() const;
    // The text of `key` in the bundle's own string table ("Localizable.strings",
    // a property-list dictionary); the key itself when the table or the key
    // is missing.
    std::string localizedString(const std::string& key) const;

    std::vector<std::filesystem::path> resourceFolders() const;
    // Scans the resource folders again (after a test writes new files).
    void reload();

private:
    Bundle() = default;
    struct Index;
    const Index& index() const;
    mutable std::shared_ptr<const Index> index_;
};

}  // namespace foundation
