/*
 * Prepares the input for editing an asset and hands it to the handler on the main queue. The work
 * runs on the callback queue: it fetches the asset again, checks whether a cloud item may be used,
 * picks the original or the current rendering and looks up its file. Each path ends in one
 * delivery, and those that stop early pass no input but an error in the info.
 */
#include "platform/foundation/plist.h"
#include "platform/photos/library_state.h"
#include "platform/photos/photo_library.h"

namespace photos {

namespace {

// Adjustment data as stored; anything malformed reads as none.
std::optional<AdjustmentData> readAdjustmentData(const std::filesystem::path& file) {
    auto plist = foundation::readPlistFile(file);
    if (!plist) return std::nullopt;
    // A missing key and a value of the wrong type both give null, so one check below covers them.
    // The pointers refer into plist, hence the copies in the returned value.
    auto text = [&](const char* key) -> const std::string* {
        const foundation::PlistValue* v = plist->find(key);
        return v ? v->get<std::string>() : nullptr;
    };
    const foundation::PlistValue* data = plist->find("data");
    const std::string* identifier = text("formatIdentifier");
    const std::string* version = text("formatVersion");
    if (!identifier || !version || !data || !data->get<foundation::Data>()) return std::nullopt;
    return AdjustmentData{*identifier, *version, *data->get<foundation::Data>()};
}

}  // namespace

void PhotoLibrary::requestContentEditingInput(
    const AssetRef& asset, const ContentEditingInputRequestOptions& options,
    std::function<void(std::optional<ContentEditingInput>, const ContentEditingInputInfo&)> handler) {
    // Holding the library here keeps it alive until the queued work has run. The library must
    // already be owned by a shared_ptr.
    auto self = shared_from_this();
    auto deliver = [handler](std::optional<ContentEditingInput> input, ContentEditingInputInfo info) {
        dispatch::Queue::main().async([handler, input = std::move(input), info = std::move(info)] {
            if (handler) handler(input, info);
        });
    };
    detail::callbackQueue().async([self, asset, options, deliver] {
        ContentEditingInputInfo info;
        if (!asset) {
            info.error = PhotosError{ErrorCode::notFound, "no asset"};
            return deliver(std::nullopt, info);
        }
        FetchOptions everything;
        everything.includeHiddenAssets = true;
        // The caller's reference may be an old snapshot, so the values and the hasAdjustments flag
        // are taken from a new fetch. Hidden items are included so that they can be edited too.
        AssetRef current = self->fetchAssets(std::vector<std::string>{asset->localIdentifier}, everything).firstObject();
        if (!current) {
            // An empty fetch can also mean that the library did not open, so that error goes
            // first.
            info.error = self->openError().value_or(PhotosError{ErrorCode::notFound, "the asset no longer exists"});
            return deliver(std::nullopt, info);
        }
        if (self->isCloudOnly(current->localIdentifier)) {
            // This stays set when the request succeeds, so the handler can get an input together
            // with inCloud.
            info.inCloud = true;
            if (!options.networkAccessAllowed) {
                info.error = PhotosError{ErrorCode::networkAccessRequired, "the item is not on this device"};
                return deliver(std::nullopt, info);
            }
            for (double progress : {0.25, 0.5, 0.75, 1.0})
                if (options.progressHandler) options.progressHandler(progress);
            self->markDownloaded(current->localIdentifier);
        }

        ContentEditingInput input;
        input.assetIdentifier = current->localIdentifier;
        input.mediaType = current->mediaType;
        input.mediaSubtypes = current->mediaSubtypes;
        input.creationDate = current->creationDate;
        input.location = current->location;
        input.uniformTypeIdentifier = current->uniformTypeIdentifier;
        ContentVersion version = ContentVersion::current;
        if (current->hasAdjustments && options.canHandleAdjustmentData) {
            auto stored = self->resourceFile(current, ResourceType::adjustmentData);
            auto adjustment = stored ? readAdjustmentData(stored->path) : std::nullopt;
            // The adjustment data and the unadjusted version must be chosen together: an editor
            // given the data with the edited rendering would apply the edit twice. If the editor
            // declines or the data is malformed, both stay at their defaults and editing starts
            // from the current rendering.
            if (adjustment && options.canHandleAdjustmentData(*adjustment)) {
                input.adjustmentData = std::move(adjustment);
                version = ContentVersion::unadjusted;
            }
        }
        auto file = self->contentFile(current, version);
        if (!file) {
            info.error = PhotosError{ErrorCode::invalidResource, "the asset has no file to edit"};
            return deliver(std::nullopt, info);
        }
        // Anything that is not an image takes the movie path, with the orientation left at up.
        if (current->mediaType == MediaType::image) {
            input.fullSizeImageURL = file->path;
            input.fullSizeImageOrientation = file->orientation;
        } else {
            input.audiovisualAssetURL = file->path;
        }
        deliver(std::move(input), info);
    });
}

}  // namespace photos
