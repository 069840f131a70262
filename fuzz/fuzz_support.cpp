/*
 * Keeps a table of fuzz targets by name, which static Registration objects fill before main runs,
 * and gives the targets a scratch folder of this process and a way to stop on failure. The first
 * call to scratchFolder also moves the program's data folder there and quiets the console, so a
 * target calls it, directly or through writeInput, before it runs a reader.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>

#include "fuzz/fuzz_target.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"

namespace quorin::fuzz {

namespace {

std::map<std::string, TargetFunction, std::less<>>& registry() {
    // Made on first use, because registrations in other source files run during static
    // initialisation, in an order that is not fixed between files.
    static std::map<std::string, TargetFunction, std::less<>> targets;
    return targets;
}

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

Registration::Registration(const char* name, TargetFunction function) { registry()[name] = function; }

TargetFunction findTarget(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("quorin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "data");
        foundation::setDataFolder(path / "data");
        // Readers log what they reject; millions of inputs need no record.
        foundation::setConsoleQuiet(true);
        return path;
    }();
    // Registered after the folder path is built, so at exit removeScratch runs before that static
    // path is destroyed and can still read it.
    static const bool cleaned = [] { return std::atexit(removeScratch) == 0; }();
    (void)cleaned;
    return folder;
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write " + path.string());
}

std::filesystem::path writeInput(const std::string& folder, const std::string& name, const std::uint8_t* data,
                                 std::size_t size) {
    auto root = scratchFolder() / folder;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    auto path = root / name;
    writeFile(path, data, size);
    return path;
}

void fail(const std::string& message) {
    std::fprintf(stderr, "fuzz target failed: %s\n", message.c_str());
    // An abort skips the exit handlers, so the scratch folder stays on disk with the input that
    // failed.
    std::abort();
}

}  // namespace quorin::fuzz
