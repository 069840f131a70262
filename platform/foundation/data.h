// Bytes, and reading and writing whole files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace foundation {

using Data = std::vector<std::uint8_t>;

inline Data dataFromString(std::string_view text) { return Data(text.begin(), text.end()); }

std::optional<Data> readFile(const std::filesystem::path& path);
// Writes through a temporary file in the same folder and a rename, so the
// file is either the old one or the new one, never half written. Creates the
// folder when needed. `mode` sets the permission bits of the new file.
bool writeFileAtomically(const std::filesystem::path& path, const Data& data,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);

}  // namespace foundation
