// A screen that edits one asset of the photo library. Start-up hands such a
// screen the library's newest asset when the program is asked to open it by
// name (`--open NAME`), so an editor can be reached before its opener exists.
#pragma once

#include "platform/photos/asset.h"

namespace quorin {

class AssetEditing {
public:
    virtual ~AssetEditing() = default;
    // Before the screen is presented.
    virtual void setEditedAsset(photos::AssetRef asset) = 0;
};

}  // namespace quorin
