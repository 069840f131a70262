/*
 * Gives a test a temporary folder, or a whole data folder with fresh stores over it, and undoes
 * both on destruction. The defaults and the keychain are reopened after each switch of data
 * folder, so that neither goes on with what was opened over the previous one.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/user_defaults.h"

namespace testsupport {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name only after
    // this call.
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {
void reopenStores() {
    foundation::UserDefaults::resetStandard();
    foundation::installSystemKeychain(
        foundation::Keychain::inMemory(foundation::Bundle::main().bundleIdentifier()));
}
}  // namespace

FreshDataFolder::FreshDataFolder() : previous_(foundation::dataFolder()) {
    foundation::setDataFolder(folder_.path());
    reopenStores();
}

FreshDataFolder::~FreshDataFolder() {
    // This body runs before folder_ is destroyed, so the program has already left the folder when
    // it is removed.
    foundation::setDataFolder(previous_);
    reopenStores();
}

}  // namespace testsupport
