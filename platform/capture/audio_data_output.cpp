/*
 * Turns each frame's time span into a buffer of microphone sound and hands it on. For a frame on
 * an active connection, deliverFrame gives the sample to the synchronizer if there is one, and
 * otherwise posts it to the delegate's queue. The delegate and its queue are shared under mutex_,
 * and the delegate is read again when the posted block runs.
 */
#include "platform/capture/audio_data_output.h"

#include <cmath>

#include "platform/capture/data_output_synchronizer.h"
#include "platform/media/audio_session.h"
#include "platform/media/microphone.h"

namespace capture {

void AudioDataOutput::setSampleBufferDelegate(SampleBufferDelegate* delegate, dispatch::Queue* queue) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
    // Clearing the delegate drops the queue too, so deliveryQueues then returns an empty list.
    queue_ = delegate ? queue : nullptr;
}

SampleBufferDelegate* AudioDataOutput::sampleBufferDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

std::optional<media::AudioSettings> AudioDataOutput::recommendedAudioSettingsForAssetWriter(media::FileType type) const {
    auto c = connection(MediaType::audio);
    if (!c || !session()) return std::nullopt;
    // This follows the split in samplesFor: an unspecified position uses the session's channel
    // count, a single capsule is mono.
    int channels = c->inputPorts().front()->sourceDevicePosition == DevicePosition::unspecified
                       ? media::AudioSession::shared().inputChannelCount()
                       : 1;
    return media::recommendedAudioSettings(type, kSampleRate, channels);
}

pix::SampleBufferRef AudioDataOutput::samplesFor(const Connection& connection, const FrameTick& tick) {
    if (connection.inputPorts().empty()) return nullptr;
    return samplesFor(connection.inputPorts().front()->sourceDevicePosition, tick.time, tick.duration);
}

pix::SampleBufferRef AudioDataOutput::samplesFor(DevicePosition capsule, pix::MediaTime start, pix::MediaTime duration) {
    // Sample n is the sound at n / rate seconds, so spans join without gaps.
    const auto first = static_cast<std::int64_t>(std::llround(start.seconds() * kSampleRate));
    // The end is rounded as a position, not the length as a length. Four spans of 1/32 s from zero
    // end at samples 1378, 2756, 4134 and 5513, so the fourth carries the extra sample and no
    // drift builds up.
    const auto end = static_cast<std::int64_t>(std::llround((start + duration).seconds() * kSampleRate));
    const int count = static_cast<int>(end - first);
    if (count <= 0) return nullptr;
    pix::AudioSamples samples;
    samples.sampleRate = kSampleRate;
    if (capsule == DevicePosition::unspecified) {
        samples.channelCount = std::max(1, media::AudioSession::shared().inputChannelCount());
        samples.interleaved = media::SimulatedMicrophone::shared().render(first, count, kSampleRate, samples.channelCount);
    } else {
        // Each capsule hears its own noise: the back one channel 0, the front one channel 1.
        auto both = media::SimulatedMicrophone::shared().render(first, count, kSampleRate, 2);
        int channel = capsule == DevicePosition::back ? 0 : 1;
        samples.channelCount = 1;
        samples.interleaved.resize(static_cast<std::size_t>(count));
        // The render holds two channels side by side, so for the front capsule sample 3 is read
        // from index 7.
        for (int i = 0; i < count; ++i) samples.interleaved[i] = both[static_cast<std::size_t>(i) * 2 + channel];
    }
    // Both stamps count samples: the buffer starts at first / 44100, which can differ slightly
    // from the frame's own time.
    return pix::SampleBuffer::audio(std::move(samples),
                                    {pix::MediaTime::make(count, static_cast<std::int32_t>(kSampleRate)),
                                     pix::MediaTime::make(first, static_cast<std::int32_t>(kSampleRate)),
                                     pix::MediaTime::invalid()});
}

void AudioDataOutput::deliverFrame(FrameContext& context) {
    auto c = activeConnection(MediaType::audio);
    if (!c) return;
    dispatch::Queue* queue;
    bool listening;
    {
        // The lock covers only this copy, so rendering and handing over run without it.
        std::lock_guard lock(mutex_);
        queue = queue_;
        listening = delegate_ && queue_;
    }
    DataOutputSynchronizer* sync = synchronizer();
    if (!sync && !listening) return;
    auto sample = samplesFor(*c, context.tick());
    if (!sample) return;
    if (sync) {
        sync->collect(this, SynchronizedSampleBufferData{sample, false, DropReason::none});
        return;
    }
    // The weak reference keeps a waiting block from prolonging the output's life, while the
    // connection and the sample are held until it has run.
    queue->async([weak = weak_from_this(), c, sample] {
        auto self = std::static_pointer_cast<AudioDataOutput>(weak.lock());
        if (!self) return;
        // Read afresh, so a delegate cleared after the post gets no call.
        if (auto* d = self->sampleBufferDelegate()) d->didOutputSampleBuffer(*self, sample, *c);
    });
}

std::vector<std::weak_ptr<dispatch::QueueCore>> AudioDataOutput::deliveryQueues() const {
    std::lock_guard lock(mutex_);
    if (!queue_) return {};
    return {queue_->core()};
}

}  // namespace capture
