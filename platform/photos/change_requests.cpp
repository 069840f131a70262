/*
 * Collects the wishes of a change block in memory, leaving the catalogue untouched. Each creation
 * or change call appends a request and returns a reference for the block to fill in, while
 * deletions are kept as bare identifiers. New items get their identifier at once, so a placeholder
 * can name them elsewhere in the same block. The editing outputs at the end choose where a
 * rendering will be written.
 */
#include "platform/photos/change_requests.h"

#include <algorithm>

#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"

namespace photos {

// Of data and file, each overload sets one and leaves the other empty; that is how a resource
// records where its bytes come from.
void AssetCreationRequest::addResource(ResourceType type, foundation::Data data, const ResourceCreationOptions& options) {
    resources.push_back({type, std::move(data), std::nullopt, options});
}

void AssetCreationRequest::addResource(ResourceType type, const std::filesystem::path& file,
                                       const ResourceCreationOptions& options) {
    resources.push_back({type, std::nullopt, file, options});
}

// Null references are skipped. Repeated calls add to the list, and duplicates are kept in the
// order given.
void CollectionChangeRequest::addAssets(const std::vector<AssetRef>& assets) {
    for (const auto& a : assets)
        if (a) added.push_back(a->localIdentifier);
}

void CollectionChangeRequest::addAssets(const std::vector<AssetPlaceholder>& placeholders) {
    for (const auto& p : placeholders) added.push_back(p.localIdentifier);
}

void CollectionChangeRequest::removeAssets(const std::vector<AssetRef>& assets) {
    for (const auto& a : assets)
        if (a) removed.push_back(a->localIdentifier);
}

// The deque keeps earlier references valid as more requests are appended; in a vector, growth
// would leave the block holding dangling ones.
AssetCreationRequest& ChangeTransaction::creationRequestForAsset() {
    AssetCreationRequest& request = creations.emplace_back();
    request.identifier = foundation::makeUUIDString();
    return request;
}

AssetCreationRequest& ChangeTransaction::creationRequestForAssetFromImage(const std::filesystem::path& file) {
    AssetCreationRequest& request = creationRequestForAsset();
    request.addResource(ResourceType::photo, file);
    return request;
}

AssetCreationRequest& ChangeTransaction::creationRequestForAssetFromVideo(const std::filesystem::path& file) {
    AssetCreationRequest& request = creationRequestForAsset();
    request.addResource(ResourceType::video, file);
    return request;
}

// A null asset still needs a request to return, so it gets one with an empty identifier. Asking
// twice for one asset records two separate requests.
AssetChangeRequest& ChangeTransaction::changeRequest(const AssetRef& asset) {
    return assetChanges.emplace_back(asset ? asset->localIdentifier : std::string());
}

void ChangeTransaction::deleteAssets(const std::vector<AssetRef>& assets) {
    for (const auto& a : assets)
        if (a) deletions.push_back(a->localIdentifier);
}

// A new album is recorded twice under one identifier: its kind and parent in newCollections, its
// title and contents in collectionChanges. Both entries must carry the same identifier to belong
// together.
CollectionChangeRequest& ChangeTransaction::creationRequestForAlbum(const std::string& title,
                                                                    const std::optional<std::string>& parent) {
    std::string id = foundation::makeUUIDString();
    newCollections.push_back({id, {CollectionKind::album, parent}});
    CollectionChangeRequest& request = collectionChanges.emplace_back(id);
    request.title = title;
    return request;
}

CollectionChangeRequest& ChangeTransaction::creationRequestForFolder(const std::string& title,
                                                                     const std::optional<std::string>& parent) {
    std::string id = foundation::makeUUIDString();
    newCollections.push_back({id, {CollectionKind::folder, parent}});
    CollectionChangeRequest& request = collectionChanges.emplace_back(id);
    request.title = title;
    return request;
}

CollectionChangeRequest& ChangeTransaction::changeRequest(const CollectionRef& collection) {
    return collectionChanges.emplace_back(collection ? collection->localIdentifier : std::string());
}

void ChangeTransaction::deleteCollections(const std::vector<CollectionRef>& collections) {
    for (const auto& c : collections)
        if (c) collectionDeletions.push_back(c->localIdentifier);
}

namespace {
// The fresh UUID gives each output a file of its own, even for two edits of one asset. Any type
// but video gets .jpg, unknown included.
std::filesystem::path freshRenderPath(MediaType type) {
    return foundation::temporaryFolder() / "ContentEditing" /
           (foundation::makeUUIDString() + (type == MediaType::video ? ".mov" : ".jpg"));
}
}  // namespace

ContentEditingOutput::ContentEditingOutput(const ContentEditingInput& input)
    : assetIdentifier_(input.assetIdentifier), mediaType_(input.mediaType), renderedContentURL_(freshRenderPath(input.mediaType)) {
    // The folder has to exist before the editor writes, as opening a file does not create its
    // parents. The error code form does not throw when the folder cannot be made.
    std::error_code ec;
    std::filesystem::create_directories(renderedContentURL_.parent_path(), ec);
}

ContentEditingOutput::ContentEditingOutput(const AssetPlaceholder& placeholder, MediaType mediaType)
    : assetIdentifier_(placeholder.localIdentifier), mediaType_(mediaType), renderedContentURL_(freshRenderPath(mediaType)) {
    std::error_code ec;
    std::filesystem::create_directories(renderedContentURL_.parent_path(), ec);
}

}  // namespace photos
