/*
 * Builds the list of ratios in the constructor: entries are appended group by group, names already
 * present are dropped, and the tail is sorted at the end. The order of the groups matters, because
 * the first entry with a name wins and the first two entries are not sorted.
 */
#include "crop/fixed_ratio_manager.h"

#include <algorithm>
#include <charconv>

#include "crop/crop_localization.h"

namespace quorin {

namespace {

// Each row holds the horizontal name and value, then the vertical name and its reciprocal value.
const RatioItem presetRatios[] = {
    {"3:2", 1.5, "2:3", 2.0 / 3},     {"5:3", 5.0 / 3, "3:5", 0.6},   {"4:3", 4.0 / 3, "3:4", 0.75},
    {"5:4", 1.25, "4:5", 0.8},        {"7:5", 1.4, "5:7", 5.0 / 7},   {"16:9", 16.0 / 9, "9:16", 0.5625},
};

// The two non-empty pieces of "a:b"; false for any other count.
bool twoPieces(const std::string& name, std::string& first, std::string& second) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(':', start);
        if (end == std::string::npos) end = name.size();
        // Empty pieces are skipped, so "3:" counts as one piece and fails, while "3::2" still
        // gives 3 and 2.
        if (end > start) pieces.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 2) return false;
    first = pieces[0];
    second = pieces[1];
    return true;
}

// An optional sign and decimal digits in the 64-bit range; 0 otherwise.
std::int64_t decimalOrZero(const std::string& piece) {
    std::size_t digitsFrom = (!piece.empty() && (piece[0] == '+' || piece[0] == '-')) ? 1 : 0;
    if (digitsFrom == piece.size()) return 0;
    // Rejects names such as "1.5:1" as a whole instead of reading the digits before the point.
    if (!std::all_of(piece.begin() + digitsFrom, piece.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    // from_chars takes a minus sign but not a plus sign, so a plus is stepped over first.
    const char* begin = piece.data() + (piece[0] == '+' ? 1 : 0);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(begin, piece.data() + piece.size(), value);
    if (ec != std::errc{} || end != piece.data() + piece.size()) return 0;
    return value;
}

}  // namespace

std::int64_t horizontalSortKey(const std::string& name) {
    std::string first, second;
    return twoPieces(name, first, second) ? decimalOrZero(second) : 0;
}

std::int64_t verticalSortKey(const std::string& name) {
    std::string first, second;
    return twoPieces(name, first, second) ? decimalOrZero(first) : 0;
}

FixedRatioManager::FixedRatioManager(RatioType type, RatioOptions options, const std::vector<RatioItem>& customEntries,
                                     double originalRatio)
    : type(type), originalRatioH(originalRatio) {
    if (options.contains(RatioOptions::original())) {
        const std::string name = cropLocalized("Original");
        appendUnlisted({name, originalRatioH, name, originalRatioH});
    }
    if (options.contains(RatioOptions::square())) {
        const std::string name = cropLocalized("Square");
        appendUnlisted({name, 1.0, name, 1.0});
    }
    if (options.contains(RatioOptions::presets())) appendPresetRatios();
    if (options.contains(RatioOptions::custom())) appendCustomRatios(customEntries);
    sortRatios(type);
}

// One matching name is enough to drop an entry, and the values are not compared: a custom "6:4"
// stays beside "3:2".
void FixedRatioManager::appendUnlisted(const RatioItem& entry) {
    const bool listed = std::any_of(ratios.begin(), ratios.end(), [&](const RatioItem& r) {
        return r.nameH == entry.nameH || r.nameV == entry.nameV;
    });
    if (!listed) ratios.push_back(entry);
}

void FixedRatioManager::appendPresetRatios() {
    for (const auto& entry : presetRatios) appendUnlisted(entry);
}

void FixedRatioManager::appendCustomRatios(const std::vector<RatioItem>& entries) {
    for (const auto& entry : entries) appendUnlisted(entry);
}

void FixedRatioManager::sortRatios(RatioType sortType) {
    // With fewer than two entries, begin() + 2 would lie past the end. With exactly two the sorted
    // range is empty.
    if (ratios.size() < 2) return;
    auto key = sortType == RatioType::horizontal ? horizontalSortKey : verticalSortKey;
    // Both keys read nameH. In the presets its first number is the second number of nameV, so the
    // vertical order fits the vertical names. The sort is stable, so ties keep their listed order:
    // horizontally 5:3 stays before 4:3, as both have key 3.
    std::stable_sort(ratios.begin() + 2, ratios.end(),
                     [key](const RatioItem& a, const RatioItem& b) { return key(a.nameH) < key(b.nameH); });
}

}  // namespace quorin
