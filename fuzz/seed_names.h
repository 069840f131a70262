// Names the seed writer and the fuzz targets share, so that seeds reach the
// parts of a reader behind its first checks.
#pragma once

namespace quorin::fuzz {

// The application a fuzzed keychain file belongs to, and its service.
inline constexpr const char* keychainOwner = "org.quorin.fuzz";
inline constexpr const char* keychainService = "org.quorin.fuzz.service";

}  // namespace quorin::fuzz
