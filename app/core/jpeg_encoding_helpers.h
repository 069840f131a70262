// JPEG encoders that keep a photo's metadata when it is re-encoded after a
// crop, a filter or a frame grab. They differ in their input (encoded data
// or a pixel buffer) and in the turn applied to the pixels first, chosen
// from the run-time values deviceOrientationMode (app/core/device_hold.h)
// and currentCameraCode (9 is the front camera), or from the properties.
//
// The properties dictionary (may be empty) goes into the file unchanged,
// except that a turned picture is tagged upright: its pixels already stand
// as they should be shown. A turned picture keeps its whole content.
// makeOrientedJPEGData is the exception: its half turn is the device's way of
// storing, not a correction, so the picture still shows as its properties'
// orientation says (the tag turns with the pixels).
// Undecodable data gives nothing, silently; a render or encode failure
// prints its diagnostic line and gives nothing.
#pragma once

#include <optional>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/orientation.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// No turn.
std::optional<foundation::Data> jpegDataFromPixelBuffer(const pix::PixelBuffer& buffer,
                                                        const foundation::PlistDict& properties);
// A frame delivered in portrait, turned upright for the hold (mirrored for
// the front camera): none in portrait, 8 and 6 in the two landscapes (the
// other way round for the front camera), 3 upside down.
std::optional<foundation::Data> orientedJPEGDataFromPixelBuffer(const pix::PixelBuffer& buffer,
                                                                const foundation::PlistDict& properties);
// No turn.
std::optional<foundation::Data> jpegDataWithMetadata(const foundation::Data& data,
                                                     const foundation::PlistDict& properties);
// A crop given as it shows, stored so that the properties' orientation
// (kept) shows it so: turned back by that orientation, whatever the camera
// and the hold.
std::optional<foundation::Data> jpegDataForCrop(const foundation::Data& data, const foundation::PlistDict& properties);
// The orientation the decoded picture carries (see
// exifOrientationForImageOrientationValue).
std::optional<foundation::Data> jpegDataKeepingImageOrientation(const foundation::Data& data,
                                                                const foundation::PlistDict& properties);
// Orientation mode 2 or 3: a half turn (3) of the stored pixels, the written
// orientation turned with them (1 <-> 3, 6 <-> 8, 2 <-> 4, 5 <-> 7; none
// counts as 1); else none.
std::optional<foundation::Data> makeOrientedJPEGData(const foundation::Data& data,
                                                     const foundation::PlistDict& properties);

// An image object's orientation value (0 up ... 7 right mirrored) as the
// EXIF orientation applied; 6 for values above 7.
imageio::Orientation exifOrientationForImageOrientationValue(long value);

}  // namespace quorin
