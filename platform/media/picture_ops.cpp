#include "platform/media/picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/ffmpeg_support.h"

namespace media {

pix::PixelBufferRef orientPicture(const pix::PixelBufferRef& src, const AffineTransform& transform,
                                  pix::PixelBufferPoolRef* pool) {
    PixelOrientation o;
    if (!src || !pixelOrientation(transform, &o) || o.isIdentity()) return src;
    const int w = src->width(), h = src->height();
    const int ow = o.swapsAxes() ? h : w, oh = o.swapsAxes() ? w : h;
    // Every pixel of the turned picture is written below: a pooled buffer
    // needs no clearing.
    auto out = pool ? pix::bufferFromPool(*pool, ow, oh, src->format()) : pix::PixelBuffer::create(ow, oh, src->format());
    if (!out) return src;
    out->attachments() = src->attachments();
    // Movie transforms work in picture coordinates (y down): a quarter turn
    // by +pi/2 turns the picture clockwise. A negated axis counts from the far edge.
    const int offX = (o.m00 < 0 || o.m01 < 0) ? ow - 1 : 0;
    const int offY = (o.m10 < 0 || o.m11 < 0) ? oh - 1 : 0;
    // In square tiles, so that a quarter turn's column writes stay in lines
    // the cache holds instead of touching a new line for every pixel.
    constexpr int tile = 64;
    for (int ty = 0; ty < h; ty += tile) {
        for (int tx = 0; tx < w; tx += tile) {
            const int yEnd = std::min(h, ty + tile), xEnd = std::min(w, tx + tile);
            for (int y = ty; y < yEnd; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(src->row(y));
                for (int x = tx; x < xEnd; ++x) {
                    const int nx = o.m00 * x + o.m01 * y + offX;
                    const int ny = o.m10 * x + o.m11 * y + offY;
                    reinterpret_cast<std::uint32_t*>(out->row(ny))[nx] = row[x];
                }
            }
        }
    }
    return out;
}

Size fittedSize(Size size, Size maximum) {
    double scale = 1;
    if (maximum.width > 0) scale = std::min(scale, maximum.width / size.width);
    if (maximum.height > 0) scale = std::min(scale, maximum.height / size.height);
    auto even = [](double v) { return std::max(2.0, 2 * std::round(v / 2)); };
    if (scale >= 1) return size;
    return {even(size.width * scale), even(size.height * scale)};
}

pix::PixelBufferRef fitPicture(const pix::PixelBufferRef& src, Size maximum) {
    if (!src) return src;
    Size fitted = fittedSize({double(src->width()), double(src->height())}, maximum);
    int w = static_cast<int>(fitted.width), h = static_cast<int>(fitted.height);
    if (w == src->width() && h == src->height()) return src;
    auto out = pix::PixelBuffer::create(w, h, src->format());
    if (!out) return src;
    out->attachments() = src->attachments();
    const std::uint8_t* s[4] = {src->baseAddress()};
    int ss[4] = {static_cast<int>(src->bytesPerRow())};
    std::uint8_t* d[4] = {out->baseAddress()};
    int ds[4] = {static_cast<int>(out->bytesPerRow())};
    ff::PictureConverter converter;
    AVPixelFormat f = ff::avPixelFormat(src->format());
    if (!converter.convert(s, ss, src->width(), src->height(), f, {}, d, ds, w, h, f, {})) return src;
    return out;
}

}  // namespace media
