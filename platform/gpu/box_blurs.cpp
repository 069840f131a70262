#include "platform/gpu/box_blurs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/gpu/thread_pool.h"
#include "platform/pix/wide_vectors.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

// The loops are compiled for the baseline, AVX2-class and AVX-512-class
// processors, with everything they call inlined; the loader picks one.
#define QUORIN_BOX_LOOP QUORIN_CLONED_LOOP __attribute__((flatten))

// The vector helpers below are inlined into each processor's copy of the
// loops, so the ABI of passing a 64-byte vector never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace gpu {

namespace {

// The frame is blurred in tiles, each on one worker from its source to its
// destination: the boxes along the rows for 8 rows at a time, their results
// kept in rings of rows in the worker's cache, and the boxes down the
// columns stepping a row at a time over the tile's width. A tile reads the
// source around it as far as the boxes reach, so tiles do not depend on
// each other; only the frame's own edges repeat.
//
// Values between boxes are 16 bits: a box's sums are passed on as they are
// where the next box's sums still fit, else shifted right (rounded) until
// they do. Where nothing need be shifted along the rows, the boxes down the
// columns sum in 32 bits instead and the result is exact.

constexpr int maxBoxes = 3;
constexpr int rowsAtOnce = 8;

typedef std::uint16_t Lanes __attribute__((vector_size(64)));         // 8 rows x 4 channels
typedef std::uint64_t WidePixels __attribute__((vector_size(64)));    // 8 pixels of 4 x 16 bits
typedef std::uint32_t Pixels __attribute__((vector_size(32)));        // 8 pixels of 4 x 8 bits
typedef std::uint8_t PixelBytes __attribute__((vector_size(32)));

struct Box {
    int size = 1;
    int radius = 0;
    int shift = 0;  // of the sums passed on to the next box
};

struct Boxes {
    int count = 0;
    Box box[maxBoxes];
    int reach = 0;  // the radii together: how far the last box's results see
};

struct Plan {
    Boxes across, down;
    bool wide = false;       // the boxes down the columns sum in 32 bits
    float scale = 1.0f;      // what the last box's sums are multiplied by
    std::int32_t divisor = 0;  // when set, the rounding is put right by the remainder
};

// Sums shifted right by `shift`, rounded (halves up) without overflow.
template <class T>
inline T shiftedSums(T sum, int shift) {
    return shift == 0 ? sum : T(((sum >> (shift - 1)) + 1) >> 1);
}

std::optional<Plan> makePlan(const std::vector<int>& widths, const std::vector<int>& heights) {
    Plan plan;
    std::vector<int> sizes;
    for (auto [list, boxes] : {std::pair{&widths, &plan.across}, std::pair{&heights, &plan.down}}) {
        const std::vector<int> given = list->empty() ? std::vector<int>{1} : *list;
        if (given.size() > maxBoxes) return std::nullopt;
        for (int size : given) {
            if (size <= 0 || size % 2 == 0) return std::nullopt;
            boxes->box[boxes->count++] = {size, size / 2, 0};
            boxes->reach += size / 2;
            sizes.push_back(size);
        }
    }
    // Exact: the sums along the rows fit 16 bits unshifted, the rest 32.
    std::int64_t largest = 255, product = 1;
    bool exact = true;
    for (int b = 0; b < plan.across.count; ++b) {
        largest *= plan.across.box[b].size;
        exact = exact && largest <= UINT16_MAX;
    }
    for (int size : sizes) product *= size;
    if (exact && product <= INT32_MAX / 255) {
        plan.wide = true;
        plan.scale = static_cast<float>(1.0 / double(product));
        // Below this divisor the float quotient alone rounds right: an odd
        // divisor never gives an exact half, and the quotient's error is
        // smaller than the distance to one.
        plan.divisor = product < 8192 ? 0 : static_cast<std::int32_t>(product);
        return plan;
    }
    // 16 bits throughout: each box's sums shifted as far as the next box
    // needs, keeping at least whole levels.
    std::int64_t top = 255;
    double unit = 1.0;  // the last values' size of one level
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::int64_t sum = top * sizes[i];
        if (sum > UINT16_MAX) return std::nullopt;
        unit *= sizes[i];
        if (i + 1 == sizes.size()) break;
        int shift = 0;
        while (shiftedSums(sum, shift) * sizes[i + 1] > UINT16_MAX) ++shift;
        top = shiftedSums(sum, shift);
        if (top < 255) return std::nullopt;
        unit /= double(1 << shift);
        Box& box = i < std::size_t(plan.across.count) ? plan.across.box[i] : plan.down.box[i - std::size_t(plan.across.count)];
        box.shift = shift;
    }
    plan.scale = static_cast<float>(1.0 / unit);
    return plan;
}

// 8 vectors of 8 elements turned so that element k of vector r becomes
// element r of vector k.
template <class Vector>
inline void transpose8(Vector v[8]) {
    Vector b[8], c[8];
    for (int i = 0; i < 8; i += 2) {
        b[i] = __builtin_shufflevector(v[i], v[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        b[i + 1] = __builtin_shufflevector(v[i], v[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int i : {0, 1, 4, 5}) {
        c[i] = __builtin_shufflevector(b[i], b[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        c[i + 2] = __builtin_shufflevector(b[i], b[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i) {
        v[i] = __builtin_shufflevector(c[i], c[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        v[i + 4] = __builtin_shufflevector(c[i], c[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Where a run of boxes along a line of `length` stands: box i takes its
// first value at step start[i] and its last at step end[i] - 1, and the
// last box's result for position `first` + s comes at step s + reach.
// Boxes that reach the line's end repeat their input's last value past it
// (the frame's edge); elsewhere the run stops with the last result needed.
struct Run {
    int first = 0, count = 0, steps = 0;
    int start[maxBoxes + 1] = {}, end[maxBoxes] = {};

    Run(const Boxes& boxes, int length, int from, int to) {
        first = std::max(0, from - boxes.reach);
        const int last = std::min(length, to + boxes.reach);
        count = last - first;
        const bool drains = last == length;
        for (int b = 0; b < boxes.count; ++b) start[b + 1] = start[b] + boxes.box[b].radius;
        for (int b = 0; b < boxes.count; ++b) end[b] = drains ? start[b + 1] + count : count;
        steps = count + (drains ? boxes.reach : 0);
    }
};

// Vectors of the line the boxes along the rows run over: room before the
// columns for every box's shift back and the edge repeated, and after them
// for the edge and a last whole 8 columns.
int lineMargin(const Boxes& boxes) {
    int margin = 0, widest = 0;
    for (int b = 0; b < boxes.count; ++b) margin += boxes.box[b].radius + 1, widest = std::max(widest, boxes.box[b].radius);
    return margin + widest;
}

int lineLength(const Boxes& boxes, int columns) { return 2 * lineMargin(boxes) + columns + 2 * boxes.reach + 2 * rowsAtOnce; }

// 8 columns of up to 8 rows (`count`; the rest repeat the last) from
// column x, turned into a column each of 8 rows x 4 channels.
inline void loadColumns(const std::uint8_t* const* rows, int count, const std::uint8_t* const* next, int width, int x,
                        Lanes* column) {
    const int available = std::min(rowsAtOnce, width - x);
    Pixels pixels[rowsAtOnce];
    for (int r = 0; r < rowsAtOnce; ++r) {
        const std::uint8_t* at = rows[std::min(r, count - 1)] + 4 * x;
        // The next rows' pixels are fetched meanwhile: short runs of many
        // rows are more than the processor's own fetching follows.
        if (next) __builtin_prefetch(next[r] + 4 * x, 0, 2);
        if (available == rowsAtOnce) {
            std::memcpy(&pixels[r], at, sizeof pixels[r]);
        } else {
            pixels[r] = Pixels{};
            std::memcpy(&pixels[r], at, 4 * static_cast<std::size_t>(available));
        }
    }
    transpose8(pixels);
    for (int k = 0; k < rowsAtOnce; ++k) column[k] = __builtin_convertvector((PixelBytes)pixels[k], Lanes);
}

// The boxes along up to 8 rows (`count`; the rest repeat the last) for
// columns `from` to `to`, written to `out[r]` 4 lanes a pixel, column
// `from` first; rows there are padded to whole 8 pixels.
//
// The rows are held a column to a vector in `line` (lineLength() vectors)
// and each box runs over it in place: its result for a column goes where
// its input r + 1 columns back was, the last input its sum let go of. The
// boxes follow each other a few columns apart, so what they work on stays
// in the processor's nearest cache.
template <int N>
QUORIN_BOX_LOOP void blurAcross(const Boxes& boxes, const std::uint8_t* const* rows, int count,
                                const std::uint8_t* const* next, int width, int from, int to, std::uint16_t* const* out,
                                Lanes* line) {
    constexpr int chunk = 32;  // columns read in at a time
    const int first = std::max(0, from - boxes.reach), last = std::min(width, to + boxes.reach);
    // Box b's input for column x is at[b][x]; it holds columns lo[b] to
    // hi[b] - 1 when complete, and columns up to made[b] - 1 so far.
    Lanes* at[N + 1];
    int lo[N + 1], hi[N + 1], made[N + 1];
    at[0] = line + lineMargin(boxes) - first;
    lo[0] = first;
    hi[0] = last;
    for (int b = 0; b < N; ++b) {
        const int r = boxes.box[b].radius;
        at[b + 1] = at[b] - (r + 1);
        lo[b + 1] = lo[b] == 0 ? 0 : lo[b] + r;
        hi[b + 1] = hi[b] == width ? width : hi[b] - r;
    }
    for (int b = 0; b <= N; ++b) made[b] = lo[b];
    Lanes sum[N]{};
    bool padded[N] = {};
    int written = from;  // columns written out
    while (written < to) {
        if (made[0] < last) {
            const int end = std::min(last, made[0] + chunk);
            for (int x = made[0]; x < end; x += rowsAtOnce) loadColumns(rows, count, next, width, x, at[0] + x);
            made[0] = end;
        }
        for (int b = 0; b < N; ++b) {
            const int r = boxes.box[b].radius, shift = boxes.box[b].shift;
            Lanes* in = at[b];
            Lanes* result = at[b + 1];
            const bool complete = made[b] == hi[b];
            // The results this box can give: those whose inputs are all in
            // (at the frame's edges its input repeats outward).
            const int limit = complete && hi[b] == width ? hi[b + 1] : std::min(hi[b + 1], made[b] - r);
            int x = made[b + 1];
            if (x >= limit) continue;
            if (complete && hi[b] == width && !padded[b]) {
                for (int k = 0; k < r; ++k) in[width + k] = in[width - 1];
                padded[b] = true;
            }
            if (x == lo[b + 1]) {
                if (lo[b] == 0)
                    for (int k = 1; k <= r; ++k) in[-k] = in[0];
                sum[b] = Lanes{};
                for (int k = -r; k <= r; ++k) sum[b] += in[x + k];
                result[x] = shiftedSums(sum[b], shift);
                ++x;
            }
            Lanes s = sum[b];
            if (shift == 0) {
                for (; x < limit; ++x) {
                    s += in[x + r] - in[x - r - 1];
                    result[x] = s;
                }
            } else {
                for (; x < limit; ++x) {
                    s += in[x + r] - in[x - r - 1];
                    result[x] = ((s >> (shift - 1)) + 1) >> 1;
                }
            }
            sum[b] = s;
            made[b + 1] = limit;
        }
        // Whole 8 columns of results out, and the last ones once complete.
        while (written < to && (written + rowsAtOnce <= made[N] || made[N] == hi[N])) {
            WidePixels results[rowsAtOnce];
            for (int k = 0; k < rowsAtOnce; ++k) results[k] = (WidePixels)at[N][written + k];
            transpose8(results);
            for (int r = 0; r < count; ++r) std::memcpy(out[r] + 4 * (written - from), &results[r], sizeof results[r]);
            written += rowsAtOnce;
        }
    }
}

using AcrossFunction = void (*)(const Boxes&, const std::uint8_t* const*, int, const std::uint8_t* const*, int, int, int,
                                std::uint16_t* const*, Lanes*);

AcrossFunction acrossFor(int boxes) {
    switch (boxes) {
    case 1: return blurAcross<1>;
    case 2: return blurAcross<2>;
    default: return blurAcross<3>;
    }
}

// The steps of one box down the columns over a row of `lanes` values.
template <class In, class Sum>
QUORIN_BOX_LOOP void startSums(Sum* __restrict sum, const In* __restrict value, int size, int lanes) {
    for (int l = 0; l < lanes; ++l) sum[l] = static_cast<Sum>(static_cast<Sum>(value[l]) * static_cast<Sum>(size));
}

template <class In, class Sum>
QUORIN_BOX_LOOP void stepSums(Sum* __restrict sum, const In* __restrict value, const In* __restrict leaving, int lanes) {
    for (int l = 0; l < lanes; ++l) sum[l] = static_cast<Sum>(sum[l] + static_cast<Sum>(value[l]) - static_cast<Sum>(leaving[l]));
}

template <class Sum>
QUORIN_BOX_LOOP void passSums(const Sum* __restrict sum, Sum* __restrict next, int shift, int lanes) {
    if (shift == 0) {
        std::memcpy(next, sum, sizeof(Sum) * static_cast<std::size_t>(lanes));
        return;
    }
    for (int l = 0; l < lanes; ++l) next[l] = static_cast<Sum>(((sum[l] >> (shift - 1)) + 1) >> 1);
}

template <class In, class Sum>
QUORIN_BOX_LOOP void stepAndPassSums(Sum* __restrict sum, const In* __restrict value, const In* __restrict leaving,
                                     Sum* __restrict next, int shift, int lanes) {
    if (shift == 0) {
        for (int l = 0; l < lanes; ++l)
            next[l] = sum[l] = static_cast<Sum>(sum[l] + static_cast<Sum>(value[l]) - static_cast<Sum>(leaving[l]));
        return;
    }
    for (int l = 0; l < lanes; ++l) {
        const Sum s = static_cast<Sum>(sum[l] + static_cast<Sum>(value[l]) - static_cast<Sum>(leaving[l]));
        sum[l] = s;
        next[l] = static_cast<Sum>(((s >> (shift - 1)) + 1) >> 1);
    }
}

// The last box's sums as 8-bit values: scaled and rounded (halves up),
// put right by the remainder where a divisor is given.
template <class Sum>
inline void finishLanes(const Sum* __restrict sum, std::uint8_t* __restrict out, float scale, std::int32_t divisor,
                        int lanes) {
    if (divisor == 0) {
        for (int l = 0; l < lanes; ++l) {
            const std::int32_t q = static_cast<std::int32_t>(static_cast<float>(sum[l]) * scale + 0.5f);
            out[l] = static_cast<std::uint8_t>(std::min(q, 255));
        }
        return;
    }
    for (int l = 0; l < lanes; ++l) {
        const std::int32_t s = static_cast<std::int32_t>(sum[l]);
        std::int32_t q = static_cast<std::int32_t>(static_cast<float>(s) * scale + 0.5f);
        const std::int32_t twice = 2 * (s - q * divisor);
        q += static_cast<std::int32_t>(twice >= divisor) - static_cast<std::int32_t>(twice < -divisor);
        out[l] = static_cast<std::uint8_t>(q);
    }
}

// The destination's whole cache lines are written past the caches: the
// frame is not read again here, and a line written whole needs no read.
template <class Sum>
QUORIN_BOX_LOOP void finishSums(const Sum* __restrict sum, std::uint8_t* __restrict out, float scale, std::int32_t divisor,
                                int lanes) {
    constexpr int line = 64;
    int l = 0;
#if defined(__x86_64__)
    if (reinterpret_cast<std::uintptr_t>(out) % line == 0) {
        for (; l + line <= lanes; l += line) {
            alignas(line) std::uint8_t values[line];
            finishLanes(sum + l, values, scale, divisor, line);
            for (int k = 0; k < line / 16; ++k)
                _mm_stream_si128(reinterpret_cast<__m128i*>(out + l) + k, reinterpret_cast<const __m128i*>(values)[k]);
        }
    }
#endif
    finishLanes(sum + l, out + l, scale, divisor, lanes - l);
}

// A worker's own memory for its tiles, kept between frames: fresh pages
// cost more than the blur.
class Workspace {
public:
    static Workspace& local() {
        thread_local Workspace workspace;
        return workspace;
    }
    std::uint8_t* reserve(std::size_t bytes) {
        if (bytes > size_) {
            memory_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64)));
            if (!memory_) throw std::bad_alloc();
            size_ = bytes;
        }
        return memory_.get();
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> memory_;
    std::size_t size_ = 0;
};

struct Frame {
    const std::uint8_t* source;
    std::size_t sourceStride;
    std::uint8_t* destination;
    std::size_t destinationStride;
    int width, height;
};

struct Tile {
    int x0, x1, y0, y1;
};

std::size_t alignedBytes(std::size_t bytes) { return (bytes + 63) / 64 * 64; }

// Rows a box down the columns keeps of its input: the first box's are
// written 8 rows ahead by the boxes along the rows.
int ringRows(const Boxes& down, int b) { return down.box[b].size + (b == 0 ? rowsAtOnce : 1); }

// Bytes of a tile's rings and sums for each pixel of its width.
std::size_t bytesPerColumn(const Plan& plan) {
    const std::size_t sum = plan.wide ? 4 : 2;
    std::size_t bytes = 0;
    for (int b = 0; b < plan.down.count; ++b) bytes += 4 * (b == 0 ? 2 : sum) * std::size_t(ringRows(plan.down, b)) + 4 * sum;
    return bytes;
}

template <class Sum>
void blurTile(const Plan& plan, const Frame& frame, Tile tile) {
    const Boxes& down = plan.down;
    const int width = tile.x1 - tile.x0, lanes = 4 * width;
    const std::size_t pitch = 4 * static_cast<std::size_t>((width + 7) / 8 * 8);  // lanes of a ring row
    // Workspace: the boxes along the rows' rings, then each box down the
    // columns' ring of rows and sums.
    std::size_t total = sizeof(Lanes) * std::size_t(lineLength(plan.across, width));
    std::size_t ringAt[maxBoxes], sumAt[maxBoxes];
    for (int b = 0; b < down.count; ++b) {
        ringAt[b] = total;
        total += alignedBytes(pitch * (b == 0 ? 2 : sizeof(Sum)) * std::size_t(ringRows(down, b)));
        sumAt[b] = total;
        total += alignedBytes(pitch * sizeof(Sum));
    }
    std::uint8_t* memory = Workspace::local().reserve(total);
    auto* line = reinterpret_cast<Lanes*>(memory);
    auto* firstRing = reinterpret_cast<std::uint16_t*>(memory + ringAt[0]);
    auto ringRow = [&](int b, int index) -> Sum* {
        return reinterpret_cast<Sum*>(memory + ringAt[b]) + pitch * std::size_t(index % ringRows(down, b));
    };
    auto sums = [&](int b) { return reinterpret_cast<Sum*>(memory + sumAt[b]); };

    const AcrossFunction across = acrossFor(plan.across.count);
    const Run run(down, frame.height, tile.y0, tile.y1);
    int passedOn[maxBoxes] = {};  // rows each box down the columns has been given
    for (int step = 0; step < run.steps; ++step) {
        if (step < run.count && step % rowsAtOnce == 0) {
            const std::uint8_t* rows[2 * rowsAtOnce];
            std::uint16_t* out[rowsAtOnce];
            const int count = std::min(rowsAtOnce, run.count - step);
            for (int r = 0; r < 2 * rowsAtOnce; ++r)
                rows[r] = frame.source + frame.sourceStride * std::size_t(run.first + std::min(step + r, run.count - 1));
            for (int r = 0; r < count; ++r) out[r] = firstRing + pitch * std::size_t((step + r) % ringRows(down, 0));
            const bool more = step + rowsAtOnce < run.count;
            across(plan.across, rows, count, more ? rows + rowsAtOnce : nullptr, frame.width, tile.x0, tile.x1, out, line);
        }
        passedOn[0] = std::min(step + 1, run.count);
        bool done = false;
        for (int b = 0; b < down.count && !done; ++b) {
            if (step < run.start[b]) break;
            if (step >= run.end[b]) continue;
            const int size = down.box[b].size, j = step - run.start[b];
            const int newest = passedOn[b] - 1, leaving = j < size ? 0 : j - size;
            Sum* sum = sums(b);
            const bool passes = step >= run.start[b + 1];
            Sum* next = nullptr;
            std::uint8_t* row = nullptr;
            if (passes && b + 1 < down.count) {
                next = ringRow(b + 1, passedOn[b + 1]++);
            } else if (passes) {
                const int y = run.first + step - run.start[down.count];
                if (y >= tile.y0 && y < tile.y1) row = frame.destination + frame.destinationStride * std::size_t(y) + 4 * std::size_t(tile.x0);
            }
            auto step1 = [&](const auto* ring) {
                const auto* value = ring + pitch * std::size_t(newest % ringRows(down, b));
                const auto* gone = ring + pitch * std::size_t(leaving % ringRows(down, b));
                if (j == 0) {
                    startSums(sum, value, size, lanes);
                    if (next) passSums(sum, next, down.box[b].shift, lanes);
                } else if (next) {
                    stepAndPassSums(sum, value, gone, next, down.box[b].shift, lanes);
                } else {
                    stepSums(sum, value, gone, lanes);
                }
            };
            if (b == 0)
                step1(firstRing);
            else
                step1(reinterpret_cast<const Sum*>(memory + ringAt[b]));
            if (row) finishSums(sum, row, plan.scale, plan.divisor, lanes);
            done = !passes;
        }
    }
}

// Strips and bands of the frame for the workers: as few pixels read twice
// as can be, at least one tile a worker, a tile's rings within a core's
// cache where the frame allows.
struct Tiling {
    int strips = 1, bands = 1;
};

Tiling chooseTiling(const Plan& plan, int width, int height, int workers) {
    constexpr std::size_t cacheBudget = 640 * 1024;
    const int widest = std::max<int>(64, static_cast<int>(cacheBudget / bytesPerColumn(plan)));
    const double across = plan.across.count + 1.0, down = plan.down.count;
    const int maxStrips = std::min(64, (width + 7) / 8), maxBands = std::min(16, (height + 7) / 8);
    const int maxTasks = maxStrips * maxBands;
    Tiling best;
    double bestCost = 0;
    for (int strips = 1; strips <= maxStrips; ++strips) {
        if ((width + strips - 1) / strips > widest && strips < maxStrips) continue;
        for (int bands = 1; bands <= maxBands; ++bands) {
            if (strips * bands < std::min(workers, maxTasks)) continue;
            const double rows = height + 2.0 * plan.down.reach * (bands - 1);
            const double columns = width + 2.0 * plan.across.reach * (strips - 1);
            const double cost = rows * (std::min(columns, double(width) * strips) * across + double(width) * down);
            if (bestCost == 0 || cost < bestCost) bestCost = cost, best = {strips, bands};
        }
    }
    return best;
}

template <class Sum>
void blurFrame(const Plan& plan, const Frame& frame) {
    const int workers = static_cast<int>(ThreadPool::shared().concurrency());
    const Tiling tiling = chooseTiling(plan, frame.width, frame.height, workers);
    // Strips a whole number of 16 pixels (a cache line) wide but the last.
    const int stripWidth = ((frame.width + tiling.strips - 1) / tiling.strips + 15) / 16 * 16;
    const int strips = (frame.width + stripWidth - 1) / stripWidth;
    ThreadPool::shared().parallelFor(static_cast<std::size_t>(strips * tiling.bands), [&](std::size_t task) {
        const int strip = static_cast<int>(task) % strips, band = static_cast<int>(task) / strips;
        Tile tile{strip * stripWidth, std::min(frame.width, (strip + 1) * stripWidth), band * frame.height / tiling.bands,
                  (band + 1) * frame.height / tiling.bands};
        if (tile.y1 > tile.y0) blurTile<Sum>(plan, frame, tile);
#if defined(__x86_64__)
        _mm_sfence();  // the stores past the caches are done before the caller reads
#endif
    });
}

bool overlaps(const std::uint8_t* a, std::size_t aBytes, const std::uint8_t* b, std::size_t bBytes) {
    return a < b + bBytes && b < a + aBytes;
}

}  // namespace

bool boxBlurs8(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
               std::size_t destinationStride, int width, int height, const std::vector<int>& widths,
               const std::vector<int>& heights) {
    if (width <= 0 || height <= 0) return false;
    const auto plan = makePlan(widths, heights);
    if (!plan) return false;
    // Tiles read the source around them after others have written theirs:
    // blurring in place works from a copy.
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> copy;
    if (overlaps(source, sourceStride * std::size_t(height - 1) + rowBytes, destination,
                 destinationStride * std::size_t(height - 1) + rowBytes)) {
        copy.resize(rowBytes * std::size_t(height));
        for (int y = 0; y < height; ++y) std::memcpy(&copy[rowBytes * std::size_t(y)], source + sourceStride * std::size_t(y), rowBytes);
        source = copy.data();
        sourceStride = rowBytes;
    }
    const Frame frame{source, sourceStride, destination, destinationStride, width, height};
    if (plan->wide)
        blurFrame<std::uint32_t>(*plan, frame);
    else
        blurFrame<std::uint16_t>(*plan, frame);
    return true;
}

}  // namespace gpu
