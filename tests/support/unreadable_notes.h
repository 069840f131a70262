// What a store of small JSON records or notes (the unfinished work's
// records, the exported edits' notes) may find under its own extension that
// is none of its own: each store passes these over while the program runs
// and removes them at launch.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct UnreadableNote {
    const char* what;
    std::string text;
};

// `whole` is a note the store reads; `missingAField` is one with a field
// it needs left out.
inline std::vector<UnreadableNote> unreadableNotes(const std::string& whole, const std::string& missingAField) {
    return {
        {"not JSON", "{"},
        {"an array", "[1, 2]"},
        {"missing a field", missingAField},
        // A whole note but far larger than any of ours: not read at all.
        {"far too large", std::string(100 * 1024, ' ') + whole},
    };
}

}  // namespace testsupport
