// Picture-in-picture mixing: the full-screen frame with one or two smaller
// camera frames scaled into windows over it.
//
// "reporterMixer": texture 0 the full-screen frame, 1 and 2 the window
// frames, 3 the output; buffers 0 and 1 place windows 1 and 2.
// "reporterMixer2": texture 0 the full-screen frame, 1 the window frame, 2
// the output; buffer 0 places the window.
//
// A window is {x, y, width, height} in output pixels (origin top left). The
// part of it that lies on the output shows its frame stretched over the whole
// window (nearest pixel between BGRA textures, bilinear otherwise); a window
// that is empty, negative, not a number or off the frame draws nothing.
// Window 2 lies over window 1.
#include <cstring>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

// The window's pixel columns or rows: those whose centres lie inside it,
// within 0 ... limit. Empty when the window has no area there.
struct Span {
    int first = 0, last = 0;  // [first, last)
    bool empty() const { return first >= last; }
};

Span spanOf(float origin, float length, int limit) {
    Span span;
    if (!(length > 0.0f) || !std::isfinite(origin) || !std::isfinite(length)) return span;
    // Clamped in floating point first: a far-off window must not overflow the conversion.
    const float lo = std::clamp(std::ceil(origin - 0.5f), 0.0f, static_cast<float>(limit));
    const float hi = std::clamp(std::ceil(origin + length - 0.5f), 0.0f, static_cast<float>(limit));
    span.first = static_cast<int>(lo);
    span.last = static_cast<int>(hi);
    return span;
}

struct Window {
    Texture2D frame;
    float x = 0, y = 0, width = 0, height = 0;
    Span columns, rows;
    // Between BGRA textures: the source column of each window column, worked
    // out once per band rather than once per pixel.
    bool wholePixels = false;
    std::vector<int> sourceColumns;

    Window(const Texture2D& source, float4 placement, const Texture2D& out)
        : frame(source), x(placement.r), y(placement.g), width(placement.b), height(placement.a) {
        if (!frame.bound() || frame.width() <= 0 || frame.height() <= 0) return;
        columns = spanOf(x, width, out.width());
        rows = spanOf(y, height, out.height());
        wholePixels = frame.format() == gpu::PixelFormat::bgra32 && out.format() == gpu::PixelFormat::bgra32;
        if (!wholePixels || columns.empty() || rows.empty()) return;
        const int lastColumn = frame.width() - 1;
        sourceColumns.reserve(static_cast<std::size_t>(columns.last - columns.first));
        for (int col = columns.first; col < columns.last; ++col)
            sourceColumns.push_back(std::clamp(static_cast<int>(sourceX(col)), 0, lastColumn));
    }

    float sourceX(int col) const {
        return (static_cast<float>(col) + 0.5f - x) * (static_cast<float>(frame.width()) / width);
    }

    // The columns of the row the window covers within x0 ... x1 (empty when none).
    Span coverage(int row, int x0, int x1) const {
        if (columns.empty() || row < rows.first || row >= rows.last) return {};
        return {std::max(columns.first, x0), std::min(columns.last, x1)};
    }

    // Only columns x0 ... x1 of the row: other bands of the grid draw the rest.
    void drawRow(const Texture2D& out, int row, int x0, int x1) const {
        const Span span = coverage(row, x0, x1);
        if (span.empty()) return;
        const float sy = (static_cast<float>(row) + 0.5f - y) * (static_cast<float>(frame.height()) / height);
        if (wholePixels) {
            // Nearest pixel, whole pixels moved as words: the window is a
            // small share of the frame, but it is drawn every frame.
            const int sourceRow = std::clamp(static_cast<int>(sy), 0, frame.height() - 1);
            const std::uint8_t* source = frame.row(sourceRow);
            std::uint8_t* target = out.row(row);
            for (int col = span.first; col < span.last; ++col) {
                const int sourceColumn = sourceColumns[static_cast<std::size_t>(col - columns.first)];
                std::memcpy(target + static_cast<std::size_t>(col) * 4, source + static_cast<std::size_t>(sourceColumn) * 4,
                            4);
            }
            return;
        }
        for (int col = span.first; col < span.last; ++col) out.store(col, row, frame.sampleAt(sourceX(col), sy));
    }
};

void copyRow(const Texture2D& from, const Texture2D& out, int row, int x0, int x1) {
    if (x0 >= x1) return;
    if (row >= from.height()) {
        for (int x = x0; x < x1; ++x) out.store(x, row, {});
        return;
    }
    const int shared = std::clamp(from.width(), x0, x1);
    if (from.format() == out.format() && from.format() == gpu::PixelFormat::bgra32) {
        if (shared > x0)
            std::memcpy(out.row(row) + static_cast<std::size_t>(x0) * 4, from.row(row) + static_cast<std::size_t>(x0) * 4,
                        static_cast<std::size_t>(shared - x0) * 4);
    } else {
        for (int x = x0; x < shared; ++x) out.store(x, row, from.load(x, row));
    }
    for (int x = shared; x < x1; ++x) out.store(x, row, {});
}

// The full-screen frame's part of the row that no window covers: the
// windows overwrite every column they cover, so those are not copied first.
void copyRowAround(const Texture2D& from, const Texture2D& out, int row, int x0, int x1, Span a, Span b) {
    if (a.empty()) std::swap(a, b);
    if (b.empty()) b = a;
    if (a.empty()) {
        copyRow(from, out, row, x0, x1);
        return;
    }
    if (b.first < a.first) std::swap(a, b);
    if (b.first <= a.last) {  // overlapping or touching: one covered stretch
        a.last = std::max(a.last, b.last);
        b = a;
    }
    copyRow(from, out, row, x0, a.first);
    copyRow(from, out, row, a.last, b.first);
    copyRow(from, out, row, std::max(a.last, b.last), x1);
}

// The full-screen frame, then each window over it.
template <int Windows>
QUORIN_KERNEL_LOOP void mixerKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D full = pass.texture(0);
    const Texture2D out = pass.texture(Windows + 1);
    const Window first(pass.texture(1), pass.value4(0), out);
    const Window second = Windows == 2 ? Window(pass.texture(2), pass.value4(1), out) : Window(Texture2D(), {}, out);
    if (!out.bound()) return;
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        copyRowAround(full, out, y, x0, x1, first.coverage(y, x0, x1), second.coverage(y, x0, x1));
        first.drawRow(out, y, x0, x1);
        second.drawRow(out, y, x0, x1);
    }
}

}  // namespace

void addPipMixerKernels(gpu::KernelRegistry& registry) {
    registry.add("reporterMixer", mixerKernel<2>, reads({0, 1, 2, 3}, {{0, arg::float4}, {1, arg::float4}}));
    registry.add("reporterMixer2", mixerKernel<1>, reads({0, 1, 2}, {{0, arg::float4}}));
}

}  // namespace shaders
