/*
 * Turns the frames of a bracket that were not saved before into JPEG data in memory, then offers
 * them to the photo library together. Access is asked for only once there is such a frame, and the
 * calling thread waits for that answer and then for the change. If either fails, the same encoded
 * pictures go one by one to the refused-result keeper. The counts gathered on the way make up both
 * the returned result and the printed line.
 */
#include "app/core/kept_bracket_frames.h"

#include <future>
#include <optional>
#include <string>

#include "app/core/refused_result_keeper.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

constexpr double kKeptFrameQuality = 0.9;

// A kept frame's properties: those of its capture (camera, lens, ISO, date
// taken), with the frame's own exposure time and orientation; the date is
// now's when the capture gave none.
foundation::PlistDict keptFrameProperties(foundation::PlistDict metadata, const imageio::Image& frame,
                                          std::optional<float> exposureTime) {
    namespace p = imageio::property;
    auto& exifValue = metadata[p::exif];
    // A missing or differently typed entry becomes an empty dictionary, so the std::get below
    // cannot throw.
    if (!exifValue.get<foundation::PlistDict>()) exifValue = foundation::PlistDict{};
    auto& exif = std::get<foundation::PlistDict>(exifValue.value);
    if (exposureTime) exif[p::exif_key::exposureTime] = static_cast<double>(*exposureTime);
    exif.try_emplace(p::exif_key::dateTimeOriginal, imageio::exifDateText(dispatch::date()));
    metadata[p::lossyCompressionQuality] = kKeptFrameQuality;
    return imageio::withOrientation(std::move(metadata), frame.orientation());
}

// Asks the library for access and waits for the answer (given off the main queue).
bool isAuthorized(photos::PhotoLibrary& library) {
    // The callback holds this local by reference, which works because get() below does not return
    // before the answer is set.
    std::promise<photos::AuthorizationStatus> answer;
    library.requestAuthorization([&answer](photos::AuthorizationStatus status) { answer.set_value(status); });
    return answer.get_future().get() == photos::AuthorizationStatus::authorized;
}

}  // namespace

KeptBracketFrames keepBracketFrames(photos::PhotoLibrary& library, const BracketFrames& bracket,
                                    const std::string& occasion) {
    KeptBracketFrames result;
    std::vector<foundation::Data> pictures;
    for (std::size_t i = 0; i < bracket.frames.size(); ++i) {
        // A frame beyond the end of a shorter `saved` list counts as not saved.
        if (i < bracket.saved.size() && bracket.saved[i]) continue;
        // Counted before encoding, so a frame that fails to encode shows up as lost: of three
        // frames with one saved and one failing, unsaved is 2, kept at most 1.
        ++result.unsaved;
        const auto& frame = bracket.frames[i];
        // Without a time of its own, a frame keeps whatever exposure time the capture's metadata
        // holds.
        const auto time = i < bracket.exposureTimes.size() ? std::optional<float>(bracket.exposureTimes[i]) : std::nullopt;
        if (auto jpeg = imageio::encodeImage(frame, imageio::ImageFormat::jpeg,
                                             keptFrameProperties(bracket.metadata, frame, time)))
            pictures.push_back(std::move(*jpeg));
    }
    // Here all() is true (0 of 0), though inLibrary stays false with no refusal.
    if (result.unsaved == 0) return result;
    if (!isAuthorized(library)) {
        foundation::error("The library did not take the HDR bracket's frames: Photo library access was not granted");
        result.refusal = photos::ErrorCode::accessDenied;
    } else if (auto error = library.performChangesAndWait([&pictures](photos::ChangeTransaction& transaction) {
                   // One change carries all the pictures, so its single outcome decides for the
                   // whole set.
                   for (const auto& picture : pictures)
                       transaction.creationRequestForAsset().addResource(photos::ResourceType::photo, picture);
               })) {
        foundation::error("The library did not take the HDR bracket's frames: " + photos::describe(*error));
        result.refusal = error->code;
    }
    result.inLibrary = !result.refusal;
    if (result.inLibrary) result.kept = pictures.size();
    // Each frame under a name of its own: a frame that cannot be kept holds back no other.
    else
        for (const auto& picture : pictures) result.kept += !keepRefusedResult(picture).empty();
    // Cannot wrap below zero: at most one picture is kept per unsaved frame.
    const std::size_t lost = result.unsaved - result.kept;
    foundation::print(occasion + ": " + std::to_string(result.kept) + " of its " + std::to_string(result.unsaved) +
                      " frames kept as photos" + (result.refusal ? " among the kept captures" : "") +
                      (lost ? ", " + std::to_string(lost) + " lost" : ""));
    return result;
}

}  // namespace quorin
