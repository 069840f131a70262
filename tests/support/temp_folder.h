// A fresh folder that is removed with everything in it when the object goes.
#pragma once

#include <filesystem>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points the program's data folder at a new empty folder (and forgets the
// defaults and keychain opened over the old one) for as long as it lives.
class FreshDataFolder {
public:
    FreshDataFolder();
    ~FreshDataFolder();
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    std::filesystem::path previous_;
    TempFolder folder_;
};

}  // namespace testsupport
