/*
 * Keeps a photo library as a folder of files listed in an SQLite catalogue. Opening checks the
 * catalogue, rebuilds a damaged one and brings rows and files into line before a library object
 * exists. Fetches turn a Query into one SQL text and intern the rows, so that an unchanged item
 * keeps its object. Changes are staged and committed on the change queue, while completions and
 * observers run on the callback queue. dbMutex guards the catalogue and mutex the fields in
 * memory; where both are held, dbMutex is taken first.
 */
#include "platform/photos/photo_library.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/plist.h"
#include "platform/photos/album_tally.h"
#include "platform/photos/catalogue_salvage.h"
#include "platform/photos/library_authorization.h"
#include "platform/photos/library_maintenance.h"
#include "platform/photos/library_state.h"
#include "platform/photos/repair_report.h"

namespace photos {

using detail::Statement;

// ---- small shared pieces ---------------------------------------------------

const char* resourceTypeName(ResourceType type) {
    switch (type) {
    case ResourceType::photo: return "photo";
    case ResourceType::video: return "video";
    case ResourceType::audio: return "audio";
    case ResourceType::alternatePhoto: return "alternatePhoto";
    case ResourceType::fullSizePhoto: return "fullSizePhoto";
    case ResourceType::fullSizeVideo: return "fullSizeVideo";
    case ResourceType::adjustmentData: return "adjustmentData";
    case ResourceType::pairedVideo: return "pairedVideo";
    }
    // Reached by a number that matches no enumerator, which can happen because resources() casts
    // the stored type without checking it.
    return "resource";
}

std::string describeKind(const PhotosError& error) {
    // The error code's number is the index, so the names must stand in the order of the
    // enumerators, and a code added there needs its name at the same place here.
    static const char* names[] = {"access denied",     "cancelled by the user",   "invalid resource",
                                  "not found",         "invalid request",         "network access required",
                                  "file error",        "catalogue damaged",       "catalogue error",
                                  "library unavailable"};
    return names[static_cast<int>(error.code)];
}

std::string describe(const PhotosError& error) {
    return describeKind(error) + (error.message.empty() ? "" : ": " + error.message);
}

namespace detail {

dispatch::Queue& changeQueue() {
    // One queue for the whole process, made on first use, so changes to different PhotoLibrary
    // objects pass through it too.
    static dispatch::Queue queue("photos.changes");
    return queue;
}

dispatch::Queue& callbackQueue() {
    // Kept apart from the change queue, so that a slow completion, observer or authorisation
    // handler does not hold up the next change.
    static dispatch::Queue queue("photos.callbacks");
    return queue;
}

namespace {
// Guards phaseHook. The atomic flag below is only a quick first look; the function itself is read
// and written under this lock.
std::mutex hookMutex;
std::function<void(ChangePhase)> phaseHook;
std::atomic<bool> phaseHookArmed{false};  // spares every change the lock when no test listens
}  // namespace

void reportPhase(ChangePhase phase) {
    // Relaxed order is enough because nothing is read on the strength of the flag alone: the hook
    // is fetched under the mutex, and may turn out empty.
    if (!phaseHookArmed.load(std::memory_order_relaxed)) return;
    std::function<void(ChangePhase)> hook;
    {
        std::lock_guard lock(hookMutex);
        // Copied so that the hook runs with the lock released; a hook that sets another hook would
        // otherwise block on the mutex its own caller holds.
        hook = phaseHook;
    }
    if (hook) hook(phase);
}

// The order here is a contract with readAsset, which reads by position from 0 (a.id) to 19 (the
// last subquery). A column added in the middle shifts the ones after it. The literals 7 and 4 are
// stored ResourceType numbers and must follow that enumeration.
const char* const kAssetColumns =
    "a.id, a.media_type, a.media_subtypes, a.creation_date, a.modification_date, a.has_location, a.latitude, "
    "a.longitude, a.altitude, a.horizontal_accuracy, a.location_date, a.favorite, a.hidden, a.duration, "
    "a.pixel_width, a.pixel_height, a.uti, a.version, "
    "EXISTS (SELECT 1 FROM resources r WHERE r.asset_id = a.id AND r.type = 7), "
    "(SELECT r.uti FROM resources r WHERE r.asset_id = a.id AND r.type = 4)";

Asset readAsset(const Statement& row) {
    Asset a;
    a.localIdentifier = row.text(0);
    std::int64_t type = row.integer(1);
    // A stored number outside 0 to 3 becomes unknown, so a switch over mediaType does not meet a
    // value without a name.
    a.mediaType = type >= 0 && type <= 3 ? static_cast<MediaType>(type) : MediaType::unknown;
    a.mediaSubtypes = static_cast<std::uint32_t>(row.integer(2));
    a.creationDate = row.optionalReal(3);
    a.modificationDate = row.optionalReal(4);
    // The coordinate columns are never null and default to 0, which is also a real place, so the
    // separate flag decides whether there is a location at all.
    if (row.integer(5)) a.location = Location{row.real(6), row.real(7), row.real(8), row.real(9), row.real(10)};
    a.isFavorite = row.integer(11) != 0;
    a.isHidden = row.integer(12) != 0;
    a.duration = row.real(13);
    a.pixelWidth = static_cast<int>(row.integer(14));
    a.pixelHeight = static_cast<int>(row.integer(15));
    a.uniformTypeIdentifier = row.text(16);
    a.version = row.integer(17);
    a.hasAdjustments = row.integer(18) != 0;
    // The subquery yields null for an item without a resource of that type, and the field is then
    // left empty.
    a.alternateUniformTypeIdentifier = row.optionalText(19).value_or("");
    return a;
}

bool isPrimary(ResourceType type) {
    return type == ResourceType::photo || type == ResourceType::video || type == ResourceType::audio;
}

}  // namespace detail

// ---- opening ---------------------------------------------------------------

namespace {

// Each statement creates only what does not exist yet, so the one list serves both a new catalogue
// and an older one that lacks a table. The resources key allows one file of each type per item,
// and the memberships key puts an item in an album once. AUTOINCREMENT keeps change_log numbers
// from being used again after rows are deleted, which the comparisons with lastSeenSequence rely
// on. The cascades take effect only on a connection that has foreign keys switched on.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS assets ("
    " id TEXT PRIMARY KEY NOT NULL, media_type INTEGER NOT NULL, media_subtypes INTEGER NOT NULL DEFAULT 0,"
    " creation_date REAL, modification_date REAL, has_location INTEGER NOT NULL DEFAULT 0,"
    " latitude REAL NOT NULL DEFAULT 0, longitude REAL NOT NULL DEFAULT 0, altitude REAL NOT NULL DEFAULT 0,"
    " horizontal_accuracy REAL NOT NULL DEFAULT 0, location_date REAL NOT NULL DEFAULT 0,"
    " favorite INTEGER NOT NULL DEFAULT 0, hidden INTEGER NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0,"
    " pixel_width INTEGER NOT NULL DEFAULT 0, pixel_height INTEGER NOT NULL DEFAULT 0,"
    " original_width INTEGER NOT NULL DEFAULT 0, original_height INTEGER NOT NULL DEFAULT 0,"
    " uti TEXT NOT NULL DEFAULT '', orientation INTEGER NOT NULL DEFAULT 1,"
    " original_orientation INTEGER NOT NULL DEFAULT 1, version INTEGER NOT NULL DEFAULT 1,"
    " cloud_only INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS assets_by_date ON assets(creation_date)",
    "CREATE TABLE IF NOT EXISTS resources ("
    " asset_id TEXT NOT NULL REFERENCES assets(id) ON DELETE CASCADE, type INTEGER NOT NULL,"
    " path TEXT NOT NULL, original_filename TEXT NOT NULL DEFAULT '', uti TEXT NOT NULL DEFAULT '',"
    " size INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (asset_id, type))",
    "CREATE TABLE IF NOT EXISTS collections ("
    " id TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, title TEXT NOT NULL,"
    " parent_id TEXT REFERENCES collections(id) ON DELETE CASCADE, position INTEGER NOT NULL DEFAULT 0,"
    " version INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS memberships ("
    " collection_id TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE,"
    " asset_id TEXT NOT NULL REFERENCES assets(id) ON DELETE CASCADE, position INTEGER NOT NULL,"
    " PRIMARY KEY (collection_id, asset_id))",
    "CREATE INDEX IF NOT EXISTS memberships_by_asset ON memberships(asset_id)",
    "CREATE TABLE IF NOT EXISTS change_log ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, date REAL NOT NULL, kind TEXT NOT NULL, object_id TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS pending_moves ("
    " id INTEGER PRIMARY KEY, owner TEXT NOT NULL, staged TEXT NOT NULL, final TEXT NOT NULL,"
    " source TEXT)",
    "CREATE TABLE IF NOT EXISTS library_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)",
    // Files a saved change let go of that are still to be removed.
    "CREATE TABLE IF NOT EXISTS pending_removals (id INTEGER PRIMARY KEY, path TEXT NOT NULL)",
};

constexpr std::int64_t kSchemaVersion = 1;

// Checks the catalogue and creates its tables when it is new (none yet:
// a library's first, or one built anew in place of a catalogue lost or
// damaged), noting `rebuild` in the transaction that creates them.
std::optional<PhotosError> prepareCatalogue(detail::Database& db, const detail::RebuildUnderWay& rebuild) {
    // SQLite answers with the single row "ok" or with rows of findings, of which the first is
    // reported. Findings give catalogueCorrupt, the one code that makes open rebuild; a statement
    // that cannot run gives whatever lastError makes of it.
    Statement check = db.prepare("PRAGMA quick_check");
    if (!check.next()) return db.lastError("cannot read the catalogue");
    if (check.text(0) != "ok") return PhotosError{ErrorCode::catalogueCorrupt, "catalogue check: " + check.text(0)};
    Statement versionQuery = db.prepare("PRAGMA user_version");
    if (!versionQuery.next()) return db.lastError("cannot read the catalogue version");
    std::int64_t version = versionQuery.integer(0);
    // Refused with catalogueError and not catalogueCorrupt, so that open leaves a newer catalogue
    // where it is and does not set it aside.
    if (version > kSchemaVersion)
        return PhotosError{ErrorCode::catalogueError, "the catalogue was written by a newer version of the program"};
    if (version == kSchemaVersion) {
        // Catalogues written before the removal list gain it; nothing else changed.
        Statement table = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pending_removals'");
        if (table.next()) return std::nullopt;
        // No row means the table is missing, and the schema below adds it. A read that failed must
        // not be taken for that answer.
        if (table.failed()) return db.lastError("cannot read the catalogue");
    }
    // Takes the write lock at once. Tables, rebuild note and version number then commit together,
    // so a catalogue with version 1 has them all.
    if (!db.execute("BEGIN IMMEDIATE")) return db.lastError("cannot create the catalogue");
    for (const char* statement : kSchema)
        if (!db.execute(statement)) {
            // The error is fetched before ROLLBACK, since a further statement on the connection
            // can replace it.
            PhotosError error = db.lastError("cannot create the catalogue");
            db.execute("ROLLBACK");
            return error;
        }
    // What is to be told of a catalogue built anew goes with the catalogue
    // itself: a process killed before the opening's tidying could tell it
    // leaves it for the next opening. An empty file or one a kill left
    // without its tables (before this commit) is built anew again then.
    // The version is a constant of this program, not a value from outside.
    if ((version == 0 && !detail::noteRebuildUnderWay(db, rebuild)) || !db.execute("PRAGMA user_version = 1") ||
        !db.execute("COMMIT")) {
        PhotosError error = db.lastError("cannot create the catalogue");
        db.execute("ROLLBACK");
        return error;
    }
    // Reported after the commit, and only for a catalogue that had no version: one that merely
    // gained the removal list was not created here.
    if (version == 0) detail::reportPhase(ChangePhase::catalogueCreated);
    return std::nullopt;
}

}  // namespace

PhotoLibrary::PhotoLibrary(std::unique_ptr<State> state) : s_(std::move(state)) {}

PhotoLibrary::~PhotoLibrary() {
    // Work that borrowed the library finishes with it before it closes.
    auto& gate = *s_->gate;
    std::unique_lock lock(gate.mutex);
    // Set under the lock before waiting, so no new use can begin and the count can only fall. The
    // last owner must not let go from inside borrowed work: the wait would then be for that work's
    // own count.
    gate.closed = true;
    gate.idle.wait(lock, [&gate] { return gate.active == 0; });
}

// The loan copies the gate and keeps a plain pointer to the library. Borrowed::use looks at the
// pointer only once the gate has said that the library is still open.
PhotoLibrary::Borrowed PhotoLibrary::borrow() {
    Borrowed borrowed;
    borrowed.gate_ = s_->gate;
    borrowed.library_ = this;
    return borrowed;
}

// Runs the work if the library is still open and tells whether it did. The pointer handed to the
// work is good until the work returns and must not be kept longer, as it does not hold the
// library.
bool PhotoLibrary::Borrowed::use(const std::function<void(const std::shared_ptr<PhotoLibrary>&)>& work) const {
    if (!gate_) return false;
    {
        std::lock_guard lock(gate_->mutex);
        // Test and count share one lock, so the destructor cannot close the library between them:
        // it either sees the count or has already set closed.
        if (gate_->closed) return false;
        ++gate_->active;
    }
    // Gives the count back in a destructor, so that it falls even when the work throws; otherwise
    // the library's destructor would wait for ever.
    struct Done {
        Gate& gate;
        ~Done() {
            {
                std::lock_guard lock(gate.mutex);
                --gate.active;
            }
            gate.idle.notify_all();
        }
    } done{*gate_};
    // Not an owner: the library stays open only through the count above.
    work(std::shared_ptr<PhotoLibrary>(std::shared_ptr<PhotoLibrary>(), library_));
    return true;
}

namespace {

// Opens the catalogue, checks it and brings catalogue and files into line.
// A catalogue built anew in place of a damaged one (`damaged`, set aside)
// first takes every row that still reads there.
std::optional<PhotosError> openCatalogue(PhotoLibrary::State& state, const std::filesystem::path* damaged = nullptr) {
    // Read before the opening counts the albums again: what the library
    // held before whatever befell its catalogue.
    const auto keptTally = detail::readKeptAlbumTally(state.files);
    // False both when no counts were kept and when they list no album. The rebuild note separates
    // the two for a damaged catalogue: with counts of zero albums its second value is true, with
    // no counts it is false. For a catalogue that was not damaged, no counts give true.
    const bool hadAlbums = keptTally && keptTally->anyAlbums();
    auto db = detail::Database::open(state.files.catalogue());
    if (!db) return db.error();
    // Stored before the check, so on failure the connection is still open and open() has to reset
    // it.
    state.db = std::move(*db);
    // A catalogue with no tables yet (missing, empty, or cut off before its
    // first commit) that is not a damaged one's successor was lost, or the
    // library is new: its albums are lost where the counts beside it had
    // any. A damaged one's are until the salvage has read them back; with
    // no counts to tell, they may have been there.
    detail::RebuildUnderWay rebuild{damaged != nullptr, damaged ? keptTally && !hadAlbums : !hadAlbums};
    if (auto error = prepareCatalogue(*state.db, rebuild)) return error;
    // Salvage comes before the sweep, so the sweep compares the files with the rows read back and
    // not with empty tables. The note made along with the tables judged the albums by the kept
    // counts; it is now written again with what the salvage found.
    if (damaged) {
        auto salvaged = detail::salvageDamagedCatalogue(*state.db, *damaged, keptTally);
        if (!detail::noteRebuildUnderWay(*state.db, {true, salvaged.albumsWhole}))
            return state.db->lastError("cannot note the repair");
    }
    // The adopted count is logged by open, and the missing count waits for
    // unreachableItemsToReport.
    auto swept = detail::sweep(state);
    if (!swept) return swept.error();
    state.adoptedItems = swept->adoptedItems;
    state.unreachableItems = swept->missingItems;
    return std::nullopt;
}

}  // namespace

foundation::Expected<std::shared_ptr<PhotoLibrary>, PhotosError> PhotoLibrary::open(const std::filesystem::path& folder) {
    auto state = std::make_unique<State>(folder);
    if (!state->files.prepare())
        return foundation::unexpected(PhotosError{ErrorCode::fileError, "cannot create the library folder " + folder.string()});
    if (!state->placingFiles.open(state->files.placingLockFile()))
        foundation::warning("Photo library: cannot open its lock file; other processes may find items before their files");
    auto error = openCatalogue(*state);
    // Damage is the only error that leads to a second attempt, and there is just one: whatever the
    // second openCatalogue returns is final.
    if (error && error->code == ErrorCode::catalogueCorrupt) {
        // A damaged catalogue is kept beside, under its date, and a new one
        // is built from the files: they are the library, the catalogue only
        // lists them. What still reads in the damaged one is kept.
        std::string detail = describe(*error);
        // The findings may run over several lines and the log takes the first. Without a line
        // break, find gives npos and substr keeps the whole text.
        foundation::warning("Photo library: the catalogue is damaged (" + detail.substr(0, detail.find('\n')) +
                          "); rebuilding it from the files");
        // The connection has to be closed before its file is moved; it would otherwise go on
        // holding the old file while a new one is made under the same name.
        state->db.reset();
        auto aside = state->files.setCatalogueAside(dispatch::date());
        // If the damaged catalogue cannot be moved aside, no new one is built over it, and the
        // caller gets the original damage error.
        if (!aside) return foundation::unexpected(*error);
        foundation::warning("Photo library: the damaged catalogue is kept as " + aside->filename().string());
        detail::reportPhase(ChangePhase::catalogueSetAside);
        error = openCatalogue(*state, &*aside);
    }
    if (error) {
        state->db.reset();
        return foundation::unexpected(*error);
    }
    detail::carryAnswerOver(*state->db, state->files);
    if (state->adoptedItems > 0)
        foundation::warning("Photo library: repaired; took back " + std::to_string(state->adoptedItems) + " items");
    // Starts from the newest entry, so changes logged before or during the opening do not look
    // like another process's work to checkForExternalChanges. COALESCE turns the null of an empty
    // log into 0.
    Statement last = state->db->prepare("SELECT COALESCE(MAX(seq), 0) FROM change_log");
    if (last.next()) state->lastSeenSequence = last.integer(0);
    return std::shared_ptr<PhotoLibrary>(new PhotoLibrary(std::move(state)));
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() {
    static std::mutex mutex;
    static std::shared_ptr<PhotoLibrary> library;
    // Held during the opening as well, so two threads asking at once get one library and the
    // second waits for the first.
    std::lock_guard lock(mutex);
    std::filesystem::path folder = foundation::dataFolder() / "Photo Library";
    // The data folder is asked for on each call, so when it has moved, the next call opens the
    // library at the new place. Holders of the old object keep it.
    bool same = library && library->folder() == folder;
    if (same && !library->openError()) return library;
    auto opened = open(folder);
    if (opened) {
        library = *opened;
    } else if (same) {
        // Still unavailable (tried again each time it is asked for, so that
        // it opens once its storage is back): the same library, which has
        // told the user already.
        return library;
    } else {
        foundation::error("Photo library unavailable: " + describe(opened.error()));
        // A library without a database still answers calls: it holds the open error, and the
        // methods here test s_->db before using the catalogue. The error is logged once per folder
        // in a row, since the next failure takes the branch above.
        auto state = std::make_unique<State>(folder);
        state->openError = opened.error();
        library = std::shared_ptr<PhotoLibrary>(new PhotoLibrary(std::move(state)));
    }
    return library;
}

const std::filesystem::path& PhotoLibrary::folder() const { return s_->files.folder(); }
std::optional<PhotosError> PhotoLibrary::openError() const { return s_->openError; }

std::optional<PhotosError> PhotoLibrary::openErrorToReport() {
    std::lock_guard lock(s_->mutex);
    // The error is handed out once; the flag is set under the same lock as the test, so two
    // callers cannot both show it.
    if (!s_->openError || s_->openErrorReported) return std::nullopt;
    s_->openErrorReported = true;
    return s_->openError;
}

std::optional<RepairReport> PhotoLibrary::repairToReport() {
    // db is set before the library object is made and not replaced by the code here, so this test
    // needs no lock. Using the database does.
    if (!s_->db) return std::nullopt;
    std::lock_guard lock(s_->dbMutex);
    auto report = detail::takeRepairReport(*s_->db);
    if (!report) return std::nullopt;
    // Items whose files are missing are not counted. The temp table belongs to this connection, so
    // each process has its own view of what is missing.
    Statement count = s_->db->prepare(
        "SELECT COUNT(*) FROM assets a WHERE a.id NOT IN (SELECT asset_id FROM temp.missing_assets)");
    report->items = count.next() ? count.integer(0) : 0;
    return report;
}

std::optional<std::int64_t> PhotoLibrary::unreachableItemsToReport() {
    std::lock_guard lock(s_->mutex);
    // The count is tested first, so asking while nothing is missing does not use up the one
    // report. exchange marks it as given and returns the earlier mark.
    if (s_->unreachableItems == 0 || std::exchange(s_->unreachableReported, true)) return std::nullopt;
    return s_->unreachableItems;
}

// ---- authorisation -----------------------------------------------------------

AuthorizationStatus PhotoLibrary::authorizationStatus() const {
    // Without a catalogue the answer is kept in memory and lasts as long as this object. Until one
    // is given, either way reads as notDetermined.
    if (!s_->db) {
        std::lock_guard lock(s_->mutex);
        return s_->sessionStatus.value_or(AuthorizationStatus::notDetermined);
    }
    std::lock_guard lock(s_->dbMutex);
    return detail::answerInCatalogue(*s_->db).value_or(AuthorizationStatus::notDetermined);
}

void PhotoLibrary::setAuthorizationStatus(AuthorizationStatus status) {
    if (!s_->db) {
        std::lock_guard lock(s_->mutex);
        s_->sessionStatus = status;
        return;
    }
    std::lock_guard lock(s_->dbMutex);
    // The caller is not told of a failed write; it is logged, and the catalogue goes on giving the
    // answer it had.
    if (!detail::storeAnswer(*s_->db, s_->files, status)) foundation::error("Photo library: " + describe(s_->db->lastError("cannot store the authorisation")));
}

void PhotoLibrary::setAuthorizationAnswer(AuthorizationStatus answer) {
    // Sets what requestAuthorization will take as the user's answer. A status that is already
    // determined is not changed by it.
    std::lock_guard lock(s_->mutex);
    s_->answer = answer;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> handler) {
    auto self = shared_from_this();
    // The handler is called from the callback queue and not from inside this call, even when the
    // status is known already. The captured self keeps the library open until then.
    detail::callbackQueue().async([self, handler = std::move(handler)] {
        AuthorizationStatus status = self->authorizationStatus();
        if (status == AuthorizationStatus::notDetermined) {
            {
                std::lock_guard lock(self->s_->mutex);
                status = self->s_->answer;
                // Access is the user's answer, not the catalogue's: a library
                // that cannot open still hears it, and its changes then fail
                // with the open error instead of being silently skipped.
                if (!self->s_->db) self->s_->sessionStatus = status;
            }
            // Stored after the block above has released mutex, because setAuthorizationStatus
            // takes dbMutex, which comes before mutex in the lock order.
            if (self->s_->db) self->setAuthorizationStatus(status);
        }
        if (handler) handler(status);
    });
}

void PhotoLibrary::setDeletionConfirmation(DeletionConfirmation confirmation) {
    // Decides about deletions in performChanges while no confirmer is installed; with one
    // installed, its answer is used instead.
    std::lock_guard lock(s_->mutex);
    s_->deletion = confirmation;
}

// ---- changes -------------------------------------------------------------------

namespace {
// The confirmer belongs to the process and not to one library. Installing another does not affect
// a change that is already asking, since performChanges works with a copy.
std::mutex confirmerMutex;
PhotoLibrary::DeletionConfirmer installedConfirmer;
}  // namespace

void PhotoLibrary::setDeletionConfirmer(DeletionConfirmer confirmer) {
    std::lock_guard lock(confirmerMutex);
    installedConfirmer = std::move(confirmer);
}

void PhotoLibrary::finishChange(std::optional<PhotosError> error, const ChangeCompletion& completion) {
    // The observers' notice is queued before the completion. A failed change is told to its
    // completion alone, as there is nothing new to fetch.
    if (!error) notifyObservers();
    if (completion)
        detail::callbackQueue().async([self = shared_from_this(), completion, error] { completion(!error.has_value(), error); });
}

void PhotoLibrary::performChanges(ChangeBlock changes, ChangeCompletion completion) {
    auto self = shared_from_this();
    detail::changeQueue().async([self, changes = std::move(changes), completion = std::move(completion)] {
        // Shared because the transaction can outlive this block: when a confirmer is asked, the
        // main queue and later the change queue still need it.
        auto t = std::make_shared<ChangeTransaction>();
        // A change that cannot be staged ends here, before the user is asked about any deletion in
        // it.
        if (auto error = self->stageChanges(changes, *t)) return self->finishChange(error, completion);
        DeletionConfirmer confirmer;
        bool standing;
        {
            std::lock_guard lock(confirmerMutex);
            // Copied out so that confirmerMutex is not held while the user decides.
            confirmer = installedConfirmer;
        }
        {
            std::lock_guard lock(self->s_->mutex);
            standing = self->s_->deletion == DeletionConfirmation::confirm;
        }
        // With nothing to delete or nobody to ask, the change commits at once and the library's
        // own setting stands for the answer.
        if (t->deletions.empty() || !confirmer) return self->finishChange(self->commitChanges(*t, standing), completion);
        // The change waits, off the change queue, for the user's answer.
        const std::size_t count = t->deletions.size();
        // The question is put on the main queue. Other changes may commit between staging and the
        // answer, so commitChanges can meet a catalogue that differs from the one the change was
        // staged against.
        dispatch::Queue::main().async([self, t, completion, confirmer, count] {
            // The confirmer may call back more than once, and only the first answer counts:
            // exchange returns false for that one and true afterwards. If it never calls back, the
            // change is not committed and the completion is not called.
            auto once = std::make_shared<std::atomic<bool>>(false);
            confirmer(count, [self, t, completion, once](bool allowed) {
                if (once->exchange(true)) return;
                // The answer can arrive on whichever thread the confirmer uses, so the commit goes
                // back to the change queue.
                detail::changeQueue().async([self, t, completion, allowed] {
                    self->finishChange(self->commitChanges(*t, allowed), completion);
                });
            });
        });
    });
}

std::optional<PhotosError> PhotoLibrary::performChangesAndWait(ChangeBlock changes) {
    std::optional<PhotosError> error;
    // Capturing by reference works because sync returns only after the block has run. Observers
    // are still told through the callback queue, so they may hear of the change after this
    // returns.
    detail::changeQueue().sync([&] {
        error = applyChanges(changes);
        if (!error) notifyObservers();
    });
    return error;
}

// ---- fetches ---------------------------------------------------------------------

namespace {

bool readable(AuthorizationStatus status) {
    // Limited access reads the same rows as full access in the fetches below; the other statuses
    // get empty results.
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

// A smart album is a filter and has no row in the catalogue. A field left at its default does not
// narrow it, so an album with only a title and a subtype holds whatever the general filters let
// through.
struct SmartAlbum {
    CollectionSubtype subtype = CollectionSubtype::any;
    const char* title = "";
    std::uint32_t subtypeMask = 0;
    std::optional<MediaType> mediaType;
    const char* uti = nullptr;
    bool favorites = false;
};

SmartAlbum smart(CollectionSubtype subtype, const char* title, std::uint32_t mask = 0,
                 std::optional<MediaType> mediaType = std::nullopt, const char* uti = nullptr, bool favorites = false) {
    SmartAlbum album;
    album.subtype = subtype;
    album.title = title;
    album.subtypeMask = mask;
    album.mediaType = mediaType;
    album.uti = uti;
    album.favorites = favorites;
    return album;
}

// The order here is the order in which fetchCollections returns them.
const SmartAlbum kSmartAlbums[] = {
    smart(CollectionSubtype::smartAlbumUserLibrary, "Recents"),
    smart(CollectionSubtype::smartAlbumFavorites, "Favorites", 0, std::nullopt, nullptr, true),
    smart(CollectionSubtype::smartAlbumVideos, "Videos", 0, MediaType::video),
    smart(CollectionSubtype::smartAlbumLivePhotos, "Live Photos", media_subtype::photoLive),
    smart(CollectionSubtype::smartAlbumDepthEffect, "Portrait", media_subtype::photoDepthEffect),
    smart(CollectionSubtype::smartAlbumPanoramas, "Panoramas", media_subtype::photoPanorama),
    smart(CollectionSubtype::smartAlbumTimelapses, "Time-lapse", media_subtype::videoTimelapse),
    smart(CollectionSubtype::smartAlbumSlomoVideos, "Slo-mo", media_subtype::videoHighFrameRate),
    smart(CollectionSubtype::smartAlbumCinematic, "Cinematic", media_subtype::videoCinematic),
    smart(CollectionSubtype::smartAlbumScreenshots, "Screenshots", media_subtype::photoScreenshot),
    smart(CollectionSubtype::smartAlbumRAW, "RAW", 0, std::nullopt, "com.adobe.raw-image"),
};

// The subtype's number is the identity: a subtype numbered 12 becomes "smart/12". Renumbering
// subtypes would therefore break identifiers that callers have kept.
std::string smartAlbumIdentifier(CollectionSubtype subtype) {
    return "smart/" + std::to_string(static_cast<int>(subtype));
}

// Null means that the identifier is not a smart album's, and fetchAssets then looks for it among
// the user's albums. A pointer found leads into the constant table and stays good.
const SmartAlbum* smartAlbumWithIdentifier(const std::string& id) {
    for (const auto& album : kSmartAlbums)
        if (smartAlbumIdentifier(album.subtype) == id) return &album;
    return nullptr;
}

// The filters of an asset query, bound as parameters 2 to 6 (1 is the album).
struct Filter {
    std::optional<MediaType> mediaType;
    bool favorites = false;
    bool includeHidden = false;
    // Zero asks for nothing; otherwise an item matches when it has at least one of the bits.
    std::uint32_t subtypeMask = 0;
    std::optional<std::string> uti;
    bool impossible = false;  // two filters that exclude each other
};

Filter filterFor(const FetchOptions& options, const SmartAlbum* smart) {
    Filter f{options.mediaType, options.favoritesOnly, options.includeHiddenAssets, 0, std::nullopt, false};
    if (smart) {
        if (smart->mediaType) {
            // Asking for photos in the Videos album can match nothing, and fetchAssets then
            // returns an empty result without running a query.
            if (f.mediaType && *f.mediaType != *smart->mediaType) f.impossible = true;
            f.mediaType = smart->mediaType;
        }
        // An album and the options can each ask for favourites, and either is enough. Hidden items
        // stay a matter of the options alone.
        f.favorites = f.favorites || smart->favorites;
        f.subtypeMask = smart->subtypeMask;
        if (smart->uti) f.uti = std::string(smart->uti);
    }
    return f;
}

// Items whose files are missing are left out everywhere (see the sweep).
constexpr const char* kFilterClause =
    " WHERE (?2 IS NULL OR a.media_type = ?2) AND (?3 = 0 OR a.favorite = 1) AND (?4 = 1 OR a.hidden = 0)"
    " AND (?5 = 0 OR (a.media_subtypes & ?5) != 0) AND (?6 IS NULL OR a.uti = ?6)"
    " AND a.id NOT IN (SELECT asset_id FROM temp.missing_assets)";

// Items asked for by identifier, bound from parameter 8 on: looked up by
// the catalogue's key rather than found by reading every item.
constexpr std::size_t kLookedUpIdentifiers = 256;
// Follows the album (1), the filters (2 to 6) and the limit (7). With 256 identifiers the highest
// number is 263.
constexpr int kFirstIdentifierParameter = 8;

std::string identifierClause(std::size_t count) {
    // An empty list must find nothing, whereas leaving the clause out would find every item. Two
    // identifiers give " AND a.id IN (?8, ?9)".
    if (count == 0) return " AND 0";
    std::string clause = " AND a.id IN (";
    for (std::size_t i = 0; i < count; ++i)
        clause += (i ? ", ?" : "?") + std::to_string(kFirstIdentifierParameter + static_cast<int>(i));
    return clause + ")";
}

void bindFilter(Statement& q, const Filter& f) {
    // A null makes the "?2 IS NULL" half of the clause true, which switches that filter off. The
    // numbers here must match those in kFilterClause.
    if (f.mediaType) q.bind(2, static_cast<std::int64_t>(*f.mediaType));
    else q.bindNull(2);
    q.bind(3, std::int64_t{f.favorites}).bind(4, std::int64_t{f.includeHidden});
    q.bind(5, static_cast<std::int64_t>(f.subtypeMask)).bind(6, f.uti);
}

}  // namespace

namespace {

// The library's object for this item and version: the same one each time.
template <class T>
std::shared_ptr<const T> intern(std::mutex& mutex, std::map<std::string, std::weak_ptr<const T>>& cache, T value) {
    std::lock_guard lock(mutex);
    // The cache holds weak pointers, so it does not keep objects alive; a slot whose object is
    // gone is simply filled again.
    auto& slot = cache[value.localIdentifier];
    // Equal versions mean the fresh row is dropped and the object already handed out is returned.
    // A column changed without raising the version therefore stays unseen while that object lives.
    // After a rise, earlier holders keep the old object, which changeDetails can compare with the
    // new one.
    if (auto existing = slot.lock(); existing && existing->version == value.version) return existing;
    auto fresh = std::make_shared<const T>(std::move(value));
    slot = fresh;
    return fresh;
}

}  // namespace

AssetFetchResult PhotoLibrary::fetchAssets(const Query& query) {
    // Asked before dbMutex is locked below, because authorizationStatus locks it too. The empty
    // result still carries its query, so it can be fetched again later.
    if (!s_->db || !readable(authorizationStatus())) return AssetFetchResult(query, {});
    const FetchOptions& options = query.options;
    const SmartAlbum* smart =
        query.kind == Query::Kind::assetsInCollection ? smartAlbumWithIdentifier(query.collectionIdentifier) : nullptr;
    // Whatever is not a smart album's identifier is taken for a user album; if no such album
    // exists, the join finds no rows.
    bool inAlbum = query.kind == Query::Kind::assetsInCollection && !smart;
    Filter filter = filterFor(options, smart);
    if (filter.impossible) return AssetFetchResult(query, {});

    // Every value is bound; the text varies only among these fixed pieces
    // (and the count of identifiers looked up).
    std::string sql = std::string("SELECT ") + detail::kAssetColumns + " FROM assets a";
    if (inAlbum) sql += " JOIN memberships m ON m.asset_id = a.id AND m.collection_id = ?1";
    sql += kFilterClause;
    // Items come back in the sort order of the options and not in the order of the identifiers
    // given; identifiers that match nothing are left out.
    bool byIdentifier = query.kind == Query::Kind::assetsWithIdentifiers;
    // A short list of items is looked up by key; a long one reads every
    // item once and keeps those asked for.
    const bool lookedUp = byIdentifier && query.identifiers.size() <= kLookedUpIdentifiers;
    if (lookedUp) sql += identifierClause(query.identifiers.size());
    // The rowid settles ties between equal dates, so repeated fetches give the same order. Without
    // a sort, a user album follows its own positions and the rest go by date, oldest first.
    switch (options.sort) {
    case FetchOptions::Sort::creationDateDescending: sql += " ORDER BY a.creation_date DESC, a.rowid DESC"; break;
    case FetchOptions::Sort::creationDateAscending: sql += " ORDER BY a.creation_date ASC, a.rowid ASC"; break;
    case FetchOptions::Sort::none:
        sql += inAlbum ? " ORDER BY m.position ASC" : " ORDER BY a.creation_date ASC, a.rowid ASC";
        break;
    }
    sql += " LIMIT ?7";

    std::set<std::string> wanted(query.identifiers.begin(), query.identifiers.end());
    std::vector<Asset> rows;
    {
        std::lock_guard lock(s_->dbMutex);
        Statement q = s_->db->prepare(sql.c_str());
        if (inAlbum) q.bind(1, query.collectionIdentifier);
        bindFilter(q, filter);
        if (lookedUp)
            for (std::size_t i = 0; i < query.identifiers.size(); ++i)
                q.bind(kFirstIdentifierParameter + static_cast<int>(i), query.identifiers[i]);
        // SQLite reads -1 as no limit. A fetch by identifier is cut down afterwards instead: with
        // 300 identifiers and a limit of 10, the query reads the whole library, and a LIMIT of 10
        // would stop at its first ten items, perhaps none of them asked for.
        q.bind(7, byIdentifier || options.fetchLimit == 0 ? std::int64_t{-1}
                                                           : static_cast<std::int64_t>(options.fetchLimit));
        while (q.next()) {
            Asset asset = detail::readAsset(q);
            // When the items were looked up by key this test passes anyway; it does the selecting
            // for the long lists.
            if (!byIdentifier || wanted.count(asset.localIdentifier)) rows.push_back(std::move(asset));
        }
        // next() ends the loop on an error as it does at the end of the rows, so the two are told
        // apart here. The rows read before the error are still returned.
        if (q.failed()) foundation::error("Photo library: " + describe(s_->db->lastError("fetch failed")));
    }
    if (byIdentifier && options.fetchLimit && rows.size() > options.fetchLimit) rows.resize(options.fetchLimit);
    std::vector<AssetRef> objects;
    objects.reserve(rows.size());
    // Runs after dbMutex is released; intern takes mutex for each row.
    for (auto& row : rows) objects.push_back(intern(s_->mutex, s_->assets, std::move(row)));
    return AssetFetchResult(query, std::move(objects));
}

AssetFetchResult PhotoLibrary::fetchAssets(const FetchOptions& options) {
    // The overloads only fill in a Query. Since the result keeps it, Change::changeDetails can run
    // the same fetch again and compare.
    Query q;
    q.kind = Query::Kind::allAssets;
    q.options = options;
    return fetchAssets(q);
}

AssetFetchResult PhotoLibrary::fetchAssets(const CollectionRef& collection, const FetchOptions& options) {
    Query q;
    q.kind = Query::Kind::assetsInCollection;
    q.options = options;
    q.collectionIdentifier = collection ? collection->localIdentifier : std::string();
    return fetchAssets(q);
}

AssetFetchResult PhotoLibrary::fetchAssets(const std::vector<std::string>& identifiers, const FetchOptions& options) {
    Query q;
    q.kind = Query::Kind::assetsWithIdentifiers;
    q.options = options;
    q.identifiers = identifiers;
    return fetchAssets(q);
}

namespace {

// The caller holds dbMutex. The album and limit parameters do not occur in this text, so binding
// the filters is enough. A failed count reads as 0.
std::int64_t countWhere(detail::Database& db, const Filter& filter) {
    std::string sql = std::string("SELECT COUNT(*) FROM assets a") + kFilterClause;
    Statement q = db.prepare(sql.c_str());
    bindFilter(q, filter);
    return q.next() ? q.integer(0) : 0;
}

}  // namespace

CollectionFetchResult PhotoLibrary::fetchCollections(const Query& query) {
    if (!s_->db || !readable(authorizationStatus())) return CollectionFetchResult(query, {});
    std::vector<Collection> rows;
    // Held to the end, through the interning, which takes mutex inside it; this is one of the
    // places that fix the lock order.
    std::lock_guard lock(s_->dbMutex);
    if (query.kind == Query::Kind::collections && query.collectionKind == CollectionKind::smartAlbum) {
        for (const auto& album : kSmartAlbums) {
            // Both any and albumRegular stand for the whole list; another subtype picks its one
            // album, or none if the table lacks it.
            bool every = query.collectionSubtype == CollectionSubtype::any ||
                         query.collectionSubtype == CollectionSubtype::albumRegular;
            if (!every && album.subtype != query.collectionSubtype) continue;
            Collection c;
            c.localIdentifier = smartAlbumIdentifier(album.subtype);
            c.kind = CollectionKind::smartAlbum;
            c.subtype = album.subtype;
            c.localizedTitle = album.title;
            c.estimatedAssetCount = countWhere(*s_->db, filterFor({}, &album));
            // A smart album counts as changed when the number of its items does.
            c.version = c.estimatedAssetCount;
            rows.push_back(std::move(c));
        }
    } else {
        std::string sql =
            "SELECT c.id, c.kind, c.title, c.parent_id, c.version,"
            " (SELECT COUNT(*) FROM memberships m WHERE m.collection_id = c.id"
            " AND m.asset_id NOT IN (SELECT asset_id FROM temp.missing_assets)) FROM collections c";
        switch (query.kind) {
        case Query::Kind::topLevelUserCollections: sql += " WHERE c.parent_id IS NULL"; break;
        case Query::Kind::collectionsInFolder: sql += " WHERE c.parent_id = ?1"; break;
        // Only the collections kind binds ?2 below. For another kind the parameter stays null,
        // which equals nothing in SQL, so no rows come back. The subtype narrows smart albums only
        // and plays no part here.
        default: sql += " WHERE c.kind = ?2"; break;
        }
        // The rowid keeps collections with equal positions in a steady order.
        sql += " ORDER BY c.position, c.rowid";
        Statement q = s_->db->prepare(sql.c_str());
        if (query.kind == Query::Kind::collectionsInFolder) q.bind(1, query.collectionIdentifier);
        if (query.kind == Query::Kind::collections) q.bind(2, static_cast<std::int64_t>(query.collectionKind));
        while (q.next()) {
            Collection c;
            c.localIdentifier = q.text(0);
            // A stored kind other than folder is read as an album, so an unexpected number still
            // gives a usable collection.
            c.kind = q.integer(1) == static_cast<std::int64_t>(CollectionKind::folder) ? CollectionKind::folder
                                                                                     : CollectionKind::album;
            c.localizedTitle = q.text(2);
            c.parentIdentifier = q.optionalText(3);
            c.version = q.integer(4);
            c.estimatedAssetCount = c.isFolder() ? 0 : q.integer(5);
            rows.push_back(std::move(c));
        }
    }
    std::vector<CollectionRef> objects;
    for (auto& row : rows) objects.push_back(intern(s_->mutex, s_->collections, std::move(row)));
    return CollectionFetchResult(query, std::move(objects));
}

CollectionFetchResult PhotoLibrary::fetchAssetCollections(CollectionKind kind, CollectionSubtype subtype) {
    Query q;
    q.kind = Query::Kind::collections;
    q.collectionKind = kind;
    q.collectionSubtype = subtype;
    return fetchCollections(q);
}

CollectionFetchResult PhotoLibrary::fetchTopLevelUserCollections() {
    Query q;
    // Takes albums and folders alike, as long as they have no parent.
    q.kind = Query::Kind::topLevelUserCollections;
    return fetchCollections(q);
}

CollectionFetchResult PhotoLibrary::fetchCollections(const CollectionRef& folder) {
    Query q;
    q.kind = Query::Kind::collectionsInFolder;
    q.collectionIdentifier = folder ? folder->localIdentifier : std::string();
    return fetchCollections(q);
}

// ---- resources ---------------------------------------------------------------------

std::vector<AssetResource> PhotoLibrary::resources(const AssetRef& asset) {
    std::vector<AssetResource> list;
    if (!s_->db || !asset) return list;
    std::lock_guard lock(s_->dbMutex);
    Statement q = s_->db->prepare(
        "SELECT type, original_filename, uti, size FROM resources WHERE asset_id = ?1 ORDER BY type");
    q.bind(1, asset->localIdentifier);
    while (q.next())
        list.push_back({static_cast<ResourceType>(q.integer(0)), q.text(1), q.text(2), q.integer(3)});
    return list;
}

std::optional<ResourceFile> PhotoLibrary::resourceFile(const AssetRef& asset, ResourceType type) {
    if (!s_->db || !asset) return std::nullopt;
    // Held shared while the row is read and its path resolved, so that an item is not met between
    // the commit that lists it and the placing of its file. It is taken before dbMutex, and other
    // code needing both has to keep that order.
    std::shared_lock placed(s_->placingFiles);
    std::lock_guard lock(s_->dbMutex);
    Statement q = s_->db->prepare(
        "SELECT r.path, r.uti, a.orientation, a.original_orientation FROM resources r JOIN assets a ON a.id = r.asset_id"
        " WHERE r.asset_id = ?1 AND r.type = ?2");
    q.bind(1, asset->localIdentifier).bind(2, static_cast<std::int64_t>(type));
    if (!q.next()) return std::nullopt;
    auto path = s_->files.resolve(q.text(0));
    if (!path) return std::nullopt;
    // The full-size photo is a rendering with an orientation of its own, column 2; the other types
    // use the original's, column 3. A number that is not an EXIF orientation counts as up.
    bool rendered = type == ResourceType::fullSizePhoto;
    auto orientation = imageio::orientationFromEXIF(q.integer(rendered ? 2 : 3)).value_or(imageio::Orientation::up);
    return ResourceFile{*path, type, q.text(1), orientation};
}

std::optional<ResourceFile> PhotoLibrary::contentFile(const AssetRef& asset, ContentVersion version) {
    std::vector<ResourceType> order;
    // The current version prefers the rendered files and falls back to the original: an edited
    // photo gives its fullSizePhoto, an unedited one its photo. For other versions the renderings
    // are not tried.
    if (version == ContentVersion::current) order = {ResourceType::fullSizePhoto, ResourceType::fullSizeVideo};
    order.insert(order.end(), {ResourceType::photo, ResourceType::video, ResourceType::audio});
    for (ResourceType type : order)
        if (auto file = resourceFile(asset, type)) return file;
    return std::nullopt;
}

// ---- items not on the device ----------------------------------------------------------

void PhotoLibrary::setCloudOnlyForTesting(const AssetRef& asset, bool cloudOnly) {
    if (!s_->db || !asset) return;
    std::lock_guard lock(s_->dbMutex);
    // Neither the item's version nor the change log is touched, so observers do not hear of this
    // and objects already handed out stay current.
    Statement q = s_->db->prepare("UPDATE assets SET cloud_only = ?1 WHERE id = ?2");
    q.bind(1, std::int64_t{cloudOnly}).bind(2, asset->localIdentifier).run();
}

bool PhotoLibrary::isCloudOnly(const std::string& id) {
    if (!s_->db) return false;
    std::lock_guard lock(s_->dbMutex);
    Statement q = s_->db->prepare("SELECT cloud_only FROM assets WHERE id = ?1");
    q.bind(1, id);
    // An unknown item or a failed read counts as being on the device.
    return q.next() && q.integer(0) != 0;
}

void PhotoLibrary::markDownloaded(const std::string& id) {
    if (!s_->db) return;
    std::lock_guard lock(s_->dbMutex);
    Statement q = s_->db->prepare("UPDATE assets SET cloud_only = 0 WHERE id = ?1");
    q.bind(1, id).run();
}

void PhotoLibrary::setChangePhaseHookForTesting(std::function<void(ChangePhase)> hook) {
    std::lock_guard lock(detail::hookMutex);
    // Read before the hook is moved from, as it may be empty afterwards. An empty hook disarms the
    // flag.
    detail::phaseHookArmed = static_cast<bool>(hook);
    detail::phaseHook = std::move(hook);
}

// ---- observation -----------------------------------------------------------------

void PhotoLibrary::registerChangeObserver(std::weak_ptr<ChangeObserver> observer) {
    std::lock_guard lock(s_->mutex);
    // There is no check for duplicates: an observer registered twice is told twice, though one
    // unregister call removes both entries.
    s_->observers.push_back(std::move(observer));
}

void PhotoLibrary::unregisterChangeObserver(const ChangeObserver* observer) {
    std::lock_guard lock(s_->mutex);
    // Entries whose observer is gone are dropped along the way. A notice that has already gathered
    // its observers can still reach the one removed here.
    std::erase_if(s_->observers, [&](const std::weak_ptr<ChangeObserver>& o) {
        auto live = o.lock();
        return !live || live.get() == observer;
    });
}

void PhotoLibrary::notifyObservers() {
    // Moves lastSeenSequence up to the library's own change first, so that checkForExternalChanges
    // does not announce it a second time.
    if (s_->db) {
        std::lock_guard lock(s_->dbMutex);
        Statement last = s_->db->prepare("SELECT COALESCE(MAX(seq), 0) FROM change_log");
        if (last.next()) {
            std::lock_guard fields(s_->mutex);
            s_->lastSeenSequence = last.integer(0);
        }
    }
    {
        std::lock_guard lock(s_->mutex);
        std::erase_if(s_->observers, [](const auto& o) { return o.expired(); });
        if (s_->observers.empty()) return;
    }
    // Held weakly: a library its owners let go is not kept open for its observers.
    std::weak_ptr<PhotoLibrary> weak = shared_from_this();
    // The list is gathered when this runs and not when the change was made, so an observer
    // registered in between is told as well.
    detail::callbackQueue().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<ChangeObserver>> live;
        {
            // Released before the observers are called, so they may fetch, register or unregister
            // from inside the callback. The strong pointers keep each one alive until it has been
            // told.
            std::lock_guard lock(self->s_->mutex);
            for (const auto& o : self->s_->observers)
                if (auto strong = o.lock()) live.push_back(std::move(strong));
        }
        // Change works on the library by reference, so it is for use during the callback and not
        // for keeping.
        Change change(*self);
        for (const auto& observer : live) observer->photoLibraryDidChange(change);
    });
}

std::vector<PhotoLibrary::ChangeLogEntry> PhotoLibrary::changeLog(std::int64_t afterSequence) {
    std::vector<ChangeLogEntry> entries;
    if (!s_->db) return entries;
    std::lock_guard lock(s_->dbMutex);
    // The given sequence itself is left out, so passing the last one seen gives just what is new;
    // 0 gives the whole log, whose numbers start at 1.
    Statement q = s_->db->prepare("SELECT seq, date, kind, object_id FROM change_log WHERE seq > ?1 ORDER BY seq");
    q.bind(1, afterSequence);
    while (q.next()) entries.push_back({q.integer(0), q.real(1), q.text(2), q.text(3)});
    return entries;
}

void PhotoLibrary::checkForExternalChanges() {
    if (!s_->db) return;
    std::int64_t newest = 0;
    {
        std::lock_guard lock(s_->dbMutex);
        Statement last = s_->db->prepare("SELECT COALESCE(MAX(seq), 0) FROM change_log");
        if (!last.next()) return;
        newest = last.integer(0);
    }
    {
        std::lock_guard lock(s_->mutex);
        // Another process's changes show up as higher numbers in the log they share. With 12 seen
        // and 15 newest the observers are told, and notifyObservers then stores the 15; equal
        // numbers mean there is nothing new.
        if (newest <= s_->lastSeenSequence) return;
    }
    notifyObservers();
}

std::optional<FetchResultChangeDetails<Asset>> Change::changeDetails(const AssetFetchResult& result) const {
    // Compares the old result with the catalogue as it is now, so changes made after the one being
    // told are included too.
    return diffFetchResults(result, library_.fetchAssets(result.query()));
}

std::optional<FetchResultChangeDetails<Collection>> Change::changeDetails(const CollectionFetchResult& result) const {
    return diffFetchResults(result, library_.fetchCollections(result.query()));
}

std::optional<ObjectChangeDetails<Asset>> Change::changeDetails(const AssetRef& asset) const {
    if (!asset) return std::nullopt;
    FetchOptions everything;
    // Hidden items are included, so that hiding an item shows as a change to it and not as its
    // removal.
    everything.includeHiddenAssets = true;
    AssetFetchResult now = library_.fetchAssets(std::vector<std::string>{asset->localIdentifier}, everything);
    AssetRef after = now.firstObject();
    // An equal version means this item did not change. An item the fetch no longer finds gives a
    // null object and sets the removal flag, which also happens when its file has gone missing.
    if (after && after->version == asset->version) return std::nullopt;
    return ObjectChangeDetails<Asset>{asset, after, after == nullptr};
}

}  // namespace photos
