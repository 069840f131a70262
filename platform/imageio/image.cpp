/*
 * Builds, reads and converts 8-bit images. Pixel data coming in passes through convertRow into a
 * freshly created Bitmap kept as premultiplied B, G, R, A, and an Image then holds that bitmap as
 * shared, read-only storage. Copying out runs the same conversion the other way, from the stored
 * layout to the one asked for. Scale and orientation travel with the Image and affect only its
 * reported size, never the bytes. Factories report failure with an empty result, so callers must
 * test it before use.
 */
#include "platform/imageio/image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imageio/channel_swap.h"
#include "platform/pix/recycled_memory.h"

namespace imageio {

// The default covers the four-channel layouts. Row lengths and pointer steps are computed from
// this, so a layout of another size needs its own case.
int bytesPerPixel(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::rgbOpaque: return 3;
    case PixelLayout::gray: return 1;
    default: return 4;
    }
}

Bitmap::Bitmap(int width, int height, std::size_t rowBytes, std::uint8_t* data)
    : width_(width), height_(height), rowBytes_(rowBytes), data_(data) {}

// The byte count must equal the one create() allocated with, which is why the padded row length is
// kept rather than worked out again from the width.
Bitmap::~Bitmap() { pix::releaseRecycledMemory(data_, rowBytes_ * static_cast<std::size_t>(height_)); }

namespace {
// Both sides fit the drawing library's coordinate range.
constexpr int kMaxSide = 1 << 15;
// Rounds four bytes a pixel up to a multiple of 64: 16 pixels give 64 bytes, 17 pixels need 68 and
// get 128.
std::size_t rowBytesFor(int width) { return (static_cast<std::size_t>(width) * 4 + 63) / 64 * 64; }
}  // namespace

std::shared_ptr<Bitmap> Bitmap::create(int width, int height) {
    // Checked before any cast to size_t, where a negative side would turn into a huge one.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    std::uint8_t* data = pix::allocateClearedMemory(rowBytesFor(width) * static_cast<std::size_t>(height));
    if (!data) return nullptr;
    // The constructor is private, so make_shared could not reach it.
    return std::shared_ptr<Bitmap>(new Bitmap(width, height, rowBytesFor(width), data));
}

// A zero, negative or NaN scale becomes 1, which keeps the divisions in size() valid; withScale()
// comes through here too.
Image::Image(std::shared_ptr<const Bitmap> pixels, double scale, Orientation orientation)
    : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1), orientation_(orientation) {}

std::optional<Image> Image::fromPixels(int width, int height, PixelLayout layout, const std::uint8_t* bytes,
                                       std::size_t bytesPerRow, double scale, Orientation orientation) {
    // Source rows may carry padding but may not be shorter than their pixels: 10 rgbOpaque pixels
    // need at least 30 bytes. The caller must make sure that `bytes` really covers `height` such
    // rows.
    if (!bytes || bytesPerRow < static_cast<std::size_t>(width) * bytesPerPixel(layout)) return std::nullopt;
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return std::nullopt;
    for (int y = 0; y < height; ++y)
        convertRow(bytes + static_cast<std::size_t>(y) * bytesPerRow, layout, bitmap->row(y),
                   PixelLayout::bgraPremultiplied, width);
    return Image(std::move(bitmap), scale, orientation);
}

std::optional<Image> Image::filled(int width, int height, double red, double green, double blue, double alpha) {
    auto bitmap = Bitmap::create(width, height);
    if (!bitmap) return std::nullopt;
    // Clamps, then rounds to nearest: 0.5 becomes 128 and 1.7 becomes 255.
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
    std::uint8_t straight[4] = {byte(red), byte(green), byte(blue), byte(alpha)};
    std::uint8_t stored[4] = {0, 0, 0, 0};
    // Converts the colour once and repeats the result. Full red at alpha 0.5 is 255, 0, 0, 128
    // straight and is stored as 0, 0, 128, 128.
    convertRow(straight, PixelLayout::rgbaStraight, stored, PixelLayout::bgraPremultiplied, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::memcpy(bitmap->row(y) + x * 4, stored, 4);
    return Image(std::move(bitmap));
}

Size Image::size() const {
    // With a scale of 2, 400 x 300 stored pixels measure 200 x 150 points, or 150 x 200 when the
    // orientation swaps the sides.
    double w = pixelWidth() / scale_, h = pixelHeight() / scale_;
    return swapsWidthAndHeight(orientation_) ? Size{h, w} : Size{w, h};
}

std::vector<std::uint8_t> Image::copyPixels(PixelLayout layout) const {
    if (!pixels_) return {};
    // Output rows drop the storage padding: 17 rgbOpaque pixels take 51 bytes, though the stored
    // row spans 128.
    std::size_t packed = static_cast<std::size_t>(pixelWidth()) * bytesPerPixel(layout);
    std::vector<std::uint8_t> out(packed * pixelHeight());
    for (int y = 0; y < pixelHeight(); ++y)
        convertRow(row(y), PixelLayout::bgraPremultiplied, out.data() + y * packed, layout, pixelWidth());
    return out;
}

// Unlike colorAt(), this does no bounds check: the image must not be empty and x, y must lie
// inside it.
Image::RGBA Image::pixel(int x, int y) const {
    std::uint8_t out[4] = {0, 0, 0, 0};
    convertRow(row(y) + x * 4, PixelLayout::bgraPremultiplied, out, PixelLayout::rgbaStraight, 1);
    return {out[0], out[1], out[2], out[3]};
}

graphics::Color Image::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return graphics::Color::clear();
    // Divides the stored bytes as doubles, avoiding the rounding to bytes that pixel() goes
    // through. A stored red of 100 under alpha 128 reads as 100 / 128, about 0.78.
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
    double a = p[3] / 255.0;
    if (a <= 0) return graphics::Color::clear();
    return {std::min(1.0, p[2] / 255.0 / a), std::min(1.0, p[1] / 255.0 / a), std::min(1.0, p[0] / 255.0 / a), a};
}

bool Image::samePixels(const Image& other) const {
    if (pixelWidth() != other.pixelWidth() || pixelHeight() != other.pixelHeight()) return false;
    // Compares row by row and only the visible pixels, so padding bytes cannot make equal pictures
    // differ. Two empty images compare equal.
    for (int y = 0; y < pixelHeight(); ++y)
        if (std::memcmp(row(y), other.row(y), static_cast<std::size_t>(pixelWidth()) * 4) != 0) return false;
    return true;
}

bool Image::isOpaque() const {
    // An empty image has no pixel to fail the test and so counts as opaque.
    for (int y = 0; y < pixelHeight(); ++y)
        for (int x = 0; x < pixelWidth(); ++x)
            if (row(y)[x * 4 + 3] != 255) return false;
    return true;
}

namespace {

// Adding 127 rounds to nearest: 200 under alpha 128 gives 25727 / 255, which is 100.
inline std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }
inline std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    // The cap matters when a colour byte exceeds its alpha, which would otherwise overflow the
    // byte. Rounding loses a little: 100 under alpha 128 comes back as 199, not the 200 it was
    // made from.
    return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

// One pixel as premultiplied R, G, B, A.
inline void load(const std::uint8_t* p, PixelLayout from, std::uint8_t out[4]) {
    switch (from) {
    case PixelLayout::bgraPremultiplied: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3]; return;
    case PixelLayout::rgbaPremultiplied: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3]; return;
    case PixelLayout::argbPremultiplied: out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0]; return;
    case PixelLayout::bgraStraight:
        out[3] = p[3], out[0] = premultiply(p[2], p[3]), out[1] = premultiply(p[1], p[3]),
        out[2] = premultiply(p[0], p[3]);
        return;
    case PixelLayout::rgbaStraight:
        out[3] = p[3], out[0] = premultiply(p[0], p[3]), out[1] = premultiply(p[1], p[3]),
        out[2] = premultiply(p[2], p[3]);
        return;
    case PixelLayout::rgbOpaque: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; return;
    case PixelLayout::gray: out[0] = out[1] = out[2] = p[0], out[3] = 255; return;
    }
}

// Takes the R, G, B, A order that load() produces and writes exactly bytesPerPixel(to) bytes.
inline void store(const std::uint8_t in[4], PixelLayout to, std::uint8_t* p) {
    switch (to) {
    case PixelLayout::bgraPremultiplied: p[0] = in[2], p[1] = in[1], p[2] = in[0], p[3] = in[3]; return;
    case PixelLayout::rgbaPremultiplied: p[0] = in[0], p[1] = in[1], p[2] = in[2], p[3] = in[3]; return;
    case PixelLayout::argbPremultiplied: p[0] = in[3], p[1] = in[0], p[2] = in[1], p[3] = in[2]; return;
    case PixelLayout::bgraStraight:
        p[0] = unpremultiply(in[2], in[3]), p[1] = unpremultiply(in[1], in[3]), p[2] = unpremultiply(in[0], in[3]),
        p[3] = in[3];
        return;
    case PixelLayout::rgbaStraight:
        p[0] = unpremultiply(in[0], in[3]), p[1] = unpremultiply(in[1], in[3]), p[2] = unpremultiply(in[2], in[3]),
        p[3] = in[3];
        return;
    // Alpha is dropped without dividing it out, so translucent pixels come out as if laid over
    // black.
    case PixelLayout::rgbOpaque: p[0] = in[0], p[1] = in[1], p[2] = in[2]; return;
    case PixelLayout::gray:
        // Rec. 709 luma of the premultiplied values (black behind transparency).
        p[0] = static_cast<std::uint8_t>((in[0] * 2126 + in[1] * 7152 + in[2] * 722 + 5000) / 10000);
        return;
    }
}

}  // namespace

void convertRow(const std::uint8_t* source, PixelLayout from, std::uint8_t* target, PixelLayout to, int count) {
    // A plain copy is also exact: sending straight pixels through load() and store() would round
    // their colours and lose those under zero alpha.
    if (from == to) {
        std::memcpy(target, source, static_cast<std::size_t>(count) * bytesPerPixel(from));
        return;
    }
    // Both layouts are premultiplied and differ only in where red and blue sit, so one swap serves
    // both directions.
    if ((from == PixelLayout::rgbaPremultiplied && to == PixelLayout::bgraPremultiplied) ||
        (from == PixelLayout::bgraPremultiplied && to == PixelLayout::rgbaPremultiplied)) {
        swapRedAndBlue(source, target, count);
        return;
    }
    // Any other pair goes through one premultiplied pixel, so a new layout needs a case in load()
    // and store() rather than one for every pairing.
    int inStep = bytesPerPixel(from), outStep = bytesPerPixel(to);
    std::uint8_t px[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i, source += inStep, target += outStep) {
        load(source, from, px);
        store(px, to, target);
    }
}

}  // namespace imageio
