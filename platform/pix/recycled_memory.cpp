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
            std::free(data);
            return;
        }
        while (bytes_ + size > kLimit) {
            std::free(kept_.front().data);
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
    const bool large = isLarge(size);
    const std::size_t allocated = allocationFor(size);
    void* data = large ? FreedStorage::shared().take(allocated) : nullptr;
    if (!data) {
        data = std::aligned_alloc(large ? kHugePage : 64, allocated);
        if (!data) return nullptr;
        if (large) ::madvise(data, allocated, MADV_HUGEPAGE);
    }
    std::memset(data, 0, size);
    return static_cast<std::uint8_t*>(data);
}

void releaseRecycledMemory(std::uint8_t* data, std::size_t size) {
    if (!data) return;
    if (isLarge(size)) FreedStorage::shared().give(data, allocationFor(size));
    else std::free(data);
}

}  // namespace pix
