/*
 * Codes pixel buffers and picture data as JPEG with given properties, keeping the turn of the
 * pixels and the orientation tag in step. The JPEG functions choose an orientation from the
 * device's hold, the properties or the picture itself, and end in encode, which turns and writes.
 * The hold and the camera come from the shared MainSettings::runTimeValues, read during the call,
 * so the same input can give another result later.
 */
#include "app/core/camera_codes.h"
#include "app/core/jpeg_encoding_helpers.h"

#include "app/core/device_hold.h"
#include "app/core/run_time_values.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/pixel_conversion.h"

namespace quorin {

using foundation::Data;
using foundation::PlistDict;
using imageio::Image;
using imageio::Orientation;

namespace {


bool heldUpright() {
    std::int64_t mode = MainSettings::runTimeValues.deviceOrientationMode;
    return mode == 2 || mode == 3;
}

bool frontCamera() { return isCameraCode(MainSettings::runTimeValues.currentCameraCode.get(), CameraCode::front); }

// Turns the stored pixels by `orientation` and writes them with the
// properties, tagged `turnedTag` (upright unless said) when they were turned.
std::optional<Data> encode(const Image& stored, Orientation orientation, const PlistDict& properties,
                           Orientation turnedTag = Orientation::up) {
    // The image's own tag is dropped, so the turn comes from `orientation` alone. Unturned pixels
    // are written with the properties as given, including an orientation tag in them.
    std::optional<Image> picture = stored.withOrientation(Orientation::up);
    PlistDict written = properties;
    if (orientation != Orientation::up) {
        picture = imageio::drawnUpright(stored.withOrientation(orientation));
        // Under the old tag a viewer would turn the pixels a second time.
        written = imageio::withOrientation(std::move(written), turnedTag);
    }
    if (!picture) {
        foundation::error("Failed to create CGImage");
        return std::nullopt;
    }
    auto jpeg = imageio::encodeImage(*picture, imageio::ImageFormat::jpeg, written);
    if (!jpeg) foundation::error("Finalizing CGImageDestination error!");
    return jpeg;
}

std::optional<Image> storedPixels(const Data& data) {
    auto source = imageio::ImageSource::create(data);
    return source ? source->createImage() : std::nullopt;
}

std::optional<Data> encodeData(const Data& data, Orientation orientation, const PlistDict& properties,
                               Orientation turnedTag = Orientation::up) {
    auto stored = storedPixels(data);
    if (!stored) return std::nullopt;
    return encode(*stored, orientation, properties, turnedTag);
}

// The orientation that shows pixels turned by half a turn as `o` showed them.
Orientation afterHalfTurn(Orientation o) {
    switch (o) {
        case Orientation::up: return Orientation::down;
        case Orientation::down: return Orientation::up;
        case Orientation::right: return Orientation::left;
        case Orientation::left: return Orientation::right;
        case Orientation::upMirrored: return Orientation::downMirrored;
        case Orientation::downMirrored: return Orientation::upMirrored;
        case Orientation::leftMirrored: return Orientation::rightMirrored;
        case Orientation::rightMirrored: return Orientation::leftMirrored;
    }
    return o;
}

// The orientation that undoes `o`: pixels shown by `o` and then drawn by the
// result are back as they were.
Orientation inverse(Orientation o) {
    // Quarter turns need the opposite one, since right followed by right makes a half turn. Half
    // turns and mirrorings cancel themselves.
    switch (o) {
        case Orientation::right: return Orientation::left;
        case Orientation::left: return Orientation::right;
        default: return o;  // the others undo themselves
    }
}

std::optional<Data> encodeBuffer(const pix::PixelBuffer& buffer, Orientation orientation,
                                 const PlistDict& properties) {
    auto stored = imageio::imageFromPixelBuffer(buffer);
    if (!stored) {
        foundation::error("Failed to create CGImage");
        return std::nullopt;
    }
    return encode(*stored, orientation, properties);
}

}  // namespace

Orientation exifOrientationForImageOrientationValue(long value) {
    // A value that names no orientation counts as right, a quarter turn clockwise.
    return imageio::orientationFromImageOrientationValue(value).value_or(Orientation::right);
}

std::optional<Data> jpegDataFromPixelBuffer(const pix::PixelBuffer& buffer, const PlistDict& properties) {
    return encodeBuffer(buffer, Orientation::up, properties);
}

std::optional<Data> orientedJPEGDataFromPixelBuffer(const pix::PixelBuffer& buffer, const PlistDict& properties) {
    static constexpr Orientation byQuarterTurns[] = {Orientation::up, Orientation::right, Orientation::down,
                                                     Orientation::left};
    // The count indexes byQuarterTurns, so it must be 0 to 3; 1 gives right. With 0 the tag in the
    // properties stays, otherwise it becomes up.
    const int turns = device_hold::portraitFrameQuarterTurns(MainSettings::runTimeValues.deviceOrientationMode, frontCamera());
    return encodeBuffer(buffer, byQuarterTurns[turns], properties);
}

// The picture is decoded and coded again rather than copied, with its pixels unturned.
std::optional<Data> jpegDataWithMetadata(const Data& data, const PlistDict& properties) {
    return encodeData(data, Orientation::up, properties);
}

std::optional<Data> jpegDataForCrop(const Data& data, const PlistDict& properties) {
    auto shown = storedPixels(data);
    if (!shown) return std::nullopt;
    const Orientation tag = imageio::orientationInProperties(properties).value_or(Orientation::up);
    // The pixels already look right, but the properties still carry a tag. Undoing its turn here
    // lets a viewer's turn restore them: with right, a 3024 x 4032 crop is stored as 4032 x 3024.
    auto stored = imageio::drawnUpright(shown->withOrientation(inverse(tag)));
    if (!stored) {
        foundation::error("Failed to create CGImage");
        return std::nullopt;
    }
    return encode(*stored, Orientation::up, properties);
}

// Despite the name, the picture's own orientation is drawn into the pixels and the result is
// tagged up. If that orientation is up already, the tag in `properties` stays as given.
std::optional<Data> jpegDataKeepingImageOrientation(const Data& data, const PlistDict& properties) {
    auto shown = imageio::decodeImage(data);
    if (!shown) return std::nullopt;
    Orientation o = exifOrientationForImageOrientationValue(imageio::imageOrientationValue(shown->orientation()));
    return encode(shown->withOrientation(Orientation::up), o, properties);
}

std::optional<Data> makeOrientedJPEGData(const Data& data, const PlistDict& properties) {
    if (!heldUpright()) return encodeData(data, Orientation::up, properties);
    // The new tag balances the half turn of the pixels: right becomes left, so the picture looks
    // the same although it is stored the other way round. Without a tag, up is assumed and down is
    // written.
    const Orientation shown = imageio::orientationInProperties(properties).value_or(Orientation::up);
    return encodeData(data, Orientation::down, properties, afterHalfTurn(shown));
}

}  // namespace quorin
