#include "platform/photos/library_adoption.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/uuid.h"
#include "platform/photos/library_state.h"
#include "platform/photos/repair_report.h"
#include "platform/photos/resource_inspection.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

constexpr ResourceType kTypes[] = {ResourceType::photo,          ResourceType::video,          ResourceType::audio,
                                   ResourceType::alternatePhoto, ResourceType::fullSizePhoto,  ResourceType::fullSizeVideo,
                                   ResourceType::adjustmentData, ResourceType::pairedVideo};

struct Found {
    std::string path;  // relative to the library folder
    double modified = 0;
};

// The unnamed files of one item: by type when they lie in an item's folder.
struct Group {
    std::string assetId;  // empty for a file outside any item's folder
    std::map<ResourceType, std::vector<Found>> byType;
    std::vector<Found> loose;
};

double modificationDate(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

// "resources/ab/<id>/<type>-<unique>.<ext>" gives the item and the type.
std::optional<std::pair<std::string, ResourceType>> placeInItem(const std::string& relative) {
    std::vector<std::string> parts;
    for (const auto& part : fs::path(relative)) parts.push_back(part.string());
    if (parts.size() != 4 || parts[0] != "resources" || parts[2].size() < 2 || parts[2].substr(0, 2) != parts[1])
        return std::nullopt;
    for (ResourceType type : kTypes) {
        std::string prefix = std::string(resourceTypeName(type)) + "-";
        if (parts[3].starts_with(prefix)) return std::make_pair(parts[2], type);
    }
    return std::nullopt;
}

struct Adopted {
    ResourceType type;
    Found file;
    Content content;
};

bool addResourceRow(Database& db, const std::string& assetId, const Adopted& a, const LibraryFiles& files) {
    std::error_code ec;
    auto size = fs::file_size(*files.resolve(a.file.path), ec);
    Statement r = db.prepare(
        "INSERT INTO resources (asset_id, type, path, original_filename, uti, size) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    r.bind(1, assetId).bind(2, static_cast<std::int64_t>(a.type)).bind(3, a.file.path);
    r.bind(4, fs::path(a.file.path).filename().string());
    r.bind(5, a.type == ResourceType::adjustmentData ? std::string("com.apple.property-list") : a.content.uti);
    r.bind(6, static_cast<std::int64_t>(ec ? 0 : size));
    return r.run();
}

bool addAssetRow(Database& db, const std::string& id, const std::map<ResourceType, Adopted>& item, const Adopted& primary) {
    std::uint32_t subtypes = 0;
    const Content& c = primary.content;
    if (item.count(ResourceType::pairedVideo)) subtypes |= media_subtype::photoLive;
    if (c.mediaType == MediaType::image && c.hasDepth) subtypes |= media_subtype::photoDepthEffect;
    if (c.mediaType == MediaType::video && c.frameRate > 60.5) subtypes |= media_subtype::videoHighFrameRate;
    // An edit found with the item shows as the item does.
    const Content* shown = &c;
    for (ResourceType rendered : {ResourceType::fullSizePhoto, ResourceType::fullSizeVideo})
        if (auto it = item.find(rendered); it != item.end()) shown = &it->second.content;
    Statement q = db.prepare(
        "INSERT INTO assets (id, media_type, media_subtypes, creation_date, modification_date, duration,"
        " pixel_width, pixel_height, original_width, original_height, uti, orientation, original_orientation,"
        " has_location, latitude, longitude, altitude, horizontal_accuracy, location_date)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    q.bind(1, id).bind(2, static_cast<std::int64_t>(c.mediaType)).bind(3, std::int64_t{subtypes});
    q.bind(4, c.recordedDate.value_or(primary.file.modified)).bind(5, dispatch::date());
    q.bind(6, c.mediaType == MediaType::image ? 0.0 : c.duration);
    q.bind(7, shown->width).bind(8, shown->height).bind(9, c.width).bind(10, c.height).bind(11, c.uti);
    q.bind(12, imageio::exifValue(shown->orientation)).bind(13, imageio::exifValue(c.orientation));
    // Where the file says it was taken: the place it had in the catalogue.
    const Location place = c.location.value_or(Location{});
    q.bind(14, std::int64_t{c.location.has_value()}).bind(15, place.latitude).bind(16, place.longitude);
    q.bind(17, place.altitude).bind(18, place.horizontalAccuracy).bind(19, place.timestamp);
    Statement log = db.prepare("INSERT INTO change_log (date, kind, object_id) VALUES (?1, 'insert', ?2)");
    return q.run() && log.bind(1, dispatch::date()).bind(2, id).run();
}

// A file outside any item's folder: what it holds says what it is.
std::optional<Adopted> looseResource(const LibraryFiles& files, const Found& f) {
    auto absolute = *files.resolve(f.path);
    for (ResourceType type : {ResourceType::photo, ResourceType::video, ResourceType::audio})
        if (auto content = inspect(absolute, type)) return Adopted{type, f, *content};
    return std::nullopt;
}

}  // namespace

foundation::Expected<std::int64_t, PhotosError> adoptUnnamedFiles(Database& db, const LibraryFiles& files,
                                                                  const std::set<std::string>& named) {
    std::map<std::string, Group> groups;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(files.resourcesFolder(), ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string path = files.relative(it->path());
        if (named.count(path)) continue;
        Found found{path, modificationDate(it->path())};
        if (auto place = placeInItem(path)) {
            Group& g = groups[place->first];
            g.assetId = place->first;
            g.byType[place->second].push_back(found);
        } else {
            groups[path].loose.push_back(found);
        }
    }

    std::int64_t adopted = 0;
    auto failed = [&] { return foundation::unexpected(db.lastError("cannot take files back into the library")); };
    for (auto& [key, group] : groups) {
        std::map<ResourceType, Adopted> item;
        std::set<ResourceType> present;
        if (!group.assetId.empty()) {
            Statement q = db.prepare("SELECT type FROM resources WHERE asset_id = ?1");
            q.bind(1, group.assetId);
            while (q.next()) present.insert(static_cast<ResourceType>(q.integer(0)));
        }
        for (auto& [type, found] : group.byType) {
            // Of two files of one kind (an edit saved twice), the newer one
            // serves; the other stays on disk untouched.
            std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.modified > b.modified; });
            for (std::size_t i = present.count(type) ? 0 : 1; i < found.size(); ++i)
                foundation::print("Photo library: kept, not taken back (the item has this resource): " + found[i].path);
            if (present.count(type)) continue;
            Content content;
            if (type != ResourceType::adjustmentData) {
                auto inspected = inspect(*files.resolve(found[0].path), type);
                if (!inspected) {
                    foundation::print("Photo library: kept, not taken back (" + inspected.error().message + "): " + found[0].path);
                    continue;
                }
                content = *inspected;
            }
            item[type] = Adopted{type, found[0], content};
        }
        std::string assetId = group.assetId;
        for (const auto& f : group.loose) {
            auto resource = looseResource(files, f);
            if (!resource) {
                foundation::print("Photo library: kept, not taken back (neither picture, movie nor sound): " + f.path);
                continue;
            }
            assetId = foundation::makeUUIDString();
            item[resource->type] = *resource;
        }
        if (item.empty()) continue;

        bool exists = false;
        if (!assetId.empty()) {
            Statement q = db.prepare("SELECT 1 FROM assets WHERE id = ?1");
            q.bind(1, assetId);
            exists = q.next();
        }
        if (!exists) {
            const Adopted* primary = nullptr;
            for (ResourceType t : {ResourceType::photo, ResourceType::video, ResourceType::audio})
                if (!primary && item.count(t)) primary = &item.at(t);
            if (!primary) {
                for (const auto& [type, a] : item)
                    foundation::print("Photo library: kept, not taken back (no photo, movie or sound with it): " + a.file.path);
                continue;
            }
            if (!addAssetRow(db, assetId, item, *primary)) return failed();
            ++adopted;
        }
        for (const auto& [type, a] : item) {
            if (!addResourceRow(db, assetId, a, files)) return failed();
            foundation::print("Photo library: took back " + std::string(resourceTypeName(type)) + " " + a.file.path +
                              (exists ? " into its item " : " as item ") + assetId);
        }
        reportPhase(ChangePhase::itemAdopted);
    }
    // The user hears of them, even when this process ends before it can say so.
    if (adopted > 0 && !noteTakenBack(db, adopted)) return failed();
    return adopted;
}

}  // namespace photos::detail
