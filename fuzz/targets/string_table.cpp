// String tables: the property list of a language, loaded by the
// localisation tool from the bundle.
#include <cstdlib>

#include "app/core/localization_tool.h"
#include "fuzz/fuzz_target.h"
#include "platform/foundation/bundle.h"

QUORIN_FUZZ_TARGET(string_table) {
    // The static initialiser runs once per process, so both variables name the same folder for
    // each input and are set before the first reload below.
    static const auto resources = [] {
        auto folder = quorin::fuzz::scratchFolder() / "resources";
        std::filesystem::create_directories(folder);
        ::setenv("QUORIN_RESOURCES", folder.c_str(), 1);
        ::setenv("QUORIN_GENERATED_RESOURCES", folder.c_str(), 1);
        return folder;
    }();
    static bool indexed = false;
    quorin::fuzz::writeFile(resources / "LocalizationsEN.plist", data, size);
    // One reload is enough: it comes after the first table is written, and later inputs overwrite
    // the same file name.
    if (!indexed) {
        foundation::Bundle::main().reload();
        indexed = true;
    }
    quorin::LocalizationTool tool;
    tool.loadLanguageTable("en");
    (void)tool.lookupLocalizedString("languagesTitle");
    (void)tool.lookupLocalizedString("");
}
