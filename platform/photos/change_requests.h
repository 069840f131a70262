// Change requests: what a change block asks of the library. The block
// records requests; the library checks them and carries them out together,
// in one catalogue transaction, after the block returns.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/photos/asset.h"
#include "platform/photos/content_editing.h"

namespace photos {

struct ResourceCreationOptions {
    // Take the file over (it leaves its folder once the change is saved)
    // rather than copy it. Applies to resources added from files.
    bool shouldMoveFile = false;
    std::string originalFilename;        // default: the file's name, or "IMG_<n>.<ext>" for data
    std::string uniformTypeIdentifier;   // default: recognised from the content
};

class AssetCreationRequest {
public:
    void addResource(ResourceType type, foundation::Data data, const ResourceCreationOptions& options = {});
    void addResource(ResourceType type, const std::filesystem::path& file, const ResourceCreationOptions& options = {});
    AssetPlaceholder placeholderForCreatedAsset() const { return {identifier}; }

    std::optional<Location> location;
    std::optional<double> creationDate;  // default: now
    bool isFavorite = false;
    bool isHidden = false;
    // Subtypes the writer knows of (HDR, panorama, time-lapse ...); the ones
    // the content shows (Live Photo, depth, high frame rate) are found.
    std::uint32_t mediaSubtypes = 0;
    std::optional<ContentEditingOutput> contentEditingOutput;

    struct Resource {
        ResourceType type;
        std::optional<foundation::Data> data;
        std::optional<std::filesystem::path> file;
        ResourceCreationOptions options;
    };
    std::string identifier;
    std::vector<Resource> resources;
};

class AssetChangeRequest {
public:
    explicit AssetChangeRequest(std::string identifier) : identifier(std::move(identifier)) {}
    std::optional<bool> isFavorite;
    std::optional<bool> isHidden;
    std::optional<std::optional<Location>> location;
    std::optional<double> creationDate;
    std::optional<ContentEditingOutput> contentEditingOutput;
    bool revertAssetContentToOriginal = false;
    std::string identifier;
};

class CollectionChangeRequest {
public:
    explicit CollectionChangeRequest(std::string identifier) : identifier(std::move(identifier)) {}
    void addAssets(const std::vector<AssetRef>& assets);
    void addAssets(const std::vector<AssetPlaceholder>& placeholders);
    void removeAssets(const std::vector<AssetRef>& assets);
    AssetPlaceholder placeholderForCreatedCollection() const { return {identifier}; }

    std::optional<std::string> title;
    std::string identifier;
    std::vector<std::string> added, removed;
};

// What a change block receives.
class ChangeTransaction {
public:
    AssetCreationRequest& creationRequestForAsset();
    // The usual one-resource creations (the file is copied).
    AssetCreationRequest& creationRequestForAssetFromImage(const std::filesystem::path& file);
    AssetCreationRequest& creationRequestForAssetFromVideo(const std::filesystem::path& file);
    AssetChangeRequest& changeRequest(const AssetRef& asset);
    void deleteAssets(const std::vector<AssetRef>& assets);

    // An album or a folder of albums, optionally inside a folder.
    CollectionChangeRequest& creationRequestForAlbum(const std::string& title,
                                                     const std::optional<std::string>& parentFolder = std::nullopt);
    CollectionChangeRequest& creationRequestForFolder(const std::string& title,
                                                      const std::optional<std::string>& parentFolder = std::nullopt);
    CollectionChangeRequest& changeRequest(const CollectionRef& collection);
    void deleteCollections(const std::vector<CollectionRef>& collections);

    struct NewCollection {
        CollectionKind kind;
        std::optional<std::string> parent;
    };
    std::deque<AssetCreationRequest> creations;
    std::deque<AssetChangeRequest> assetChanges;
    std::vector<std::string> deletions;
    std::deque<CollectionChangeRequest> collectionChanges;
    std::vector<std::pair<std::string, NewCollection>> newCollections;  // identifiers of created collections
    std::vector<std::string> collectionDeletions;
};

}  // namespace photos
