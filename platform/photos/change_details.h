// Change details: how a fetch result or one object changed. The indexes
// follow batch-update rules: removed indexes and the source of each move
// refer to the result before the change; inserted and changed indexes and
// the destination of each move refer to the result after it. Items that
// are not removed, inserted or moved keep their relative order.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/photos/fetch_result.h"

namespace photos {

template <class T>
struct FetchResultChangeDetails {
    FetchResult<T> fetchResultBeforeChanges;
    FetchResult<T> fetchResultAfterChanges;
    bool hasIncrementalChanges = true;
    std::vector<std::size_t> removedIndexes;
    std::vector<std::size_t> insertedIndexes;
    std::vector<std::size_t> changedIndexes;
    std::vector<std::pair<std::size_t, std::size_t>> moves;  // (from, to)
    bool hasMoves() const { return !moves.empty(); }
};

template <class T>
struct ObjectChangeDetails {
    std::shared_ptr<const T> objectBeforeChanges;
    std::shared_ptr<const T> objectAfterChanges;  // none when deleted
    bool objectWasDeleted = false;
};

// The details between two results of the same query; none when nothing in
// the result changed (same items, order and versions).
template <class T>
std::optional<FetchResultChangeDetails<T>> diffFetchResults(const FetchResult<T>& before, const FetchResult<T>& after);

extern template std::optional<FetchResultChangeDetails<Asset>> diffFetchResults(const FetchResult<Asset>&,
                                                                               const FetchResult<Asset>&);
extern template std::optional<FetchResultChangeDetails<Collection>> diffFetchResults(const FetchResult<Collection>&,
                                                                                     const FetchResult<Collection>&);

}  // namespace photos
