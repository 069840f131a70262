// Metadata of movie and sound files: items grouped by the format (the box
// family of the container) they were stored in, some of them also known
// under a common key ("title", "artist", "creationDate", ...).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace media {

namespace metadata {
// Formats.
inline constexpr const char* formatQuickTimeUserData = "quicktime-udta";
inline constexpr const char* formatQuickTimeMetadata = "quicktime-mdta";
inline constexpr const char* formatMPEG4ItemList = "mpeg4-ilst";
inline constexpr const char* formatISOUserData = "iso-udta";
// Common keys.
inline constexpr const char* commonKeyTitle = "title";
inline constexpr const char* commonKeyArtist = "artist";
inline constexpr const char* commonKeyCreationDate = "creationDate";
inline constexpr const char* commonKeyLocation = "location";
inline constexpr const char* commonKeySoftware = "software";
inline constexpr const char* commonKeyMake = "make";
inline constexpr const char* commonKeyModel = "model";
inline constexpr const char* commonKeyDescription = "description";
inline constexpr const char* commonKeyCopyright = "copyright";
// Identifiers of common items: "common/" + common key.
inline constexpr const char* commonIdentifierTitle = "common/title";
inline constexpr const char* commonIdentifierLocation = "common/location";
}  // namespace metadata

struct MetadataItem {
    std::string format;      // one of metadata::format...
    std::string key;         // as stored: "title", "com.example.camera.lens", ...
    std::string identifier;  // format + "/" + key
    std::optional<std::string> commonKey;
    std::string stringValue;

    // "title = Holiday"
    std::string text() const;
};

// The common key a stored key stands for, if any.
std::optional<std::string> commonKeyForKey(const std::string& key);
// A new item in a format; its identifier and common key follow from them.
MetadataItem makeMetadataItem(std::string format, std::string key, std::string value);
// Items whose identifier is `identifier`; "common/<key>" matches items by common key.
std::vector<MetadataItem> metadataItems(const std::vector<MetadataItem>& items, const std::string& identifier);
// "[title = A, artist = B]", "[]" for none.
std::string describe(const std::vector<MetadataItem>& items);

// A date (seconds since 1970) as files store their creation time:
// "2026-12-16T01:02:03.000000Z" (UTC).
std::string creationTimeText(double date);
// The place a recording was made, as the "location" item movies carry
// (ISO 6709: "+48.8584+002.2945+035.000/").
MetadataItem locationItem(double latitude, double longitude, double altitude);

}  // namespace media
