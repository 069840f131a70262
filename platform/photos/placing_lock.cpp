#include "platform/photos/placing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace photos::detail {

namespace {

// Waits for the lock, through signals that interrupt the wait.
void lockFile(int fd, int operation) {
    if (fd < 0) return;
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

}  // namespace

PlacingLock::~PlacingLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool PlacingLock::open(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::scoped_lock lock(threads_, fileMutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

void PlacingLock::lock() {
    threads_.lock();
    // No reader of this process holds the file's lock now.
    lockFile(fd_, LOCK_EX);
}

void PlacingLock::unlock() {
    lockFile(fd_, LOCK_UN);
    threads_.unlock();
}

void PlacingLock::lock_shared() {
    threads_.lock_shared();
    std::lock_guard lock(fileMutex_);
    if (readers_++ == 0) lockFile(fd_, LOCK_SH);
}

void PlacingLock::unlock_shared() {
    {
        std::lock_guard lock(fileMutex_);
        if (--readers_ == 0) lockFile(fd_, LOCK_UN);
    }
    threads_.unlock_shared();
}

}  // namespace photos::detail
