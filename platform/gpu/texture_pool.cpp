#include "platform/gpu/texture_pool.h"

#include <iterator>
#include <mutex>
#include <vector>

#include "platform/pix/recycled_memory.h"

namespace gpu {

namespace {

// Textures of a megabyte and more; at most this much is kept (two
// 12-megapixel frames and change), the oldest given back first.
constexpr std::size_t kSmallest = std::size_t{1} << 20;
constexpr std::size_t kLimit = std::size_t{128} << 20;

struct Kept {
    std::uint8_t* data;
    std::size_t size;
};

class ReleasedTextures {
public:
    // Never destroyed: textures may go while the program exits.
    static ReleasedTextures& shared() {
        static auto* pool = new ReleasedTextures;
        return *pool;
    }

    // The latest kept of the size: the memory most likely still in a cache.
    std::uint8_t* take(std::size_t size) {
        std::lock_guard guard(lock_);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->size != size) continue;
            std::uint8_t* data = it->data;
            bytes_ -= size;
            kept_.erase(std::next(it).base());
            return data;
        }
        return nullptr;
    }

    void keep(std::uint8_t* data, std::size_t size) {
        std::vector<Kept> dropped;
        {
            std::lock_guard guard(lock_);
            while (!kept_.empty() && bytes_ + size > kLimit) {
                dropped.push_back(kept_.front());
                bytes_ -= kept_.front().size;
                kept_.erase(kept_.begin());
            }
            if (bytes_ + size <= kLimit) {
                kept_.push_back({data, size});
                bytes_ += size;
                data = nullptr;
            }
        }
        if (data) dropped.push_back({data, size});
        for (const Kept& block : dropped) pix::releaseRecycledMemory(block.data, block.size);
    }

private:
    std::mutex lock_;
    std::vector<Kept> kept_;
    std::size_t bytes_ = 0;
};

}  // namespace

std::uint8_t* takeReleasedTextureMemory(std::size_t size) {
    return size >= kSmallest ? ReleasedTextures::shared().take(size) : nullptr;
}

void releaseTextureMemory(std::uint8_t* data, std::size_t size) {
    if (!data) return;
    if (size >= kSmallest) ReleasedTextures::shared().keep(data, size);
    else pix::releaseRecycledMemory(data, size);
}

}  // namespace gpu
