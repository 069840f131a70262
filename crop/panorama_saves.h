// The pictures of one panorama confirm (the band, its thirds, the uncropped
// panorama) on their way into the photo library, as one entry in the work
// ledger. A picture the library refuses (access denied, a change that
// fails) goes to the refused-result keeper; once every picture has ended,
// the refusal is told once. A quit before then keeps the pictures whose
// saves have not ended.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/work_ledger.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/photos/photos_types.h"

namespace quorin {

// The tags the camera gives its own photos, for a picture made here at
// `milliseconds` since 1970.
foundation::PlistDict panoramaProperties(std::int64_t milliseconds);

// Pictures of a panorama not confirmed when the application quits (its
// frames, or the stitched picture), each a JPEG among the kept captures;
// true when every one is kept.
bool keepPanoramaPictures(const std::vector<imageio::Image>& pictures);

class PanoramaSaves : public std::enable_shared_from_this<PanoramaSaves> {
public:
    // Runs on the main queue once the batch is sealed and every picture has
    // ended: the reason to tell (none when the library took them all) and
    // whether every refused picture is kept.
    using Ended = std::function<void(std::optional<std::string> reason, bool kept)>;

    static std::shared_ptr<PanoramaSaves> start(Ended ended);

    // Saves `image` as a JPEG with `properties`, dated `date` (seconds
    // since 1970). Any thread may end it.
    void add(const imageio::Image& image, foundation::PlistDict properties, double date);
    // No more pictures come; the end is told once the last has ended.
    void seal();

    // The ledger's keep: each picture not yet in the library goes to the
    // keeper, and refused pictures being kept are waited for. True when
    // every picture refused or left is kept.
    bool keepUnsaved();

private:
    struct Picture {
        imageio::Image image;
        foundation::PlistDict properties;
    };
    explicit PanoramaSaves(Ended ended) : ended_(std::move(ended)) {}
    struct Refusal {
        std::string reason;
        bool kept = false;
    };
    void save(int id, std::optional<foundation::Data> jpeg, double date);
    // The library refused `jpeg` (none when it could not be made) for `code`:
    // it goes to the keeper.
    void refuse(int id, const std::optional<foundation::Data>& jpeg, photos::ErrorCode code);
    // A picture is in the library.
    void ended(int id);
    // A picture's save ended, in the library or refused; under the lock.
    void record(std::optional<Refusal> refusal, std::unique_lock<std::mutex>& lock);
    void endIfDone(std::unique_lock<std::mutex>& lock);

    Ended ended_;
    WorkTicketRef work_;
    std::mutex mutex_;
    std::map<int, Picture> unsaved_;
    // Refused pictures taken out of `unsaved_` and not yet kept.
    int keeping_ = 0;
    std::condition_variable kept_;
    int nextId_ = 0;
    bool sealed_ = false;
    bool told_ = false;
    std::optional<std::string> reason_;
    bool allKept_ = true;
};

}  // namespace quorin
