#include "platform/photos/image_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/photos/movie_probe.h"
#include "platform/photos/thumbnail_store.h"
#include "platform/photos/work_pool.h"

namespace photos {

using imageio::Image;
using imageio::Size;

namespace {

// Guards what the process registers: the frame provider and the decode hook.
std::mutex registeredMutex;
VideoFrameProvider frameProvider;
std::function<void(const std::string&)> decodeHook;

// Degraded pictures come first only for requests larger than this.
constexpr double kDegradedAbove = 128;

}  // namespace

void setVideoFrameProvider(VideoFrameProvider provider) {
    std::lock_guard lock(registeredMutex);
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
    using Joiner = std::function<void(std::optional<Image>)>;

    // A picture being prepared: not started yet, or decoding; requests for
    // it while it decodes wait for it instead of decoding it again.
    struct Preparation {
        bool started = false;
        bool dropped = false;  // not wanted any more: never cached
        std::vector<Joiner> joiners;
    };

    explicit Core(std::shared_ptr<PhotoLibrary> l) : fixed(std::move(l)) {}

    std::shared_ptr<PhotoLibrary> fixed;
    std::shared_ptr<PhotoLibrary> library() const { return fixed ? fixed : PhotoLibrary::shared(); }
    std::atomic<RequestID> next{1};
    mutable std::mutex mutex;
    std::condition_variable prepared;
    // Requests not answered for good yet, and those of them cancelled.
    std::set<RequestID> open, cancelled;
    bool caching = false;
    std::map<Key, std::shared_ptr<Preparation>> preparing;
    // The prepared pictures, least recently used first, within a budget.
    std::list<std::pair<Key, Image>> cache;
    std::map<Key, std::list<std::pair<Key, Image>>::iterator> cacheIndex;
    std::size_t cacheBytes = 0;
    std::size_t cacheLimit = kDefaultCacheLimit;

    static Key key(const AssetRef& a, Size target, ContentMode mode, const ImageRequestOptions& o) {
        return {a->localIdentifier, a->version, int(target.width), int(target.height), int(mode), int(o.version)};
    }
    static std::size_t bytes(const Image& image) { return std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4; }
    bool isCancelled(RequestID id) const {
        std::lock_guard lock(mutex);
        return cancelled.count(id) > 0;
    }
    RequestID opened() {
        RequestID id = next++;
        std::lock_guard lock(mutex);
        open.insert(id);
        return id;
    }
    // The request will not be answered again.
    void closed(RequestID id) {
        std::lock_guard lock(mutex);
        open.erase(id);
        cancelled.erase(id);
    }
    std::optional<Image> cached(const Key& k) {
        std::lock_guard lock(mutex);
        return cachedLocked(k);
    }
    std::optional<Image> cachedLocked(const Key& k) {
        auto it = cacheIndex.find(k);
        if (it == cacheIndex.end()) return std::nullopt;
        cache.splice(cache.end(), cache, it->second);  // the most recently used now
        return it->second->second;
    }
    void storeLocked(const Key& k, const Image& image) {
        eraseLocked(k);
        cache.emplace_back(k, image);
        cacheIndex[k] = std::prev(cache.end());
        cacheBytes += bytes(image);
        while (cacheBytes > cacheLimit && !cache.empty()) eraseLocked(cache.front().first);
    }
    void eraseLocked(const Key& k) { takeLocked(k); }
    // Takes a kept picture out of the cache.
    std::optional<Image> takeLocked(const Key& k) {
        auto it = cacheIndex.find(k);
        if (it == cacheIndex.end()) return std::nullopt;
        cacheBytes -= bytes(it->second->second);
        std::optional<Image> image = std::move(it->second->second);
        cache.erase(it->second);
        cacheIndex.erase(it);
        return image;
    }
    // Forgets a preparation: one not started never runs, one decoding
    // still answers its joiners but is not kept.
    void dropLocked(const Key& k) {
        auto it = preparing.find(k);
        if (it == preparing.end()) return;
        it->second->dropped = true;
        if (!it->second->started) preparing.erase(it);
        prepared.notify_all();
    }
    // Ends a decoding preparation: keeps its picture unless it was dropped,
    // and hands back the requests that waited for it.
    std::vector<Joiner> finish(const Key& k, const std::shared_ptr<Preparation>& preparation,
                               const std::optional<Image>& image) {
        std::lock_guard lock(mutex);
        if (image && !preparation->dropped) storeLocked(k, *image);
        auto joiners = std::move(preparation->joiners);
        auto it = preparing.find(k);
        if (it != preparing.end() && it->second == preparation) preparing.erase(it);
        prepared.notify_all();
        return joiners;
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
        std::function<void(const std::string&)> hook;
        {
            std::lock_guard lock(registeredMutex);
            hook = decodeHook;
        }
        if (hook) hook(asset->localIdentifier);
        const auto lib = library();
        if (auto stored = detail::storedPicture(lib->folder(), *asset, version, target, mode)) return stored;
        auto file = lib->contentFile(asset, version);
        if (!file) {
            error = PhotosError{ErrorCode::invalidResource, "the asset has no picture"};
            return std::nullopt;
        }
        if (file->type == ResourceType::video || file->type == ResourceType::fullSizeVideo) {
            VideoFrameProvider provider;
            {
                std::lock_guard lock(registeredMutex);
                provider = frameProvider;
            }
            auto movie = detail::probeMovie(file->path);
            if (!provider || !movie) {
                error = PhotosError{ErrorCode::invalidRequest, "no frame provider for movies"};
                return std::nullopt;
            }
            const Size shown{double(movie->width), double(movie->height)};
            Size out = deliveredSize(shown, target, mode);
            auto frame = provider(file->path, static_cast<int>(std::max(out.width, out.height)));
            if (!frame) error = PhotosError{ErrorCode::invalidResource, "the movie gave no frame"};
            else detail::storePicture(lib->folder(), *asset, version, shown, *frame);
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
        // A quick picture first only when it costs less than the final one
        // (a 12 MP JPEG decodes at one eighth for both a cell and its quarter).
        const int quickSide = static_cast<int>(longer / 4);
        if (degraded && longer > kDegradedAbove &&
            source->thumbnailSourceSide(quickSide) < source->thumbnailSourceSide(static_cast<int>(longer)))
            if (auto quick = source->createThumbnail(quickSide, false)) degraded(*quick);
        auto image = source->createThumbnail(static_cast<int>(longer), false);
        if (!image) error = PhotosError{ErrorCode::invalidResource, "the asset's picture does not decode"};
        else detail::storePicture(lib->folder(), *asset, version, shown, *image);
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

// Where a request's answers go: its handler on the calling thread
// (synchronous) or on the main queue. One record per request, shared by
// its answers rather than copied into each.
template <class Answer>
struct Delivery {
    std::shared_ptr<ImageManager::Core> core;
    RequestID id;
    bool synchronous;
    std::function<void(Answer)> handler;
    std::function<bool(const Answer&)> last;  // the answer after which the request is done

    static void deliver(const std::shared_ptr<const Delivery>& d, Answer answer) {
        const bool done = !d->last || d->last(answer);
        if (d->synchronous) {
            if (d->handler) d->handler(std::move(answer));
            if (done) d->core->closed(d->id);
            return;
        }
        // Cancelled already: the answer (a picture, perhaps) goes here, not
        // on the main thread.
        if (d->core->isCancelled(d->id)) {
            if (done) d->core->closed(d->id);
            return;
        }
        dispatch::Queue::main().async([d, done, answer = std::move(answer)] {
            if (d->handler && !d->core->isCancelled(d->id)) d->handler(answer);
            if (done) d->core->closed(d->id);
        });
    }
};

// Runs `work` now (synchronous) or on the work pool, and delivers each
// answer on the calling thread (synchronous) or the main queue; `last`
// tells the answer after which the request is done. A request cancelled
// before its work starts does no work at all (a grid cell reused in a
// fling no longer wants its earlier asset's picture). `answerAtOnce`, when
// it has the answer (a prepared picture), spares the pool the work.
template <class Answer>
void schedule(const std::shared_ptr<ImageManager::Core>& core, RequestID id, bool synchronous,
              std::function<void(Answer)> handler, std::function<void(const std::function<void(Answer)>&)> work,
              std::function<bool(const Answer&)> last = {}, std::optional<Answer> answerAtOnce = std::nullopt) {
    using D = Delivery<Answer>;
    auto delivery = std::make_shared<const D>(D{core, id, synchronous, std::move(handler), std::move(last)});
    if (answerAtOnce) return D::deliver(delivery, std::move(*answerAtOnce));
    // By value: a request joining a preparation keeps its `deliver` for later.
    if (synchronous) return work([delivery](Answer answer) { D::deliver(delivery, std::move(answer)); });
    detail::submitPhotoWork(detail::WorkPriority::request, [delivery, work = std::move(work)] {
        if (delivery->core->isCancelled(delivery->id)) return delivery->core->closed(delivery->id);
        work([delivery](Answer answer) { D::deliver(delivery, std::move(answer)); });
    });
}

}  // namespace

RequestID ImageManager::requestImage(const AssetRef& asset, Size target, ContentMode mode,
                                     const ImageRequestOptions& options, ImageHandler handler) {
    RequestID id = core_->opened();
    using Answer = std::pair<std::optional<Image>, RequestInfo>;
    auto core = core_;
    // A picture the caching manager holds needs no work.
    std::optional<Answer> prepared;
    if (asset && core->caching && !options.synchronous)
        if (auto hit = core->cached(Core::key(asset, target, mode, options)))
            prepared = Answer{std::move(hit), RequestInfo{id, false, false, std::nullopt}};
    schedule<Answer>(core, id, options.synchronous,
                     [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
                     [core, asset, target, mode, options, id](const std::function<void(Answer)>& deliver) {
        RequestInfo info{id, false, false, std::nullopt};
        if (!asset) return deliver({std::nullopt, {id, false, false, PhotosError{ErrorCode::notFound, "no asset"}}});
        const auto key = Core::key(asset, target, mode, options);
        std::shared_ptr<Core::Preparation> takenOver;
        std::optional<Image> hit;
        {
            std::lock_guard lock(core->mutex);
            hit = core->cachedLocked(key);
            auto it = hit ? core->preparing.end() : core->preparing.find(key);
            if (it != core->preparing.end() && it->second->started && !it->second->dropped) {
                // Decoding already: wait for that picture rather than decode it twice.
                it->second->joiners.push_back([deliver, info](std::optional<Image> image) {
                    auto answer = info;
                    if (!image) answer.error = PhotosError{ErrorCode::invalidResource, "the asset's picture does not decode"};
                    deliver({std::move(image), answer});
                });
                return;
            }
            // Prepared later: this request decodes it now and keeps it. It
            // stands as a started preparation meanwhile, so later requests
            // join it and waitForCaching waits for it.
            if (it != core->preparing.end()) {
                core->dropLocked(key);
                takenOver = std::make_shared<Core::Preparation>();
                takenOver->started = true;
                core->preparing[key] = takenOver;
            }
        }
        // Delivered outside the lock: delivering asks whether the request was cancelled.
        if (hit) return deliver({std::move(hit), info});
        std::optional<Image> image;
        auto finishTakeOver = [&] {
            if (!takenOver) return;
            for (auto& joiner : core->finish(key, takenOver, image)) joiner(image);
        };
        if (auto error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, info)) {
            info.error = error;
            finishTakeOver();
            return deliver({std::nullopt, info});
        }
        bool twoSteps = options.deliveryMode == ImageRequestOptions::DeliveryMode::opportunistic && !options.synchronous;
        std::function<void(Image)> degraded;
        if (twoSteps) degraded = [&](Image quick) { deliver({quick, {id, true, info.inCloud, std::nullopt}}); };
        image = core->render(asset, target, mode, options.version, degraded, info.error);
        finishTakeOver();
        deliver({image, info});
    }, [](const Answer& a) { return !a.second.degraded; }, std::move(prepared));
    return id;
}

RequestID ImageManager::requestImageDataAndOrientation(const AssetRef& asset, const ImageRequestOptions& options,
                                                       DataHandler handler) {
    RequestID id = core_->opened();
    struct Answer {
        std::optional<foundation::Data> data;
        std::string uti;
        imageio::Orientation orientation = imageio::Orientation::up;
        RequestInfo info;
    };
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous,
                     [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.data), a.uti, a.orientation, a.info); },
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
    RequestID id = core_->opened();
    using Answer = std::pair<std::optional<VideoFile>, RequestInfo>;
    auto core = core_;
    schedule<Answer>(core, id, false, [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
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
    RequestID id = core_->opened();
    using Answer = std::pair<std::optional<LivePhoto>, RequestInfo>;
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous, [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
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

namespace detail {

void makeStoredPicturesLater(const PhotoLibrary::Borrowed& library, const std::vector<std::string>& localIdentifiers) {
    std::vector<std::function<void()>> works;
    for (const auto& id : localIdentifiers)
        works.push_back([library, id] {
            library.use([&id](const std::shared_ptr<PhotoLibrary>& lib) {
                if (lib->isCloudOnly(id)) return;
                auto asset = lib->fetchAssets(std::vector<std::string>{id}).firstObject();
                if (!asset) return;
                const bool photo = asset->mediaType == MediaType::image;
                if (photo ? std::max(asset->pixelWidth, asset->pixelHeight) <= kStoredPictureSide
                          : asset->mediaType != MediaType::video)
                    return;
                ImageManager::Core core(lib);
                constexpr double side = kStoredPictureSide;
                std::optional<PhotosError> error;
                core.render(asset, {side, side}, ContentMode::aspectFit, ContentVersion::current, {}, error);
                // Deleted meanwhile: its pictures went before this one was kept.
                if (!lib->fetchAssets(std::vector<std::string>{id}).firstObject()) removeStoredPictures(lib->folder(), id);
            });
        });
    submitPhotoWork(WorkPriority::background, std::move(works));
}

}  // namespace detail

void ImageManager::setDecodeHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(registeredMutex);
    decodeHook = std::move(hook);
}

void ImageManager::cancelImageRequest(RequestID request) {
    std::lock_guard lock(core_->mutex);
    if (core_->open.count(request)) core_->cancelled.insert(request);
}

CachingImageManager::CachingImageManager(std::shared_ptr<PhotoLibrary> library) : ImageManager(std::move(library)) {
    core_->caching = true;
}

void CachingImageManager::startCachingImages(const std::vector<AssetRef>& assets, Size target, ContentMode mode,
                                             const ImageRequestOptions& options) {
    auto core = core_;
    std::vector<std::function<void()>> works;
    std::unique_lock held(core->mutex);
    for (const auto& asset : assets) {
        if (!asset) continue;
        auto key = Core::key(asset, target, mode, options);
        if (core->cacheIndex.count(key) || core->preparing.count(key)) continue;
        auto preparation = std::make_shared<Core::Preparation>();
        core->preparing[key] = preparation;
        works.push_back([core, asset, target, mode, options, key, preparation] {
            {
                std::lock_guard lock(core->mutex);
                if (preparation->dropped) return;  // stopped before it started
                preparation->started = true;
            }
            std::optional<Image> image;
            // Never downloads ahead.
            if (!core->library()->isCloudOnly(asset->localIdentifier)) {
                std::optional<PhotosError> error;
                image = core->render(asset, target, mode, options.version, {}, error);
            }
            for (auto& joiner : core->finish(key, preparation, image)) joiner(image);
        });
    }
    held.unlock();
    detail::submitPhotoWork(detail::WorkPriority::preparation, std::move(works));
}

void CachingImageManager::stopCachingImages(const std::vector<AssetRef>& assets, Size target, ContentMode mode,
                                            const ImageRequestOptions& options) {
    std::vector<Image> forgotten;
    {
        std::lock_guard lock(core_->mutex);
        for (const auto& asset : assets) {
            if (!asset) continue;
            auto key = Core::key(asset, target, mode, options);
            core_->dropLocked(key);
            if (auto image = core_->takeLocked(key)) forgotten.push_back(std::move(*image));
        }
    }
    // Their pixels are let go on the pool, not on the thread scrolling a grid.
    if (!forgotten.empty()) detail::submitPhotoWork(detail::WorkPriority::request, [forgotten = std::move(forgotten)] {});
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    std::lock_guard lock(core_->mutex);
    std::vector<Core::Key> keys;
    for (const auto& [key, preparation] : core_->preparing) keys.push_back(key);
    for (const auto& key : keys) core_->dropLocked(key);
    core_->cache.clear();
    core_->cacheIndex.clear();
    core_->cacheBytes = 0;
}

std::size_t CachingImageManager::cachedImageCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->cache.size();
}

std::size_t CachingImageManager::preparationsPending() const {
    std::lock_guard lock(core_->mutex);
    return core_->preparing.size();
}

void CachingImageManager::setCacheLimit(std::size_t bytes) {
    std::lock_guard lock(core_->mutex);
    core_->cacheLimit = bytes;
    while (core_->cacheBytes > core_->cacheLimit && !core_->cache.empty()) core_->eraseLocked(core_->cache.front().first);
}

void CachingImageManager::waitForCaching() const {
    std::unique_lock lock(core_->mutex);
    core_->prepared.wait(lock, [this] { return core_->preparing.empty(); });
}

}  // namespace photos
