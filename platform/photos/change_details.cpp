/*
 * Turns two results of one query into index lists that say what was removed, inserted, changed or
 * moved. Items are matched by identifier: the shared start and end are paired by position, the
 * middle through hash maps. The longest increasing run over the survivors' new positions then
 * decides which of them count as moved. Versions are compared last, for survivors alone.
 */
#include "platform/photos/change_details.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace photos {

std::size_t countOfAssets(const AssetFetchResult& result, MediaType type) {
    return static_cast<std::size_t>(
        std::count_if(result.begin(), result.end(), [&](const AssetRef& a) { return a->mediaType == type; }));
}

namespace {

// Positions (into `values`) of a longest strictly increasing subsequence.
std::vector<std::size_t> longestIncreasingRun(const std::vector<std::size_t>& values) {
    // tails[k] is the smallest value that ends an increasing run of k + 1 values, tailAt[k] its
    // position, and previous links each position to the one before it in its run. For 0, 3, 1, 2
    // tails ends as 0, 1, 2 and the positions returned are 0, 2, 3.
    std::vector<std::size_t> tails, tailAt, previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The lower bound makes an equal value replace its twin instead of extending the run,
        // which keeps the run strictly increasing.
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

    const auto& was = before.objects();
    const auto& now = after.objects();
    auto id = [](const auto& object) -> std::string_view { return object->localIdentifier; };

    // A change usually touches a few items among thousands: the items the two
    // results share at their starts and ends keep their places, so only the
    // part between is matched by identifier.
    std::size_t head = 0;
    while (head < was.size() && head < now.size() && id(was[head]) == id(now[head])) ++head;
    std::size_t tail = 0;
    // Subtracting head keeps an item from being counted at both ends: for two equal lists of
    // three, head is 3 and tail stays 0.
    while (tail < was.size() - head && tail < now.size() - head &&
           id(was[was.size() - 1 - tail]) == id(now[now.size() - 1 - tail]))
        ++tail;
    const std::size_t wasEnd = was.size() - tail, nowEnd = now.size() - tail;

    std::unordered_map<std::string_view, std::size_t> newIndex, oldIndex;
    newIndex.reserve(nowEnd - head);
    oldIndex.reserve(wasEnd - head);
    for (std::size_t i = head; i < nowEnd; ++i) newIndex[id(now[i])] = i;
    for (std::size_t i = head; i < wasEnd; ++i) oldIndex.emplace(id(was[i]), i);

    // Survivors in their old order, with where they are now.
    std::vector<std::size_t> survivorOld, survivorNew;
    for (std::size_t i = 0; i < head; ++i) survivorOld.push_back(i), survivorNew.push_back(i);
    for (std::size_t i = head; i < wasEnd; ++i) {
        auto it = newIndex.find(id(was[i]));
        if (it == newIndex.end()) {
            d.removedIndexes.push_back(i);
        } else {
            survivorOld.push_back(i);
            survivorNew.push_back(it->second);
        }
    }
    // Tail items may shift without moving. From A B C to B C, B and C go from 1, 2 to 0, 1, still
    // rising, so only removed index 0 is reported.
    for (std::size_t i = 0; i < tail; ++i) survivorOld.push_back(wasEnd + i), survivorNew.push_back(nowEnd + i);
    for (std::size_t i = head; i < nowEnd; ++i)
        if (!oldIndex.count(id(now[i]))) d.insertedIndexes.push_back(i);

    // The longest run of survivors already in order stays; the others move.
    std::vector<bool> stays(survivorOld.size(), false);
    // From A B C D to A D B C the new positions are 0, 2, 3, 1. The run 0, 2, 3 stays and D gives
    // the single move (3, 1).
    for (std::size_t k : longestIncreasingRun(survivorNew)) stays[k] = true;
    for (std::size_t k = 0; k < survivorOld.size(); ++k) {
        if (!stays[k]) d.moves.emplace_back(survivorOld[k], survivorNew[k]);
        if (was[survivorOld[k]]->version != now[survivorNew[k]]->version)
            d.changedIndexes.push_back(survivorNew[k]);
    }
    // Survivors are walked in their old order, so a moved item can add its new index out of turn.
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
