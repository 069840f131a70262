// The photo library, standing where the device platform had its system
// photo library: a folder of resource files with an SQLite catalogue under
// the data folder.
//
// It offers authorisation, assets with their resources, user albums and
// folders beside computed smart albums, one-transaction changes (creation
// from data or files, favourites, deletion, content edits and reverts,
// albums), fetches that give immutable results, change observation with
// change details, a change log, and content-editing input. Image requests
// are in image_manager.h.
//
// Reliability: every change is one catalogue transaction; files move into
// place only after it commits, and opening the library finishes whatever a
// killed process left half done. Opening never deletes a capture: a row
// whose file is gone is kept but left out of fetches and counts until the
// file is back, and a file no row names is taken back as the item it is.
// Two processes may share one library (SQLite locking with a busy timeout).
// A damaged catalogue is set aside, dated, and rebuilt from the files,
// keeping every row of it that still reads (favourites, albums, places);
// items whose rows are lost take their dates and places from their files.
//
// Left out: cloud storage (an item can be marked as not on the device for
// tests: requests then report download progress), shared and hidden
// albums, bursts, and limited access to a chosen subset (limited counts as
// authorised).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/imageio/orientation.h"
#include "platform/photos/asset.h"
#include "platform/photos/change_details.h"
#include "platform/photos/change_requests.h"
#include "platform/photos/content_editing.h"
#include "platform/photos/fetch_result.h"

namespace photos {

class PhotoLibrary;

// What one saved change (or several, seen together) did, for observers.
class Change {
public:
    // How a fetch result is affected; none when it is not.
    std::optional<FetchResultChangeDetails<Asset>> changeDetails(const AssetFetchResult& result) const;
    std::optional<FetchResultChangeDetails<Collection>> changeDetails(const CollectionFetchResult& result) const;
    // How one asset is affected; none when it is not.
    std::optional<ObjectChangeDetails<Asset>> changeDetails(const AssetRef& asset) const;

private:
    friend class PhotoLibrary;
    explicit Change(PhotoLibrary& library) : library_(library) {}
    PhotoLibrary& library_;
};

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    // After each saved change, on the library's callback queue (never the
    // main queue).
    virtual void photoLibraryDidChange(const Change& change) = 0;
};

enum class DeletionConfirmation { confirm, refuse };

// Points inside a change or an opening, for tests that stop a process
// there: a change's files staged, its catalogue transaction committed, each
// file moved into place, each replaced or deleted file removed, all done;
// an opening's damaged catalogue set aside, each file taken back as an item;
// a change begun, nothing of it staged yet; one file of a new item staged
// under its own name, before the item's files are all staged; one file of
// a new item written whole under the name it is staged under, before it
// takes its own; the album counts written beside the catalogue, before the
// transaction that changed the albums commits; an opening's new catalogue
// created (its tables committed, nothing read back or taken back yet).
enum class ChangePhase {
    staged,
    committed,
    filesInPlace,
    fileInPlace,
    fileRemoved,
    catalogueSetAside,
    itemAdopted,
    begun,
    fileStaged,
    fileWritten,
    albumCountsKept,
    catalogueCreated
};

// How an asset's picture or movie is stored, for the readers of this area.
struct ResourceFile {
    std::filesystem::path path;
    ResourceType type = ResourceType::photo;
    std::string uniformTypeIdentifier;
    imageio::Orientation orientation = imageio::Orientation::up;
};

enum class ContentVersion { current, unadjusted };

// What a repair did, for the user.
struct RepairReport {
    bool rebuilt = false;        // the catalogue was damaged or lost and was built again
    std::int64_t items = 0;      // the items the library holds now
    std::int64_t takenBack = 0;  // items taken back from their files alone (no catalogue row read)
    bool albumsLost = false;     // albums the damaged catalogue held did not all read back
};

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    // The library in the data folder ("Photo Library"), opened on first use
    // and again when the data folder changes. When it cannot be opened, the
    // library answers every request with that error (openError()), and the
    // next call tries to open it again.
    static std::shared_ptr<PhotoLibrary> shared();
    // A library in `folder`, created when missing.
    static foundation::Expected<std::shared_ptr<PhotoLibrary>, PhotosError> open(const std::filesystem::path& folder);
    ~PhotoLibrary();

    const std::filesystem::path& folder() const;
    std::optional<PhotosError> openError() const;
    // The open error the first time it is asked for, none afterwards: a
    // library that cannot open is reported to the user once, however many
    // saves fail because of it.
    std::optional<PhotosError> openErrorToReport();
    // A repair the user has not heard of (kept in the catalogue until then,
    // so that a process killed first tells it at the next opening); given
    // once, so that the user hears of the repair once.
    std::optional<RepairReport> repairToReport();
    // The items this opening could not reach (their files missing, as on
    // storage not mounted: kept, left out of fetches until the files are
    // back); given once per opening, none when every item is there.
    std::optional<std::int64_t> unreachableItemsToReport();

    // ---- authorisation
    AuthorizationStatus authorizationStatus() const;
    // Asks once; afterwards answers the status. The handler runs off the main
    // queue. A library that cannot open keeps the answer for the session.
    void requestAuthorization(std::function<void(AuthorizationStatus)> handler);
    // What the user will answer the first request (authorised unless set).
    void setAuthorizationAnswer(AuthorizationStatus answer);
    // Sets the status as the system settings would.
    void setAuthorizationStatus(AuthorizationStatus status);

    // Whether the user confirms deletions (confirm unless set): the answer
    // when no confirmer is installed, and for performChangesAndWait.
    void setDeletionConfirmation(DeletionConfirmation confirmation);
    // The application's prompt for a deleting change, for every library of
    // the process: called on the main queue with the number of items;
    // `answer` (once, from any queue) lets the change go on or fails it with
    // userCancelled. An asynchronous deleting change waits for it. None
    // uninstalls it.
    using DeletionConfirmer = std::function<void(std::size_t count, std::function<void(bool allowed)> answer)>;
    static void setDeletionConfirmer(DeletionConfirmer confirmer);

    // ---- changes
    using ChangeBlock = std::function<void(ChangeTransaction&)>;
    using ChangeCompletion = std::function<void(bool success, const std::optional<PhotosError>& error)>;
    // Runs the block on the library's change queue and saves what it asked
    // for in one transaction; the completion runs on the callback queue.
    void performChanges(ChangeBlock changes, ChangeCompletion completion = {});
    // The same, waiting; none on success.
    std::optional<PhotosError> performChangesAndWait(ChangeBlock changes);

    // ---- fetches (empty without authorisation)
    AssetFetchResult fetchAssets(const FetchOptions& options = {});
    AssetFetchResult fetchAssets(const CollectionRef& collection, const FetchOptions& options = {});
    AssetFetchResult fetchAssets(const std::vector<std::string>& localIdentifiers, const FetchOptions& options = {});
    // Smart albums with `any` or `albumRegular` give every smart album.
    CollectionFetchResult fetchAssetCollections(CollectionKind kind,
                                                CollectionSubtype subtype = CollectionSubtype::any);
    CollectionFetchResult fetchTopLevelUserCollections();
    CollectionFetchResult fetchCollections(const CollectionRef& folder);
    AssetFetchResult fetchAssets(const Query& query);
    CollectionFetchResult fetchCollections(const Query& query);

    // ---- resources and content
    std::vector<AssetResource> resources(const AssetRef& asset);
    // The file that shows the asset: the rendered edit for `current`, else
    // the original (photo, else video, else audio).
    std::optional<ResourceFile> contentFile(const AssetRef& asset, ContentVersion version);
    std::optional<ResourceFile> resourceFile(const AssetRef& asset, ResourceType type);
    // The handler runs on the main queue.
    void requestContentEditingInput(
        const AssetRef& asset, const ContentEditingInputRequestOptions& options,
        std::function<void(std::optional<ContentEditingInput>, const ContentEditingInputInfo&)> handler);

    // ---- observation
    // Held weakly: an observer that goes stops hearing.
    void registerChangeObserver(std::weak_ptr<ChangeObserver> observer);
    void unregisterChangeObserver(const ChangeObserver* observer);

    struct ChangeLogEntry {
        std::int64_t sequence = 0;
        double date = 0;
        std::string kind;  // "insert", "update", "delete"
        std::string identifier;
    };
    // Entries after `sequence`, oldest first.
    std::vector<ChangeLogEntry> changeLog(std::int64_t afterSequence = 0);
    // Tells observers of changes another process saved since the last look.
    void checkForExternalChanges();

    // Catalogue rows without files, files without rows, leftovers of
    // unfinished changes; empty when the library is consistent.
    std::vector<std::string> verifyConsistency();

    // ---- items not on the device (tests)
    void setCloudOnlyForTesting(const AssetRef& asset, bool cloudOnly);
    bool isCloudOnly(const std::string& localIdentifier);
    void markDownloaded(const std::string& localIdentifier);

    // Called at each phase of every change, in the changing thread (tests).
    static void setChangePhaseHookForTesting(std::function<void(ChangePhase)> hook);

    // ---- work the library does in the background
    // A hold that does not keep the library open. Work the library starts
    // for itself (small pictures of assets just added) runs with it only
    // while it is open, and closing waits for such work in progress: the
    // library closes when its owners let go of it, not later on a work
    // thread, or never when the process ends first.
    class Borrowed {
    public:
        // Runs `work` and returns true, unless the library has closed.
        bool use(const std::function<void(const std::shared_ptr<PhotoLibrary>&)>& work) const;
        struct Gate;

    private:
        friend class PhotoLibrary;
        std::shared_ptr<Gate> gate_;
        PhotoLibrary* library_ = nullptr;
    };
    Borrowed borrow();

    struct State;

private:
    explicit PhotoLibrary(std::unique_ptr<State> state);
    std::optional<PhotosError> applyChanges(const ChangeBlock& changes);
    // Runs the block into `t` (access checked first).
    std::optional<PhotosError> stageChanges(const ChangeBlock& changes, ChangeTransaction& t);
    std::optional<PhotosError> commitChanges(ChangeTransaction& t, bool deletionAllowed);
    void finishChange(std::optional<PhotosError> error, const ChangeCompletion& completion);
    void notifyObservers();
    std::unique_ptr<State> s_;
};

}  // namespace photos
