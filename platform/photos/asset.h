// Assets and collections as fetches return them: immutable snapshots. The
// library hands out the same object for an item until the item changes, so
// fetch results compare by identity; two snapshots of one item compare
// equal by local identifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/imageio/orientation.h"
#include "platform/photos/photos_types.h"

namespace photos {

struct Asset {
    std::string localIdentifier;
    MediaType mediaType = MediaType::unknown;
    std::uint32_t mediaSubtypes = 0;
    std::optional<double> creationDate;      // seconds since 1970
    std::optional<double> modificationDate;
    std::optional<Location> location;
    bool isFavorite = false;
    bool isHidden = false;
    double duration = 0;  // seconds; 0 for stills
    int pixelWidth = 0;   // as shown, the current version
    int pixelHeight = 0;
    std::string uniformTypeIdentifier;  // of the original photo or video
    // Of the photo kept beside the original (the RAW of a RAW+JPEG capture); empty when none.
    std::string alternateUniformTypeIdentifier;
    bool hasAdjustments = false;
    std::int64_t version = 0;  // grows with every change of the asset

    bool hasSubtype(std::uint32_t bit) const { return (mediaSubtypes & bit) != 0; }
};

using AssetRef = std::shared_ptr<const Asset>;

inline bool sameAsset(const AssetRef& a, const AssetRef& b) {
    return a && b && a->localIdentifier == b->localIdentifier;
}

// One file of an asset.
struct AssetResource {
    ResourceType type = ResourceType::photo;
    std::string originalFilename;
    std::string uniformTypeIdentifier;
    std::int64_t fileSize = 0;
};

enum class CollectionKind { album = 1, smartAlbum = 2, folder = 3 };

// Subtypes of smart albums; user albums are `albumRegular`.
enum class CollectionSubtype {
    albumRegular = 2,
    any = 0x7FFFFFFF,
    smartAlbumPanoramas = 201,
    smartAlbumVideos = 202,
    smartAlbumFavorites = 203,
    smartAlbumTimelapses = 204,
    smartAlbumRecentlyAdded = 206,
    smartAlbumSlomoVideos = 208,
    smartAlbumUserLibrary = 209,
    smartAlbumSelfPortraits = 210,
    smartAlbumScreenshots = 211,
    smartAlbumDepthEffect = 212,
    smartAlbumLivePhotos = 213,
    smartAlbumRAW = 217,
    smartAlbumCinematic = 218,
};

struct Collection {
    std::string localIdentifier;
    CollectionKind kind = CollectionKind::album;
    CollectionSubtype subtype = CollectionSubtype::albumRegular;
    std::string localizedTitle;
    std::optional<std::string> parentIdentifier;  // folders hold albums and folders
    std::int64_t estimatedAssetCount = 0;         // albums; 0 for folders
    std::int64_t version = 0;

    bool isFolder() const { return kind == CollectionKind::folder; }
};

using CollectionRef = std::shared_ptr<const Collection>;

}  // namespace photos
