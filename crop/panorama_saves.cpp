#include "crop/panorama_saves.h"

#include <cmath>
#include <utility>

#include "app/core/refused_result_keeper.h"
#include "capture/library_failure_text.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

std::optional<foundation::Data> jpegOf(const imageio::Image& image, const foundation::PlistDict& properties) {
    return imageio::encodeImage(image, imageio::ImageFormat::jpeg, properties);
}

// One picture among the kept captures; true when it is there.
bool keepJpeg(const std::optional<foundation::Data>& jpeg) { return jpeg && !keepRefusedResult(*jpeg).empty(); }

}  // namespace

// The tags the camera gives its own photos, for a picture made here at
// `milliseconds` since 1970: the date to the millisecond (so that a library
// rebuilt from its files dates and orders it as it was) and the phone; the
// encoder adds the size.
foundation::PlistDict panoramaProperties(std::int64_t milliseconds) {
    namespace p = imageio::property;
    const auto profile = foundation::deviceProfile();
    const std::string taken = imageio::exifDateText(static_cast<double>(milliseconds / 1000));
    std::string fraction = std::to_string(milliseconds % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    foundation::PlistDict exif{{p::exif_key::dateTimeOriginal, taken},
                               {"DateTimeDigitized", taken},
                               {p::exif_key::subsecTimeOriginal, fraction}};
    foundation::PlistDict tiff{{"Make", std::string("Quorin")},
                               {"Model", profile.machineIdentifier},
                               {"Software", profile.systemName + " " + profile.systemVersion},
                               {"DateTime", taken}};
    return {{p::exif, exif}, {p::tiff, tiff}, {p::lossyCompressionQuality, 1.0}};
}

bool keepPanoramaPictures(const std::vector<imageio::Image>& pictures) {
    bool all = true;
    const auto now = std::llround(dispatch::date() * 1000);
    for (const auto& picture : pictures) {
        auto jpeg = jpegOf(picture, panoramaProperties(now));
        // Kept first: a picture that could not be kept holds back no other.
        all = keepJpeg(jpeg) && all;
    }
    return all;
}

std::shared_ptr<PanoramaSaves> PanoramaSaves::start(Ended ended) {
    std::shared_ptr<PanoramaSaves> saves(new PanoramaSaves(std::move(ended)));
    // The entry holds the batch weakly: the batch's own ticket closes it.
    std::weak_ptr<PanoramaSaves> weak = saves;
    saves->work_ = WorkLedger::shared().open(WorkEntry{
        .kind = WorkKind::panorama,
        .key = {},
        .holds = "the panorama's pictures on their way into the library",
        .finish = {},
        .keep =
            [weak] {
                auto batch = weak.lock();
                return !batch || batch->keepUnsaved();
            },
    });
    return saves;
}

void PanoramaSaves::add(const imageio::Image& image, foundation::PlistDict properties, double date) {
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        unsaved_.emplace(id, Picture{image, properties});
    }
    auto library = photos::PhotoLibrary::shared();
    library->requestAuthorization([self = shared_from_this(), id, image, properties = std::move(properties),
                                   date](photos::AuthorizationStatus status) {
        // Encoded here, off the main thread: full-size pictures take a while.
        auto jpeg = jpegOf(image, properties);
        if (status != photos::AuthorizationStatus::authorized) {
            foundation::error("Panorama picture not saved: photo library access was not granted");
            return self->refuse(id, jpeg, photos::ErrorCode::accessDenied);
        }
        self->save(id, std::move(jpeg), date);
    });
}

void PanoramaSaves::save(int id, std::optional<foundation::Data> jpeg, double date) {
    if (!jpeg) {
        foundation::error("Panorama picture not saved: it could not be encoded");
        return refuse(id, std::nullopt, photos::ErrorCode::invalidResource);
    }
    photos::PhotoLibrary::shared()->performChanges(
        [jpeg = *jpeg, date](photos::ChangeTransaction& transaction) {
            auto& request = transaction.creationRequestForAsset();
            request.addResource(photos::ResourceType::photo, jpeg);
            request.creationDate = date;
        },
        [self = shared_from_this(), id, jpeg = *jpeg](bool, const std::optional<photos::PhotosError>& error) {
            if (!error) return self->ended(id);
            foundation::error("Error occurred while saving photo to photo library 2: " + photos::describe(*error));
            self->refuse(id, jpeg, error->code);
        });
}

void PanoramaSaves::refuse(int id, const std::optional<foundation::Data>& jpeg, photos::ErrorCode code) {
    {
        std::lock_guard lock(mutex_);
        // Taken out before it is kept: whoever takes it keeps it, and a
        // quit's keep taking it already leaves nothing here.
        if (unsaved_.erase(id) == 0) return;
        ++keeping_;
    }
    const bool kept = keepJpeg(jpeg);
    std::unique_lock lock(mutex_);
    --keeping_;
    kept_.notify_all();
    record(Refusal{photoRefusalText(code), kept}, lock);
}

void PanoramaSaves::ended(int id) {
    std::unique_lock lock(mutex_);
    // A quit's keep took it already.
    if (unsaved_.erase(id) == 0) return;
    record(std::nullopt, lock);
}

void PanoramaSaves::record(std::optional<Refusal> refusal, std::unique_lock<std::mutex>& lock) {
    if (refusal) {
        allKept_ = allKept_ && refusal->kept;
        if (!reason_) reason_ = std::move(refusal->reason);
    }
    endIfDone(lock);
}

void PanoramaSaves::seal() {
    std::unique_lock lock(mutex_);
    sealed_ = true;
    endIfDone(lock);
}

void PanoramaSaves::endIfDone(std::unique_lock<std::mutex>& lock) {
    if (!sealed_ || !unsaved_.empty() || keeping_ > 0 || told_) return;
    told_ = true;
    auto reason = reason_;
    const bool kept = allKept_;
    auto work = std::exchange(work_, nullptr);
    lock.unlock();
    dispatch::Queue::main().async([ended = ended_, reason, kept, work] {
        if (ended) ended(reason, kept);
        // The entry closes once the user has been told.
        if (work) work->close();
    });
}

bool PanoramaSaves::keepUnsaved() {
    std::map<int, Picture> pictures;
    {
        std::lock_guard lock(mutex_);
        pictures.swap(unsaved_);
    }
    bool all = true;
    for (const auto& [id, picture] : pictures) {
        auto jpeg = jpegOf(picture.image, picture.properties);
        // Kept first: a picture that could not be kept holds back no other.
        all = keepJpeg(jpeg) && all;
    }
    // A refused picture being kept meanwhile is not left half written by
    // the quit.
    std::unique_lock lock(mutex_);
    kept_.wait(lock, [this] { return keeping_ == 0; });
    return all && allKept_;
}

}  // namespace quorin
