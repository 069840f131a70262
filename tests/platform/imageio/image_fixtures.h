// Pictures, maps and metadata the image tests encode and read back.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image.h"
#include "platform/imageio/metadata.h"

namespace imageiotest {

using foundation::PlistDict;
using imageio::Image;
using imageio::Orientation;

// A smooth picture (lossy codecs keep it well): red across, green down.
inline Image gradient(int w, int h, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(255 * x / (w - 1));
            p[1] = static_cast<std::uint8_t>(255 * y / (h - 1));
            p[2] = 90;
            p[3] = alpha;
        }
    return *Image::fromPixels(w, h, imageio::PixelLayout::rgbaStraight, px.data(), static_cast<std::size_t>(w) * 4);
}

inline int largestDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth() * 4; ++x) worst = std::max(worst, std::abs(a.row(y)[x] - b.row(y)[x]));
    return worst;
}

// The metadata of a capture, a location included.
inline PlistDict captureMetadata(Orientation orientation) {
    PlistDict exif{{"ExposureTime", 1.0 / 250},
                   {"ISOSpeedRatings", foundation::PlistArray{std::int64_t{400}}},
                   {"FNumber", 1.8},
                   {"LensModel", std::string("Back Camera 6.86mm f/1.78")}};
    PlistDict tiff{{"Make", std::string("Quorin")}, {"Model", std::string("Simulated")}};
    return {{"{Exif}", exif},
            {"{TIFF}", tiff},
            {"{GPS}", imageio::makeGPSDictionary(-33.8568, 151.2153, 12.5, 1.7e9)},
            {"Orientation", std::int64_t{imageio::exifValue(orientation)}}};
}

// The value under `key` of the sub-dictionary `dict`; none when absent.
inline const foundation::PlistValue* at(const PlistDict& d, const char* dict, const char* key) {
    auto it = d.find(dict);
    return it == d.end() ? nullptr : it->second.find(key);
}

// Disparity from 0.25 at the left to 1.75 at the right.
inline pix::PixelBufferRef disparityMap(int w, int h) {
    auto map = pix::PixelBuffer::create(w, h, pix::PixelFormat::disparityFloat16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint16_t v = imageio::floatToHalf(0.25f + 1.5f * x / (w - 1));
            std::memcpy(map->row(y) + x * 2, &v, 2);
        }
    return map;
}

// A matte whose every sample differs from its neighbours.
inline pix::PixelBufferRef matte(int w, int h, int seed) {
    auto m = pix::PixelBuffer::create(w, h, pix::PixelFormat::oneComponent8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m->row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed) & 255);
    return m;
}

}  // namespace imageiotest
