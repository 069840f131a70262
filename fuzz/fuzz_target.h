// Fuzz targets: one function per reader of outside input, fed arbitrary
// bytes. Each must return normally for every input: a reader reports a bad
// input as an error or skips it, and never crashes, hangs or misuses memory.
//
// QUORIN_FUZZ_TARGET(name) { ... } defines the function and registers it by
// name for the replay program (replay_main.cpp), which runs stored inputs in
// the normal test suite. Built with QUORIN_LIBFUZZER (scripts/fuzz), the same
// function is also the libFuzzer entry point of a program of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorin::fuzz {

using TargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct Registration {
    Registration(const char* name, TargetFunction function);
};

// The registered target of that name; none when there is no such target.
TargetFunction findTarget(std::string_view name);

// A folder of this process's own for scratch files, with the program's data
// folder inside it; made on first use, removed at exit.
const std::filesystem::path& scratchFolder();
// Replaces `path` with the bytes (folders made as needed).
void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
// Empties the scratch sub-folder `folder`, so that nothing an earlier input
// left behind is read, and writes the input there as `name`; its path.
std::filesystem::path writeInput(const std::string& folder, const std::string& name, const std::uint8_t* data,
                                 std::size_t size);
// Stops the process with a message: a property of the reader failed.
[[noreturn]] void fail(const std::string& message);

}  // namespace quorin::fuzz

#ifdef QUORIN_LIBFUZZER
#define QUORIN_FUZZ_ENTRY(function)                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        function(data, size);                                                        \
        return 0;                                                                    \
    }
#else
#define QUORIN_FUZZ_ENTRY(function)
#endif

#define QUORIN_FUZZ_TARGET(name)                                                                      \
    static void quorinFuzz_##name(const std::uint8_t* data, std::size_t size);                       \
    static const ::quorin::fuzz::Registration quorinFuzzRegistration_##name(#name, quorinFuzz_##name); \
    QUORIN_FUZZ_ENTRY(quorinFuzz_##name)                                                              \
    static void quorinFuzz_##name(const std::uint8_t* data, std::size_t size)
