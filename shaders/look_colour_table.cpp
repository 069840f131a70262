#include "shaders/look_colour_table.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "shaders/vector_intrinsics.h"

namespace shaders::look {

namespace {

constexpr std::uint32_t colours = 1u << 24;
// Filled in slabs, so every band of the frame that makes the table takes a
// share: a slab is a few hundred microseconds of one thread's work.
constexpr int slabColours = 1 << 16;
constexpr int slabs = static_cast<int>(colours / slabColours);
// Frames smaller than this (thumbnails, previews of a list) neither count
// towards a table nor release one.
constexpr std::int64_t minFramePixels = 1 << 20;

// An image's bytes as the table was made from it: each row's pixels (a
// view's rows may lie further apart than its pixels need, and its last row
// end with them).
struct ImageCopy {
    int width = 0, height = 0;
    gpu::PixelFormat format = gpu::PixelFormat::invalid;
    std::vector<std::uint8_t> bytes;

    explicit ImageCopy(const gpu::Texture* t) {
        if (!t) return;
        width = t->width(), height = t->height(), format = t->pixelFormat();
        const std::size_t rowBytes = pixelBytes(*t);
        bytes.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(bytes.data() + rowBytes * static_cast<std::size_t>(y), row(*t, y), rowBytes);
    }
    bool same(const gpu::Texture* t) const {
        if (!t) return width == 0;
        if (t->width() != width || t->height() != height || t->pixelFormat() != format) return false;
        const std::size_t rowBytes = pixelBytes(*t);
        for (int y = 0; y < height; ++y)
            if (std::memcmp(bytes.data() + rowBytes * static_cast<std::size_t>(y), row(*t, y), rowBytes) != 0)
                return false;
        return true;
    }

private:
    static std::size_t pixelBytes(const gpu::Texture& t) {
        return std::min(t.bytesPerRow(), static_cast<std::size_t>(t.width()) * gpu::bytesPerPixel(t.pixelFormat()));
    }
    static const std::uint8_t* row(const gpu::Texture& t, int y) {
        return t.contents() + t.bytesPerRow() * static_cast<std::size_t>(y);
    }
};

// The settings a table was made for, or that rendered the frames counted
// towards one.
struct Settings {
    const void* recipe = nullptr;
    gpu::PixelFormat in = gpu::PixelFormat::invalid, out = gpu::PixelFormat::invalid;
    std::vector<std::uint32_t> constants;
    std::vector<ImageCopy> images;

    Settings() = default;
    explicit Settings(const ColourTableKey& key)
        : recipe(key.recipe), in(key.in), out(key.out), constants(key.constants) {
        images.reserve(key.images.size());
        for (const gpu::Texture* t : key.images) images.emplace_back(t);
    }
    // Images are compared by their bytes: a look's images may be made anew
    // for a render, and another look's may come at the same address.
    bool standFor(const ColourTableKey& key) const {
        if (recipe != key.recipe || in != key.in || out != key.out || constants != key.constants ||
            images.size() != key.images.size())
            return false;
        for (std::size_t i = 0; i < images.size(); ++i)
            if (!images[i].same(key.images[i])) return false;
        return true;
    }
};

struct FreeEntries {
    void operator()(std::uint32_t* p) const { std::free(p); }
};

}  // namespace

class ColourTable {
public:
    ColourTable(Settings settings, std::unique_ptr<std::uint32_t, FreeEntries> entries)
        : settings_(std::move(settings)), entries_(std::move(entries)) {}

    bool standsFor(const ColourTableKey& key) const { return settings_.standFor(key); }

    // Fills slabs until none is left, then waits for those others took.
    void complete(const FillColours& fill) const {
        if (filled_.load(std::memory_order_acquire) == slabs) return;
        for (int slab; (slab = claimed_.fetch_add(1, std::memory_order_relaxed)) < slabs;) {
            const auto first = static_cast<std::uint32_t>(slab) * slabColours;
            fill(first, slabColours, entries_.get() + first);
            if (filled_.fetch_add(1, std::memory_order_acq_rel) + 1 == slabs) filled_.notify_all();
        }
        for (int seen; (seen = filled_.load(std::memory_order_acquire)) < slabs;) filled_.wait(seen);
    }

    const std::uint32_t* entries() const { return entries_.get(); }

private:
    Settings settings_;
    std::unique_ptr<std::uint32_t, FreeEntries> entries_;
    mutable std::atomic<int> claimed_{0}, filled_{0};
};

namespace {

std::mutex heldMutex;
std::shared_ptr<const ColourTable> held;
// The settings that rendered large frames since the last change, and how
// many pixels they rendered.
Settings candidate;
std::int64_t candidatePixels = 0;

std::unique_ptr<std::uint32_t, FreeEntries> allocateEntries() {
    constexpr std::size_t bytes = colours * sizeof(std::uint32_t), hugePage = 2u << 20;
    auto* p = static_cast<std::uint32_t*>(std::aligned_alloc(hugePage, bytes));
#if defined(__linux__)
    // Lookups land all over the table: large pages keep them from missing
    // the address translation caches as well as the data caches.
    if (p) madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return std::unique_ptr<std::uint32_t, FreeEntries>(p);
}

}  // namespace

std::shared_ptr<const ColourTable> colourTableFor(const ColourTableKey& key, std::int64_t framePixels,
                                                  std::int64_t bandPixels, const FillColours& fill) {
    if (framePixels < minFramePixels) return nullptr;
    std::shared_ptr<const ColourTable> table;
    {
        std::lock_guard lock(heldMutex);
        table = held;
    }
    // Every band of every frame asks, and comparing the images' bytes takes
    // a while: the table held is compared outside the lock, so the bands do
    // not wait on each other's comparisons. Under the lock only when it does
    // not stand for the key (another band may have made one meanwhile).
    if (table && !table->standsFor(key)) table.reset();
    if (!table) {
        std::lock_guard lock(heldMutex);
        if (held && held->standsFor(key)) {
            table = held;
        } else {
            held.reset();
            if (candidate.standFor(key)) {
                candidatePixels += bandPixels;
            } else {
                candidate = Settings(key);
                candidatePixels = bandPixels;
            }
            if (candidatePixels < static_cast<std::int64_t>(colours)) return nullptr;
            auto entries = allocateEntries();
            if (!entries) return nullptr;
            held = table = std::make_shared<const ColourTable>(std::move(candidate), std::move(entries));
            candidate = {};
            candidatePixels = 0;
        }
    }
    table->complete(fill);
    return table;
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
__attribute__((target("avx512f"))) static void lookUpAvx512(const std::uint32_t* table, const std::uint32_t* in,
                                                             int n, std::uint32_t* out) {
    const __m512i colour = _mm512_set1_epi32(0xffffff), alpha = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    for (int i = 0; i < n; i += 16) {
        prefetchEntries(table, in, i + prefetchAhead, n);
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i texels = _mm512_maskz_loadu_epi32(lanes, in + i);
        const __m512i found = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes,
                                                          _mm512_and_si512(texels, colour), table, 4);
        const __m512i result = _mm512_ternarylogic_epi32(found, texels, alpha, 0xf8);
        storeLanes(out + i, lanes, result);
    }
}
static const bool gathers = pix::wideVectors();
#else
static void lookUpAvx512(const std::uint32_t*, const std::uint32_t*, int, std::uint32_t*) {}
static constexpr bool gathers = false;
#endif

const std::uint32_t* colourEntries(const ColourTable& table) { return table.entries(); }

void lookUpColours(const ColourTable& table, const std::uint32_t* in, int n, std::uint32_t* out) {
    const std::uint32_t* entries = table.entries();
    if (gathers) return lookUpAvx512(entries, in, n, out);
    for (int i = 0; i < n; ++i) out[i] = entries[in[i] & 0xffffffu] | (in[i] & 0xff000000u);
}

void noColourTable(std::int64_t framePixels) {
    if (framePixels < minFramePixels) return;
    std::lock_guard lock(heldMutex);
    held.reset();
    candidate = {};
    candidatePixels = 0;
}

std::size_t heldColourTableBytes() {
    std::lock_guard lock(heldMutex);
    return held ? colours * sizeof(std::uint32_t) : 0;
}

}  // namespace shaders::look
