#include "platform/photos/image_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/photos/movie_probe.h"

namespace photos {

using imageio::Image;
using imageio::Size;

namespace {

dispatch::Queue& imageQueue() {
    static dispatch::Queue queue("photos.images");
    return queue;
}

std::mutex providerMutex;
VideoFrameProvider frameProvider;

// Degraded pictures come first only for requests larger than this.
constexpr double kDegradedAbove = 128;

}  // namespace

void setVideoFrameProvider(VideoFrameProvider provider) {
    std::lock_guard lock(providerMutex);
    frameProvider = std::move(provider);
}

Size deliveredSize(Size shown, Size target, ContentMode mode) {
    if (target.width <= 0 || target.height <= 0 || shown.width <= 0 || shown.height <= 0) return shown;
    double sx = target.width / shown.width, sy = target.height / shown.height;
    double scale = std::min(1.0, mode == ContentMode::aspectFit ? std::min(sx, sy) : std::max(sx, sy));
    return {std::max(1.0, std::round(shown.width * scale)), std::max(1.0, std::round(shown.height * scale))};
}

struct ImageManager::Core {
    using Key = std::tuple<std::string, std::int64_t, int, int, int, int>;

    explicit Core(std::shared_ptr<PhotoLibrary> l) : fixed(std::move(l)) {}

    std::shared_ptr<PhotoLibrary> fixed;
    std::shared_ptr<PhotoLibrary> library() const { return fixed ? fixed : PhotoLibrary::shared(); }
    std::atomic<RequestID> next{1};
    mutable std::mutex mutex;
    std::set<RequestID> cancelled;
    bool caching = false;
    std::map<Key, Image> cache;

    static Key key(const AssetRef& a, Size target, ContentMode mode, const ImageRequestOptions& o) {
        return {a->localIdentifier, a->version, int(target.width), int(target.height), int(mode), int(o.version)};
    }
    bool isCancelled(RequestID id) const {
        std::lock_guard lock(mutex);
        return cancelled.count(id) > 0;
    }
    std::optional<Image> cached(const Key& k) const {
        std::lock_guard lock(mutex);
        auto it = cache.find(k);
        return it == cache.end() ? std::nullopt : std::optional<Image>(it->second);
    }

    // Stands in for a download: progress, then the item is on the device.
    std::optional<PhotosError> fetchFromCloud(const AssetRef& asset, bool networkAccessAllowed,
                                              const std::function<void(double)>& progress, RequestInfo& info) {
        if (!library()->isCloudOnly(asset->localIdentifier)) return std::nullopt;
        info.inCloud = true;
        if (!networkAccessAllowed) return PhotosError{ErrorCode::networkAccessRequired, "the item is not on this device"};
        for (double p : {0.25, 0.5, 0.75, 1.0})
            if (progress) progress(p);
        library()->markDownloaded(asset->localIdentifier);
        return std::nullopt;
    }

    // The picture at its delivered size (and, when asked, a quick small one first).
    std::optional<Image> render(const AssetRef& asset, Size target, ContentMode mode, ContentVersion version,
                                const std::function<void(Image)>& degraded, std::optional<PhotosError>& error) {
        auto file = library()->contentFile(asset, version);
        if (!file) {
            error = PhotosError{ErrorCode::invalidResource, "the asset has no picture"};
            return std::nullopt;
        }
        if (file->type == ResourceType::video || file->type == ResourceType::fullSizeVideo) {
            VideoFrameProvider provider;
            {
                std::lock_guard lock(providerMutex);
                provider = frameProvider;
            }
            auto movie = detail::probeMovie(file->path);
            if (!provider || !movie) {
                error = PhotosError{ErrorCode::invalidRequest, "no frame provider for movies"};
                return std::nullopt;
            }
            Size out = deliveredSize({double(movie->width), double(movie->height)}, target, mode);
            auto frame = provider(file->path, static_cast<int>(std::max(out.width, out.height)));
            if (!frame) error = PhotosError{ErrorCode::invalidResource, "the movie gave no frame"};
            return frame;
        }
        auto source = imageio::ImageSource::createFromFile(file->path);
        auto stored = source ? source->pixelSize() : std::nullopt;
        if (!stored) {
            error = PhotosError{ErrorCode::invalidResource, "the asset's picture cannot be read"};
            return std::nullopt;
        }
        bool swap = imageio::swapsWidthAndHeight(source->orientation());
        Size shown = swap ? Size{stored->height, stored->width} : *stored;
        Size out = deliveredSize(shown, target, mode);
        double longer = std::max(out.width, out.height);
        if (degraded && longer > kDegradedAbove)
            if (auto quick = source->createThumbnail(static_cast<int>(longer / 4), false)) degraded(*quick);
        auto image = source->createThumbnail(static_cast<int>(longer), false);
        if (!image) error = PhotosError{ErrorCode::invalidResource, "the asset's picture does not decode"};
        return image;
    }
};

ImageManager::ImageManager(std::shared_ptr<PhotoLibrary> library) : core_(std::make_shared<Core>(std::move(library))) {}
ImageManager::~ImageManager() = default;

ImageManager& ImageManager::defaultManager() {
    static ImageManager manager(nullptr);
    return manager;
}

namespace {

// Runs `work` now (synchronous) or on the image queue, and delivers each
// answer on the calling thread (synchronous) or the main queue.
template <class Answer>
void schedule(const std::shared_ptr<ImageManager::Core>& core, RequestID id, bool synchronous,
              std::function<void(Answer)> handler, std::function<void(const std::function<void(Answer)>&)> work) {
    auto deliver = [core, id, synchronous, handler](Answer answer) {
        if (!handler) return;
        if (synchronous) return handler(std::move(answer));
        dispatch::Queue::main().async([core, id, handler, answer = std::move(answer)] {
            if (!core->isCancelled(id)) handler(answer);
        });
    };
    if (synchronous)
        work(deliver);
    else
        imageQueue().async([work, deliver] { work(deliver); });
}

}  // namespace

RequestID ImageManager::requestImage(const AssetRef& asset, Size target, ContentMode mode,
                                     const ImageRequestOptions& options, ImageHandler handler) {
    RequestID id = core_->next++;
    using Answer = std::pair<std::optional<Image>, RequestInfo>;
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous,
                     [handler](Answer a) { if (handler) handler(a.first, a.second); },
                     [core, asset, target, mode, options, id](const std::function<void(Answer)>& deliver) {
        RequestInfo info{id, false, false, std::nullopt};
        if (!asset) return deliver({std::nullopt, {id, false, false, PhotosError{ErrorCode::notFound, "no asset"}}});
        if (auto hit = core->cached(Core::key(asset, target, mode, options))) return deliver({hit, info});
        if (auto error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, info)) {
            info.error = error;
            return deliver({std::nullopt, info});
        }
        bool twoSteps = options.deliveryMode == ImageRequestOptions::DeliveryMode::opportunistic && !options.synchronous;
        std::function<void(Image)> degraded;
        if (twoSteps) degraded = [&](Image quick) { deliver({quick, {id, true, info.inCloud, std::nullopt}}); };
        auto image = core->render(asset, target, mode, options.version, degraded, info.error);
        deliver({image, info});
    });
    return id;
}

RequestID ImageManager::requestImageDataAndOrientation(const AssetRef& asset, const ImageRequestOptions& options,
                                                       DataHandler handler) {
    RequestID id = core_->next++;
    struct Answer {
        std::optional<foundation::Data> data;
        std::string uti;
        imageio::Orientation orientation = imageio::Orientation::up;
        RequestInfo info;
    };
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous,
                     [handler](Answer a) { if (handler) handler(a.data, a.uti, a.orientation, a.info); },
                     [core, asset, options, id](const std::function<void(Answer)>& deliver) {
        Answer a;
        a.info.requestID = id;
        if (!asset) {
            a.info.error = PhotosError{ErrorCode::notFound, "no asset"};
            return deliver(a);
        }
        if ((a.info.error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, a.info)))
            return deliver(a);
        auto file = core->library()->contentFile(asset, options.version);
        if (file && (file->type == ResourceType::photo || file->type == ResourceType::fullSizePhoto)) {
            a.data = foundation::readFile(file->path);
            a.uti = file->uniformTypeIdentifier;
            a.orientation = file->orientation;
        }
        if (!a.data) a.info.error = PhotosError{ErrorCode::invalidResource, "the asset has no picture file"};
        deliver(a);
    });
    return id;
}

RequestID ImageManager::requestVideo(const AssetRef& asset, const VideoRequestOptions& options, VideoHandler handler) {
    RequestID id = core_->next++;
    using Answer = std::pair<std::optional<VideoFile>, RequestInfo>;
    auto core = core_;
    schedule<Answer>(core, id, false, [handler](Answer a) { if (handler) handler(a.first, a.second); },
                     [core, asset, options, id](const std::function<void(Answer)>& deliver) {
        RequestInfo info{id, false, false, std::nullopt};
        if (!asset || asset->mediaType != MediaType::video) return deliver({std::nullopt, info});
        if ((info.error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, info)))
            return deliver({std::nullopt, info});
        auto file = core->library()->contentFile(asset, options.version);
        if (!file) {
            info.error = PhotosError{ErrorCode::invalidResource, "the video has no file"};
            return deliver({std::nullopt, info});
        }
        deliver({VideoFile{file->path, file->uniformTypeIdentifier, asset->duration}, info});
    });
    return id;
}

RequestID ImageManager::requestLivePhoto(const AssetRef& asset, Size target, ContentMode mode,
                                         const ImageRequestOptions& options, LivePhotoHandler handler) {
    RequestID id = core_->next++;
    using Answer = std::pair<std::optional<LivePhoto>, RequestInfo>;
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous, [handler](Answer a) { if (handler) handler(a.first, a.second); },
                     [core, asset, target, mode, options, id](const std::function<void(Answer)>& deliver) {
        RequestInfo info{id, false, false, std::nullopt};
        if (!asset || !asset->hasSubtype(media_subtype::photoLive)) return deliver({std::nullopt, info});
        if ((info.error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, info)))
            return deliver({std::nullopt, info});
        auto paired = core->library()->resourceFile(asset, ResourceType::pairedVideo);
        auto still = core->render(asset, target, mode, options.version, {}, info.error);
        if (!paired || !still) return deliver({std::nullopt, info});
        deliver({LivePhoto{*still, paired->path}, info});
    });
    return id;
}

void ImageManager::cancelImageRequest(RequestID request) {
    std::lock_guard lock(core_->mutex);
    core_->cancelled.insert(request);
}

CachingImageManager::CachingImageManager(std::shared_ptr<PhotoLibrary> library) : ImageManager(std::move(library)) {
    core_->caching = true;
}

void CachingImageManager::startCachingImages(const std::vector<AssetRef>& assets, Size target, ContentMode mode,
                                             const ImageRequestOptions& options) {
    auto core = core_;
    for (const auto& asset : assets) {
        if (!asset) continue;
        auto key = Core::key(asset, target, mode, options);
        if (core->cached(key)) continue;
        imageQueue().async([core, asset, target, mode, options, key] {
            if (core->library()->isCloudOnly(asset->localIdentifier)) return;  // never downloads ahead
            std::optional<PhotosError> error;
            auto image = core->render(asset, target, mode, options.version, {}, error);
            if (!image) return;
            std::lock_guard lock(core->mutex);
            core->cache[key] = *image;
        });
    }
}

void CachingImageManager::stopCachingImages(const std::vector<AssetRef>& assets, Size target, ContentMode mode,
                                            const ImageRequestOptions& options) {
    std::vector<Core::Key> keys;
    for (const auto& asset : assets)
        if (asset) keys.push_back(Core::key(asset, target, mode, options));
    // After the preparations already queued, so none comes back.
    auto core = core_;
    imageQueue().async([core, keys] {
        std::lock_guard lock(core->mutex);
        for (const auto& k : keys) core->cache.erase(k);
    });
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    auto core = core_;
    imageQueue().async([core] {
        std::lock_guard lock(core->mutex);
        core->cache.clear();
    });
}

std::size_t CachingImageManager::cachedImageCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->cache.size();
}

void CachingImageManager::waitForCaching() const { imageQueue().sync([] {}); }

}  // namespace photos
