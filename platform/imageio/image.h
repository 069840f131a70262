// Images: the picture type of the whole program, standing where the device
// platform had its bitmap images and its scaled, oriented images.
//
// An Image is a small value: shared, immutable pixel storage plus a scale
// (pixels per point) and one of the eight orientations. Copying one copies a
// pointer. Pixels are 8-bit, premultiplied, in the byte order B, G, R, A
// (the drawing library's native layout, and the camera's frame layout), with
// rows aligned to 64 bytes. Colour management is left out: every image is
// taken to be sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/orientation.h"

namespace imageio {

// Byte layouts that images are made from and copied out to.
enum class PixelLayout {
    bgraPremultiplied,  // the storage layout
    rgbaPremultiplied,
    argbPremultiplied,  // A, R, G, B
    bgraStraight,
    rgbaStraight,
    rgbOpaque,  // 3 bytes a pixel
    gray,       // 1 byte a pixel
};

int bytesPerPixel(PixelLayout layout);

// Pixel storage: allocated once, written while it is built, then shared
// read-only by every Image that holds it.
class Bitmap {
public:
    // None for a size that is not positive or too large to allocate.
    static std::shared_ptr<Bitmap> create(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return rowBytes_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + static_cast<std::size_t>(y) * rowBytes_; }
    const std::uint8_t* row(int y) const { return data_ + static_cast<std::size_t>(y) * rowBytes_; }

private:
    Bitmap(int width, int height, std::size_t rowBytes, std::uint8_t* data);
    int width_, height_;
    std::size_t rowBytes_;
    std::uint8_t* data_;
};

class Image {
public:
    // The empty image (no pixels); tests false.
    Image() = default;
    explicit Image(std::shared_ptr<const Bitmap> pixels, double scale = 1, Orientation orientation = Orientation::up);

    // Copies pixels of any layout in; none for a bad size or missing bytes.
    static std::optional<Image> fromPixels(int width, int height, PixelLayout layout, const std::uint8_t* bytes,
                                           std::size_t bytesPerRow, double scale = 1,
                                           Orientation orientation = Orientation::up);
    // An image of one colour (straight R, G, B, A in 0...1).
    static std::optional<Image> filled(int width, int height, double red, double green, double blue,
                                       double alpha = 1);

    explicit operator bool() const { return pixels_ != nullptr; }
    bool empty() const { return pixels_ == nullptr; }

    // Stored pixels, before the orientation is applied.
    int pixelWidth() const { return pixels_ ? pixels_->width() : 0; }
    int pixelHeight() const { return pixels_ ? pixels_->height() : 0; }
    double scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    // Size in points as shown: oriented, divided by the scale.
    Size size() const;

    const Bitmap* bitmap() const { return pixels_.get(); }
    const std::shared_ptr<const Bitmap>& sharedBitmap() const { return pixels_; }
    std::size_t bytesPerRow() const { return pixels_ ? pixels_->bytesPerRow() : 0; }
    const std::uint8_t* row(int y) const { return pixels_->row(y); }

    // The same pixels with another scale or orientation.
    Image withScale(double scale) const { return Image(pixels_, scale, orientation_); }
    Image withOrientation(Orientation o) const { return Image(pixels_, scale_, o); }

    // Stored pixels in another layout, rows packed (width x bytes per pixel).
    std::vector<std::uint8_t> copyPixels(PixelLayout layout) const;
    // One stored pixel as straight R, G, B, A bytes.
    struct RGBA {
        std::uint8_t r, g, b, a;
        friend bool operator==(const RGBA&, const RGBA&) = default;
    };
    RGBA pixel(int x, int y) const;
    // One stored pixel's colour, not premultiplied; clear outside the
    // picture (how tests read what was drawn).
    graphics::Color colorAt(int x, int y) const;

    // True when both hold the same pixel values (scale and orientation aside).
    bool samePixels(const Image& other) const;
    // True when every pixel is fully opaque.
    bool isOpaque() const;

private:
    std::shared_ptr<const Bitmap> pixels_;
    double scale_ = 1;
    Orientation orientation_ = Orientation::up;
};

// Converts one row between layouts (`count` pixels).
void convertRow(const std::uint8_t* source, PixelLayout from, std::uint8_t* target, PixelLayout to, int count);

}  // namespace imageio
