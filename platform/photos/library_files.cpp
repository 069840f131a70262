#include "platform/photos/library_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/foundation/uuid.h"

namespace photos::detail {

namespace fs = std::filesystem;

LibraryFiles::LibraryFiles(fs::path folder) : folder_(std::move(folder)), owner_(foundation::makeUUIDString()) {}

LibraryFiles::~LibraryFiles() {
    if (lockFd_ < 0) return;
    // Only an empty area goes: a file still staged belongs to a saved change
    // whose move failed, and the next opening finishes it.
    std::error_code ec;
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
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fs::rename(temporary, stagingFolder() / (owner_ + ".lock"), ec);
    if (ec) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    fs::create_directories(stagingFolder() / owner_, ec);
    return !ec;
}

std::string LibraryFiles::newResourcePath(const std::string& id, ResourceType type, const std::string& extension) const {
    std::string unique = foundation::makeUUIDString().substr(0, 8);
    std::string name = std::string(resourceTypeName(type)) + "-" + unique + (extension.empty() ? "" : "." + extension);
    return "resources/" + id.substr(0, 2) + "/" + id + "/" + name;
}

std::optional<fs::path> LibraryFiles::resolve(const std::string& relative) const {
    fs::path p(relative);
    if (relative.empty() || p.is_absolute()) return std::nullopt;
    auto it = p.begin();
    if (it == p.end() || (*it != "resources" && *it != "staging")) return std::nullopt;
    for (const auto& part : p)
        if (part == ".." || part == "." || part.empty()) return std::nullopt;
    return folder_ / p;
}

std::string LibraryFiles::relative(const fs::path& absolute) const {
    return absolute.lexically_relative(folder_).generic_string();
}

std::optional<fs::path> LibraryFiles::stageData(const foundation::Data& data) {
    fs::path target = stagingFolder() / owner_ / foundation::makeUUIDString();
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        std::error_code ec;
        fs::remove(target, ec);
        return std::nullopt;
    }
    return target;
}

std::optional<fs::path> LibraryFiles::stageFile(const fs::path& source, bool link) {
    fs::path target = stagingFolder() / owner_ / foundation::makeUUIDString();
    std::error_code ec;
    if (link) {
        fs::create_hard_link(source, target, ec);
        if (!ec) return target;
        ec.clear();  // another file system: copy instead
    }
    fs::copy_file(source, target, ec);
    if (ec) return std::nullopt;
    return target;
}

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
        if (name.size() > 5 && name.ends_with(".lock")) owner = name.substr(0, name.size() - 5);
        else if (name.size() > 9 && name.ends_with(".lock.new")) owner = name.substr(0, name.size() - 9);
        if (owner == owner_ || isOwnerAlive(owner)) continue;
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    }
    return owners;
}

void LibraryFiles::removeOwnerArea(const std::string& owner) {
    if (owner.empty() || owner.find('/') != std::string::npos || owner == "." || owner == "..") return;
    std::error_code ec;
    fs::remove_all(stagingFolder() / owner, ec);
    fs::remove(stagingFolder() / (owner + ".lock"), ec);
    fs::remove(stagingFolder() / (owner + ".lock.new"), ec);
}

bool moveIntoPlace(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    return !ec;
}

}  // namespace photos::detail
