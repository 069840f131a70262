/*
 * Decodes single pictures from a movie's video stream and returns them as BGRA buffers scaled to
 * fit a given size. The constructor opens demuxer and decoder once and records a failure as text,
 * after which each request returns null. A request moves the demuxer, clears the decoder and pulls
 * packets until a picture is late enough. Position, packet, frame and scaler are shared between
 * requests, so calls on one object must not overlap.
 */
#include "bench/video/ffmpeg_thumbnails.h"

#include <algorithm>
#include <cmath>

#include "platform/media/picture_ops.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Owns the FFmpeg objects. The free functions accept null, so a constructor that returned halfway
// still cleans up correctly.
struct FfmpegThumbnails::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    ~Decoder() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // The next decoded picture into `frame`; false at the end or on an error.
    bool decodeNext() {
        for (;;) {
            // Asks for a picture before feeding more, because one packet may yield none or
            // several. EAGAIN means the decoder needs input.
            int rc = avcodec_receive_frame(codec, frame);
            if (rc == 0) return true;
            if (rc != AVERROR(EAGAIN)) return false;
            rc = av_read_frame(format, packet);
            if (rc < 0) {
                // A null packet starts draining, so pictures held back for reordering still come
                // out. When none are left, receive reports the end and the loop stops. A read
                // error takes the same path.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
};

FfmpegThumbnails::FfmpegThumbnails(const std::filesystem::path& movie, int threads)
    : decoder_(std::make_unique<Decoder>()) {
    auto& d = *decoder_;
    if (avformat_open_input(&d.format, movie.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0) {
        error_ = "cannot open " + movie.string();
        return;
    }
    const AVCodec* codec = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.stream < 0 || !codec) {
        error_ = "no video stream in " + movie.string();
        return;
    }
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        d.format->streams[i]->discard = static_cast<int>(i) == d.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d.codec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar);
    d.codec->thread_count = threads;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (avcodec_open2(d.codec, codec, nullptr) < 0 || !d.packet || !d.frame) error_ = "cannot start the decoder";
}

FfmpegThumbnails::~FfmpegThumbnails() = default;

pix::PixelBufferRef FfmpegThumbnails::picture(double seconds, double toleranceBefore, int maxWidth, int maxHeight) {
    if (!ok()) return nullptr;
    auto& d = *decoder_;
    AVRational base = d.format->streams[d.stream]->time_base;
    // Seconds to stream ticks: with a time base of 1/600, 2.5 s becomes 1500.
    auto ticks = [&](double s) { return static_cast<std::int64_t>(std::llround(s * base.den / base.num)); };
    if (av_seek_frame(d.format, d.stream, std::max<std::int64_t>(0, ticks(seconds)), AVSEEK_FLAG_BACKWARD) < 0)
        return nullptr;
    // Drops pictures left from the previous position and ends a drain, so a request that ran to
    // the end does not block later ones.
    avcodec_flush_buffers(d.codec);
    const std::int64_t earliest = ticks(seconds - toleranceBefore);
    // Earlier pictures must be decoded, since later ones may refer to them, but are dropped. At
    // 1/600, 2.5 s with a tolerance of 0.5 s drops tick 1190 and takes 1200. A picture without a
    // timestamp is taken as it comes.
    do {
        if (!d.decodeNext()) return nullptr;
    } while (d.frame->best_effort_timestamp != AV_NOPTS_VALUE && d.frame->best_effort_timestamp < earliest);
    media::Size fitted = media::fittedSize({double(d.frame->width), double(d.frame->height)},
                                           {double(maxWidth), double(maxHeight)});
    int w = static_cast<int>(fitted.width), h = static_cast<int>(fitted.height);
    // Reuses the scaler while sizes and format stay the same, otherwise frees it and returns a new
    // one, so the result must be stored back.
    d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                                    w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    auto out = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    if (!d.scaler || !out) return nullptr;
    std::uint8_t* planes[4] = {out->baseAddress()};
    int strides[4] = {static_cast<int>(out->bytesPerRow())};
    bool scaled = sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides) > 0;
    av_frame_unref(d.frame);
    return scaled ? out : nullptr;
}
