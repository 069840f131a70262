// Fetches: what to fetch (a query), and the immutable ordered result.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/asset.h"

namespace photos {

struct FetchOptions {
    enum class Sort { none, creationDateAscending, creationDateDescending };
    Sort sort = Sort::none;
    std::optional<MediaType> mediaType;  // only assets of this type
    bool favoritesOnly = false;
    bool includeHiddenAssets = false;
    std::size_t fetchLimit = 0;  // 0: all
};

// What a fetch asked for, so that it can be run again after a change.
struct Query {
    enum class Kind { allAssets, assetsInCollection, assetsWithIdentifiers, collections, topLevelUserCollections,
                      collectionsInFolder };
    Kind kind = Kind::allAssets;
    FetchOptions options;
    std::string collectionIdentifier;          // assetsInCollection, collectionsInFolder
    std::vector<std::string> identifiers;      // assetsWithIdentifiers
    CollectionKind collectionKind = CollectionKind::album;  // collections
    CollectionSubtype collectionSubtype = CollectionSubtype::any;
};

template <class T>
class FetchResult {
public:
    using Ref = std::shared_ptr<const T>;

    FetchResult() = default;
    FetchResult(Query query, std::vector<Ref> objects) : query_(std::move(query)), objects_(std::move(objects)) {}

    std::size_t count() const { return objects_.size(); }
    bool empty() const { return objects_.empty(); }
    // The object at `index`; none past the end.
    Ref object(std::size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
    Ref firstObject() const { return object(0); }
    Ref lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    // Index of the object with that identifier; none when absent.
    std::optional<std::size_t> indexOf(const std::string& localIdentifier) const {
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]->localIdentifier == localIdentifier) return i;
        return std::nullopt;
    }
    bool contains(const std::string& localIdentifier) const { return indexOf(localIdentifier).has_value(); }

    const std::vector<Ref>& objects() const { return objects_; }
    auto begin() const { return objects_.begin(); }
    auto end() const { return objects_.end(); }
    const Query& query() const { return query_; }

private:
    Query query_;
    std::vector<Ref> objects_;
};

using AssetFetchResult = FetchResult<Asset>;
using CollectionFetchResult = FetchResult<Collection>;

// How many assets of a fetch result have the media type.
std::size_t countOfAssets(const AssetFetchResult& result, MediaType type);

}  // namespace photos
