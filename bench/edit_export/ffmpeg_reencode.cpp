/*
 * Two routes through FFmpeg's libraries that share the NUT file format. The re-encode reads a file
 * packet by packet, decodes it, hands each picture straight to libx264 and muxes the result as a
 * QuickTime movie, returning a picture count only when every step succeeded. The raw picture
 * writer needs its calls in order: create, then for each picture fill the planes and add, then
 * finish. Its file can then be the source of a re-encode.
 */
#include "bench/edit_export/ffmpeg_reencode.h"

#include <algorithm>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace benchexport {

namespace {

struct Input {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* decoder = nullptr;
    ~Input() {
        avcodec_free_context(&decoder);
        avformat_close_input(&fmt);
    }
};

// Closes the file before freeing the format context, since the handle lives in that context and
// freeing it does not close the file. Members still null after a partly failed open are accepted
// by the free calls.
struct Output {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    ~Output() {
        avcodec_free_context(&encoder);
        if (fmt && fmt->pb) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
};

bool openInput(Input& in, const std::filesystem::path& source, int& stream) {
    if (avformat_open_input(&in.fmt, source.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(in.fmt, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    stream = av_find_best_stream(in.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return false;
    in.decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(in.decoder, in.fmt->streams[stream]->codecpar);
    in.decoder->thread_count = 0;
    return avcodec_open2(in.decoder, codec, nullptr) >= 0;
}

bool openOutput(Output& out, const std::filesystem::path& target, const Input& in, int stream,
                media::EncoderRate rate) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec || avformat_alloc_output_context2(&out.fmt, nullptr, "mov", target.c_str()) < 0) return false;
    const AVStream* source = in.fmt->streams[stream];
    const AVRational fps = source->avg_frame_rate.num > 0 ? source->avg_frame_rate : AVRational{30, 1};
    out.encoder = avcodec_alloc_context3(codec);
    AVCodecContext* c = out.encoder;
    c->width = in.decoder->width;
    c->height = in.decoder->height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // Keeping the source's time base lets decoded timestamps go to the encoder without rescaling.
    c->time_base = source->time_base;
    c->framerate = fps;
    c->max_b_frames = 0;
    // One second of pictures in whole numbers: 30/1 gives 30, 30000/1001 gives 29. The inner max
    // prevents a division by zero, the outer one keeps the result at 1 or more.
    c->gop_size = std::max(1, fps.num / std::max(1, fps.den));
    c->thread_count = 0;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // The movie format keeps the H.264 parameter sets in its header, so the encoder must be told
    // before it is opened to put them in its extradata.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", rate.preset, 0);
    av_dict_set(&options, "crf", std::to_string(rate.crf).c_str(), 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    out.stream = avformat_new_stream(out.fmt, nullptr);
    if (!out.stream) return false;
    // Must follow the encoder's opening, which is what fills in the extradata copied here.
    avcodec_parameters_from_context(out.stream->codecpar, c);
    out.stream->time_base = c->time_base;
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    if (avio_open(&out.fmt->pb, target.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    return avformat_write_header(out.fmt, nullptr) >= 0;
}

// Takes every packet the encoder has ready into the file.
bool drain(Output& out) {
    AVPacket* packet = av_packet_alloc();
    int rc;
    while ((rc = avcodec_receive_packet(out.encoder, packet)) == 0) {
        av_packet_rescale_ts(packet, out.encoder->time_base, out.stream->time_base);
        packet->stream_index = out.stream->index;
        // Any code other than EAGAIN or EOF makes the return below false, so a failed write is
        // reported as a failed drain.
        if (av_interleaved_write_frame(out.fmt, packet) < 0) rc = AVERROR_EXTERNAL;
        av_packet_unref(packet);
        if (rc < 0) break;
    }
    av_packet_free(&packet);
    // EAGAIN means the encoder wants another picture, EOF that it has been flushed; both are
    // normal ends.
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
}

}  // namespace

int reencodeWithFFmpeg(const std::filesystem::path& source, const std::filesystem::path& target,
                       media::EncoderRate rate) {
    av_log_set_level(AV_LOG_ERROR);
    Input in;
    Output out;
    int stream = -1;
    if (!openInput(in, source, stream) || !openOutput(out, target, in, stream, rate)) return 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    bool ok = true;
    // Each picture the decoder gives goes to the encoder at once.
    auto decoded = [&] {
        while (ok && avcodec_receive_frame(in.decoder, frame) == 0) {
            frame->pts = frame->best_effort_timestamp;
            // Clears the type the picture had in the source; otherwise the encoder would take it
            // as a request for the same type instead of choosing its own.
            frame->pict_type = AV_PICTURE_TYPE_NONE;
            ok = avcodec_send_frame(out.encoder, frame) >= 0 && drain(out);
            av_frame_unref(frame);
            ++pictures;
        }
    };
    while (ok && av_read_frame(in.fmt, packet) >= 0) {
        if (packet->stream_index == stream) ok = avcodec_send_packet(in.decoder, packet) >= 0;
        av_packet_unref(packet);
        decoded();
    }
    // A null packet starts the decoder's flush, and the second decoded() call collects the
    // pictures it still held back. The encoder is flushed the same way afterwards, and the trailer
    // comes last, once its final packets are written.
    avcodec_send_packet(in.decoder, nullptr);
    decoded();
    ok = ok && avcodec_send_frame(out.encoder, nullptr) >= 0 && drain(out) && av_write_trailer(out.fmt) >= 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    return ok ? pictures : 0;
}

struct RawPictures::Muxer {
    AVFormatContext* fmt = nullptr;
    AVStream* stream = nullptr;
    ~Muxer() {
        if (fmt && fmt->pb) avio_closep(&fmt->pb);
        avformat_free_context(fmt);
    }
};

std::unique_ptr<RawPictures> RawPictures::create(const std::filesystem::path& target, int width, int height,
                                                 int fps) {
    // Chroma is halved in both directions, so odd sizes are refused.
    if (width < 2 || height < 2 || width % 2 || height % 2 || fps < 1) return nullptr;
    std::unique_ptr<RawPictures> raw(new RawPictures);
    raw->muxer_ = std::make_unique<Muxer>();
    Muxer& m = *raw->muxer_;
    if (avformat_alloc_output_context2(&m.fmt, nullptr, "nut", target.c_str()) < 0) return nullptr;
    m.stream = avformat_new_stream(m.fmt, nullptr);
    if (!m.stream) return nullptr;
    AVCodecParameters* p = m.stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->format = AV_PIX_FMT_YUV420P;
    p->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);  // else read back as another layout
    p->width = width;
    p->height = height;
    p->color_range = AVCOL_RANGE_MPEG;
    p->color_space = AVCOL_SPC_BT709;
    p->color_primaries = AVCOL_PRI_BT709;
    p->color_trc = AVCOL_TRC_BT709;
    m.stream->time_base = AVRational{1, fps};
    m.stream->avg_frame_rate = AVRational{fps, 1};
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    if (avio_open(&m.fmt->pb, target.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(m.fmt, nullptr) < 0)
        return nullptr;
    const auto luma = static_cast<std::size_t>(width) * height;
    // For 1920 x 1080: 2,073,600 luma bytes, then two chroma planes of 518,400 each, 3,110,400 in
    // all. The planes point into this buffer, so it must not be resized afterwards.
    raw->picture_.resize(luma * 3 / 2);
    std::uint8_t* y = raw->picture_.data();
    raw->planes_ = {y, width, y + luma, y + luma + luma / 4, width / 2, 1};
    return raw;
}

// Defined here because unique_ptr needs the complete Muxer type to destroy it.
RawPictures::~RawPictures() = default;

bool RawPictures::add() {
    AVPacket* packet = av_packet_alloc();
    // A failure sticks: once ok_ is false, later calls write nothing and also return false.
    ok_ = ok_ && packet && av_new_packet(packet, static_cast<int>(picture_.size())) == 0;
    if (ok_) {
        std::copy(picture_.begin(), picture_.end(), packet->data);
        packet->pts = packet->dts = written_++;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->stream_index = muxer_->stream->index;
        // Timestamps count pictures, so at 30 fps picture 30 stands at one second. Writing the
        // header may have changed the stream's time base, hence the conversion.
        av_packet_rescale_ts(packet, AVRational{1, muxer_->stream->avg_frame_rate.num}, muxer_->stream->time_base);
        ok_ = av_write_frame(muxer_->fmt, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok_;
}

// The trailer is attempted first, even after a failed add; a file without pictures also counts as
// failure.
bool RawPictures::finish() { return av_write_trailer(muxer_->fmt) >= 0 && ok_ && written_ > 0; }

}  // namespace benchexport
