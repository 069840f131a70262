// The audio data output: the sound of each frame's span from the simulated
// microphone (the media layer's test signal), as 32-bit float sample
// buffers to a delegate on its queue. A connection from one of the
// microphone's capsules (back or front) hears that capsule alone, in mono;
// the microphone's main port gives the audio session's channel count.
#pragma once

#include <mutex>

#include "platform/capture/capture_output.h"
#include "platform/capture/sample_buffer_delegate.h"
#include "platform/media/file_type.h"
#include "platform/media/output_settings.h"

namespace capture {

class AudioDataOutput : public Output {
public:
    static constexpr double kSampleRate = 44100;

    std::string text() const override { return "<AudioDataOutput>"; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::audio; }

    void setSampleBufferDelegate(SampleBufferDelegate* delegate, dispatch::Queue* queue);
    SampleBufferDelegate* sampleBufferDelegate() const;
    // What a movie writer would record this sound with (none outside a session).
    std::optional<media::AudioSettings> recommendedAudioSettingsForAssetWriter(media::FileType type) const;

    // The sound of one span from a capsule (unspecified: the microphone's
    // main port), for the movie-file and photo outputs too.
    static pix::SampleBufferRef samplesFor(DevicePosition capsule, pix::MediaTime start, pix::MediaTime duration);
    static pix::SampleBufferRef samplesFor(const Connection& connection, const FrameTick& tick);

protected:
    void deliverFrame(FrameContext& context) override;
    std::vector<std::weak_ptr<dispatch::QueueCore>> deliveryQueues() const override;

private:
    mutable std::mutex mutex_;
    SampleBufferDelegate* delegate_ = nullptr;
    dispatch::Queue* queue_ = nullptr;
};

}  // namespace capture
