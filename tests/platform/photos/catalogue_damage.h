// The kinds of damage a catalogue file takes in the repair tests, the
// library's own and the application's.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace photostest {

// Its pages after the first overwritten, as a stray write would leave it.
inline void overwritePages(const std::filesystem::path& catalogue) {
    std::fstream f(catalogue, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 + 100);
    std::string junk(static_cast<std::size_t>(std::filesystem::file_size(catalogue)) - 4096 - 200, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

inline void cutInHalf(const std::filesystem::path& catalogue) {
    std::filesystem::resize_file(catalogue, std::filesystem::file_size(catalogue) / 2);
}

inline void replaceWithGarbage(const std::filesystem::path& catalogue) {
    std::ofstream(catalogue, std::ios::binary | std::ios::trunc) << "garbage, not SQLite";
}

}  // namespace photostest
