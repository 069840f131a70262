/*
 * Builds samples that pair an image or audio with its timing and a format description. The
 * description is derived from the content in video and audio, and checked against the image in
 * forImageBuffer.
 */
#include "platform/pix/sample_buffer.h"

namespace pix {

std::shared_ptr<SampleBuffer> SampleBuffer::video(PixelBufferRef image, SampleTiming timing) {
    if (!image) return nullptr;
    auto s = std::make_shared<SampleBuffer>();
    // Must come before the move below, which empties image.
    s->format_ = makeFormatDescription(*image);
    s->image_ = std::move(image);
    s->timing_ = timing;
    return s;
}

SampleBuffer::ImageResult SampleBuffer::forImageBuffer(PixelBufferRef image, FormatDescriptionRef format,
                                                      SampleTiming timing) {
    // A description of another size or format would make whoever reads the
    // sample misread its pixels.
    if (!image || !format || format->mediaType != MediaType::video || format->pixelFormat() != image->format() ||
        format->width != image->width() || format->height != image->height())
        return {nullptr, kInvalidFormatDescription};
    auto s = std::make_shared<SampleBuffer>();
    s->format_ = std::move(format);
    s->image_ = std::move(image);
    s->timing_ = timing;
    return {s, 0};
}

std::shared_ptr<SampleBuffer> SampleBuffer::audio(AudioSamples samples, SampleTiming timing) {
    auto s = std::make_shared<SampleBuffer>();
    s->format_ = makeAudioFormatDescription(samples.sampleRate, samples.channelCount);
    // Fills in only a missing duration: 22050 frames at 44100 Hz become 22050/44100, half a
    // second. The frames are counted before samples is moved from.
    if (!timing.duration.isValid() && samples.sampleRate > 0)
        timing.duration = MediaTime::make(samples.frameCount(), static_cast<std::int32_t>(samples.sampleRate));
    s->audio_ = std::make_shared<const AudioSamples>(std::move(samples));
    s->timing_ = timing;
    return s;
}

std::shared_ptr<SampleBuffer> SampleBuffer::retimed(const SampleTiming& timing) const {
    // The new timing is taken whole; an invalid duration stays invalid here, even for audio.
    auto s = std::make_shared<SampleBuffer>(*this);
    s->timing_ = timing;
    return s;
}

}  // namespace pix
