// Texture loader: encoded image files (PNG, JPEG, uncompressed PVR version 3)
// to RGBA8 textures. Values are stored as the file holds them: no sRGB
// decoding, no colour management.
#pragma once

#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/expected.h"
#include "platform/gpu/device.h"

namespace gpu {

class TextureLoader {
public:
    explicit TextureLoader(DeviceRef device) : device_(std::move(device)) {}
    // The image's texture, or why it could not be made.
    foundation::Expected<TextureRef, std::string> newTexture(const foundation::Data& data) const;

private:
    DeviceRef device_;
};

// Decoded RGBA8 pixels, rows packed; what the loader puts into a texture.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
foundation::Expected<DecodedImage, std::string> decodeImage(const foundation::Data& data);

}  // namespace gpu
