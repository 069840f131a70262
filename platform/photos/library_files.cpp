/*
 * Manages a photo library's folder on disk, where new files wait in a staging area before a rename
 * moves them into the resources tree. An instance stages under its own UUID-named area and holds
 * an flock beside it, so prepare() has to succeed before anything is staged. The lock is what
 * tells a live area from one left by a dead process: abandonedOwners() finds the latter,
 * recoverStagedItems() takes back what is whole in them, and removeOwnerArea() then deletes the
 * rest. Failures come back as false or an empty optional, not as exceptions from the file calls.
 */
#include "platform/photos/library_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/foundation/cache_file.h"
#include "platform/foundation/console.h"
#include "platform/foundation/file_names.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/uuid.h"

namespace photos::detail {

namespace fs = std::filesystem;
using foundation::isPlainFileName;

LibraryFiles::LibraryFiles(fs::path folder) : folder_(std::move(folder)), owner_(foundation::makeUUIDString()) {}

LibraryFiles::~LibraryFiles() {
    // Below zero means prepare() never took the lock, so there is no area or lock file of ours to
    // tidy.
    if (lockFd_ < 0) return;
    // Only an empty area goes: a file still staged belongs to a saved change
    // whose move failed, and the next opening finishes it.
    std::error_code ec;
    // remove() fails on a folder that is not empty, which is how staged files survive. Such an
    // area stays findable without its lock file, since abandonedOwners() also goes by folder
    // names.
    fs::remove(stagingFolder() / owner_, ec);
    fs::remove(stagingFolder() / (owner_ + ".lock"), ec);
    ::close(lockFd_);
}

bool LibraryFiles::prepare() {
    std::error_code ec;
    fs::create_directories(resourcesFolder(), ec);
    fs::create_directories(stagingFolder(), ec);
    // The lock file appears under its final name already locked, so a sweep
    // never mistakes a starting owner for a dead one.
    fs::path temporary = stagingFolder() / (owner_ + ".lock.new");
    // Close-on-exec matters here: a child program that inherited the descriptor would keep the
    // lock held after this process had died. A failure to create the staging folder above also
    // surfaces here, as a failed open.
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // An flock belongs to the open file, not to its name, so it stays held across the rename.
    fs::rename(temporary, stagingFolder() / (owner_ + ".lock"), ec);
    if (ec) {
        ::close(fd);
        return false;
    }
    // Stored before the area is made, so that the destructor removes the lock file even when the
    // last step fails.
    lockFd_ = fd;
    fs::create_directories(stagingFolder() / owner_, ec);
    return !ec;
}

// Only builds a name and creates nothing. With id "AB12" and extension "jpg" the result starts
// with "resources/AB/AB12/" and ends in the type name, a dash, eight characters of a new UUID and
// ".jpg". Two calls with the same arguments therefore give different names. The extension comes
// without its dot.
std::string LibraryFiles::newResourcePath(const std::string& id, ResourceType type, const std::string& extension) const {
    std::string unique = foundation::makeUUIDString().substr(0, 8);
    std::string name = std::string(resourceTypeName(type)) + "-" + unique + (extension.empty() ? "" : "." + extension);
    return "resources/" + id.substr(0, 2) + "/" + id + "/" + name;
}

// Judges the path by its text alone, so the file need not exist. "resources/AB/x.jpg" passes,
// while "/resources/x", "other/x" and "resources/../x" are refused. A trailing slash is refused
// too, as it yields an empty last part.
std::optional<fs::path> LibraryFiles::resolve(const std::string& relative) const {
    fs::path p(relative);
    if (relative.empty() || p.is_absolute()) return std::nullopt;
    auto it = p.begin();
    if (it == p.end() || (*it != "resources" && *it != "staging")) return std::nullopt;
    for (const auto& part : p)
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
    return folder_ / p;
}

// The reverse of resolve() for paths inside the folder. A path outside it comes out starting with
// "..", which resolve() would refuse.
std::string LibraryFiles::relative(const fs::path& absolute) const {
    return absolute.lexically_relative(folder_).generic_string();
}

namespace {

constexpr const char* kItemList = "Item";
constexpr const char* kStagedList = "Staged";

// The two lists lie in the same folder as an item's files, so recovery uses this to avoid taking
// one of them for a photo's file.
bool isListName(const std::string& name) { return name == kItemList || name == kStagedList; }

}  // namespace

fs::path LibraryFiles::stagedItemFolder(const std::string& assetIdentifier) const {
    return stagingFolder() / owner_ / assetIdentifier;
}

std::string LibraryFiles::newStagedName() { return foundation::makeUUIDString() + ".part"; }

std::optional<fs::path> LibraryFiles::stageData(const foundation::Data& data, const std::string& folder,
                                                const std::string& stagedName) {
    // An empty folder name means the owner's area itself, which prepare() has already made.
    fs::path into = stagingFolder() / owner_ / folder;
    std::error_code ec;
    // create_directory() returns false for a folder that already exists, so the error code is
    // tested instead of the result.
    if (!folder.empty() && (!isPlainFileName(folder) || (fs::create_directory(into, ec), ec))) return std::nullopt;
    if (!stagedName.empty() && !isPlainFileName(stagedName)) return std::nullopt;
    fs::path target = into / (stagedName.empty() ? newStagedName() : stagedName);
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closed before the test because buffered bytes may only reach the disk here, and a full disk
    // would show up just then. A file cut short is removed, not returned.
    out.close();
    if (!out) {
        fs::remove(target, ec);
        return std::nullopt;
    }
    return target;
}

std::optional<fs::path> LibraryFiles::stageFile(const fs::path& source, bool link, const std::string& folder,
                                                const std::string& stagedName) {
    fs::path into = stagingFolder() / owner_ / folder;
    std::error_code ec;
    if (!folder.empty() && (!isPlainFileName(folder) || (fs::create_directory(into, ec), ec))) return std::nullopt;
    if (!stagedName.empty() && !isPlainFileName(stagedName)) return std::nullopt;
    fs::path target = into / (stagedName.empty() ? newStagedName() : stagedName);
    // A link takes no extra space but shares its content with the source, so a later write into
    // either one shows in both. Without it the staged file is an independent copy.
    if (link) {
        fs::create_hard_link(source, target, ec);
        if (!ec) return target;
        ec.clear();  // another file system: copy instead
    }
    // Without an overwrite option this fails if the target exists, so an earlier staged file of
    // that name is not replaced.
    fs::copy_file(source, target, ec);
    if (ec) return std::nullopt;
    return target;
}

// Renames within the same folder, so no data is copied. A file already bearing the new name is
// replaced.
std::optional<fs::path> LibraryFiles::nameStaged(const fs::path& staged, const std::string& name) {
    if (!isPlainFileName(name)) return std::nullopt;
    fs::path named = staged.parent_path() / name;
    std::error_code ec;
    fs::rename(staged, named, ec);
    if (ec) return std::nullopt;
    return named;
}

namespace {

foundation::Data listData(const std::vector<std::pair<std::string, std::string>>& filesAndSources) {
    foundation::PlistDict list;
    for (const auto& [name, source] : filesAndSources) list[name] = source;
    return foundation::xmlPlist(foundation::PlistValue(std::move(list)));
}

}  // namespace

// Call this once the files have their final names: recovery takes a listed file that exists as
// complete and does not look at its size or content.
bool LibraryFiles::markStagedItemWhole(const std::string& assetIdentifier,
                                       const std::vector<std::pair<std::string, std::string>>& filesAndSources) {
    return foundation::writeFileAtomically(stagedItemFolder(assetIdentifier) / kItemList, listData(filesAndSources));
}

// Without a sync: it serves a process killed, and the whole list is synced.
bool LibraryFiles::listStagedItemFiles(const std::string& assetIdentifier, const std::vector<StagedFile>& files) {
    // The identifier becomes a folder name, so it must be a single plain part. The folder is made
    // here if needed, which lets the list be written before any file is staged.
    if (!isPlainFileName(assetIdentifier)) return false;
    std::error_code ec;
    fs::create_directory(stagedItemFolder(assetIdentifier), ec);
    return !ec && foundation::writeCacheFile(stagedItemFolder(assetIdentifier) / kStagedList, stagedListData(files));
}

// The lists go first because the folder can only be removed once empty. If files are still in it,
// the last remove fails quietly and they stay.
void LibraryFiles::unmarkStagedItem(const std::string& assetIdentifier) {
    std::error_code ec;
    fs::remove(stagedItemFolder(assetIdentifier) / kItemList, ec);
    fs::remove(stagedItemFolder(assetIdentifier) / kStagedList, ec);
    fs::remove(stagedItemFolder(assetIdentifier), ec);  // once its files have moved in
}

namespace {

// The files of a whole item, as its "Item" list names them with their
// outside files; none when the list is missing or a file is not there.
std::optional<std::vector<std::pair<std::string, std::string>>> wholeItemFiles(const fs::path& folder) {
    auto parsed = foundation::readPlistFile(folder / kItemList);
    const auto* list = parsed ? parsed->get<foundation::PlistDict>() : nullptr;
    if (!list) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (const auto& [name, source] : *list) {
        // One bad or absent entry rejects the whole list, and the caller then falls back to the
        // "Staged" list.
        if (!isPlainFileName(name) || isListName(name) || !fs::is_regular_file(folder / name, ec)) return std::nullopt;
        const auto* from = source.get<std::string>();
        // An empty source means that no outside file is to be removed after recovery.
        files.emplace_back(name, from ? *from : std::string());
    }
    return files;
}

}  // namespace

// An item cut short: each file its "Staged" list shows whole, named now if
// it was not yet; then, once the item has a file, the outside files it was
// to move in that are whole where they were, linked in (or copied).
std::vector<std::pair<std::string, std::string>> LibraryFiles::wholeStagedFiles(const fs::path& folder,
                                                                              const std::string& id) {
    std::vector<std::pair<std::string, std::string>> files;
    // Points into the list below, which stays unchanged until the function returns.
    std::vector<const StagedFile*> notStaged;
    const auto listed = readStagedList(folder / kStagedList);
    std::error_code ec;
    // A file without a settled name gets a random one, so callers must keep the result and not ask
    // twice for the same file.
    auto finalName = [&](const StagedFile& f, const std::string& extension) {
        return f.name.empty() ? fs::path(newResourcePath(id, f.type, extension)).filename().string() : f.name;
    };
    for (const auto& f : listed) {
        if (isListName(f.stagedName) || isListName(f.name)) continue;
        // Already under its final name: the rename was done before the cut, so only the outside
        // source needs carrying along.
        if (!f.name.empty() && fs::is_regular_file(folder / f.name, ec)) {
            files.emplace_back(f.name, f.source);
        } else if (auto extension = wholeFileExtension(folder / f.stagedName, f)) {
            const std::string name = finalName(f, *extension);
            if (nameStaged(folder / f.stagedName, name)) files.emplace_back(name, f.source);
        } else {
            notStaged.push_back(&f);
        }
    }
    // With nothing staged whole there is no item to complete, and the outside files are left where
    // they are.
    if (files.empty()) return files;
    for (const StagedFile* f : notStaged) {
        auto extension = wholeSourceExtension(*f, folder_);
        if (!extension) continue;
        const fs::path target = folder / finalName(*f, *extension);
        fs::create_hard_link(f->source, target, ec);
        // The copy resets the error code, so the test after it speaks for whichever of the two ran
        // last.
        if (ec) fs::copy_file(f->source, target, ec);
        if (!ec) files.emplace_back(target.filename().string(), f->source);
        ec.clear();
    }
    return files;
}

// Returns the identifiers of items whose chosen files all reached the resources tree. It does not
// test the owner's lock, so pass one that isOwnerAlive() has found dead. Item folders and lists
// are left behind for removeOwnerArea().
std::vector<std::string> LibraryFiles::recoverStagedItems(const std::string& owner) {
    std::vector<std::string> recovered;
    if (!isPlainFileName(owner)) return recovered;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(stagingFolder() / owner, ec)) {
        const std::string id = entry.path().filename().string();
        std::error_code ignored;
        // The first two characters of the identifier name the parent folder in the resources tree,
        // so shorter names cannot be placed.
        if (!entry.is_directory(ignored) || id.size() < 2) continue;
        // A whole item's files, else those of it that are whole.
        auto files = wholeItemFiles(entry.path());
        if (!files) files = wholeStagedFiles(entry.path(), id);
        if (files->empty()) continue;  // nothing of it was whole
        const fs::path itemFolder = resourcesFolder() / id.substr(0, 2) / id;
        bool placed = true;
        // The move stands before "&& placed" so that one failure does not stop the remaining files
        // from being moved.
        for (const auto& [name, source] : *files) placed = moveIntoPlace(entry.path() / name, itemFolder / name) && placed;
        // An outside original is deleted only when its content is proven to be in the library.
        // Each file is checked by itself, so this holds even if another one could not be placed.
        for (const auto& [name, source] : *files)
            if (!source.empty() && sameContent(source, itemFolder / name)) fs::remove(source, ignored);
        if (!placed) continue;
        foundation::print("Photo library: took back the staged files of " + id + ", whose save was cut short");
        recovered.push_back(id);
    }
    return recovered;
}

// The date counts seconds since 1970 and is written in UTC. For 86400.9 the fraction is dropped
// and the name is "Catalogue damaged 1970-01-02 00-00-00.sqlite"; if that is taken, " 2" follows
// the time.
std::optional<fs::path> LibraryFiles::setCatalogueAside(double date) const {
    std::time_t t = static_cast<std::time_t>(date);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &tm);
    fs::path aside;
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        aside = folder_ / ("Catalogue damaged " + std::string(stamp) + (n > 1 ? " " + std::to_string(n) : "") + ".sqlite");
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(catalogue(), aside, ec);
    if (ec) return std::nullopt;
    // The log holds saved transactions of the damaged file: it goes with it.
    // The shared-memory index is rebuilt from them by whoever opens it.
    fs::path log = catalogue().string() + "-wal";
    // SQLite looks for a log named after its database plus "-wal", so the log must take the new
    // name for the damaged file to be readable with it.
    if (fs::exists(log, ec)) fs::rename(log, aside.string() + "-wal", ec);
    fs::remove(catalogue().string() + "-shm", ec);
    return aside;
}

bool LibraryFiles::isOwnerAlive(const std::string& owner) const {
    // A starting owner holds its lock under the temporary name for a moment.
    for (const char* suffix : {".lock", ".lock.new"}) {
        fs::path lock = stagingFolder() / (owner + suffix);
        int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // Failing to get the lock means somebody holds it. The system drops a lock when its holder
        // dies, so a leftover lock file alone does not count as alive. If the lock is gained here,
        // the close gives it back at once.
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (held) return true;
    }
    return false;
}

std::vector<std::string> LibraryFiles::abandonedOwners() const {
    std::vector<std::string> owners;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(stagingFolder(), ec)) {
        std::string name = entry.path().filename().string();
        std::string owner = name;
        // Strips the five characters of ".lock" or the nine of ".lock.new", so "A1.lock.new" gives
        // "A1". Other names are taken as areas.
        if (name.size() > 5 && name.ends_with(".lock")) owner = name.substr(0, name.size() - 5);
        else if (name.size() > 9 && name.ends_with(".lock.new")) owner = name.substr(0, name.size() - 9);
        if (owner == owner_ || isOwnerAlive(owner)) continue;
        // An area and its lock file both lead to the same owner, which is listed once.
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    }
    return owners;
}

void LibraryFiles::removeOwnerArea(const std::string& owner) {
    // An empty name or "." would point at the staging folder itself, and the recursive delete
    // would take every owner's files.
    if (owner.empty() || owner.find('/') != std::string::npos || owner == "." || owner == "..") return;
    std::error_code ec;
    fs::remove_all(stagingFolder() / owner, ec);
    fs::remove(stagingFolder() / (owner + ".lock"), ec);
    fs::remove(stagingFolder() / (owner + ".lock.new"), ec);
}

// Replaces a file already at the target. A rename cannot cross file systems; on failure the file
// stays where it was. An error in making the folders shows up as a failed rename.
bool moveIntoPlace(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    return !ec;
}

// Goes from cheap to costly: the same file on disk (a hard link) is equal at once, differing sizes
// are unequal at once, and only then are bytes read. A file that cannot be examined counts as
// different, which keeps recovery from deleting its source.
bool sameContent(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (sa.st_size != sb.st_size) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    // This form of equal() has no end for the second file, so it relies on the size test above.
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb));
}

}  // namespace photos::detail
