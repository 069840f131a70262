/*
 * Turns encoded image bytes into a texture by decoding, allocating and copying. Decoding comes
 * first, so a bad image reports its own error even when there is no device.
 */
#include "platform/gpu/texture_loader.h"

namespace gpu {

foundation::Expected<TextureRef, std::string> TextureLoader::newTexture(const foundation::Data& data) const {
    auto image = decodeImage(data);
    if (!image) return foundation::unexpected(image.error());
    if (!device_) return foundation::unexpected(std::string("no device"));
    auto texture = device_->newTexture(TextureDescriptor::texture2D(PixelFormat::rgba32, image->width, image->height));
    if (!texture) return foundation::unexpected(std::string("could not make a texture for the image"));
    // Rows are packed: 100 pixels across make a 400-byte stride.
    texture->replaceRegion({0, 0, image->width, image->height}, image->rgba.data(),
                           static_cast<std::size_t>(image->width) * 4);
    return texture;
}

}  // namespace gpu
