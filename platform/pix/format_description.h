// Format descriptions: what a stream of buffers holds (media type, subtype,
// dimensions or audio layout, and extensions such as colour tags).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/plist.h"
#include "platform/pix/pixel_buffer.h"

namespace pix {

enum class MediaType { video, audio, depth, metadata };

struct FormatDescription {
    MediaType mediaType = MediaType::video;
    std::uint32_t mediaSubType = 0;  // a PixelFormat's code for video, a codec code for audio
    int width = 0;
    int height = 0;
    double sampleRate = 0;  // audio
    int channelCount = 0;   // audio
    foundation::PlistDict extensions;

    PixelFormat pixelFormat() const { return static_cast<PixelFormat>(mediaSubType); }
    const std::string* extensionText(const std::string& key) const;
    // A readable one-line rendering, for diagnostics.
    std::string text() const;
};

using FormatDescriptionRef = std::shared_ptr<const FormatDescription>;

FormatDescriptionRef makeVideoFormatDescription(PixelFormat format, int width, int height,
                                                foundation::PlistDict extensions = {});
// The description of a buffer: its format, size, and its attachments as extensions.
FormatDescriptionRef makeFormatDescription(const PixelBuffer& buffer);
FormatDescriptionRef makeAudioFormatDescription(double sampleRate, int channelCount);

}  // namespace pix
