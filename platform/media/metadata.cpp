/*
 * Builds metadata items and finds them again, by exact identifier or by a common key shared across
 * formats. makeMetadataItem derives the identifier and the common key from the format and stored
 * key, and metadataItems later compares against those derived fields. The two text builders at the
 * end format a date and a place as files store them, the place going through makeMetadataItem like
 * other items.
 */
#include "platform/media/metadata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace media {

std::string MetadataItem::text() const { return key + " = " + stringValue; }

std::optional<std::string> commonKeyForKey(const std::string& key) {
    // Reverse-DNS keys name their meaning in the last component.
    std::string name = key;
    // "com.example.Location-eng" is cut to "Location-eng", then "Location", then lowered to
    // "location", which the table knows. The table's keys must therefore be lower case, without
    // dots or dashes.
    if (auto dot = key.rfind('.'); dot != std::string::npos) name = key.substr(dot + 1);
    if (auto dash = name.find('-'); dash != std::string::npos) name = name.substr(0, dash);  // "location-eng"
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Never destroyed: a reader on a worker thread may still ask as the process ends.
    static const auto& common = *new std::map<std::string, std::string>{
        {"title", metadata::commonKeyTitle},
        {"artist", metadata::commonKeyArtist},
        {"author", metadata::commonKeyArtist},
        {"date", metadata::commonKeyCreationDate},
        {"creationdate", metadata::commonKeyCreationDate},
        {"location", metadata::commonKeyLocation},
        {"iso6709", metadata::commonKeyLocation},
        {"encoder", metadata::commonKeySoftware},
        {"software", metadata::commonKeySoftware},
        {"make", metadata::commonKeyMake},
        {"model", metadata::commonKeyModel},
        {"comment", metadata::commonKeyDescription},
        {"description", metadata::commonKeyDescription},
        {"copyright", metadata::commonKeyCopyright},
    };
    if (auto it = common.find(name); it != common.end()) return it->second;
    return std::nullopt;
}

MetadataItem makeMetadataItem(std::string format, std::string key, std::string value) {
    MetadataItem item;
    // The identifier and common key are read from the arguments before these are moved from below.
    item.identifier = format + "/" + key;
    item.commonKey = commonKeyForKey(key);
    item.format = std::move(format);
    item.key = std::move(key);
    item.stringValue = std::move(value);
    return item;
}

std::vector<MetadataItem> metadataItems(const std::vector<MetadataItem>& items, const std::string& identifier) {
    std::vector<MetadataItem> found;
    const std::string prefix = "common/";
    bool common = identifier.rfind(prefix, 0) == 0;
    for (const auto& item : items) {
        // "common/title" is compared as "title" with the item's common key; an item without one
        // cannot match this way, whatever its stored key.
        bool match = common ? item.commonKey && *item.commonKey == identifier.substr(prefix.size())
                            : item.identifier == identifier;
        if (match) found.push_back(item);
    }
    return found;
}

std::string describe(const std::vector<MetadataItem>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i].text();
    return text + "]";
}

std::string creationTimeText(double date) {
    // Rounding down, not toward zero, keeps the fraction positive before 1970: -0.25 gives second
    // -1 and fraction 0.75, so 23:59:59.750000 on 1969-12-31.
    const auto whole = static_cast<std::time_t>(std::floor(date));
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];  // room for any year the int can hold, so nothing is cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(std::lround((date - std::floor(date)) * 1e6)) % 1000000);
    return text;
}

MetadataItem locationItem(double latitude, double longitude, double altitude) {
    char text[64];
    // The widths count the sign, so 48.8584 gives "+48.8584" and 2.2945 gives "+002.2945". The
    // forced signs are what separate the three numbers; the altitude is not padded.
    std::snprintf(text, sizeof text, "%+08.4f%+09.4f%+.3f/", latitude, longitude, altitude);
    return makeMetadataItem(metadata::formatQuickTimeUserData, "location", text);
}

}  // namespace media
