/*
 * Keeps a fragmented copy of a movie readable while it is being recorded, and turns such a copy,
 * or another movie, into a file with one index. FragmentedTwin::open copies the tracks and writes
 * the header; write then adds packets, cutting a fragment first when the current one is long
 * enough. A failure while writing or cutting is remembered in failed_, after which write and flush
 * refuse further work. rewriteMovieWhole reads a file back and remuxes its packets without
 * encoding them again.
 */
#include "platform/media/movie_fragments.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/foundation/uuid.h"
#include "platform/media/ffmpeg_support.h"

namespace media {

namespace {

// Freeing a context does not close its file, so that comes first. No trailer is written here. It
// also serves as the deleter of the output context in rewriteMovieWhole.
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
        // The stream takes ownership of this buffer and frees it with FFmpeg's allocator, so it
        // must come from av_malloc. If adding it fails, it is still ours to free.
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
                                                     const char* muxer, const AVDictionary* options, double interval) {
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, muxer, path.c_str()) < 0 || !made) return nullptr;
    // From here the twin owns the context, so each early return below closes and frees it.
    std::unique_ptr<FragmentedTwin> twin(new FragmentedTwin(made, interval));
    av_dict_copy(&made->metadata, movie.metadata, 0);
    for (unsigned i = 0; i < movie.nb_streams; ++i)
        if (!copyTrack(*movie.streams[i], *made)) return nullptr;
    twin->trackHasSample_.assign(made->nb_streams, false);
    // Each fragment reaches the file as it is made, not when a buffer fills.
    made->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    // Writing the header replaces the dictionary it is given with the entries it did not use, so
    // it gets a copy and the caller's options stay as they were.
    AVDictionary* muxOptions = nullptr;
    av_dict_copy(&muxOptions, options, 0);
    int rc = avio_open(&made->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc >= 0) rc = avformat_write_header(made, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) return nullptr;
    return twin;
}

// Packets not yet cut into a fragment are not written here; a caller that wants them must call
// flush first.
FragmentedTwin::~FragmentedTwin() { closeContext(context_); }

bool FragmentedTwin::write(const AVPacket& packet, int timeBaseNum, int timeBaseDen) {
    if (failed_ || packet.stream_index < 0 || packet.stream_index >= static_cast<int>(context_->nb_streams)) return false;
    // Rescaling changes the timestamps, so it is done on a clone and the caller's packet stays fit
    // for the movie.
    auto copy = ff::Packet(av_packet_clone(&packet));
    if (!copy) return !(failed_ = true);
    // The twin's header may have chosen other time bases than the movie's.
    const AVRational timeBase = context_->streams[packet.stream_index]->time_base;
    av_packet_rescale_ts(copy.get(), AVRational{timeBaseNum, timeBaseDen}, timeBase);
    // Decode times rise within a track, while presentation times can step back where frames are
    // reordered, so the latter are just a fallback.
    const std::int64_t at = copy->dts != AV_NOPTS_VALUE ? copy->dts : copy->pts;
    const double seconds = at == AV_NOPTS_VALUE ? 0 : static_cast<double>(at) * av_q2d(timeBase);
    // The cut comes before the write, so this packet opens the next fragment instead of ending the
    // last one.
    if (!cutBefore(seconds)) return false;
    failed_ = av_interleaved_write_frame(context_, copy.get()) < 0;
    // Tracks arrive interleaved and a later packet may have an earlier time, so the start is the
    // smallest time seen.
    if (!fragmentStart_ || seconds < *fragmentStart_) fragmentStart_ = seconds;
    trackHasSample_[static_cast<std::size_t>(packet.stream_index)] = true;
    return !failed_;
}

std::optional<Error> FragmentedTwin::writeError() const {
    if (!failed_ || !context_->pb || context_->pb->error >= 0) return std::nullopt;
    return ff::avError(ErrorCode::writeFailed, "Writing the file failed", context_->pb->error);
}

bool FragmentedTwin::cutBefore(double seconds) {
    if (!fragmentStart_) return true;
    // Half a second: the first frames are on disk soon, yet the index
    // written with them knows every track's start when it can.
    constexpr double firstSeconds = 0.5;
    const bool everyTrack = std::all_of(trackHasSample_.begin(), trackHasSample_.end(), [](bool has) { return has; });
    // With one video track at 30 fps and an interval of 2, the frame at 0 starts the first
    // fragment and the frame at 0.033 cuts it, as the length is 0. The second fragment is cut once
    // it spans 0.5 seconds, later ones at 2. The smaller of the two lengths is taken for the
    // second, so a short interval is not exceeded.
    const double length = fragmentsCut_ == 0 ? (everyTrack ? 0 : firstSeconds)
                          : fragmentsCut_ == 1 ? std::min(firstSeconds, interval_)
                                               : interval_;
    return seconds - *fragmentStart_ < length || flush();
}

bool FragmentedTwin::flush() {
    if (failed_) return false;
    // No sample has been written since the last cut, so there is nothing to write and that is no
    // failure.
    if (!fragmentStart_) return true;
    // What the interleaver holds goes into the fragment; the first cut
    // writes the index, a second one the fragment itself.
    bool ok = av_interleaved_write_frame(context_, nullptr) >= 0;
    for (int i = 0; ok && i < (fragmentsCut_ == 0 ? 2 : 1); ++i) ok = av_write_frame(context_, nullptr) >= 0;
    // The file's own error is checked too, as a refused write can be recorded there while the
    // muxer's calls report success.
    failed_ = !ok || context_->pb->error < 0;
    ++fragmentsCut_;
    // The next packet written sets a new start, from which the next length is measured.
    fragmentStart_.reset();
    return !failed_;
}

bool movieHoldsSamples(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) return false;
    ff::Input in;
    if (ff::openInput(file, in) < 0) return false;
    auto packet = ff::makePacket();
    // Opening is not enough: a file can have a readable header and no samples, so one packet must
    // really be read.
    return packet && av_read_frame(in.get(), packet.get()) >= 0;
}

std::filesystem::path movieBesideTwin(const std::filesystem::path& path) {
    std::filesystem::path movie = path;
    // Appended to the file name, so "clip.mov" becomes "clip.mov.<uuid>.tmp" in the same folder,
    // and two recordings do not collide.
    movie += "." + foundation::makeUUIDString() + ".tmp";
    return movie;
}

namespace {

std::optional<Error> copyPackets(AVFormatContext& in, AVFormatContext& out, const std::filesystem::path& to) {
    int rc = avio_open(&out.pb, to.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return ff::avError(ErrorCode::writeFailed, "Cannot create " + to.filename().string(), rc);
    if ((rc = avformat_write_header(&out, nullptr)) < 0) return ff::avError(ErrorCode::writeFailed, "No header", rc);
    auto packet = ff::makePacket();
    if (!packet) return makeError(ErrorCode::writeFailed, "Out of memory");
    std::int64_t copied = 0;
    // Each track's latest sample waits for the next one: a twin's pictures
    // read with durations of a tick at most, and the last one's duration is
    // all the index keeps of it, so such a last one lasts as long as the one
    // before it did.
    struct Held {
        ff::Packet packet;
        std::int64_t interval = 0;
    };
    std::vector<Held> held(out.nb_streams);
    auto write = [&](Held& track) -> std::optional<Error> {
        if (!track.packet) return std::nullopt;
        // With times 0, 3000 and 6000 and durations of 1, the arrival of 3000 gives the first
        // sample a duration of 3000. The last has no successor and reuses the 3000 left from the
        // step before it. This must precede the rescaling, because the interval is in the input's
        // time base.
        if (track.packet->duration <= 1 && track.interval > 0) track.packet->duration = track.interval;
        const int index = track.packet->stream_index;
        av_packet_rescale_ts(track.packet.get(), in.streams[index]->time_base, out.streams[index]->time_base);
        const int written = av_interleaved_write_frame(&out, track.packet.get());
        track.packet.reset();
        if (written < 0) return ff::avError(ErrorCode::writeFailed, "Cannot write a sample", written);
        ++copied;
        return std::nullopt;
    };
    // A twin a crash or full storage cut short reads up to its last whole
    // fragment (openInput): all of that is copied.
    while (av_read_frame(&in, packet.get()) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && index < static_cast<int>(out.nb_streams)) {
            // The byte offset in the source file means nothing in the new one.
            packet->pos = -1;
            Held& track = held[static_cast<std::size_t>(index)];
            // When the time is missing or does not rise, the earlier interval stays in use.
            if (track.packet && packet->dts != AV_NOPTS_VALUE && track.packet->dts != AV_NOPTS_VALUE &&
                packet->dts > track.packet->dts)
                track.interval = packet->dts - track.packet->dts;
            if (auto failed = write(track)) return failed;
            track.packet.reset(av_packet_clone(packet.get()));
            if (!track.packet) return makeError(ErrorCode::writeFailed, "Out of memory");
        }
        av_packet_unref(packet.get());
    }
    // One sample per track is still held when reading ends; without this pass each track would
    // lose its last one.
    for (auto& track : held)
        if (auto failed = write(track)) return failed;
    if (copied == 0) return makeError(ErrorCode::damagedFile, "The movie holds no samples");
    if ((rc = av_write_trailer(&out)) < 0) return ff::avError(ErrorCode::writeFailed, "Cannot write the index", rc);
    return std::nullopt;
}

}  // namespace

std::optional<Error> rewriteMovieWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec)) return makeError(ErrorCode::fileNotFound, "The file does not exist: " + from.filename().string());
    if (std::filesystem::exists(to, ec)) return makeError(ErrorCode::fileExists, "The file exists: " + to.filename().string());
    ff::Input in;
    int rc = ff::openInput(from, in);
    if (rc < 0) return ff::avError(ErrorCode::notMediaFile, "Not a movie: " + from.filename().string(), rc);
    if ((rc = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return ff::avError(ErrorCode::damagedFile, "Unreadable movie: " + from.filename().string(), rc);
    if (in->nb_streams == 0) return makeError(ErrorCode::notMediaFile, "Not a movie: " + from.filename().string());
    AVFormatContext* made = nullptr;
    if ((rc = avformat_alloc_output_context2(&made, nullptr, "mov", to.c_str())) < 0 || !made)
        return ff::avError(ErrorCode::unsupportedFileType, "No muxer", rc);
    // Closes and frees the output on the early return below as well. The file itself is created
    // only in copyPackets, so a failure before that leaves nothing at the destination.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> out(made, closeContext);
    av_dict_copy(&made->metadata, in->metadata, 0);
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (!copyTrack(*in->streams[i], *made)) return makeError(ErrorCode::writeFailed, "Cannot copy a track");
    auto failed = copyPackets(*in, *made, to);
    // Closed before a failed result is removed, so the file is no longer open when it is deleted.
    out.reset();
    if (failed) std::filesystem::remove(to, ec);
    return failed;
}

}  // namespace media
