// Implementation detail of photos: the lock that keeps an item's files
// where the catalogue says for whoever finds the item. A change holds it
// alone from its commit until its files are in place; a lookup of an item's
// file holds it shared. It holds between the threads of this process and,
// through a lock on a file in the library folder, between the processes
// that have the library open (the application and a second launch on the
// same data folder). Meets the standard library's shared-mutex needs, so
// std::unique_lock and std::shared_lock take it.
#pragma once

#include <filesystem>
#include <mutex>
#include <shared_mutex>

namespace photos::detail {

class PlacingLock {
public:
    PlacingLock() = default;
    ~PlacingLock();
    PlacingLock(const PlacingLock&) = delete;
    PlacingLock& operator=(const PlacingLock&) = delete;

    // Opens (creating it) the file other processes lock too; without it the
    // lock holds within this process only. False when it cannot be opened.
    bool open(const std::filesystem::path& file);

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

private:
    std::shared_mutex threads_;
    // The file's lock is one for every thread of this process: the first
    // reader takes it shared, the last lets it go.
    std::mutex fileMutex_;
    int readers_ = 0;
    int fd_ = -1;
};

}  // namespace photos::detail
