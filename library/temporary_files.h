// Files the library's actions write for a while: exported clips, shared
// copies. Named "<prefix><n><extension>" with n drawn from 0...5999 in the
// temporary folder; a drawn name's older file is removed first (a free name
// is left alone, with nothing said), so a failed
// export cannot leave it to be taken for the new one.
#pragma once

#include <filesystem>
#include <string>

namespace quorin {

// Removes one file (never follows a link) and prints what happened:
// "about to delete NAME", then "deleted NAME" or "Could not remove file at url: NAME".
void removeFile(const std::filesystem::path& file);

// A fresh path in the temporary folder (created when missing).
std::filesystem::path freshTemporaryFile(const std::string& prefix, const std::string& extension);

}  // namespace quorin
