/*
 * Makes slow-motion player items; without an asset there is no item.
 */
#include "library/slow_mo_player_item.h"

namespace quorin {

std::shared_ptr<SlowMoPlayerItem> SlowMoPlayerItem::make(media::AssetRef asset,
                                                         std::vector<std::string> automaticallyLoadedAssetKeys) {
    if (!asset) return nullptr;
    // Has to come before the asset is moved away below; nothing waits for the keys.
    if (!automaticallyLoadedAssetKeys.empty()) asset->loadValuesAsynchronously(std::move(automaticallyLoadedAssetKeys), [] {});
    return std::shared_ptr<SlowMoPlayerItem>(new SlowMoPlayerItem(std::move(asset)));
}

}  // namespace quorin
