// Sample buffers: one video frame (a pixel buffer) or a run of audio samples,
// with timing, a format description and attachments (such as "{Exif}").
#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/plist.h"
#include "platform/pix/format_description.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_buffer.h"

namespace pix {

struct SampleTiming {
    MediaTime duration = MediaTime::invalid();
    MediaTime presentationTimeStamp = MediaTime::invalid();
    MediaTime decodeTimeStamp = MediaTime::invalid();
};

// Interleaved 32-bit float samples.
struct AudioSamples {
    double sampleRate = 44100;
    int channelCount = 1;
    std::vector<float> interleaved;
    int frameCount() const { return channelCount > 0 ? static_cast<int>(interleaved.size()) / channelCount : 0; }
};

class SampleBuffer {
public:
    static std::shared_ptr<SampleBuffer> video(PixelBufferRef image, SampleTiming timing);
    static std::shared_ptr<SampleBuffer> audio(AudioSamples samples, SampleTiming timing);
    // `image` described by `format`, which must describe it: a video format
    // of the buffer's pixel format and size. Otherwise none, with the status
    // kInvalidFormatDescription.
    static constexpr int kInvalidFormatDescription = -12743;
    struct ImageResult {
        std::shared_ptr<SampleBuffer> sample;
        int status = 0;
    };
    static ImageResult forImageBuffer(PixelBufferRef image, FormatDescriptionRef format, SampleTiming timing);

    const PixelBufferRef& imageBuffer() const { return image_; }
    const AudioSamples* audioSamples() const { return audio_ ? &*audio_ : nullptr; }
    const FormatDescriptionRef& formatDescription() const { return format_; }
    const SampleTiming& timing() const { return timing_; }
    MediaTime presentationTimeStamp() const { return timing_.presentationTimeStamp; }
    MediaTime duration() const { return timing_.duration; }

    foundation::PlistDict& attachments() { return attachments_; }
    const foundation::PlistDict& attachments() const { return attachments_; }

    // A copy that shares the image or samples, with new timing.
    std::shared_ptr<SampleBuffer> retimed(const SampleTiming& timing) const;

private:
    PixelBufferRef image_;
    std::shared_ptr<const AudioSamples> audio_;
    FormatDescriptionRef format_;
    SampleTiming timing_;
    foundation::PlistDict attachments_;
};

using SampleBufferRef = std::shared_ptr<SampleBuffer>;

}  // namespace pix
