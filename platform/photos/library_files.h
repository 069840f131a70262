// Implementation detail of photos: the library folder's layout and the
// staging area where a change's files wait until its transaction commits.
//
//   <library>/Catalogue.sqlite          the catalogue
//   <library>/Authorization             the user's access answer, kept out of the catalogue too
//   <library>/Album counts              how many albums and album places the catalogue holds
//   <library>/Placing.lock              held (flock) from a change's commit until its files
//                                       are in place, shared by lookups of an item's files
//   <library>/resources/<ab>/<id>/...   resource files, named by the catalogue
//   <library>/staging/<owner>.lock      held (flock) while its owner runs
//   <library>/staging/<owner>/...       that owner's staged files
//   <library>/staging/<owner>/<id>/     the files of a new item, named as in resources/,
//                                       with its "Staged" list of them all, written
//                                       before any of them, and its "Item" list once
//                                       all are staged
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/photos/photos_types.h"
#include "platform/photos/staged_item_list.h"

namespace photos::detail {

class LibraryFiles {
public:
    explicit LibraryFiles(std::filesystem::path folder);
    ~LibraryFiles();  // releases the staging area
    LibraryFiles(const LibraryFiles&) = delete;
    LibraryFiles& operator=(const LibraryFiles&) = delete;

    // Creates the folders and this owner's locked staging area.
    bool prepare();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path catalogue() const { return folder_ / "Catalogue.sqlite"; }
    std::filesystem::path authorizationFile() const { return folder_ / "Authorization"; }
    std::filesystem::path albumTallyFile() const { return folder_ / "Album counts"; }
    std::filesystem::path placingLockFile() const { return folder_ / "Placing.lock"; }
    std::filesystem::path resourcesFolder() const { return folder_ / "resources"; }
    std::filesystem::path stagingFolder() const { return folder_ / "staging"; }
    const std::string& owner() const { return owner_; }

    // A fresh relative path for a resource of an asset.
    std::string newResourcePath(const std::string& assetIdentifier, ResourceType type, const std::string& extension) const;
    // The absolute path of a catalogue path; none for a path that is not a
    // plain relative path inside the resources or staging folders.
    std::optional<std::filesystem::path> resolve(const std::string& relative) const;
    std::string relative(const std::filesystem::path& absolute) const;

    // A fresh name for a file being staged ("<uuid>.part"), which says it
    // is not whole yet.
    static std::string newStagedName();
    // Puts bytes, a copy of a file, or the file itself (a second link, so the
    // original stays until the change is saved) into the staging area: into
    // `folder` under it when given (a new item's), under `stagedName` (a
    // fresh one when empty) until nameStaged gives it its own.
    std::optional<std::filesystem::path> stageData(const foundation::Data& data, const std::string& folder = {},
                                                   const std::string& stagedName = {});
    std::optional<std::filesystem::path> stageFile(const std::filesystem::path& source, bool link,
                                                   const std::string& folder = {}, const std::string& stagedName = {});
    // Renames a staged file to `name` in its folder; the new path.
    std::optional<std::filesystem::path> nameStaged(const std::filesystem::path& staged, const std::string& name);
    // The folder of a new item's staged files.
    std::filesystem::path stagedItemFolder(const std::string& assetIdentifier) const;
    // Writes the list that makes a new item's staged files whole: each file's
    // name with the outside file it was moved from (empty when none).
    bool markStagedItemWhole(const std::string& assetIdentifier,
                             const std::vector<std::pair<std::string, std::string>>& filesAndSources);
    // Writes the list of all a new item's files (making its folder): first
    // before any is written, then again as each takes its name, so that each
    // staged or named file is always listed.
    bool listStagedItemFiles(const std::string& assetIdentifier, const std::vector<StagedFile>& files);
    // Drops the lists (the item's change has saved: its files are the catalogue's).
    void unmarkStagedItem(const std::string& assetIdentifier);

    // The new items an abandoned owner staged: the files of a whole one, and
    // of one cut short before its "Item" list was written, each file its
    // "Staged" list shows whole (named, or staged with the size listed and
    // reading as its kind; one cut short is left) with the outside files it
    // was to move in that are still whole where they were, go to their places
    // under resources/ ("resources/<ab>/<id>/<name>"), where an opening takes
    // them back, and an outside file moved in goes once the library holds
    // the same bytes. Gives the identifiers of the items.
    std::vector<std::string> recoverStagedItems(const std::string& owner);

    // Renames the catalogue (with its write-ahead log) to a dated name beside
    // it, "Catalogue damaged <date>.sqlite"; gives the new path.
    std::optional<std::filesystem::path> setCatalogueAside(double date) const;

    // Owners whose process is gone (their lock is free), this one excluded.
    std::vector<std::string> abandonedOwners() const;
    bool isOwnerAlive(const std::string& owner) const;
    void removeOwnerArea(const std::string& owner);

private:
    // The whole files of a new item cut short before its "Item" list, named,
    // with the outside files they were moved from.
    std::vector<std::pair<std::string, std::string>> wholeStagedFiles(const std::filesystem::path& folder,
                                                                      const std::string& assetIdentifier);

    std::filesystem::path folder_;
    std::string owner_;
    int lockFd_ = -1;
};

// Makes a file's folder and renames it there; false on failure.
bool moveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether two files hold the same bytes (one file under two names does).
bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace photos::detail
