/*
 * Encodes each stream on its own thread and counts the packets, which are then discarded. Within a
 * thread, every BGRA picture is scaled into one reused YUV frame, sent to the encoder, and
 * followed by a drain of whatever packets are ready. The threads share only the atomic total; each
 * has its own encoder, scaler, frame and packet. A stream that is empty or whose encoder cannot be
 * found or opened adds 0.
 */
#include "bench/multicam/direct_encode.h"

#include <atomic>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace benchmulticam {

namespace {

int encodeOne(const std::vector<pix::PixelBufferRef>& frames, const media::VideoSettings& settings) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec || frames.empty()) return 0;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = {1, 600};
    c->framerate = {30, 1};
    c->max_b_frames = 0;
    c->gop_size = settings.maxKeyFrameInterval.value_or(30);
    c->thread_count = 0;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    if (settings.averageBitRate) c->bit_rate = *settings.averageBitRate;
    if (avcodec_open2(c, codec, &options) < 0) {
        av_dict_free(&options);
        avcodec_free_context(&c);
        return 0;
    }
    av_dict_free(&options);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    av_frame_get_buffer(frame, 0);
    SwsContext* sws = sws_getContext(frames[0]->width(), frames[0]->height(), AV_PIX_FMT_BGRA, c->width, c->height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    int packets = 0;
    auto drain = [&] {
        // Stops when the encoder wants more input or, after the flush, has nothing left.
        while (avcodec_receive_packet(c, packet) == 0) {
            ++packets;
            av_packet_unref(packet);
        }
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The encoder may still hold a reference to the last picture; the frame then gets a fresh
        // buffer, so scaling does not overwrite what is being encoded.
        av_frame_make_writable(frame);
        const std::uint8_t* source[1] = {frames[i]->baseAddress()};
        const int stride[1] = {static_cast<int>(frames[i]->bytesPerRow())};
        sws_scale(sws, source, stride, 0, frames[i]->height(), frame->data, frame->linesize);
        // In the time base of 1/600 s, 20 is one frame at 30 a second: frame 30 gets 600, one
        // second.
        frame->pts = static_cast<std::int64_t>(i) * 20;
        avcodec_send_frame(c, frame);
        drain();
    }
    // A null frame starts the flush; without it, packets the encoder still holds back would not be
    // counted.
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&packet);
    sws_freeContext(sws);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return packets;
}

}  // namespace

int encodeStreams(const std::vector<std::vector<pix::PixelBufferRef>>& streams, const media::VideoSettings& settings) {
    av_log_set_level(AV_LOG_ERROR);  // as quiet as the writers
    std::atomic<int> packets{0};
    std::vector<std::thread> threads;
    // The threads borrow the frames and settings by reference, so all must be joined before this
    // function returns.
    for (const auto& frames : streams) threads.emplace_back([&] { packets += encodeOne(frames, settings); });
    for (auto& t : threads) t.join();
    return packets;
}

}  // namespace benchmulticam
