// Points the bundle at a folder of the test's own resources for as long as
// it lives, so a test can ship a hand-made string table or leave a pattern
// file out. The shipped resources are back when it goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/plist.h"
#include "tests/support/temp_folder.h"

namespace testapp {

class OwnResources {
public:
    OwnResources();
    ~OwnResources();
    OwnResources(const OwnResources&) = delete;
    OwnResources& operator=(const OwnResources&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    void write(const std::string& fileName, const foundation::Data& bytes);
    // A string table: a property list of the given root.
    void writeTable(const std::string& resourceName, const foundation::PlistValue& root);
    // Copies one shipped resource ("Spawn.ahap") into the folder.
    void copyShipped(const std::string& fileName);

    // An entry of a string table: {"value": text}.
    static foundation::PlistDict entry(const foundation::PlistValue& value) { return {{"value", value}}; }

private:
    testsupport::TempFolder folder_;
    std::optional<std::string> previous_;
    std::filesystem::path shipped_;
};

}  // namespace testapp
