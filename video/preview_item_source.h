// What a preview screen shows: files by index, from a data source the
// presenting screen provides. A preview screen made by name takes its data
// source through PreviewItemHost when it implements it.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/ui/object.h"

namespace quorin {

class PreviewItemDataSource {
public:
    virtual ~PreviewItemDataSource() = default;
    virtual int numberOfPreviewItems() const = 0;
    virtual std::optional<std::filesystem::path> previewItemAtIndex(int index) const = 0;
};

class PreviewItemHost {
public:
    virtual ~PreviewItemHost() = default;
    virtual void setPreviewDataSource(ui::Weak<PreviewItemDataSource> dataSource) = 0;
};

}  // namespace quorin
