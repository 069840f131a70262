/*
 * Writes synthetic input media: an H.264 movie of moving patterns and a mono sound file. Both
 * writers add one input, start writing, open the session at zero, append whenever the input is
 * ready, and then finish. An empty path tells the caller that the writer could not be made,
 * started or completed. Pictures depend only on size and index, so repeated runs encode the same
 * content.
 */
#include "bench/video/moving_movie.h"

#include <algorithm>
#include <future>
#include <thread>

#include "platform/media/asset_writer.h"

namespace benchvideo {

pix::PixelBufferRef movingFrame(int w, int h, int index) {
    auto frame = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < w; ++x) {
            // The diagonal ramp moves 8 levels a frame and repeats after 32 frames.
            int band = (x + y + 8 * index) & 255;
            // Squares of 16 pixels that slide left by 3 pixels a frame: in frame 0, x = 16 and y =
            // 0 gives 1 ^ 0, so 60 is added.
            int checker = (((x + 3 * index) >> 4) ^ (y >> 4)) & 1 ? 60 : 0;
            row[4 * x + 0] = std::uint8_t(band);
            row[4 * x + 1] = std::uint8_t((band * 3 + checker) & 255);
            row[4 * x + 2] = std::uint8_t((x * 255 / w + checker) & 255);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

namespace {

// Blocks until the writer reports back. The callback refers to the local promise, so returning
// before the wait would leave it dangling.
std::filesystem::path finish(const std::shared_ptr<media::AssetWriter>& writer, const std::filesystem::path& file) {
    std::promise<void> done;
    writer->finishWriting([&] { done.set_value(); });
    done.get_future().wait();
    return writer->status() == media::WriterStatus::completed ? file : std::filesystem::path{};
}

}  // namespace

std::filesystem::path writeMovingMovie(const std::filesystem::path& file, int frames) {
    auto made = media::AssetWriter::make(file, media::FileType::quickTimeMovie);
    if (!made) return {};
    auto writer = *made;
    auto settings = media::VideoSettings::make(media::VideoCodec::h264, 1920, 1080);
    settings.expectedFrameRate = 30;
    settings.averageBitRate = 10'000'000;
    auto input = media::AssetWriterInput::video(settings);
    writer->add(input);
    auto adaptor = media::PixelBufferAdaptor::make(input);
    if (!writer->startWriting()) return {};
    writer->startSession(pix::MediaTime::zero());
    for (int i = 0; i < frames; ++i) {
        while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
        // Frame i is shown at i/30 s, so the last of 250 starts at 8.3 s.
        adaptor->append(movingFrame(1920, 1080, i), pix::MediaTime::make(i, 30));
    }
    return finish(writer, file);
}

std::filesystem::path writeTone(const std::filesystem::path& file, double seconds) {
    auto made = media::AssetWriter::make(file, media::FileType::m4a);
    if (!made) return {};
    auto writer = *made;
    auto input = media::AssetWriterInput::audio(media::AudioSettings{});
    writer->add(input);
    if (!writer->startWriting()) return {};
    writer->startSession(pix::MediaTime::zero());
    const int rate = 44100, chunk = 4410;
    const int total = static_cast<int>(seconds * rate);
    for (int at = 0; at < total; at += chunk) {
        pix::AudioSamples samples;
        samples.sampleRate = rate;
        samples.channelCount = 1;
        // The last chunk may be short: 0.25 s is 11025 samples, written as 4410, 4410 and 2205.
        samples.interleaved.assign(std::min(total, at + chunk) - at, 0.1f);
        pix::SampleTiming timing;
        // Time is counted in samples from the start, so no rounding adds up over the chunks.
        timing.presentationTimeStamp = pix::MediaTime::make(at, rate);
        while (!input->isReadyForMoreMediaData()) std::this_thread::yield();
        input->append(pix::SampleBuffer::audio(std::move(samples), timing));
    }
    return finish(writer, file);
}

}  // namespace benchvideo
