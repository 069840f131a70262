#include "platform/foundation/data.h"
#include "platform/foundation/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/foundation/uuid.h"

namespace foundation {

std::optional<Data> readFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // In large reads into a buffer of the file's size (a photo is read
    // whole for every picture asked of it); a file that grows meanwhile
    // is read to its end.
    struct stat info {};
    Data data;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) data.resize(static_cast<std::size_t>(info.st_size));
    auto readSome = [fd](std::uint8_t* into, std::size_t count) {
        ssize_t n;
        do n = ::read(fd, into, count);
        while (n < 0 && errno == EINTR);
        return n;
    };
    std::size_t done = 0;
    for (;;) {
        ssize_t n;
        if (done == data.size()) {
            // The buffer is full: a small read tells the end of the file
            // from growth, so the usual whole file is neither grown nor
            // copied once more.
            std::uint8_t probe[4096];
            n = readSome(probe, sizeof probe);
            if (n > 0) {
                data.insert(data.end(), probe, probe + n);
                data.resize(std::max<std::size_t>(data.size() * 2, 1 << 16));
            }
        } else {
            n = readSome(data.data() + done, data.size() - done);
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    return data;
}

namespace {

bool writeThroughTemporary(const std::filesystem::path& path, const Data& data, std::filesystem::perms mode, bool sync) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    auto temp = path;
    temp += "." + makeUUIDString() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    bool ok = written == data.size() && (!sync || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, const Data& data, std::filesystem::perms mode) {
    return writeThroughTemporary(path, data, mode, true);
}

bool writeCacheFile(const std::filesystem::path& path, const Data& data) {
    using std::filesystem::perms;
    return writeThroughTemporary(path, data, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
                                 false);
}

}  // namespace foundation
