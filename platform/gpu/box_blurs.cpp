#include "platform/gpu/box_blurs.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/gpu/thread_pool.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

// The loops are compiled for the baseline, AVX2-class and AVX-512-class
// processors, with everything they call inlined; the loader picks one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORIN_BOX_LOOP __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4"), flatten))
#else
#define QUORIN_BOX_LOOP
#endif

namespace gpu {

namespace {

// Lines are blurred 16 at a time: a step along them is one 64-lane vector
// operation (16 lines x 4 channels), and a running sum needs no step of
// its own line before it other than the previous one.
constexpr int groupLines = 16;
constexpr int lanes = 4 * groupLines;
constexpr int maxBoxes = 3;
constexpr std::int64_t sumLimit = INT32_MAX;

// What the last box's sums are multiplied by: exactly 1 / divisor,
// rounded to the nearest, when a divisor is given.
struct Scale {
    float factor = 1.0f;
    std::int32_t divisor = 0;
};

// One box along the lines: the last 2r + 1 values fed to it (the first
// value repeated before the line's start) and their sum.
struct Box {
    int radius = 0;
    int size = 1;
    std::int32_t* ring = nullptr;
    int oldest = 0;
    int pushed = 0;
    alignas(64) std::int32_t sum[lanes];
};

// Up to 16 lines, fed a pixel of each at a time through the boxes in turn.
// The last box's sums are scaled and written transposed: pixel x of line
// l goes to row x, pixel l of the output (from `out`).
template <class In, class Out>
struct LineGroup {
    const In* rows[groupLines];
    int count = 0;  // lines in the group (the rest repeat the last)
    int length = 0;
    Out* out = nullptr;
    std::ptrdiff_t outStride = 0;  // in elements
    Scale scale;
    int boxCount = 0;
    Box boxes[maxBoxes];

    template <int B>
    void push(const std::int32_t* __restrict value) {
        Box& box = boxes[B];
        std::int32_t* __restrict sum = box.sum;
        if (box.pushed == 0) {
            for (int k = 0; k < box.size; ++k) std::memcpy(box.ring + k * lanes, value, sizeof box.sum);
            for (int l = 0; l < lanes; ++l) sum[l] = value[l] * box.size;
        } else {
            std::int32_t* __restrict slot = box.ring + box.oldest * lanes;
            for (int l = 0; l < lanes; ++l) sum[l] += value[l] - slot[l], slot[l] = value[l];
            box.oldest = box.oldest + 1 == box.size ? 0 : box.oldest + 1;
        }
        // The sum is now the one centred `radius` values back.
        const int x = box.pushed++ - box.radius;
        if (x < 0) return;
        if constexpr (B + 1 < maxBoxes) {
            if (B + 1 < boxCount) {
                push<B + 1>(sum);
                // The next box's input ends here: its last value repeats past the end.
                if (x == length - 1)
                    for (int k = 0; k < boxes[B + 1].radius; ++k) push<B + 1>(sum);
                return;
            }
        }
        emit(x, sum);
    }

    void emit(int x, const std::int32_t* __restrict sum) {
        alignas(64) Out values[lanes];
        if (scale.divisor == 0) {
            for (int l = 0; l < lanes; ++l)
                values[l] = static_cast<Out>(static_cast<std::int32_t>(static_cast<float>(sum[l]) * scale.factor + 0.5f));
        } else {
            // The float quotient, then put right by the remainder: the nearest
            // whole number (halves up), exactly.
            const std::int32_t d = scale.divisor;
            for (int l = 0; l < lanes; ++l) {
                std::int32_t q = static_cast<std::int32_t>(static_cast<float>(sum[l]) * scale.factor + 0.5f);
                const std::int32_t twice = 2 * (sum[l] - q * d);
                q += static_cast<std::int32_t>(twice >= d) - static_cast<std::int32_t>(twice < -d);
                values[l] = static_cast<Out>(q);
            }
        }
        Out* to = out + x * outStride;
#if defined(__x86_64__)
        if (count == groupLines && reinterpret_cast<std::uintptr_t>(to) % 64 == 0) {
            // Whole cache lines, each written once and read by the next pass
            // long after: stored past the caches, with no read of them first.
            for (std::size_t k = 0; k < sizeof values / 16; ++k)
                _mm_stream_si128(reinterpret_cast<__m128i*>(to) + k, reinterpret_cast<const __m128i*>(values)[k]);
            return;
        }
#endif
        {
            std::memcpy(to, values, sizeof(Out) * 4 * static_cast<std::size_t>(count));
        }
    }

    void run() {
        alignas(64) std::int32_t value[lanes];
        alignas(64) In pixels[lanes];
        for (int x = 0; x < length; ++x) {
            // Whole pixels, then widened in one go.
            for (int l = 0; l < groupLines; ++l) std::memcpy(pixels + 4 * l, rows[l] + 4 * x, 4 * sizeof(In));
            for (int l = 0; l < lanes; ++l) value[l] = pixels[l];
            push<0>(value);
        }
        // The first box's input ends: its last value repeats past the end.
        for (int k = 0; k < boxes[0].radius; ++k) push<0>(value);
    }
};

// The boxes along 16 lines of `in` (from line 16 x `group`), written
// transposed into `out`.
template <class In, class Out>
QUORIN_BOX_LOOP void blurLineGroup(const In* in, std::ptrdiff_t inStride, int length, int lines,
                                   const std::vector<int>& boxes, Scale scale, Out* out, std::ptrdiff_t outStride,
                                   int group) {
    LineGroup<In, Out> g;
    const int first = group * groupLines;
    g.count = std::min(groupLines, lines - first);
    for (int l = 0; l < groupLines; ++l) g.rows[l] = in + std::min(first + l, lines - 1) * inStride;
    g.length = length;
    g.out = out + 4 * first;
    g.outStride = outStride;
    g.scale = scale;
    g.boxCount = static_cast<int>(boxes.size());
    std::size_t slots = 0;
    for (int b : boxes) slots += static_cast<std::size_t>(b);
    std::vector<std::int32_t> rings(slots * lanes);
    std::int32_t* ring = rings.data();
    for (int b = 0; b < g.boxCount; ++b) {
        Box& box = g.boxes[b];
        box.size = boxes[static_cast<std::size_t>(b)];
        box.radius = box.size / 2;
        box.ring = ring;
        ring += static_cast<std::size_t>(box.size) * lanes;
    }
    g.run();
#if defined(__x86_64__)
    _mm_sfence();  // the stores past the caches are done before the next pass reads
#endif
}

template <class In, class Out>
void blurLines(const In* in, std::ptrdiff_t inStride, int length, int lines, const std::vector<int>& boxes, Scale scale,
               Out* out, std::ptrdiff_t outStride) {
    const int groups = (lines + groupLines - 1) / groupLines;
    ThreadPool::shared().parallelFor(static_cast<std::size_t>(groups), [&](std::size_t group) {
        blurLineGroup(in, inStride, length, lines, boxes, scale, out, outStride, static_cast<int>(group));
    });
}

// The intermediate frame (16 bits a channel, transposed) is kept between
// frames: a 4K frame's is 66 MB, whose fresh pages cost more than a blur.
class Scratch {
public:
    explicit Scratch(std::size_t elements) {
        std::lock_guard lock(mutex());
        auto& spare = pool();
        auto fits = std::find_if(spare.begin(), spare.end(), [&](const Buffer& b) { return b.size >= elements; });
        if (fits != spare.end()) {
            buffer_ = std::move(*fits);
            spare.erase(fits);
        } else {
            buffer_ = {Memory(static_cast<std::uint16_t*>(std::aligned_alloc(64, (elements * 2 + 63) / 64 * 64))), elements};
            if (!buffer_.data) throw std::bad_alloc();
        }
    }
    ~Scratch() {
        std::lock_guard lock(mutex());
        auto& spare = pool();
        spare.push_back(std::move(buffer_));
        // Two are enough for two blurs at once; the smallest goes first.
        if (spare.size() > 2)
            spare.erase(std::min_element(spare.begin(), spare.end(),
                                         [](const Buffer& a, const Buffer& b) { return a.size < b.size; }));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::uint16_t* data() const { return buffer_.data.get(); }

private:
    struct Free {
        void operator()(std::uint16_t* p) const { std::free(p); }
    };
    using Memory = std::unique_ptr<std::uint16_t, Free>;
    struct Buffer {
        Memory data;
        std::size_t size = 0;
    };
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Buffer>& pool() {
        static std::vector<Buffer> spare;
        return spare;
    }
    Buffer buffer_;
};

std::int64_t product(const std::vector<int>& boxes) {
    std::int64_t p = 1;
    for (int b : boxes) p *= b;
    return p;
}

}  // namespace

bool boxBlurs8(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
               std::size_t destinationStride, int width, int height, const std::vector<int>& widths,
               const std::vector<int>& heights) {
    auto valid = [](const std::vector<int>& boxes) {
        return boxes.size() <= maxBoxes &&
               std::all_of(boxes.begin(), boxes.end(), [](int b) { return b > 0 && b % 2 == 1 && b < (1 << 16); });
    };
    if (width <= 0 || height <= 0 || !valid(widths) || !valid(heights)) return false;
    const std::vector<int> across = widths.empty() ? std::vector<int>{1} : widths;
    const std::vector<int> down = heights.empty() ? std::vector<int>{1} : heights;
    const std::int64_t p1 = product(across), p2 = product(down);
    if (p1 > sumLimit / 255 || p2 > sumLimit / 255) return false;
    // The first pass's results are kept as multiples of 1 / unit: exactly
    // (its sums themselves) where they fit 16 bits and the second pass's
    // sums of them fit 32; else the finest unit that does, up to 1/256.
    std::int64_t unit = p1;
    if (p1 * 255 > 65535 || p2 * 255 * p1 > sumLimit) {
        unit = std::min<std::int64_t>(256, sumLimit / (p2 * 255));
        if (unit < 4) return false;
    }
    // The intermediate is transposed (a row per column), rows on cache lines.
    const std::ptrdiff_t across4 = (4 * static_cast<std::ptrdiff_t>(height) + 31) / 32 * 32;
    Scratch scratch(static_cast<std::size_t>(width) * static_cast<std::size_t>(across4));
    const Scale first = unit == p1 ? Scale{} : Scale{float(double(unit) / double(p1)), 0};
    const std::int64_t divisor = p2 * unit;
    blurLines(source, static_cast<std::ptrdiff_t>(sourceStride), width, height, across, first, scratch.data(), across4);
    blurLines(static_cast<const std::uint16_t*>(scratch.data()), across4, height, width, down,
              Scale{float(1.0 / double(divisor)), static_cast<std::int32_t>(divisor)}, destination,
              static_cast<std::ptrdiff_t>(destinationStride));
    return true;
}

}  // namespace gpu
