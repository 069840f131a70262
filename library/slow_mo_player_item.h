// SlowMoPlayerItem: a player item that always lets rates between 0 and 1
// play as asked, even before its asset has loaded (a plain item falls back
// to normal speed until then). The keys named are loaded at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/player.h"

namespace quorin {

class SlowMoPlayerItem : public media::PlayerItem {
public:
    static std::shared_ptr<SlowMoPlayerItem> make(media::AssetRef asset,
                                                  std::vector<std::string> automaticallyLoadedAssetKeys = {});
    bool canPlaySlowForward() const override { return true; }

private:
    using media::PlayerItem::PlayerItem;
};

}  // namespace quorin
