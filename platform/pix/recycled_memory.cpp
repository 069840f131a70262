#include "platform/pix/recycled_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace pix {

namespace {

// Large pictures (48 MP is 195 MB) are cleared far faster in huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
bool isLarge(std::size_t size) { return size >= 4 * kHugePage; }
std::size_t allocationFor(std::size_t size) {
    return isLarge(size) ? (size + kHugePage - 1) / kHugePage * kHugePage : (size + 63) / 64 * 64;
}

// A large block of its own pages, on a huge-page boundary so that it can be
// held in huge pages; null when none can be had. Its pages read as zero.
void* mapHugePages(std::size_t size) {
    const std::size_t mapped = size + kHugePage;
    void* base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    // The pages before the boundary and past the block go back.
    if (aligned > start) ::munmap(base, aligned - start);
    if (const std::size_t tail = start + mapped - (aligned + size); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* data = reinterpret_cast<void*>(aligned);
    ::madvise(data, size, MADV_HUGEPAGE);
    return data;
}

void unmap(void* data, std::size_t size) { ::munmap(data, size); }

// Large blocks released lately, the oldest dropped first beyond the limit
// (two 12-megapixel frames and change).
class FreedStorage {
public:
    // Never destroyed: pictures may go while the program exits.
    static FreedStorage& shared() {
        static auto* storage = new FreedStorage;
        return *storage;
    }
    void* take(std::size_t size) {
        std::lock_guard guard(lock_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->size != size) continue;
            void* data = it->data;
            bytes_ -= size;
            kept_.erase(it);
            return data;
        }
        return nullptr;
    }
    void give(void* data, std::size_t size) {
        std::lock_guard guard(lock_);
        if (size > kLimit) {
            unmap(data, size);
            return;
        }
        while (bytes_ + size > kLimit) {
            unmap(kept_.front().data, kept_.front().size);
            bytes_ -= kept_.front().size;
            kept_.erase(kept_.begin());
        }
        kept_.push_back({size, data});
        bytes_ += size;
    }

private:
    static constexpr std::size_t kLimit = std::size_t{128} << 20;
    struct Kept {
        std::size_t size;
        void* data;
    };
    std::mutex lock_;
    std::vector<Kept> kept_;
    std::size_t bytes_ = 0;
};

}  // namespace

std::uint8_t* allocateClearedMemory(std::size_t size) {
    if (size == 0) return nullptr;
    if (!isLarge(size)) {
        void* data = std::aligned_alloc(64, allocationFor(size));
        if (data) std::memset(data, 0, size);
        return static_cast<std::uint8_t*>(data);
    }
    const std::size_t allocated = allocationFor(size);
    if (void* kept = FreedStorage::shared().take(allocated)) {
        std::memset(kept, 0, size);
        return static_cast<std::uint8_t*>(kept);
    }
    // Fresh pages are the kernel's, cleared as each is first touched: by
    // whichever threads write the picture, not here (a 48 MP picture's
    // clearing is tens of milliseconds on one thread, and it is rewritten
    // whole at once).
    void* data = mapHugePages(allocated);
    return static_cast<std::uint8_t*>(data);
}

void releaseRecycledMemory(std::uint8_t* data, std::size_t size) {
    if (!data) return;
    if (isLarge(size)) FreedStorage::shared().give(data, allocationFor(size));
    else std::free(data);
}

}  // namespace pix
