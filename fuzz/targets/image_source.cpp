// Image files handed to the image layer (JPEG, PNG, HEIF with auxiliary
// images, TIFF, DNG): header, metadata, pixels, thumbnail, auxiliary maps.
#include "fuzz/fuzz_target.h"
#include "platform/imageio/image_source.h"

QUORIN_FUZZ_TARGET(image_source) {
    quorin::fuzz::scratchFolder();
    foundation::Data bytes(data, data + size);
    (void)imageio::decodeRGBAPixels(bytes);
    auto source = imageio::ImageSource::create(std::move(bytes));
    if (!source) return;
    auto header = source->pixelSize();
    (void)source->orientation();
    (void)source->properties();
    auto image = source->createImage();
    if (image && header && (image->pixelWidth() != static_cast<int>(header->width) ||
                            image->pixelHeight() != static_cast<int>(header->height)))
        quorin::fuzz::fail("the decoded picture differs in size from the header");
    (void)source->createThumbnail(64, true);
    for (auto type : source->auxiliaryTypes()) (void)source->auxiliaryImage(type);
}
