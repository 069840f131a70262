// Implementation detail of photos: what a PhotoLibrary holds, shared by the
// files that implement it.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/queue.h"
#include "platform/photos/library_files.h"
#include "platform/photos/photo_library.h"
#include "platform/photos/placing_lock.h"
#include "platform/photos/sqlite_database.h"

namespace photos {

struct PhotoLibrary::Borrowed::Gate {
    std::mutex mutex;
    std::condition_variable idle;
    int active = 0;  // work running with the library
    bool closed = false;
};

struct PhotoLibrary::State {
    explicit State(std::filesystem::path folder) : files(std::move(folder)) {}

    detail::LibraryFiles files;
    std::optional<PhotosError> openError;
    std::unique_ptr<detail::Database> db;
    std::recursive_mutex dbMutex;  // the one connection; held for whole transactions
    // Held alone from a change's commit until its files are in place, and
    // shared by whoever looks up an item's file, in this process and in any
    // other with the library open: an item the catalogue shows has its files
    // where the catalogue says.
    detail::PlacingLock placingFiles;

    std::mutex mutex;  // the fields below
    AuthorizationStatus answer = AuthorizationStatus::authorized;
    // Without a catalogue the user's answer is kept for the session only.
    std::optional<AuthorizationStatus> sessionStatus;
    bool openErrorReported = false;
    std::int64_t adoptedItems = 0;       // files this opening took back as items
    std::int64_t unreachableItems = 0;   // items this opening could not reach
    bool unreachableReported = false;
    DeletionConfirmation deletion = DeletionConfirmation::confirm;
    std::vector<std::weak_ptr<ChangeObserver>> observers;
    std::int64_t lastSeenSequence = 0;
    // One object per item and version, so fetch results share them.
    std::map<std::string, std::weak_ptr<const Asset>> assets;
    std::map<std::string, std::weak_ptr<const Collection>> collections;
    std::shared_ptr<Borrowed::Gate> gate = std::make_shared<Borrowed::Gate>();
};

namespace detail {

// The serial queue every library's changes run on, and the one its
// completions and observer calls run on. They live for the whole process.
dispatch::Queue& changeQueue();
dispatch::Queue& callbackQueue();

void reportPhase(ChangePhase phase);

// Column list and reader shared by every asset query.
extern const char* const kAssetColumns;
Asset readAsset(const Statement& row);

// Resource types that make an asset what it is, in order of preference.
bool isPrimary(ResourceType type);

}  // namespace detail

}  // namespace photos
