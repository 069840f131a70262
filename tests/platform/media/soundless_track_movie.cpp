/*
 * Remuxes a movie's video packets, without decoding them, into a QuickTime file that also declares
 * a sound stream and never gets a packet for it. The picture stream is created first because
 * copyPictures writes its packets to stream 0. One flag gates each step, so a failure skips the
 * rest and falls through to the single cleanup at the end.
 */
#include "tests/platform/media/soundless_track_movie.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace mediatest {

namespace {

// The empty track's format: plain 16-bit sound, which needs no codec setup.
void describeSound(AVCodecParameters& p) {
    p.codec_type = AVMEDIA_TYPE_AUDIO;
    p.codec_id = AV_CODEC_ID_PCM_S16LE;
    p.format = AV_SAMPLE_FMT_S16;
    p.bits_per_coded_sample = 16;
    p.sample_rate = 44100;
    av_channel_layout_default(&p.ch_layout, 1);
}

bool copyPictures(AVFormatContext& in, int video, AVFormatContext& out) {
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok && av_read_frame(&in, packet) >= 0) {
        if (packet->stream_index == video) {
            // Writing the header may have changed the output stream's time base, so the stream is
            // asked for it here; the value set before the header was only a request.
            av_packet_rescale_ts(packet, in.streams[video]->time_base, out.streams[0]->time_base);
            packet->stream_index = 0;
            packet->pos = -1;
            ok = av_interleaved_write_frame(&out, packet) >= 0;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return ok && av_write_trailer(&out) >= 0;
}

}  // namespace

bool copyWithEmptySoundTrack(const std::filesystem::path& source, const std::filesystem::path& path) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, source.c_str(), nullptr, nullptr) < 0) return false;
    AVFormatContext* out = nullptr;
    int video = avformat_find_stream_info(in, nullptr) >= 0
                    ? av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                    : -1;
    bool ok = video >= 0 && avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) >= 0;
    AVStream* picture = ok ? avformat_new_stream(out, nullptr) : nullptr;
    AVStream* sound = picture ? avformat_new_stream(out, nullptr) : nullptr;
    ok = sound && avcodec_parameters_copy(picture->codecpar, in->streams[video]->codecpar) >= 0;
    if (ok) {
        // The tag copied from the source belongs to its container; zero lets the muxer pick one
        // that is valid in a QuickTime file.
        picture->codecpar->codec_tag = 0;
        picture->time_base = in->streams[video]->time_base;
        describeSound(*sound->codecpar);
        sound->time_base = {1, 44100};
    }
    AVDictionary* options = nullptr;
    // Fragments flushed only at the end: every picture sits in the header's
    // sample table, as in our own movies, whose time scale it keeps too.
    av_dict_set(&options, "movflags", "frag_custom", 0);
    // Guarded because a source without a usable video stream leaves the index negative. A time
    // base of 1/600 gives a time scale of 600.
    if (video >= 0)
        av_dict_set_int(&options, "video_track_timescale", in->streams[video]->time_base.den, 0);
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, &options) >= 0 &&
         copyPictures(*in, video, *out);
    av_dict_free(&options);
    if (out) {
        // Freeing the context does not close its file, so the file is closed first.
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    return ok;
}

}  // namespace mediatest
