// The data folder: everything the program writes lives under one root
// (settings, keychain file, Documents, temporary files, the photo library).
// Chosen by the environment variable QUORIN_DATA_DIR, else
// $XDG_DATA_HOME/quorin or ~/.local/share/quorin; tests set a fresh one.
#pragma once

#include <filesystem>

namespace foundation {

std::filesystem::path dataFolder();
void setDataFolder(const std::filesystem::path& root);

// Sub-folders, created on first use.
std::filesystem::path documentsFolder();
std::filesystem::path temporaryFolder();
std::filesystem::path libraryFolder();

}  // namespace foundation
