/*
 * Swaps the bundle's resource folder through an environment variable and puts the earlier setting
 * back on destruction. Whatever changes the folder or the variable is followed by a bundle reload,
 * so that lookups see the new state.
 */
#include "tests/app/core/own_resources.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/foundation/bundle.h"

namespace testapp {

OwnResources::OwnResources() {
    if (const char* v = std::getenv("QUORIN_RESOURCES")) previous_ = v;
    // Must be read before the variable changes; after the reload the bundle would no longer start
    // from the shipped folder.
    shipped_ = foundation::Bundle::main().resourceFolders().front();
    ::setenv("QUORIN_RESOURCES", folder_.path().c_str(), 1);
    foundation::Bundle::main().reload();
}

OwnResources::~OwnResources() {
    // A variable that was unset before is removed again, not left as an empty string.
    if (previous_) ::setenv("QUORIN_RESOURCES", previous_->c_str(), 1);
    else ::unsetenv("QUORIN_RESOURCES");
    foundation::Bundle::main().reload();
}

void OwnResources::write(const std::string& fileName, const foundation::Data& bytes) {
    if (!foundation::writeFileAtomically(folder_.path() / fileName, bytes)) throw std::runtime_error("cannot write " + fileName);
    foundation::Bundle::main().reload();
}

void OwnResources::writeTable(const std::string& resourceName, const foundation::PlistValue& root) {
    write(resourceName + ".plist", foundation::xmlPlist(root));
}

void OwnResources::copyShipped(const std::string& fileName) {
    // The shipped file may lie in any subfolder, but the copy lands directly in the test's folder.
    // The first match wins.
    for (auto it = std::filesystem::recursive_directory_iterator(shipped_); it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == fileName) {
            std::filesystem::copy_file(it->path(), folder_.path() / fileName, std::filesystem::copy_options::overwrite_existing);
            foundation::Bundle::main().reload();
            return;
        }
    }
    throw std::runtime_error("no shipped resource " + fileName);
}

}  // namespace testapp
