// Carrying out a change block: check every request, stage the files, write
// the catalogue in one transaction, then move the files into place.
#include <algorithm>
#include <map>
#include <set>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/uuid.h"
#include "platform/photos/album_tally.h"
#include "platform/photos/library_state.h"
#include "platform/photos/resource_inspection.h"
#include "platform/photos/thumbnail_store.h"

namespace photos {

namespace fs = std::filesystem;
using detail::Database;
using detail::Content;
using detail::Statement;
using foundation::Data;

namespace {

template <class T>
using Result = foundation::Expected<T, PhotosError>;

PhotosError invalidRequest(std::string message) { return {ErrorCode::invalidRequest, std::move(message)}; }
PhotosError invalidResource(std::string message) { return {ErrorCode::invalidResource, std::move(message)}; }

// Files staged for this change; removed again unless the change commits.
// A new item's files are staged in a folder of their own, listed there
// before any is written, and marked whole by a second list once they all
// are, so that a process killed before the change commits leaves a
// capture the next opening takes back.
class Staging {
public:
    explicit Staging(detail::LibraryFiles& files) : files_(files) {}
    ~Staging() {
        std::error_code ec;
        if (!released_)
            for (const auto& p : staged_) fs::remove(p, ec);
        for (const auto& id : items_) files_.unmarkStagedItem(id);
    }
    // Lists a new item's files (`item`) before any of them is written; the
    // list goes with the item's folder unless the change is saved.
    bool plan(const std::string& item, std::vector<detail::StagedFile> files) {
        keep(std::nullopt, item);
        auto& listed = planned_[item];
        listed = std::move(files);
        return files_.listStagedItemFiles(item, listed);
    }
    std::optional<fs::path> data(const Data& bytes, const std::string& item, const std::string& stagedName = {}) {
        return written(keep(files_.stageData(bytes, item, stagedName), item), item);
    }
    std::optional<fs::path> file(const fs::path& source, bool link, const std::string& item,
                                 const std::string& stagedName = {}) {
        return written(keep(files_.stageFile(source, link, item, stagedName), item), item);
    }
    // Gives a staged file its final name; a new item's file (`item`) is
    // first listed under it, so that each one named is listed.
    std::optional<fs::path> name(const fs::path& staged, const std::string& finalName, const std::string& item = {}) {
        if (!item.empty()) {
            auto& listed = planned_[item];
            const std::string stagedName = staged.filename().string();
            auto entry = std::find_if(listed.begin(), listed.end(),
                                      [&](const detail::StagedFile& f) { return f.stagedName == stagedName; });
            if (entry == listed.end()) entry = listed.insert(listed.end(), detail::StagedFile{stagedName});
            entry->name = finalName;
            if (!files_.listStagedItemFiles(item, listed)) return std::nullopt;
        }
        auto named = files_.nameStaged(staged, finalName);
        if (named) std::replace(staged_.begin(), staged_.end(), staged, *named);
        if (named && !item.empty()) detail::reportPhase(ChangePhase::fileStaged);
        return named;
    }
    bool markWhole(const std::string& item, const std::vector<std::pair<std::string, std::string>>& filesAndSources) {
        return files_.markStagedItemWhole(item, filesAndSources);
    }
    // Saved: the files are the catalogue's (moved in, or left for the next
    // opening's pending moves), no longer a capture to take back.
    void release() {
        released_ = true;
        for (const auto& id : items_) files_.unmarkStagedItem(id);
    }

private:
    std::optional<fs::path> keep(std::optional<fs::path> p, const std::string& item) {
        if (p) staged_.push_back(*p);
        if (!item.empty() && std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
        return p;
    }
    static std::optional<fs::path> written(std::optional<fs::path> p, const std::string& item) {
        if (p && !item.empty()) detail::reportPhase(ChangePhase::fileWritten);
        return p;
    }
    detail::LibraryFiles& files_;
    std::vector<fs::path> staged_;
    std::vector<std::string> items_;                                   // new items' folders
    std::map<std::string, std::vector<detail::StagedFile>> planned_;  // by item
    bool released_ = false;
};

// One file bound for the library.
struct Placed {
    ResourceType type;
    fs::path staged;
    std::string finalPath;
    std::string originalFilename;
    std::string uti;
    std::int64_t size = 0;
    std::optional<fs::path> moveSource;  // removed once the change is saved
};

std::string upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool isInside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    fs::path a = fs::weakly_canonical(file, ec), b = fs::weakly_canonical(folder, ec);
    auto rel = a.lexically_relative(b);
    return !rel.empty() && *rel.begin() != "..";
}

// Whether the library takes the resource's file over (a file of the
// library itself, another asset's original, is copied, never taken).
bool movesFileIn(const detail::LibraryFiles& files, const AssetCreationRequest::Resource& r) {
    return r.file && r.options.shouldMoveFile && !isInside(*r.file, files.folder());
}

// What a new item's list holds of a resource before it is staged.
detail::StagedFile planStaging(const detail::LibraryFiles& files, const AssetCreationRequest::Resource& r) {
    std::string stagedName = detail::LibraryFiles::newStagedName();
    if (r.file) return detail::plannedStagedFile(std::move(stagedName), r.type, *r.file, movesFileIn(files, r));
    detail::StagedFile planned{std::move(stagedName)};
    planned.type = r.type;
    if (r.data) planned.size = static_cast<std::int64_t>(r.data->size());
    return planned;
}

// A new item's resource is staged in the item's folder under the name its
// list gives it (`planned`), an edit's beside the change's other files.
Result<std::pair<Placed, Content>> place(detail::LibraryFiles& files, Staging& staging, const std::string& assetId,
                                         const AssetCreationRequest::Resource& r,
                                         const detail::StagedFile* planned = nullptr) {
    std::optional<fs::path> staged;
    const std::string folder = planned ? assetId : std::string();
    const std::string stagedName = planned ? planned->stagedName : std::string();
    const bool moved = movesFileIn(files, r);
    if (r.data) {
        staged = staging.data(*r.data, folder, stagedName);
    } else if (r.file) {
        std::error_code ec;
        if (!fs::is_regular_file(*r.file, ec))
            return foundation::unexpected(invalidResource("no file at " + r.file->string()));
        staged = staging.file(*r.file, moved, folder, stagedName);
    } else {
        return foundation::unexpected(invalidResource("a resource needs data or a file"));
    }
    if (!staged) return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot stage a resource file"});
    auto content = detail::inspect(*staged, r.type);
    if (!content) return foundation::unexpected(content.error());
    Placed p;
    p.type = r.type;
    p.finalPath = files.newResourcePath(assetId, r.type, content->extension);
    if (moved) p.moveSource = *r.file;
    staged = staging.name(*staged, fs::path(p.finalPath).filename().string(), folder);
    if (!staged) return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot stage a resource file"});
    p.staged = *staged;
    p.uti = r.options.uniformTypeIdentifier.empty() ? content->uti : r.options.uniformTypeIdentifier;
    if (!r.options.originalFilename.empty())
        p.originalFilename = r.options.originalFilename;
    else if (r.file)
        p.originalFilename = r.file->filename().string();
    else
        p.originalFilename = std::string(content->mediaType == MediaType::image ? "IMG_" : "VID_") +
                             assetId.substr(0, 4) + "." + upper(content->extension);
    std::error_code ec;
    p.size = static_cast<std::int64_t>(fs::file_size(*staged, ec));
    return std::make_pair(std::move(p), std::move(*content));
}

struct NewAsset {
    const AssetCreationRequest* request;
    MediaType mediaType;
    std::uint32_t subtypes;
    Content primary;
    std::vector<Placed> files;
};

Result<NewAsset> prepareCreation(detail::LibraryFiles& files, Staging& staging, const AssetCreationRequest& r) {
    NewAsset a{&r, MediaType::unknown, r.mediaSubtypes, {}, {}};
    std::map<ResourceType, Content> contents;
    std::vector<detail::StagedFile> planned;
    for (const auto& resource : r.resources) {
        if (resource.type == ResourceType::fullSizePhoto || resource.type == ResourceType::fullSizeVideo ||
            resource.type == ResourceType::adjustmentData)
            return foundation::unexpected(
                invalidRequest("edits are added through a content editing output, not as resources"));
        if (std::any_of(planned.begin(), planned.end(), [&](const auto& f) { return f.type == resource.type; }))
            return foundation::unexpected(invalidRequest(std::string("two ") + resourceTypeName(resource.type) + " resources"));
        planned.push_back(planStaging(files, resource));
    }
    if (!planned.empty() && !staging.plan(r.identifier, planned))
        return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot stage a resource file"});
    for (std::size_t i = 0; i < r.resources.size(); ++i) {
        const auto& resource = r.resources[i];
        auto placed = place(files, staging, r.identifier, resource, &planned[i]);
        if (!placed) return foundation::unexpected(placed.error());
        contents[resource.type] = placed->second;
        a.files.push_back(std::move(placed->first));
    }
    std::vector<std::pair<std::string, std::string>> whole;
    for (const auto& f : a.files)
        whole.emplace_back(f.staged.filename().string(), f.moveSource ? f.moveSource->string() : std::string());
    if (!whole.empty() && !staging.markWhole(r.identifier, whole))
        return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot stage a resource file"});
    bool photo = contents.count(ResourceType::photo) > 0;
    if ((contents.count(ResourceType::pairedVideo) || contents.count(ResourceType::alternatePhoto)) && !photo)
        return foundation::unexpected(invalidRequest("a paired video or alternate photo needs a photo"));
    for (ResourceType t : {ResourceType::photo, ResourceType::video, ResourceType::audio})
        if (contents.count(t)) {
            a.primary = contents[t];
            a.mediaType = a.primary.mediaType == MediaType::audio ? MediaType::audio : a.primary.mediaType;
            break;
        }
    if (a.mediaType == MediaType::unknown)
        return foundation::unexpected(invalidRequest("an asset needs a photo, a video or a sound resource"));
    if (contents.count(ResourceType::pairedVideo)) a.subtypes |= media_subtype::photoLive;
    if (photo && a.primary.hasDepth) a.subtypes |= media_subtype::photoDepthEffect;
    if (a.mediaType == MediaType::video && a.primary.frameRate > 60.5) a.subtypes |= media_subtype::videoHighFrameRate;
    if (a.mediaType == MediaType::image) a.primary.duration = 0;
    return a;
}

struct Edit {
    std::string assetId;
    Placed rendered, adjustment;
    Content content;
};

Data adjustmentPlist(const AdjustmentData& adjustment) {
    foundation::PlistDict dict{{"formatIdentifier", adjustment.formatIdentifier},
                               {"formatVersion", adjustment.formatVersion},
                               {"data", adjustment.data}};
    return foundation::xmlPlist(dict);
}

Result<Edit> prepareEdit(detail::LibraryFiles& files, Staging& staging, const ContentEditingOutput& output) {
    if (!output.adjustmentData)
        return foundation::unexpected(invalidRequest("a content editing output needs adjustment data"));
    bool video = output.mediaType() == MediaType::video;
    AssetCreationRequest::Resource rendered{video ? ResourceType::fullSizeVideo : ResourceType::fullSizePhoto,
                                            std::nullopt, output.renderedContentURL(), {true, "", ""}};
    auto placed = place(files, staging, output.assetIdentifier(), rendered);
    if (!placed) return foundation::unexpected(placed.error());
    Edit e{output.assetIdentifier(), std::move(placed->first), {}, std::move(placed->second)};
    auto plist = staging.data(adjustmentPlist(*output.adjustmentData), {});
    if (plist) plist = staging.name(*plist, foundation::makeUUIDString());
    if (!plist) return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot stage adjustment data"});
    e.adjustment.type = ResourceType::adjustmentData;
    e.adjustment.staged = *plist;
    e.adjustment.finalPath = files.newResourcePath(output.assetIdentifier(), ResourceType::adjustmentData, "plist");
    e.adjustment.originalFilename = "Adjustments.plist";
    e.adjustment.uti = "com.apple.property-list";
    e.adjustment.size = static_cast<std::int64_t>(plist->empty() ? 0 : fs::file_size(*plist));
    return e;
}

// ---- the catalogue transaction ----

class Writer {
public:
    Writer(Database& db, detail::LibraryFiles& files) : db_(db), files_(files), now_(dispatch::date()) {}

    std::vector<std::string> removals;  // relative paths to delete once saved

    std::optional<PhotosError> error(const std::string& what) { return db_.lastError(what); }

    bool log(const char* kind, const std::string& id) {
        Statement q = db_.prepare("INSERT INTO change_log (date, kind, object_id) VALUES (?1, ?2, ?3)");
        return q.bind(1, now_).bind(2, std::string(kind)).bind(3, id).run();
    }

    bool addFile(const std::string& assetId, const Placed& p) {
        Statement r = db_.prepare(
            "INSERT INTO resources (asset_id, type, path, original_filename, uti, size) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        r.bind(1, assetId).bind(2, static_cast<std::int64_t>(p.type)).bind(3, p.finalPath);
        r.bind(4, p.originalFilename).bind(5, p.uti).bind(6, p.size);
        Statement m = db_.prepare("INSERT INTO pending_moves (owner, staged, final, source) VALUES (?1, ?2, ?3, ?4)");
        m.bind(1, files_.owner()).bind(2, files_.relative(p.staged)).bind(3, p.finalPath);
        m.bind(4, p.moveSource ? std::optional<std::string>(p.moveSource->string()) : std::nullopt);
        return r.run() && m.run();
    }

    // A file the change lets go: recorded in the same transaction, so that a
    // process killed before it is removed leaves it for the next opening to
    // remove, not to take back as an item of its own.
    bool scheduleRemoval(const std::string& path) {
        removals.push_back(path);
        Statement q = db_.prepare("INSERT INTO pending_removals (path) VALUES (?1)");
        return q.bind(1, path).run();
    }

    // Paths of the asset's resources of these types, which are then dropped.
    bool dropFiles(const std::string& assetId, std::initializer_list<ResourceType> types) {
        for (ResourceType t : types) {
            std::vector<std::string> paths;
            Statement q = db_.prepare("SELECT path FROM resources WHERE asset_id = ?1 AND type = ?2");
            q.bind(1, assetId).bind(2, static_cast<std::int64_t>(t));
            while (q.next()) paths.push_back(q.text(0));
            for (const auto& path : paths)
                if (!scheduleRemoval(path)) return false;
            Statement d = db_.prepare("DELETE FROM resources WHERE asset_id = ?1 AND type = ?2");
            if (!d.bind(1, assetId).bind(2, static_cast<std::int64_t>(t)).run()) return false;
        }
        return true;
    }

    bool assetExists(const std::string& id) {
        Statement q = db_.prepare("SELECT 1 FROM assets WHERE id = ?1");
        q.bind(1, id);
        return q.next();
    }

    std::optional<PhotosError> create(const NewAsset& a) {
        const AssetCreationRequest& r = *a.request;
        Statement q = db_.prepare(
            "INSERT INTO assets (id, media_type, media_subtypes, creation_date, modification_date, has_location,"
            " latitude, longitude, altitude, horizontal_accuracy, location_date, favorite, hidden, duration,"
            " pixel_width, pixel_height, original_width, original_height, uti, orientation, original_orientation)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?15, ?16, ?17, ?18, ?18)");
        Location l = r.location.value_or(Location{});
        q.bind(1, r.identifier).bind(2, static_cast<std::int64_t>(a.mediaType)).bind(3, std::int64_t{a.subtypes});
        q.bind(4, r.creationDate.value_or(now_)).bind(5, now_).bind(6, std::int64_t{r.location.has_value()});
        q.bind(7, l.latitude).bind(8, l.longitude).bind(9, l.altitude).bind(10, l.horizontalAccuracy).bind(11, l.timestamp);
        q.bind(12, std::int64_t{r.isFavorite}).bind(13, std::int64_t{r.isHidden}).bind(14, a.primary.duration);
        q.bind(15, a.primary.width).bind(16, a.primary.height).bind(17, a.files.empty() ? std::string() : primaryUTI(a));
        q.bind(18, imageio::exifValue(a.primary.orientation));
        if (!q.run() || !log("insert", r.identifier)) return error("cannot add an asset");
        for (const auto& f : a.files)
            if (!addFile(r.identifier, f)) return error("cannot add a resource");
        return std::nullopt;
    }

    std::optional<PhotosError> edit(const Edit& e, bool isNew) {
        if (!assetExists(e.assetId)) return PhotosError{ErrorCode::notFound, "the edited asset does not exist"};
        if (!dropFiles(e.assetId, {ResourceType::fullSizePhoto, ResourceType::fullSizeVideo, ResourceType::adjustmentData}) ||
            !addFile(e.assetId, e.rendered) || !addFile(e.assetId, e.adjustment))
            return error("cannot save an edit");
        Statement q = db_.prepare(
            "UPDATE assets SET pixel_width = ?1, pixel_height = ?2, orientation = ?3, version = version + 1,"
            " modification_date = ?4 WHERE id = ?5");
        q.bind(1, e.content.width).bind(2, e.content.height).bind(3, imageio::exifValue(e.content.orientation));
        q.bind(4, now_).bind(5, e.assetId);
        if (!q.run() || (!isNew && !log("update", e.assetId))) return error("cannot save an edit");
        return std::nullopt;
    }

    std::optional<PhotosError> change(const AssetChangeRequest& c) {
        if (!assetExists(c.identifier)) return PhotosError{ErrorCode::notFound, "the asset to change does not exist"};
        if (c.revertAssetContentToOriginal) {
            if (!dropFiles(c.identifier, {ResourceType::fullSizePhoto, ResourceType::fullSizeVideo, ResourceType::adjustmentData}))
                return error("cannot revert an asset");
            Statement q = db_.prepare(
                "UPDATE assets SET pixel_width = original_width, pixel_height = original_height,"
                " orientation = original_orientation WHERE id = ?1");
            if (!q.bind(1, c.identifier).run()) return error("cannot revert an asset");
        }
        // Each field is set only when the request names it (?2 / ?4 ... flag whether).
        Statement q = db_.prepare(
            "UPDATE assets SET favorite = CASE WHEN ?1 THEN ?2 ELSE favorite END,"
            " hidden = CASE WHEN ?3 THEN ?4 ELSE hidden END,"
            " creation_date = CASE WHEN ?5 THEN ?6 ELSE creation_date END,"
            " has_location = CASE WHEN ?7 THEN ?8 ELSE has_location END,"
            " latitude = CASE WHEN ?7 THEN ?9 ELSE latitude END, longitude = CASE WHEN ?7 THEN ?10 ELSE longitude END,"
            " altitude = CASE WHEN ?7 THEN ?11 ELSE altitude END,"
            " horizontal_accuracy = CASE WHEN ?7 THEN ?12 ELSE horizontal_accuracy END,"
            " location_date = CASE WHEN ?7 THEN ?13 ELSE location_date END,"
            " version = version + 1, modification_date = ?14 WHERE id = ?15");
        Location l = c.location && *c.location ? **c.location : Location{};
        q.bind(1, std::int64_t{c.isFavorite.has_value()}).bind(2, std::int64_t{c.isFavorite.value_or(false)});
        q.bind(3, std::int64_t{c.isHidden.has_value()}).bind(4, std::int64_t{c.isHidden.value_or(false)});
        q.bind(5, std::int64_t{c.creationDate.has_value()}).bind(6, c.creationDate.value_or(0));
        q.bind(7, std::int64_t{c.location.has_value()}).bind(8, std::int64_t{c.location && c.location->has_value()});
        q.bind(9, l.latitude).bind(10, l.longitude).bind(11, l.altitude).bind(12, l.horizontalAccuracy).bind(13, l.timestamp);
        q.bind(14, now_).bind(15, c.identifier);
        if (!q.run() || !log("update", c.identifier)) return error("cannot change an asset");
        return std::nullopt;
    }

    std::optional<PhotosError> remove(const std::string& id) {
        if (!assetExists(id)) return std::nullopt;  // already gone: nothing to do
        std::vector<std::string> files;
        Statement paths = db_.prepare("SELECT path FROM resources WHERE asset_id = ?1");
        paths.bind(1, id);
        while (paths.next()) files.push_back(paths.text(0));
        for (const auto& path : files)
            if (!scheduleRemoval(path)) return error("cannot delete an asset");
        Statement albums = db_.prepare(
            "UPDATE collections SET version = version + 1 WHERE id IN (SELECT collection_id FROM memberships"
            " WHERE asset_id = ?1)");
        Statement d = db_.prepare("DELETE FROM assets WHERE id = ?1");
        if (!albums.bind(1, id).run() || !d.bind(1, id).run() || !log("delete", id)) return error("cannot delete an asset");
        return std::nullopt;
    }

    std::optional<PhotosError> createCollection(const std::string& id, const ChangeTransaction::NewCollection& c,
                                                const std::string& title) {
        if (c.parent) {
            Statement p = db_.prepare("SELECT kind FROM collections WHERE id = ?1");
            p.bind(1, *c.parent);
            if (!p.next()) return PhotosError{ErrorCode::notFound, "the parent folder does not exist"};
            if (p.integer(0) != static_cast<std::int64_t>(CollectionKind::folder))
                return invalidRequest("collections can only be put into folders");
        }
        Statement q = db_.prepare(
            "INSERT INTO collections (id, kind, title, parent_id, position) VALUES (?1, ?2, ?3, ?4,"
            " (SELECT COALESCE(MAX(position), 0) + 1 FROM collections))");
        q.bind(1, id).bind(2, static_cast<std::int64_t>(c.kind)).bind(3, title).bind(4, c.parent);
        if (!q.run() || !log("insert", id)) return error("cannot create a collection");
        return std::nullopt;
    }

    std::optional<PhotosError> changeCollection(const CollectionChangeRequest& c) {
        Statement k = db_.prepare("SELECT kind FROM collections WHERE id = ?1");
        k.bind(1, c.identifier);
        if (!k.next()) return PhotosError{ErrorCode::notFound, "the collection does not exist (smart albums cannot be changed)"};
        bool album = k.integer(0) == static_cast<std::int64_t>(CollectionKind::album);
        if ((!c.added.empty() || !c.removed.empty()) && !album) return invalidRequest("only albums hold assets");
        if (c.title) {
            Statement t = db_.prepare("UPDATE collections SET title = ?1 WHERE id = ?2");
            if (!t.bind(1, *c.title).bind(2, c.identifier).run()) return error("cannot rename a collection");
        }
        for (const auto& asset : c.added) {
            if (!assetExists(asset)) return PhotosError{ErrorCode::notFound, "an asset added to an album does not exist"};
            Statement m = db_.prepare(
                "INSERT OR IGNORE INTO memberships (collection_id, asset_id, position) VALUES (?1, ?2,"
                " (SELECT COALESCE(MAX(position), 0) + 1 FROM memberships WHERE collection_id = ?1))");
            if (!m.bind(1, c.identifier).bind(2, asset).run()) return error("cannot add to an album");
        }
        for (const auto& asset : c.removed) {
            Statement m = db_.prepare("DELETE FROM memberships WHERE collection_id = ?1 AND asset_id = ?2");
            if (!m.bind(1, c.identifier).bind(2, asset).run()) return error("cannot remove from an album");
        }
        Statement v = db_.prepare("UPDATE collections SET version = version + 1 WHERE id = ?1");
        if (!v.bind(1, c.identifier).run() || !log("update", c.identifier)) return error("cannot change a collection");
        return std::nullopt;
    }

    std::optional<PhotosError> removeCollection(const std::string& id) {
        Statement d = db_.prepare("DELETE FROM collections WHERE id = ?1");
        if (!d.bind(1, id).run()) return error("cannot delete a collection");
        if (db_.changes() > 0 && !log("delete", id)) return error("cannot delete a collection");
        return std::nullopt;
    }

private:
    static std::string primaryUTI(const NewAsset& a) {
        for (ResourceType t : {ResourceType::photo, ResourceType::video, ResourceType::audio})
            for (const auto& f : a.files)
                if (f.type == t) return f.uti;
        return {};
    }

    Database& db_;
    detail::LibraryFiles& files_;
    double now_;
};

bool allowsChanges(AuthorizationStatus status) {
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

}  // namespace

std::optional<PhotosError> PhotoLibrary::applyChanges(const ChangeBlock& block) {
    ChangeTransaction t;
    if (auto error = stageChanges(block, t)) return error;
    bool allowed;
    {
        std::lock_guard lock(s_->mutex);
        allowed = s_->deletion == DeletionConfirmation::confirm;
    }
    return commitChanges(t, allowed);
}

std::optional<PhotosError> PhotoLibrary::stageChanges(const ChangeBlock& block, ChangeTransaction& t) {
    if (s_->openError) return s_->openError;
    if (!allowsChanges(authorizationStatus()))
        return PhotosError{ErrorCode::accessDenied, "the user has not allowed changes to the photo library"};
    try {
        if (block) block(t);
    } catch (const std::exception& e) {
        return invalidRequest(std::string("the change block failed: ") + e.what());
    }
    return std::nullopt;
}

std::optional<PhotosError> PhotoLibrary::commitChanges(ChangeTransaction& t, bool deletionAllowed) {
    if (!t.deletions.empty() && !deletionAllowed)
        return PhotosError{ErrorCode::userCancelled, "the user did not allow the deletion"};
    detail::reportPhase(ChangePhase::begun);

    Staging staging(s_->files);
    std::vector<NewAsset> creations;
    std::vector<std::pair<Edit, bool>> edits;  // with whether the asset is new
    for (const auto& request : t.creations) {
        auto prepared = prepareCreation(s_->files, staging, request);
        if (!prepared) return prepared.error();
        creations.push_back(std::move(*prepared));
        if (request.contentEditingOutput) {
            if (request.contentEditingOutput->assetIdentifier() != request.identifier)
                return invalidRequest("a content editing output belongs to another asset");
            auto edit = prepareEdit(s_->files, staging, *request.contentEditingOutput);
            if (!edit) return edit.error();
            edits.emplace_back(std::move(*edit), true);
        }
    }
    for (const auto& change : t.assetChanges) {
        if (!change.contentEditingOutput) continue;
        if (change.revertAssetContentToOriginal) return invalidRequest("an asset cannot be edited and reverted at once");
        if (change.contentEditingOutput->assetIdentifier() != change.identifier)
            return invalidRequest("a content editing output belongs to another asset");
        auto edit = prepareEdit(s_->files, staging, *change.contentEditingOutput);
        if (!edit) return edit.error();
        edits.emplace_back(std::move(*edit), false);
    }
    detail::reportPhase(ChangePhase::staged);

    std::vector<std::string> removals;
    bool albumsChange = false;
    std::unique_lock placing(s_->placingFiles);
    {
        std::lock_guard lock(s_->dbMutex);
        Database& db = *s_->db;
        if (!db.execute("BEGIN IMMEDIATE")) return db.lastError("the catalogue is busy");
        Writer w(db, s_->files);
        auto write = [&]() -> std::optional<PhotosError> {
            for (const auto& a : creations)
                if (auto e = w.create(a)) return e;
            for (const auto& [edit, isNew] : edits)
                if (auto e = w.edit(edit, isNew)) return e;
            for (const auto& change : t.assetChanges)
                if (auto e = w.change(change)) return e;
            for (const auto& id : t.deletions)
                if (auto e = w.remove(id)) return e;
            for (const auto& [id, collection] : t.newCollections) {
                auto request = std::find_if(t.collectionChanges.begin(), t.collectionChanges.end(),
                                            [&key = id](const auto& c) { return c.identifier == key; });
                if (auto e = w.createCollection(id, collection, request->title.value_or(""))) return e;
            }
            for (const auto& change : t.collectionChanges)
                if (auto e = w.changeCollection(change)) return e;
            for (const auto& id : t.collectionDeletions)
                if (auto e = w.removeCollection(id)) return e;
            return std::nullopt;
        };
        if (auto error = write()) {
            db.execute("ROLLBACK");
            return error;
        }
        // Deleted items leave their albums too. Kept while the catalogue is
        // still locked, so no other owner's counts come between.
        albumsChange = !t.newCollections.empty() || !t.collectionChanges.empty() ||
                                  !t.collectionDeletions.empty() || !t.deletions.empty();
        if (albumsChange) {
            detail::keepAlbumTally(db, s_->files);
            detail::reportPhase(ChangePhase::albumCountsKept);
        }
        if (!db.execute("COMMIT")) {
            // The counts beside it keep the catalogue's own pair: its mark did not change.
            PhotosError error = db.lastError("cannot save the change");
            db.execute("ROLLBACK");
            return error;
        }
        removals = std::move(w.removals);
    }
    staging.release();
    detail::reportPhase(ChangePhase::committed);

    // Saved: put the files in place, let moved originals go, drop replaced
    // files. A file that cannot be moved now stays staged, with its pending
    // row, for the next opening of the library to finish.
    std::vector<std::string> placed;
    auto settle = [&](const Placed& p) {
        auto final = s_->files.resolve(p.finalPath);
        if (!final || !detail::moveIntoPlace(p.staged, *final)) {
            foundation::warning("Photo library: a file could not be moved into place yet: " + p.finalPath);
            return;
        }
        placed.push_back(p.finalPath);
        detail::reportPhase(ChangePhase::fileInPlace);
        if (p.moveSource) {
            std::error_code ec;
            fs::remove(*p.moveSource, ec);
        }
    };
    for (const auto& a : creations)
        for (const auto& f : a.files) settle(f);
    for (const auto& [edit, isNew] : edits) {
        settle(edit.rendered);
        settle(edit.adjustment);
    }
    for (const auto& path : removals)
        if (auto absolute = s_->files.resolve(path)) {
            std::error_code ec;
            fs::remove(*absolute, ec);
            fs::remove(absolute->parent_path(), ec);  // the item's folder, once empty
            detail::reportPhase(ChangePhase::fileRemoved);
        }
    for (const auto& id : t.deletions) detail::removeStoredPictures(s_->files.folder(), id);
    {
        std::lock_guard lock(s_->dbMutex);
        Database& db = *s_->db;
        const bool locked = db.execute("BEGIN IMMEDIATE");
        for (const auto& final : placed) {
            Statement done = db.prepare("DELETE FROM pending_moves WHERE owner = ?1 AND final = ?2");
            done.bind(1, s_->files.owner()).bind(2, final).run();
        }
        for (const auto& path : removals) {
            Statement done = db.prepare("DELETE FROM pending_removals WHERE path = ?1");
            done.bind(1, path).run();
        }
        // Only under the catalogue's write lock: no other change's counts are being saved.
        if (albumsChange && locked) detail::settleAlbumTally(db, s_->files);
        db.execute("COMMIT");
    }
    placing.unlock();
    detail::reportPhase(ChangePhase::filesInPlace);

    std::vector<std::string> newContent;
    for (const auto& request : t.creations) newContent.push_back(request.identifier);
    for (const auto& change : t.assetChanges)
        if (change.contentEditingOutput || change.revertAssetContentToOriginal) newContent.push_back(change.identifier);
    detail::makeStoredPicturesLater(borrow(), newContent);
    return std::nullopt;
}

}  // namespace photos
