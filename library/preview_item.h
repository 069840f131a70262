// PreviewItem: one file handed to a file preview.
#pragma once

#include <filesystem>
#include <optional>

namespace quorin {

struct PreviewItem {
    std::optional<std::filesystem::path> filePath;
    const std::optional<std::filesystem::path>& previewItemURL() const { return filePath; }
};

}  // namespace quorin
