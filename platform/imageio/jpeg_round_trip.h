// What a JPEG of a picture decodes to, for code that needs the JPEG's look
// but not the file.
#pragma once

#include <optional>

#include "platform/imageio/image.h"

namespace imageio {

// The picture a JPEG of `image` at `quality` (0...1) decodes to, without
// keeping the file: the same pixels (and the image's orientation, scale 1)
// as decoding jpegData(image, quality), made in `bands` horizontal bands on
// as many threads (0: one per core, at most 8). None when coding fails.
std::optional<Image> jpegRoundTrip(const Image& image, double quality, int bands = 0);

}  // namespace imageio
