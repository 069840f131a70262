#include "platform/photos/change_details.h"

#include <algorithm>
#include <map>
#include <string>

namespace photos {

std::size_t countOfAssets(const AssetFetchResult& result, MediaType type) {
    return static_cast<std::size_t>(
        std::count_if(result.begin(), result.end(), [&](const AssetRef& a) { return a->mediaType == type; }));
}

namespace {

// Positions (into `values`) of a longest strictly increasing subsequence.
std::vector<std::size_t> longestIncreasingRun(const std::vector<std::size_t>& values) {
    std::vector<std::size_t> tails, tailAt, previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto it = std::lower_bound(tails.begin(), tails.end(), values[i]);
        std::size_t length = static_cast<std::size_t>(it - tails.begin());
        if (length > 0) previous[i] = tailAt[length - 1];
        if (it == tails.end()) {
            tails.push_back(values[i]);
            tailAt.push_back(i);
        } else {
            *it = values[i];
            tailAt[length] = i;
        }
    }
    std::vector<std::size_t> run;
    for (std::size_t i = tailAt.empty() ? SIZE_MAX : tailAt.back(); i != SIZE_MAX; i = previous[i]) run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

template <class T>
std::optional<FetchResultChangeDetails<T>> diffFetchResults(const FetchResult<T>& before, const FetchResult<T>& after) {
    FetchResultChangeDetails<T> d;
    d.fetchResultBeforeChanges = before;
    d.fetchResultAfterChanges = after;

    std::map<std::string, std::size_t> newIndex;
    for (std::size_t i = 0; i < after.count(); ++i) newIndex[after.object(i)->localIdentifier] = i;
    std::map<std::string, std::size_t> oldIndex;
    for (std::size_t i = 0; i < before.count(); ++i) oldIndex[before.object(i)->localIdentifier] = i;

    // Survivors in their old order, with where they are now.
    std::vector<std::size_t> survivorOld, survivorNew;
    for (std::size_t i = 0; i < before.count(); ++i) {
        auto it = newIndex.find(before.object(i)->localIdentifier);
        if (it == newIndex.end()) {
            d.removedIndexes.push_back(i);
        } else {
            survivorOld.push_back(i);
            survivorNew.push_back(it->second);
        }
    }
    for (std::size_t i = 0; i < after.count(); ++i)
        if (!oldIndex.count(after.object(i)->localIdentifier)) d.insertedIndexes.push_back(i);

    // The longest run of survivors already in order stays; the others move.
    std::vector<bool> stays(survivorOld.size(), false);
    for (std::size_t k : longestIncreasingRun(survivorNew)) stays[k] = true;
    for (std::size_t k = 0; k < survivorOld.size(); ++k) {
        if (!stays[k]) d.moves.emplace_back(survivorOld[k], survivorNew[k]);
        if (before.object(survivorOld[k])->version != after.object(survivorNew[k])->version)
            d.changedIndexes.push_back(survivorNew[k]);
    }
    std::sort(d.changedIndexes.begin(), d.changedIndexes.end());
    if (d.removedIndexes.empty() && d.insertedIndexes.empty() && d.moves.empty() && d.changedIndexes.empty())
        return std::nullopt;
    return d;
}

template std::optional<FetchResultChangeDetails<Asset>> diffFetchResults(const FetchResult<Asset>&,
                                                                        const FetchResult<Asset>&);
template std::optional<FetchResultChangeDetails<Collection>> diffFetchResults(const FetchResult<Collection>&,
                                                                              const FetchResult<Collection>&);

}  // namespace photos
