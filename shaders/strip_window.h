// The rows of an 8-bit texture around the row being computed, for one
// strip of columns at a time. A RowWindow widens rows of the whole width: at
// 4K the 21 rows of a tall blur or the 33 of the square smoothing take 1.5
// to 2.5 MB a thread, past the core's own caches, and every tap reads them
// from the shared cache. Here a row is widened only across the strip and
// the reach either side (edge pixels repeated past the frame's edges), so a
// strip's rows stay near the core; rows above and below the texture repeat
// its first and last row. Walking down a strip widens each row once.
//
//   StripWindow window(in, 256, reachX, reachY);
//   for (int sx = x0; sx < x1; sx += 256) {
//       const int n = window.start(sx, x1);
//       for (int y = y0; y < y1; ++y) {
//           window.centreOn(y);
//           const float* up = window.row(-1).r;  // up[x] for x in -reachX ... n + reachX - 1
//           ...
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shaders/row_window.h"

namespace shaders {

class StripWindow {
public:
    // `in` is an 8-bit texture (isEightBit); strips of up to `strip` columns.
    StripWindow(const Texture2D& in, int strip, int reachX, int reachY)
        : in_(in),
          bgra_(in.format() == gpu::PixelFormat::bgra32),
          strip_(strip),
          reachX_(std::max(reachX, 0)),
          reachY_(std::max(reachY, 0)),
          stride_(static_cast<std::size_t>(strip + 2 * reachX_)),
          slotRow_(static_cast<std::size_t>(2 * reachY_ + 1)),
          ring_(threadScratch(4 * stride_ * slotRow_.size(), 0)) {}

    // Starts the strip of columns from `sx` (at most `strip` of them, up to
    // x1); the number of its columns.
    int start(int sx, int x1) {
        sx_ = sx;
        n_ = std::min(strip_, x1 - sx);
        std::fill(slotRow_.begin(), slotRow_.end(), -1);
        started_ = false;
        return n_;
    }

    // Makes rows y - reachY ... y + reachY of the strip ready, and asks for
    // the next row down ahead of its use (a strip's part of a row is too
    // short for the processor to see the rows coming).
    void centreOn(int y) {
        // One row down, only the new bottom row can be missing: the ring holds
        // as many rows as the window, and the row it replaces has just left.
        const bool down = started_ && y == centre_ + 1;
        centre_ = y, started_ = true;
        for (int dy = down ? reachY_ : -reachY_; dy <= reachY_; ++dy) {
            const int source = clampRow(y + dy);
            const auto slot = static_cast<std::size_t>(source) % slotRow_.size();
            if (slotRow_[slot] != source) widen(source, slot);
        }
        const auto [from, to] = columns();
        const std::uint8_t* next = in_.row(clampRow(y + reachY_ + 1)) + 4 * static_cast<std::size_t>(from);
        for (std::size_t i = 0; i < 4 * static_cast<std::size_t>(to - from); i += 64) __builtin_prefetch(next + i);
    }

    // The row `dy` rows from the centre (within the reach): index 0 is the
    // strip's first column.
    RowWindow::Row row(int dy) const {
        const auto slot = static_cast<std::size_t>(clampRow(centre_ + dy)) % slotRow_.size();
        const float* at = ring_ + slot * 4 * stride_ + reachX_;
        return {at, at + stride_, at + 2 * stride_, at + 3 * stride_, nullptr};
    }

private:
    int clampRow(int y) const { return std::clamp(y, 0, in_.height() - 1); }
    // The texture's columns the strip's row reads.
    std::pair<int, int> columns() const { return {std::max(sx_ - reachX_, 0), std::min(sx_ + n_ + reachX_, in_.width())}; }

    void widen(int source, std::size_t slot) {
        const int left = sx_ - reachX_, right = sx_ + n_ + reachX_;
        const auto [from, to] = columns();
        float* base = ring_ + slot * 4 * stride_;
        float* first = base + (from - left);
        const RowOut widened{first, first + stride_, first + 2 * stride_, first + 3 * stride_};
        const std::uint8_t* pixels = in_.row(source) + 4 * static_cast<std::size_t>(from);
        if (bgra_) loadRow8<true>(pixels, to - from, widened);
        else loadRow8<false>(pixels, to - from, widened);
        for (int c = 0; c < 4; ++c) {
            float* channel = base + static_cast<std::size_t>(c) * stride_;
            std::fill(channel, channel + (from - left), channel[from - left]);
            std::fill(channel + (to - left), channel + (right - left), channel[to - left - 1]);
        }
        slotRow_[slot] = source;
    }

    Texture2D in_;
    bool bgra_;
    int strip_, reachX_, reachY_;
    std::size_t stride_;
    std::vector<int> slotRow_;
    float* ring_;  // the thread's scratch: rows are widened before they are read
    int sx_ = 0, n_ = 0, centre_ = 0;
    bool started_ = false;
};

// Whether `in` and `out` are 8-bit textures of one size (either byte
// order each): what stripRows needs.
inline bool eightBitFramesOfOneSize(const Texture2D& out, const Texture2D& in) {
    return out.bound() && in.bound() && isEightBit(in) && isEightBit(out) && in.width() == out.width() &&
           in.height() == out.height();
}

// The rows of `region` of `out` (eightBitFramesOfOneSize with `in`), strip by
// strip of up to `strip` columns: row(window, n, colours) computes the
// colours of the strip's n columns of the window's centre row, which are
// stored with each pixel's alpha from the input.
template <class Row>
void stripRows(const Texture2D& in, const Texture2D& out, const gpu::GridRegion& region, int strip, int reachX, int reachY,
               const Row& row) {
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    StripWindow window(in, strip, reachX, reachY);
    const auto stride = static_cast<std::size_t>(strip);
    float* channels = threadScratch(4 * stride, 1);
    const RowOut colours{channels, channels + stride, channels + 2 * stride, channels + 3 * stride};
    const bool outBGRA = out.format() == gpu::PixelFormat::bgra32;
    for (int sx = x0; sx < x1; sx += strip) {
        const int n = window.start(sx, x1);
        const auto offset = 4 * static_cast<std::size_t>(sx);
        for (int y = y0; y < y1; ++y) {
            window.centreOn(y);
            row(window, n, colours);
            if (outBGRA) storeComputedRow8<true, false, true>(colours, n, in.row(y) + offset, out.row(y) + offset);
            else storeComputedRow8<false, false, true>(colours, n, in.row(y) + offset, out.row(y) + offset);
        }
    }
}

}  // namespace shaders
