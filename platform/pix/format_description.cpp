/*
 * Builds descriptions of video, depth and audio streams and renders them as one line of text.
 * Descriptions of buffers go through the video maker, so the choice between video and depth is
 * made in one place. Results are handed out as shared pointers to const, so holders can share one
 * without copying it.
 */
#include "platform/pix/format_description.h"

namespace pix {

const std::string* FormatDescription::extensionText(const std::string& key) const {
    auto it = extensions.find(key);
    return it == extensions.end() ? nullptr : it->second.get<std::string>();
}

std::string FormatDescription::text() const {
    std::string out;
    switch (mediaType) {
    case MediaType::audio:
        // The cast drops any fraction of a hertz: 44100.5 prints as 44100.
        out = "<FormatDescription audio " + std::to_string(static_cast<int>(sampleRate)) + " Hz, " +
              std::to_string(channelCount) + " ch";
        break;
    default:
        out = std::string("<FormatDescription ") + (mediaType == MediaType::depth ? "depth '" : "video '") +
              formatName(pixelFormat()) + "' " + std::to_string(width) + "x" + std::to_string(height);
    }
    if (!extensions.empty()) {
        out += " {";
        bool first = true;
        for (const auto& [key, value] : extensions) {
            out += (first ? "" : ", ") + key;
            // A value that isn't text is listed by its key alone.
            if (auto* s = value.get<std::string>()) out += " = " + *s;
            first = false;
        }
        out += "}";
    }
    return out + ">";
}

FormatDescriptionRef makeVideoFormatDescription(PixelFormat format, int width, int height,
                                                foundation::PlistDict extensions) {
    auto d = std::make_shared<FormatDescription>();
    // Decided from the format, so callers can't pass a media type that contradicts it.
    d->mediaType = isDepth(format) ? MediaType::depth : MediaType::video;
    d->mediaSubType = static_cast<std::uint32_t>(format);
    d->width = width;
    d->height = height;
    d->extensions = std::move(extensions);
    return d;
}

FormatDescriptionRef makeFormatDescription(const PixelBuffer& buffer) {
    return makeVideoFormatDescription(buffer.format(), buffer.width(), buffer.height(), buffer.attachments());
}

FormatDescriptionRef makeAudioFormatDescription(double sampleRate, int channelCount) {
    auto d = std::make_shared<FormatDescription>();
    d->mediaType = MediaType::audio;
    // Width and height stay 0 and the extensions empty for audio.
    d->mediaSubType = fourCC('l', 'p', 'c', 'm');
    d->sampleRate = sampleRate;
    d->channelCount = channelCount;
    return d;
}

}  // namespace pix
