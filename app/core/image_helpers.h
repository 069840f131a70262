// Image conversion and redraw helpers shared by every image path: textures
// and pixel buffers to images, upright and rotated redraws, the fixed sizes
// the system writes (48 MP, 12 MP, panorama frames, movie frames) and PNG
// data. Each runs on the caller's thread and answers nothing on failure.
#pragma once

#include <optional>

#include "platform/foundation/data.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"
#include "platform/gpu/texture.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// The texture's pixels as an image (scale 1, up). Channels are read by the
// texture's format, so a BGRA texture keeps its red and blue; none for a
// texture that is not 8-bit RGBA or BGRA.
std::optional<imageio::Image> makeCGImage(const gpu::Texture& texture);
std::optional<imageio::Image> makeUIImage(const gpu::Texture& texture);
// The JPEG of makeUIImage(texture) at `quality` (0 to 1), coded straight
// from the texture's rows.
std::optional<foundation::Data> jpegDataOfTexture(const gpu::Texture& texture, double quality);
// A texture (RGBA8 or BGRA8) of the image's stored pixels, for filters.
gpu::TextureRef makeTexture(const imageio::Image& image, gpu::PixelFormat format = gpu::PixelFormat::rgba32);

// The image's stored pixels redrawn so that EXIF orientation 1...8 becomes
// up; none for another value.
std::optional<imageio::Image> redrawnUpright(const imageio::Image& image, int orientation);

// A frame in the sensor's landscape layout, turned to portrait (orientation 6).
std::optional<imageio::Image> imageWithPixelBuffer(const pix::PixelBuffer& buffer);

// The image turned by `angle` radians (clockwise on screen) about its
// centre, in a canvas the floored size of its turned bounds, at its scale.
std::optional<imageio::Image> rotatedImage(const imageio::Image& image, float angle);

// The frame size of a movie made from the image (points of the main screen).
imageio::Size videoFrameSize(const imageio::Image& image);

std::optional<imageio::Image> redrawnForVideoFrame(const imageio::Image& image);
// Stretched to 6048 x 8064 (taller than wide) or 8064 x 6048 pixels.
std::optional<imageio::Image> redrawnTo48MP(const imageio::Image& image);
// Stretched to 3024 x 4032 or 4032 x 3024 pixels.
std::optional<imageio::Image> redrawnTo12MP(const imageio::Image& image);
// A picture exactly 8064 points wide becomes 7076 x 5307; others keep their size.
std::optional<imageio::Image> redrawnForPanorama(const imageio::Image& image);

// PNG of the stored pixels.
std::optional<foundation::Data> pngData(const imageio::Image& image);

}  // namespace quorin
