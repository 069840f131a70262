#include "platform/media/movie_fragments.h"

#include <algorithm>

#include "platform/foundation/uuid.h"
#include "platform/media/ffmpeg_support.h"

namespace media {

namespace {

void closeContext(AVFormatContext* c) {
    if (!c) return;
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
}

// The same track, as the movie's header set it.
bool copyTrack(const AVStream& in, AVFormatContext& out) {
    AVStream* s = avformat_new_stream(&out, nullptr);
    if (!s || avcodec_parameters_copy(s->codecpar, in.codecpar) < 0) return false;
    s->time_base = in.time_base;
    av_dict_copy(&s->metadata, in.metadata, 0);
    for (int i = 0; i < in.nb_side_data; ++i) {
        const AVPacketSideData& side = in.side_data[i];
        auto* copy = static_cast<std::uint8_t*>(av_malloc(side.size));
        if (!copy) return false;
        std::copy(side.data, side.data + side.size, copy);
        if (av_stream_add_side_data(s, side.type, copy, side.size) < 0) {
            av_free(copy);
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<FragmentedTwin> FragmentedTwin::open(const AVFormatContext& movie, const std::filesystem::path& path,
                                                     const char* muxer, const AVDictionary* options) {
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, muxer, path.c_str()) < 0 || !made) return nullptr;
    std::unique_ptr<FragmentedTwin> twin(new FragmentedTwin(made));
    av_dict_copy(&made->metadata, movie.metadata, 0);
    for (unsigned i = 0; i < movie.nb_streams; ++i)
        if (!copyTrack(*movie.streams[i], *made)) return nullptr;
    // Each fragment reaches the file as it is made, not when a buffer fills.
    made->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    AVDictionary* muxOptions = nullptr;
    av_dict_copy(&muxOptions, options, 0);
    int rc = avio_open(&made->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc >= 0) rc = avformat_write_header(made, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) return nullptr;
    return twin;
}

FragmentedTwin::~FragmentedTwin() { closeContext(context_); }

bool FragmentedTwin::write(const AVPacket& packet, int timeBaseNum, int timeBaseDen) {
    if (failed_ || packet.stream_index < 0 || packet.stream_index >= static_cast<int>(context_->nb_streams)) return false;
    auto copy = ff::Packet(av_packet_clone(&packet));
    if (!copy) return !(failed_ = true);
    // The twin's header may have chosen other time bases than the movie's.
    av_packet_rescale_ts(copy.get(), AVRational{timeBaseNum, timeBaseDen}, context_->streams[packet.stream_index]->time_base);
    failed_ = av_interleaved_write_frame(context_, copy.get()) < 0;
    return !failed_;
}

std::filesystem::path movieBesideTwin(const std::filesystem::path& path) {
    std::filesystem::path movie = path;
    movie += "." + foundation::makeUUIDString() + ".tmp";
    return movie;
}

}  // namespace media
