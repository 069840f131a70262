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
#include <unordered_map>

#include "platform/dispatch/queue.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/photos/cloud_download.h"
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
    // Looked up for every cell a grid shows and every item its caching
    // window passes: hashed, a lookup touches a bucket and one key rather
    // than a path of keys through a tree.
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<std::string>()(std::get<0>(k));
            auto mix = [&h](std::int64_t v) { h ^= std::hash<std::int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
            mix(std::get<1>(k));
            mix(std::get<2>(k));
            mix(std::get<3>(k));
            mix((std::int64_t(std::get<4>(k)) << 8) | std::get<5>(k));
            return h;
        }
    };
    struct Kept {
        Key key;
        Image image;
        std::size_t bytes;
    };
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
    // What an open asynchronous request's handler hears when it is
    // cancelled; gone when the request closes.
    std::map<RequestID, std::function<void()>> cancelNotices;
    bool caching = false;
    std::unordered_map<Key, std::shared_ptr<Preparation>, KeyHash> preparing;
    // The prepared pictures, least recently used first, within a budget.
    std::list<Kept> cache;
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> cacheIndex;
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
        closedLocked(id);
    }
    void closedLocked(RequestID id) {
        open.erase(id);
        cancelled.erase(id);
        cancelNotices.erase(id);
    }
    // Whether an answer about to be handed over is still wanted; with
    // `done`, the request closes (one lock for both).
    bool stillWanted(RequestID id, bool done) {
        std::lock_guard lock(mutex);
        const bool wanted = cancelled.count(id) == 0;
        if (done) closedLocked(id);
        return wanted;
    }
    std::optional<Image> cachedLocked(const Key& k) {
        auto it = cacheIndex.find(k);
        if (it == cacheIndex.end()) return std::nullopt;
        cache.splice(cache.end(), cache, it->second);  // the most recently used now
        return it->second->image;
    }
    void storeLocked(const Key& k, const Image& image) {
        eraseLocked(k);
        cache.push_back(Kept{k, image, bytes(image)});
        cacheIndex[k] = std::prev(cache.end());
        cacheBytes += cache.back().bytes;
        while (cacheBytes > cacheLimit && !cache.empty()) eraseLocked(cache.front().key);
    }
    void eraseLocked(const Key& k) { takeLocked(k); }
    // Takes a kept picture out of the cache.
    std::optional<Image> takeLocked(const Key& k) {
        auto it = cacheIndex.find(k);
        if (it == cacheIndex.end()) return std::nullopt;
        cacheBytes -= it->second->bytes;
        std::optional<Image> image = std::move(it->second->image);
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

    // Whether a request for the asset downloads it first.
    bool downloads(const AssetRef& asset, bool networkAccessAllowed) const {
        return asset && networkAccessAllowed && library()->isCloudOnly(asset->localIdentifier);
    }
    // Downloads an item that is only in the cloud (cloud_download.h); a
    // cancelled request stops its download.
    std::optional<PhotosError> fetchFromCloud(const AssetRef& asset, bool networkAccessAllowed,
                                              const std::function<void(double)>& progress, RequestInfo& info) {
        const auto lib = library();
        if (!lib->isCloudOnly(asset->localIdentifier)) return std::nullopt;
        info.inCloud = true;
        if (!networkAccessAllowed) return PhotosError{ErrorCode::networkAccessRequired, "the item is not on this device"};
        return detail::downloadFromCloud(*lib, asset, progress, [this, id = info.requestID] { return isCancelled(id); }).error;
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
        // Closed before its handler runs: a request answered for good cannot be cancelled anyway.
        dispatch::Queue::main().async([d, done, answer = std::move(answer)]() mutable {
            if (d->core->stillWanted(d->id, done) && d->handler) d->handler(std::move(answer));
        });
    }
};

// The answer a cancelled request's handler hears: no result, the request's
// info with the cancelled flag.
template <class Result>
std::pair<std::optional<Result>, RequestInfo> cancelledAnswer(std::pair<std::optional<Result>, RequestInfo>*,
                                                              const RequestInfo& info) {
    return {std::nullopt, info};
}

template <class Answer>
std::shared_ptr<const Delivery<Answer>> makeDelivery(const std::shared_ptr<ImageManager::Core>& core, RequestID id,
                                                     bool synchronous, std::function<void(Answer)> handler,
                                                     std::function<bool(const Answer&)> last = {}) {
    auto delivery =
        std::make_shared<const Delivery<Answer>>(Delivery<Answer>{core, id, synchronous, std::move(handler), std::move(last)});
    if (synchronous) return delivery;
    // The notice holds the delivery (which holds the core) only until the
    // request closes or is cancelled: the core then lets go of it.
    std::lock_guard lock(core->mutex);
    if (core->open.count(id))
        core->cancelNotices[id] = [d = delivery, id] {
            if (!d->handler) return;
            RequestInfo info;
            info.requestID = id;
            info.cancelled = true;
            info.error = PhotosError{ErrorCode::userCancelled, "the request was cancelled"};
            d->handler(cancelledAnswer(static_cast<Answer*>(nullptr), info));
        };
    return delivery;
}

// Runs a request's `work` now (synchronous), on the work pool, or, when
// it first downloads its item, on a thread of its own: a download holds its
// thread until the network is done, and the pool's threads stay free for
// pictures already on the device. The work hands its answers to the
// delivery. A request cancelled before its work starts does no work at all
// (a grid cell reused in a fling no longer wants its earlier asset's
// picture).
template <class Answer>
void runWork(const std::shared_ptr<const Delivery<Answer>>& delivery,
             std::function<void(const std::shared_ptr<const Delivery<Answer>>&)> work, bool downloads) {
    if (delivery->synchronous) return work(delivery);
    auto job = [delivery, work = std::move(work)] {
        if (delivery->core->isCancelled(delivery->id)) return delivery->core->closed(delivery->id);
        work(delivery);
    };
    if (downloads) detail::submitDownloadWork(std::move(job));
    else detail::submitPhotoWork(detail::WorkPriority::request, std::move(job));
}

// Delivers each answer of `work` on the calling thread (synchronous) or the
// main queue; `last` tells the answer after which the request is done.
template <class Answer>
void schedule(const std::shared_ptr<ImageManager::Core>& core, RequestID id, bool synchronous, bool downloads,
              std::function<void(Answer)> handler, std::function<void(const std::function<void(Answer)>&)> work,
              std::function<bool(const Answer&)> last = {}) {
    using D = Delivery<Answer>;
    runWork<Answer>(makeDelivery<Answer>(core, id, synchronous, std::move(handler), std::move(last)),
                    [work = std::move(work)](const std::shared_ptr<const D>& delivery) {
                        // By value: a request joining a preparation keeps its `deliver` for later.
                        work([delivery](Answer answer) { D::deliver(delivery, std::move(answer)); });
                    },
                    downloads);
}

}  // namespace

namespace {

struct DataAnswer {
    std::optional<foundation::Data> data;
    std::string uti;
    imageio::Orientation orientation = imageio::Orientation::up;
    RequestInfo info;
};

DataAnswer cancelledAnswer(DataAnswer*, const RequestInfo& info) {
    DataAnswer answer;
    answer.info = info;
    return answer;
}

using ImageAnswer = std::pair<std::optional<Image>, RequestInfo>;
using ImageDelivery = std::shared_ptr<const Delivery<ImageAnswer>>;

// A request's claim on what the manager keeps or is preparing, under its
// lock. Answered: the kept picture (in `kept`), or a decoding
// preparation's, which the request joins. Otherwise it decodes the picture
// itself; `takenOver`, when set, is the queued preparation it took over
// (only work that runs takes one over: a request cancelled before its work
// starts must not leave a preparation that never ends).
struct Claim {
    bool answered = false;
    std::optional<Image> kept;
    std::shared_ptr<ImageManager::Core::Preparation> takenOver;
};

Claim claimLocked(ImageManager::Core& core, const ImageManager::Core::Key& key, const ImageDelivery& delivery,
                  const RequestInfo& info, bool takeOver) {
    Claim claim;
    if ((claim.kept = core.cachedLocked(key))) {
        claim.answered = true;
        return claim;
    }
    auto it = core.preparing.find(key);
    if (it == core.preparing.end()) return claim;
    if (it->second->started && !it->second->dropped) {
        // Decoding already: wait for that picture rather than decode it twice.
        it->second->joiners.push_back([delivery, info](std::optional<Image> image) {
            auto answer = info;
            if (!image) answer.error = PhotosError{ErrorCode::invalidResource, "the asset's picture does not decode"};
            Delivery<ImageAnswer>::deliver(delivery, {std::move(image), answer});
        });
        claim.answered = true;
        return claim;
    }
    // Prepared later: this request decodes it now and keeps it. It stands
    // as a started preparation meanwhile, so later requests join it and
    // waitForCaching waits for it.
    if (takeOver) {
        core.dropLocked(key);
        claim.takenOver = std::make_shared<ImageManager::Core::Preparation>();
        claim.takenOver->started = true;
        core.preparing[key] = claim.takenOver;
    }
    return claim;
}

}  // namespace

RequestID ImageManager::requestImage(const AssetRef& asset, Size target, ContentMode mode,
                                     const ImageRequestOptions& options, ImageHandler handler) {
    RequestID id = core_->opened();
    using Answer = ImageAnswer;
    auto core = core_;
    const RequestInfo info{id, false, false, std::nullopt};
    auto delivery = makeDelivery<Answer>(
        core, id, options.synchronous, [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
        [](const Answer& a) { return !a.second.degraded; });
    // A picture the caching manager holds, or is decoding, needs no work of
    // this request's own: answered from here, without the pool.
    if (asset && core->caching && !options.synchronous) {
        Claim claim;
        {
            std::lock_guard lock(core->mutex);
            claim = claimLocked(*core, Core::key(asset, target, mode, options), delivery, info, false);
        }
        if (claim.kept) Delivery<Answer>::deliver(delivery, {std::move(claim.kept), info});
        if (claim.answered) return id;
    }
    runWork<Answer>(delivery, [core, asset, target, mode, options, id, info](const ImageDelivery& delivery) {
        auto deliver = [&delivery](Answer answer) { Delivery<Answer>::deliver(delivery, std::move(answer)); };
        if (!asset) return deliver({std::nullopt, {id, false, false, PhotosError{ErrorCode::notFound, "no asset"}}});
        const auto key = Core::key(asset, target, mode, options);
        Claim claim;
        {
            std::lock_guard lock(core->mutex);
            claim = claimLocked(*core, key, delivery, info, true);
        }
        // Delivered outside the lock: delivering asks whether the request was cancelled.
        if (claim.kept) deliver({std::move(claim.kept), info});
        if (claim.answered) return;
        RequestInfo outcome = info;
        std::optional<Image> image;
        auto finishTakeOver = [&] {
            if (!claim.takenOver) return;
            for (auto& joiner : core->finish(key, claim.takenOver, image)) joiner(image);
        };
        if (auto error = core->fetchFromCloud(asset, options.networkAccessAllowed, options.progressHandler, outcome)) {
            outcome.error = error;
            finishTakeOver();
            return deliver({std::nullopt, outcome});
        }
        bool twoSteps = options.deliveryMode == ImageRequestOptions::DeliveryMode::opportunistic && !options.synchronous;
        std::function<void(Image)> degraded;
        if (twoSteps) degraded = [&](Image quick) { deliver({quick, {id, true, outcome.inCloud, std::nullopt}}); };
        image = core->render(asset, target, mode, options.version, degraded, outcome.error);
        finishTakeOver();
        deliver({image, outcome});
    }, core->downloads(asset, options.networkAccessAllowed));
    return id;
}

RequestID ImageManager::requestImageDataAndOrientation(const AssetRef& asset, const ImageRequestOptions& options,
                                                       DataHandler handler) {
    RequestID id = core_->opened();
    using Answer = DataAnswer;
    auto core = core_;
    schedule<Answer>(core, id, options.synchronous, core->downloads(asset, options.networkAccessAllowed),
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
    schedule<Answer>(core, id, false, core->downloads(asset, options.networkAccessAllowed),
                     [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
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
    schedule<Answer>(core, id, options.synchronous, core->downloads(asset, options.networkAccessAllowed),
                     [handler = std::move(handler)](Answer a) { if (handler) handler(std::move(a.first), a.second); },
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
    std::function<void()> notice;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->open.count(request) || !core_->cancelled.insert(request).second) return;
        if (auto it = core_->cancelNotices.find(request); it != core_->cancelNotices.end()) {
            notice = std::move(it->second);
            core_->cancelNotices.erase(it);
        }
    }
    if (notice) dispatch::Queue::main().async(std::move(notice));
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
    while (core_->cacheBytes > core_->cacheLimit && !core_->cache.empty()) core_->eraseLocked(core_->cache.front().key);
}

void CachingImageManager::waitForCaching() const {
    std::unique_lock lock(core_->mutex);
    core_->prepared.wait(lock, [this] { return core_->preparing.empty(); });
}

}  // namespace photos
