/*
 * Gets an image's metadata by asking the library for the asset's content-editing input and opening
 * its full-size file as an image source.
 */
#include "app/core/asset_metadata.h"

#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"

namespace quorin {

void loadContentEditingInput(const photos::AssetRef& asset,
                             std::function<void(std::optional<foundation::PlistDict>)> completion) {
    photos::ContentEditingInputRequestOptions options;
    options.networkAccessAllowed = true;
    photos::PhotoLibrary::shared()->requestContentEditingInput(
        asset, options,
        [completion = std::move(completion)](std::optional<photos::ContentEditingInput> input,
                                             const photos::ContentEditingInputInfo&) {
            if (input && input->fullSizeImageURL) {
                if (auto source = imageio::ImageSource::createFromFile(*input->fullSizeImageURL)) {
                    // The return keeps completion to one call; without it the empty answer below
                    // would follow.
                    completion(source->properties());
                    return;
                }
            }
            // A missing input, a missing URL and an unreadable file all end here.
            completion(std::nullopt);
        });
}

}  // namespace quorin
