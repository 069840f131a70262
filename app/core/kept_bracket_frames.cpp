#include "app/core/kept_bracket_frames.h"

#include <future>
#include <optional>
#include <string>

#include "app/core/kept_captures.h"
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
    if (!exifValue.get<foundation::PlistDict>()) exifValue = foundation::PlistDict{};
    auto& exif = std::get<foundation::PlistDict>(exifValue.value);
    if (exposureTime) exif[p::exif_key::exposureTime] = static_cast<double>(*exposureTime);
    exif.try_emplace(p::exif_key::dateTimeOriginal, imageio::exifDateText(dispatch::date()));
    metadata[p::lossyCompressionQuality] = kKeptFrameQuality;
    return imageio::withOrientation(std::move(metadata), frame.orientation());
}

// Asks the library for access and waits for the answer (given off the main queue).
bool isAuthorized(photos::PhotoLibrary& library) {
    std::promise<photos::AuthorizationStatus> answer;
    library.requestAuthorization([&answer](photos::AuthorizationStatus status) { answer.set_value(status); });
    return answer.get_future().get() == photos::AuthorizationStatus::authorized;
}

}  // namespace

KeptBracketFrames keepBracketFrames(photos::PhotoLibrary& library, const std::vector<imageio::Image>& frames,
                                    const std::vector<float>& exposureTimes, const foundation::PlistDict& metadata,
                                    const std::string& occasion) {
    if (frames.empty()) return {};
    std::vector<foundation::Data> pictures;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto time = i < exposureTimes.size() ? std::optional<float>(exposureTimes[i]) : std::nullopt;
        if (auto jpeg = imageio::encodeImage(frames[i], imageio::ImageFormat::jpeg,
                                             keptFrameProperties(metadata, frames[i], time)))
            pictures.push_back(std::move(*jpeg));
    }
    std::optional<std::string> refused;
    if (!isAuthorized(library)) {
        refused = "Photo library access was not granted";
    } else if (auto error = library.performChangesAndWait([&pictures](photos::ChangeTransaction& transaction) {
                   for (const auto& picture : pictures)
                       transaction.creationRequestForAsset().addResource(photos::ResourceType::photo, picture);
               })) {
        refused = photos::describe(*error);
    }
    KeptBracketFrames result{pictures.size(), !refused};
    if (refused) {
        foundation::error("The library did not take the HDR bracket's frames: " + *refused);
        result.kept = 0;
        for (const auto& picture : pictures) result.kept += KeptCapture().keep(picture).has_value();
    }
    const std::size_t lost = frames.size() - result.kept;
    foundation::print(occasion + ": " + std::to_string(result.kept) + " of its " +
                      std::to_string(frames.size()) + " frames kept as photos" +
                      (refused ? " among the kept captures" : "") + (lost ? ", " + std::to_string(lost) + " lost" : ""));
    return result;
}

}  // namespace quorin
