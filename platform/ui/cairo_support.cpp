/*
 * Supplies offscreen pictures and blurring for Cairo drawing. An Offscreen borrows zeroed pixel
 * memory from a per-thread pool, gives callers a context aligned with the parent's device pixels,
 * paints itself back through composite and returns the memory when destroyed. Blurring works
 * directly on image surface bytes with repeated box passes, and paintBlurred wraps it in a shrink
 * and enlarge step to keep wide blurs cheap. Wherever pixels are touched outside Cairo, the
 * surface is flushed before and marked dirty after.
 */
#include "platform/ui/cairo_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ui::drawing {

// The square root of the determinant's size, which rotation leaves alone and abs keeps valid for
// mirrored transforms. A scale of 2 by 8 gives 4.
double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

// ---- offscreen pictures

namespace {

// Pixel memory of finished offscreen pictures, kept for the next ones: a
// window drawing sixty frames a second would otherwise ask the system for
// fresh pages (and fault them in) several times a frame.
class MemoryPool {
public:
    // One pool per thread, so no lock is needed; memory goes back to the pool of the thread that
    // destroys the picture.
    static MemoryPool& local() {
        thread_local MemoryPool pool;
        return pool;
    }
    std::vector<unsigned char> take(std::size_t size) {
        // Takes the first block that is large enough, not the best fit. Since the capacity
        // suffices, assign clears the bytes without allocating, and the picture starts fully
        // transparent.
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->capacity() >= size) {
                std::vector<unsigned char> memory = std::move(*it);
                free_.erase(it);
                memory.assign(size, 0);
                return memory;
            }
        }
        return std::vector<unsigned char>(size, 0);
    }
    void give(std::vector<unsigned char> memory) {
        if (memory.capacity() == 0) return;
        free_.push_back(std::move(memory));
        if (free_.size() > 8) free_.erase(free_.begin());  // the oldest goes
    }

private:
    std::vector<std::vector<unsigned char>> free_;
};

}  // namespace

Offscreen::Offscreen(cairo_t* parent, const std::optional<Rect>& area, double margin, cairo_format_t format) {
    double x1, y1, x2, y2;
    cairo_save(parent);
    // With the identity matrix the clip extents come out in device pixels; the parent's own
    // transform is back before the area is converted below.
    cairo_identity_matrix(parent);
    cairo_clip_extents(parent, &x1, &y1, &x2, &y2);
    cairo_restore(parent);
    x1 -= margin;
    y1 -= margin;
    x2 += margin;
    y2 += margin;
    if (area) {
        // The area's bounding box in device space.
        cairo_matrix_t m;
        cairo_get_matrix(parent, &m);
        Rect device = area->applying(fromCairo(m));
        x1 = std::max(x1, device.minX() - margin);
        y1 = std::max(y1, device.minY() - margin);
        x2 = std::min(x2, device.maxX() + margin);
        y2 = std::min(y2, device.maxY() + margin);
    }
    // Rounds outwards so that partly covered pixels are kept: 10.3 to 20.2 becomes origin 10 and
    // width 11. An area that misses the clip gives a negative extent, which the max turns into an
    // empty picture.
    x0_ = int(std::floor(x1));
    y0_ = int(std::floor(y1));
    width_ = std::max(0, int(std::ceil(x2)) - x0_);
    height_ = std::max(0, int(std::ceil(y2)) - y0_);
    int stride = cairo_format_stride_for_width(format, width_);
    memory_ = MemoryPool::local().take(std::size_t(std::max(0, stride)) * std::size_t(height_));
    surface_.reset(cairo_image_surface_create_for_data(memory_.data(), format, width_, height_, stride));
    context_.reset(cairo_create(surface_.get()));
    cairo_matrix_t m;
    cairo_get_matrix(parent, &m);
    // Moves only the translation, in device pixels, so scale and rotation stay. With origin (100,
    // 40), a point that maps to (110, 50) on the parent lands on pixel (10, 10) here.
    m.x0 -= x0_;
    m.y0 -= y0_;
    cairo_set_matrix(context_.get(), &m);
}

Offscreen::~Offscreen() {
    // The surface draws into memory_ without owning it, so context and surface must go before the
    // memory is handed to the pool, where another picture may take it.
    context_.reset();
    surface_.reset();
    MemoryPool::local().give(std::move(memory_));
}

void Offscreen::composite(cairo_t* parent, double alpha, const Offscreen* mask) const {
    if (isEmpty() || alpha <= 0) return;
    cairo_surface_flush(surface_.get());
    cairo_save(parent);
    cairo_identity_matrix(parent);
    if (!mask) {
        cairo_set_source_surface(parent, surface_.get(), x0_, y0_);
        cairo_paint_with_alpha(parent, alpha);
    } else {
        cairo_surface_flush(mask->surface());
        // The group applies the mask at full strength first, so that alpha can then be applied
        // once to the masked result.
        cairo_push_group(parent);
        cairo_set_source_surface(parent, surface_.get(), x0_, y0_);
        cairo_mask_surface(parent, mask->surface(), mask->originX(), mask->originY());
        cairo_pop_group_to_source(parent);
        cairo_paint_with_alpha(parent, alpha);
    }
    cairo_restore(parent);
}

// ---- blur

namespace {

// One box pass of width 2r+1 along rows (horizontal) or columns, every one
// of the `channels` bytes of a pixel; outside the picture counts as clear.
void boxPass(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, int w, int h, int stride,
             int channels, int r, bool horizontal) {
    int lines = horizontal ? h : w, length = horizontal ? w : h;
    std::size_t step = horizontal ? std::size_t(channels) : std::size_t(stride);
    // sum / (2r + 1), rounded, in fixed point.
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 32) + std::uint64_t(r)) / std::uint64_t(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        std::size_t base = horizontal ? std::size_t(line) * stride : std::size_t(line) * channels;
        for (int ch = 0; ch < channels; ++ch) {
            const std::uint8_t* in = src.data() + base + ch;
            std::uint8_t* out = dst.data() + base + ch;
            std::uint32_t sum = 0;
            // Starts with the right half of the window around the first pixel; the left half lies
            // outside and adds nothing.
            for (int i = 0; i <= r && i < length; ++i) sum += in[std::size_t(i) * step];
            for (int i = 0; i < length; ++i) {
                out[std::size_t(i) * step] = std::uint8_t((sum * reciprocal + (std::uint64_t(1) << 31)) >> 32);
                // Slides the window by one pixel, so the cost does not grow with r. With r = 1 the
                // row 10, 20, 30 has sums 30, 60, 50 and gives 10, 20, 17; the divisor stays 3 at
                // the edges, which makes them fade.
                if (i + r + 1 < length) sum += in[std::size_t(i + r + 1) * step];
                if (i - r >= 0) sum -= in[std::size_t(i - r) * step];
            }
        }
    }
}

}  // namespace

void blurSurface(cairo_surface_t* surface, double sigma) {
    if (sigma < 0.5) return;
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || w <= 0 || h <= 0) return;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_A8) return;
    int channels = format == CAIRO_FORMAT_A8 ? 1 : 4;
    // Three boxes whose variances add up to sigma^2.
    int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1) - 1) / 2)));
    std::vector<std::uint8_t> a(data, data + std::size_t(stride) * h), b(a.size());
    // A box of width 2r+1 has variance ((2r+1)^2 - 1) / 12. For sigma 4 the radius works out at
    // 3.53 and is rounded to 4, a window of 9. Each round ends with its result back in a, which is
    // what gets copied out.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, w, h, stride, channels, r, true);
        boxPass(b, a, w, h, stride, channels, r, false);
    }
    std::memcpy(data, a.data(), a.size());
    cairo_surface_mark_dirty(surface);
}

void paintBlurred(cairo_t* cr, cairo_surface_t* source, const Rect& region, Point at, double sigma) {
    Rect r = region.integral();
    if (r.isEmpty()) return;
    // Shrink until the blur is a few pixels wide; a blurred picture has no detail to lose.
    double factor = std::clamp(std::floor(sigma / 3), 1.0, 8.0);
    // Sigma 10 gives factor 3: a region 100 wide shrinks to 34 pixels and is blurred with sigma
    // 3.33. Below sigma 6 the factor is 1 and nothing shrinks.
    int w = int(std::ceil(r.width() / factor)), h = int(std::ceil(r.height() / factor));
    SurfacePtr small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
        ContextPtr c(cairo_create(small.get()));
        cairo_scale(c.get(), 1 / factor, 1 / factor);
        cairo_set_source_surface(c.get(), source, -r.x(), -r.y());
        cairo_pattern_set_filter(cairo_get_source(c.get()), CAIRO_FILTER_GOOD);
        cairo_paint(c.get());
    }
    blurSurface(small.get(), sigma / factor);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Makes up for the rounding of the region to whole pixels: with region.x at 10.4 and r.x at
    // 10, the picture starts 0.4 pixels left of `at`.
    cairo_translate(cr, at.x + (r.x() - region.x()), at.y + (r.y() - region.y()));
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, small.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Without padding, the bilinear filter would mix in transparent pixels from beyond the small
    // picture and fade its border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, r.width() / factor, r.height() / factor);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace ui::drawing
