// A photo library that grants access and then fails every change: its folder
// is removed once it is open, as when the storage it lived on is gone.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/photos/photo_library.h"

namespace capturemgrtest {

inline std::shared_ptr<photos::PhotoLibrary> openBrokenLibrary(const std::filesystem::path& folder) {
    const auto path = folder / "Broken Library";
    auto opened = photos::PhotoLibrary::open(path);
    if (!opened) return nullptr;
    (*opened)->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    std::filesystem::remove_all(path);
    return *opened;
}

}  // namespace capturemgrtest
