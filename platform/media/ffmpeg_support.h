// Implementation detail of the media layer: FFmpeg handles with owners, time
// and pixel-format conversions, and the picture and sound converters that
// sit between pixel buffers or float samples and codec frames. Included by
// media .cpp files only.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/error.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace media::ff {

struct InputDeleter {
    // Closes the input, and the reading of its file when openInput made it.
    void operator()(AVFormatContext* c) const;
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// Opens the file at `path` for reading, as avformat_open_input does: a
// movie in fragments that stops part-way through one (readableLength) is
// read up to its last whole fragment. An AVERROR code on failure.
int openInput(const std::filesystem::path& path, Input& opened);

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

// FFmpeg's own log goes quiet (failures come back as Error values) the first time any media object is made.
void quietLogs();
std::string errorText(int code);
Error avError(ErrorCode code, const std::string& what, int averror);

inline AVRational rationalForTimescale(std::int32_t timescale) { return AVRational{1, timescale}; }
pix::MediaTime toMediaTime(std::int64_t ticks, AVRational timeBase);
// Nearest tick; rounds halves away from zero.
std::int64_t toTicks(const pix::MediaTime& time, AVRational timeBase);
// A timescale for a time base: its denominator when the numerator is 1, else
// the nearest whole number of ticks per second.
std::int32_t timescaleOf(AVRational timeBase);

// Pixel formats of pixel buffers as FFmpeg knows them (none for depth).
AVPixelFormat avPixelFormat(pix::PixelFormat format);
bool isFullRange(pix::PixelFormat format);

// Colour handling of one picture conversion.
struct ColorInfo {
    bool fullRange = false;
    AVColorSpace matrix = AVCOL_SPC_BT709;
};

// Converts and scales pictures, keeping its swscale context between calls of
// the same shape.
class PictureConverter {
public:
    PictureConverter() = default;
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    bool convert(const std::uint8_t* const src[4], const int srcStride[4], int sw, int sh, AVPixelFormat sf,
                 ColorInfo sc, std::uint8_t* const dst[4], const int dstStride[4], int dw, int dh, AVPixelFormat df,
                 ColorInfo dc);
    // A pixel buffer into a codec frame (allocated by the caller, any size and format).
    bool bufferToFrame(const pix::PixelBuffer& src, AVFrame* dst, AVColorSpace matrix);
    // A decoded frame into a pixel buffer of `format`, scaled to w x h. The
    // buffers come from a pool of that size: one a picture given up returns
    // to takes the next one, spared a fresh allocation and its clearing.
    pix::PixelBufferRef frameToBuffer(const AVFrame* src, pix::PixelFormat format, int w, int h);

private:
    std::unique_ptr<SwsContext, SwsDeleter> ctx_;
    pix::PixelBufferPoolRef pool_;
};

// The colour matrix a frame was made with: its tag, else by size.
AVColorSpace matrixOf(const AVFrame* frame);

// Converts sound into interleaved float at a chosen rate and channel count.
class SoundConverter {
public:
    SoundConverter(int outRate, int outChannels) : outRate_(outRate), outChannels_(outChannels) {}
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;
    ~SoundConverter();

    // Appends the converted samples to `out`. False on a conversion error.
    bool convert(const AVFrame* frame, std::vector<float>& out);
    bool convert(const float* interleaved, int frames, int rate, int channels, std::vector<float>& out);
    // Whatever the resampler still holds.
    void flush(std::vector<float>& out);
    int outRate() const { return outRate_; }
    int outChannels() const { return outChannels_; }

private:
    bool setUp(int rate, AVSampleFormat format, const AVChannelLayout& layout);
    bool run(const std::uint8_t** in, int frames, std::vector<float>& out);
    std::unique_ptr<SwrContext, SwrDeleter> ctx_;
    int outRate_, outChannels_;
    int inRate_ = 0;
    int inFormat_ = -1;
    AVChannelLayout inLayout_{};
};

// Packs interleaved float samples into an encoder's frame (planar or
// interleaved float, 16- or 32-bit integers). `dst` has room for `frames`.
bool packSamples(const float* interleaved, int frames, int channels, AVFrame* dst);

}  // namespace media::ff
