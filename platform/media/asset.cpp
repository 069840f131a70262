/*
 * Loads an asset's contents on first need, caches them and answers questions about tracks,
 * metadata and status from the cache. The value getters go through contents(), which calls the
 * virtual load() under the asset's mutex; for a file that means probing it. A background load runs
 * the same call on a worker, while statusOfValue only looks at the cache and never starts a load.
 */
#include "platform/media/asset.h"

#include <algorithm>

#include "platform/media/worker.h"

namespace media {

namespace {

class FileAsset final : public Asset {
public:
    explicit FileAsset(std::filesystem::path path) : Asset(std::move(path)) {}

protected:
    std::shared_ptr<const AssetContents> load() const override {
        return std::make_shared<const AssetContents>(probeFile(url()));
    }
};

bool isKnownKey(const std::string& key) {
    for (const char* k :
         {asset_key::duration, asset_key::tracks, asset_key::availableMetadataFormats, asset_key::metadata,
          asset_key::commonMetadata, asset_key::playable, asset_key::readable, asset_key::exportable})
        if (key == k) return true;
    return false;
}

}  // namespace

std::shared_ptr<Asset> Asset::make(const std::filesystem::path& path) { return std::make_shared<FileAsset>(path); }

std::shared_ptr<const AssetContents> Asset::contents() const {
    std::lock_guard lock(mutex_);
    // Loading with the lock held makes concurrent callers wait for one result instead of each
    // reading the file. An implementation of load() must therefore not call contents() on the same
    // asset, which would lock the mutex twice.
    if (!contents_) contents_ = load();
    return contents_;
}

void Asset::invalidate() {
    std::lock_guard lock(mutex_);
    // Callers that still hold the old contents keep them; the next contents() call loads anew.
    contents_.reset();
}

void Asset::loadValuesAsynchronously(std::vector<std::string> keys, std::function<void()> completion) {
    {
        std::lock_guard lock(mutex_);
        if (!contents_) loading_ = true;
    }
    // Keeps the asset alive until the worker has finished, even if the caller lets go of it.
    auto self = shared_from_this();
    Worker::shared("media.asset-loading").post([self, keys = std::move(keys), completion = std::move(completion)] {
        self->contents();
        {
            std::lock_guard lock(self->mutex_);
            self->loading_ = false;
        }
        // Runs without the lock, so the completion can query the asset. It is also called after a
        // failed load; statusOfValue tells the two apart.
        if (completion) completion();
    });
}

LoadStatus Asset::statusOfValue(const std::string& key, Error* error) const {
    if (!isKnownKey(key)) {
        if (error) *error = makeError(ErrorCode::invalidArgument, "Unknown asset key: " + key);
        return LoadStatus::failed;
    }
    std::shared_ptr<const AssetContents> loaded;
    {
        std::lock_guard lock(mutex_);
        if (!contents_) return loading_ ? LoadStatus::loading : LoadStatus::unknown;
        loaded = contents_;
    }
    // Contents load as a whole, so one error fails all known keys alike.
    if (loaded->error) {
        if (error) *error = *loaded->error;
        return LoadStatus::failed;
    }
    return LoadStatus::loaded;
}

std::vector<AssetTrackRef> Asset::tracks(MediaType type) const {
    std::vector<AssetTrackRef> found;
    for (const auto& t : contents()->tracks)
        if (t->mediaType == type) found.push_back(t);
    return found;
}

AssetTrackRef Asset::firstTrack(MediaType type) const {
    auto found = tracks(type);
    return found.empty() ? nullptr : found.front();
}

AssetTrackRef Asset::track(int trackID) const {
    for (const auto& t : contents()->tracks)
        if (t->trackID == trackID) return t;
    return nullptr;
}

bool Asset::isPlayable() const {
    auto c = contents();
    return !c->error && !c->tracks.empty();
}

std::vector<MetadataItem> Asset::metadata(const std::string& format) const {
    std::vector<MetadataItem> found;
    for (const auto& item : contents()->metadata)
        if (item.format == format) found.push_back(item);
    return found;
}

std::vector<MetadataItem> Asset::commonMetadata() const {
    std::vector<MetadataItem> found;
    for (const auto& item : contents()->metadata)
        if (item.commonKey) found.push_back(item);
    return found;
}

}  // namespace media
