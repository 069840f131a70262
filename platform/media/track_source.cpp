/*
 * Turns a track's edited timeline into decoded pictures and sound. The track's segments are first
 * cut to the wanted range, giving stretches that pair a piece of target time with the source time
 * it plays. Each source walks its stretches in order, seeks a decoder to the stretch's start and
 * maps what comes out back to target time. Pictures are held back by one frame, because a
 * picture's end is usually known only from the next one; sound is gathered in a buffer and read at
 * the segment's speed. Callers pull with next(), and an empty result means the end or, if error_
 * is set, a failure.
 */
#include "platform/media/track_source.h"

#include <algorithm>
#include <cmath>

#include "platform/media/ffmpeg_support.h"

namespace media {

namespace {

// Decodes one stream of one file from a key frame on.
class StreamDecoder {
public:
    // Returns null with `*error` filled on each failure, so `error` must not be null. What was
    // opened so far belongs to `d` and goes with it on an early return.
    static std::unique_ptr<StreamDecoder> open(const std::filesystem::path& path, int streamIndex, Error* error) {
        ff::quietLogs();
        auto d = std::unique_ptr<StreamDecoder>(new StreamDecoder);
        int rc = ff::openInput(path, d->fmt_);
        if (rc < 0) {
            *error = ff::avError(ErrorCode::notMediaFile, "Cannot open " + path.filename().string(), rc);
            return nullptr;
        }
        AVFormatContext* raw = d->fmt_.get();
        if ((rc = avformat_find_stream_info(raw, nullptr)) < 0 || streamIndex < 0 ||
            streamIndex >= static_cast<int>(raw->nb_streams)) {
            *error = makeError(ErrorCode::damagedFile, "Cannot read the tracks of " + path.filename().string());
            return nullptr;
        }
        d->index_ = streamIndex;
        // The demuxer can then drop the other streams' packets instead of handing them over;
        // next() still checks the index of those it gets.
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            raw->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        AVStream* st = raw->streams[streamIndex];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) {
            *error = makeError(ErrorCode::unsupportedCodec,
                               std::string("No decoder for ") + avcodec_get_name(st->codecpar->codec_id));
            return nullptr;
        }
        d->codec_.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(d->codec_.get(), st->codecpar);
        // Gives the decoder the unit of the packet times, which copying the stream's parameters
        // does not set.
        d->codec_->pkt_timebase = st->time_base;
        d->codec_->thread_count = 2;
        if ((rc = avcodec_open2(d->codec_.get(), codec, nullptr)) < 0) {
            *error = ff::avError(ErrorCode::decodeFailed, "Cannot start the decoder", rc);
            return nullptr;
        }
        d->packet_ = ff::makePacket();
        return d;
    }

    AVRational timeBase() const { return fmt_->streams[index_]->time_base; }

    // The next frames start at the key frame at or before `time`.
    void seek(const MediaTime& time) {
        // Times before zero are taken as zero. If the seek fails, a second one tries the beginning
        // of the stream.
        std::int64_t ts = std::max<std::int64_t>(0, ff::toTicks(time, timeBase()));
        if (av_seek_frame(fmt_.get(), index_, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(fmt_.get(), index_, 0, AVSEEK_FLAG_BACKWARD);
        // Drops frames and references from the old position. It also takes the decoder out of
        // draining, in which it would accept no more packets after an end of file.
        avcodec_flush_buffers(codec_.get());
        draining_ = false;
        ended_ = false;
    }

    // The next decoded frame; none at the end of the stream or on an error.
    ff::Frame next(std::optional<Error>& error) {
        // Asks the decoder for a frame first and reads a packet only when it wants more input,
        // since one packet may yield no frame or several.
        auto frame = ff::makeFrame();
        while (!ended_) {
            int rc = avcodec_receive_frame(codec_.get(), frame.get());
            if (rc == 0) return frame;
            if (rc == AVERROR_EOF) {
                ended_ = true;
                break;
            }
            if (rc != AVERROR(EAGAIN)) {
                error = ff::avError(ErrorCode::decodeFailed, "Decoding failed", rc);
                return nullptr;
            }
            // All input has been handed over, so a decoder that still asks for more has nothing
            // left to give.
            if (draining_) {
                ended_ = true;
                break;
            }
            rc = av_read_frame(fmt_.get(), packet_.get());
            if (rc == AVERROR_EOF) {
                // A null packet starts draining: the decoder then hands out the frames it was
                // holding back, until it reports the end itself.
                avcodec_send_packet(codec_.get(), nullptr);
                draining_ = true;
                continue;
            }
            // Any other read failure is an error and not an end, so a broken file is not taken for
            // a short one.
            if (rc < 0) {
                error = ff::avError(ErrorCode::damagedFile, "Reading the file failed", rc);
                return nullptr;
            }
            if (packet_->stream_index == index_) {
                rc = avcodec_send_packet(codec_.get(), packet_.get());
                // A packet with invalid data is passed over and decoding goes on with the next;
                // other failures end it.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet_.get());
                    error = ff::avError(ErrorCode::decodeFailed, "Decoding failed", rc);
                    return nullptr;
                }
            }
            // The one packet is reused for each read, so its data has to be released first, also
            // when it belongs to another stream.
            av_packet_unref(packet_.get());
        }
        return nullptr;
    }

    // Prefers FFmpeg's estimate, then the frame's own time; a frame with neither counts as tick 0.
    MediaTime timeOf(const AVFrame* f) const {
        std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        return ff::toMediaTime(pts == AV_NOPTS_VALUE ? 0 : pts, timeBase());
    }
    // Pictures come out in another order than they go in (B-frames).
    bool reorders() const { return codec_->has_b_frames > 0; }
    // Invalid when the stream gives no duration; callers test for that before adding it to a time.
    MediaTime durationOf(const AVFrame* f) const {
        return f->pkt_duration > 0 ? ff::toMediaTime(f->pkt_duration, timeBase()) : MediaTime::invalid();
    }

private:
    StreamDecoder() = default;
    ff::Input fmt_;
    ff::Codec codec_;
    ff::Packet packet_;
    int index_ = -1;
    // `draining_` means the file is read out, `ended_` that the decoder is empty too. Only seek()
    // clears them.
    bool draining_ = false;
    bool ended_ = false;
};

// Source time to target time. An unscaled segment is only shifted, without going through floating
// point. A scaled one is stretched: with source 10 to 14 s shown in target 0 to 2 s, source 13 s
// maps to 1.5 s. The result is rounded to the finer timescale of the two, at least 600.
MediaTime mapTime(const TrackSegment& s, const MediaTime& sourceTime) {
    if (!s.isScaled()) return s.target.start + (sourceTime - s.source.start);
    double ratio = s.target.duration.seconds() / s.source.duration.seconds();
    double t = s.target.start.seconds() + (sourceTime - s.source.start).seconds() * ratio;
    return MediaTime::makeWithSeconds(t, std::max({s.target.start.timescale, sourceTime.timescale, 600}));
}

MediaTime earlier(const MediaTime& a, const MediaTime& b) { return a < b ? a : b; }
MediaTime later(const MediaTime& a, const MediaTime& b) { return a > b ? a : b; }

}  // namespace

// The part of a segment inside `range`, as target time and the source time that fills it; none
// when they merely touch. An empty segment gets a default source range. With source 10 to 14 s in
// target 0 to 2 s, the range 1 to 3 s gives target 1 to 2 s and source 12 to 14 s.
std::optional<std::pair<MediaTimeRange, MediaTimeRange>> segmentPart(const TrackSegment& s,
                                                                     const MediaTimeRange& range) {
    MediaTime from = later(range.start, s.target.start);
    MediaTime to = earlier(range.end(), s.target.end());
    if (!(from < to)) return std::nullopt;
    MediaTimeRange target{from, to - from};
    if (s.isEmpty()) return std::make_pair(target, MediaTimeRange{});
    if (!s.isScaled()) {
        MediaTime offset = from - s.target.start;
        return std::make_pair(target, MediaTimeRange{s.source.start + offset, to - from});
    }
    double ratio = s.source.duration.seconds() / s.target.duration.seconds();
    std::int32_t ts = std::max(s.source.start.timescale, 600);
    MediaTime start =
        MediaTime::makeWithSeconds(s.source.start.seconds() + (from - s.target.start).seconds() * ratio, ts);
    // Both ends are mapped from the segment's start and the duration is their difference, so
    // neighbouring parts still meet after rounding.
    MediaTime end = MediaTime::makeWithSeconds(s.source.start.seconds() + (to - s.target.start).seconds() * ratio, ts);
    return std::make_pair(target, MediaTimeRange{start, end - start});
}

// Empty segments are left out, so the sources give nothing for that target time and the next
// stretch keeps its own place. No track gives no stretches.
std::vector<Stretch> stretchesIn(const AssetTrack* track, const MediaTimeRange& range) {
    std::vector<Stretch> stretches;
    if (!track) return stretches;
    for (const auto& s : track->segments)
        if (auto part = segmentPart(s, range); part && !s.isEmpty())
            stretches.push_back(Stretch{s, part->first, part->second});
    // The sources walk the list front to back and so deliver in target order; segments with equal
    // starts keep the track's order.
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const Stretch& a, const Stretch& b) { return a.target.start < b.target.start; });
    return stretches;
}

// ---- pictures ----

struct VideoTrackSource::State {
    AssetTrackRef track;
    std::vector<Stretch> stretches;
    pix::PixelFormat format;
    // A value of 0 or less takes that side from the decoded frame.
    int width, height;
    std::size_t next = 0;
    bool inSegment = false;
    TrackSegment segment;
    MediaTimeRange sourcePart;
    // Kept from one stretch to the next and over restart(), with the path and stream below telling
    // whether it still fits.
    std::unique_ptr<StreamDecoder> decoder;
    std::filesystem::path decoderPath;
    int decoderStream = -1;
    // The decoded frame whose end is not known yet; `pendingTime` is its start in source time.
    ff::Frame pending;
    MediaTime pendingTime;
    // No more frames are needed for this stretch; acted on in the next pass, after the held
    // picture has gone out.
    bool segmentDone = false;
    ff::PictureConverter converter;
};

VideoTrackSource::VideoTrackSource(AssetTrackRef track, MediaTimeRange range, pix::PixelFormat format, int width,
                                   int height)
    : state_(std::make_unique<State>()) {
    state_->track = std::move(track);
    state_->stretches = stretchesIn(state_->track.get(), range);
    state_->format = format;
    state_->width = width;
    state_->height = height;
}

VideoTrackSource::~VideoTrackSource() = default;

// Begins again with another range while keeping a working decoder open, which saves opening the
// file anew. Leaving the segment makes next() seek before it decodes.
void VideoTrackSource::restart(MediaTimeRange range) {
    State& s = *state_;
    // A decoder that failed is not trusted again.
    if (error_) s.decoder.reset();
    error_.reset();
    s.stretches = stretchesIn(s.track.get(), range);
    s.next = 0;
    s.inSegment = false;
    s.pending.reset();
    s.segmentDone = false;
}

// Each pass decodes one frame, which settles the end of the held one, gives out the held one if it
// falls inside the stretch, and then holds the new one. The first pass of a stretch therefore only
// fills `pending`.
std::optional<DecodedPicture> VideoTrackSource::next() {
    State& s = *state_;
    while (!error_) {
        if (!s.inSegment) {
            if (s.next >= s.stretches.size()) return std::nullopt;
            const Stretch& stretch = s.stretches[s.next++];
            s.segment = stretch.segment;
            s.sourcePart = stretch.source;
            if (!s.decoder || s.decoderPath != s.segment.sourcePath || s.decoderStream != s.segment.sourceStreamIndex) {
                Error e;
                s.decoder = StreamDecoder::open(s.segment.sourcePath, s.segment.sourceStreamIndex, &e);
                if (!s.decoder) {
                    error_ = e;
                    return std::nullopt;
                }
                s.decoderPath = s.segment.sourcePath;
                s.decoderStream = s.segment.sourceStreamIndex;
            }
            // Lands on a key frame that may lie well before the part. The frames between are
            // decoded because later ones build on them, and the overlap test below keeps them from
            // being given out.
            s.decoder->seek(s.sourcePart.start);
            s.pending.reset();
            s.segmentDone = false;
            s.inSegment = true;
        }
        if (s.segmentDone) {
            s.inSegment = false;
            continue;
        }
        // A picture is shown from its time until the next one's: it is known
        // once the next one is decoded, or, in a stream without reordering,
        // from its own duration. A picture that lasts past the part's end
        // is its last, and decoding one more (a thumbnail's second decode)
        // is spared.
        bool last = false;
        if (s.pending && !s.decoder->reorders()) {
            MediaTime d = s.decoder->durationOf(s.pending.get());
            last = d.isValid() && s.pendingTime + d >= s.sourcePart.end();
        }
        ff::Frame frame = last ? nullptr : s.decoder->next(error_);
        if (error_) return std::nullopt;
        MediaTime sourceEnd = s.sourcePart.end();
        MediaTime nextTime;
        if (frame) {
            nextTime = s.decoder->timeOf(frame.get());
        } else {
            // Without a further frame the held picture lasts for its own duration or, if that is
            // unknown, to the end of the part.
            s.segmentDone = true;
            if (!s.pending) continue;
            MediaTime d = s.decoder->durationOf(s.pending.get());
            nextTime = d.isValid() ? s.pendingTime + d : sourceEnd;
        }
        std::optional<DecodedPicture> out;
        // Keeps pictures that overlap the part and trims them to it. For a part from 2.0 to 3.0 s,
        // a picture from 1.98 to 2.02 s is given as 2.0 to 2.02 s, and one that ends at 2.0 s is
        // dropped.
        if (s.pending && nextTime > s.sourcePart.start && s.pendingTime < sourceEnd) {
            MediaTime from = mapTime(s.segment, later(s.pendingTime, s.sourcePart.start));
            MediaTime to = mapTime(s.segment, earlier(nextTime, sourceEnd));
            int w = s.width > 0 ? s.width : s.pending->width;
            int h = s.height > 0 ? s.height : s.pending->height;
            auto image = s.converter.frameToBuffer(s.pending.get(), s.format, w, h);
            if (!image) {
                error_ = makeError(ErrorCode::decodeFailed, "Cannot convert a decoded picture");
                return std::nullopt;
            }
            // The last field is the picture's own start, untrimmed: 1.98 s in that example, mapped
            // to target time.
            out = DecodedPicture{std::move(image), from, to - from, mapTime(s.segment, s.pendingTime)};
        }
        if (frame) {
            // A frame at or past the end served only to close the one before it and is never
            // shown.
            if (nextTime >= sourceEnd) s.segmentDone = true;
            s.pending = std::move(frame);
            s.pendingTime = nextTime;
        }
        if (out) return out;
    }
    return std::nullopt;
}

// ---- sound ----

struct AudioTrackSource::State {
    std::vector<Stretch> stretches;
    int rate, channels;
    std::size_t next = 0;
    bool inSegment = false;
    TrackSegment segment;
    MediaTimeRange targetPart, sourcePart;
    double speed = 1;           // source samples per output sample
    std::int64_t outTotal = 0;  // output frames of the segment part
    std::int64_t outDone = 0;
    std::vector<float> buffer;     // source samples at the output rate, from bufferStart on
    std::int64_t bufferStart = 0;  // index relative to the source part's start
    bool sourceEnded = false;
    std::unique_ptr<StreamDecoder> decoder;
    std::unique_ptr<ff::SoundConverter> converter;
    // Taken from the first frame's time and from then on counted in samples, so rounding in later
    // frame times cannot open gaps or overlaps.
    std::int64_t nextIndex = 0;  // index of the next converted sample
    bool haveIndex = false;
};

AudioTrackSource::AudioTrackSource(AssetTrackRef track, MediaTimeRange range, int sampleRate, int channels)
    : state_(std::make_unique<State>()) {
    state_->stretches = stretchesIn(track.get(), range);
    state_->rate = sampleRate;
    state_->channels = channels;
}

AudioTrackSource::~AudioTrackSource() = default;

// Gives up to 4096 frames at a time: fills the buffer with the source samples they read,
// interpolates between those, then drops what is used up.
std::optional<DecodedSound> AudioTrackSource::next() {
    State& s = *state_;
    constexpr int chunk = 4096;
    const std::size_t ch = static_cast<std::size_t>(s.channels);
    while (!error_) {
        if (!s.inSegment) {
            if (s.next >= s.stretches.size()) return std::nullopt;
            const Stretch& stretch = s.stretches[s.next++];
            s.segment = stretch.segment;
            s.targetPart = stretch.target;
            s.sourcePart = stretch.source;
            // The converter already delivers the output rate, so this covers only the segment's
            // scaling. With 4 s of source in 2 s of target it is 2: at 48000 Hz, 96000 output
            // frames read across 192000 source samples.
            s.speed = s.sourcePart.duration.seconds() / s.targetPart.duration.seconds();
            s.outTotal = std::llround(s.targetPart.duration.seconds() * s.rate);
            s.outDone = 0;
            s.buffer.clear();
            s.bufferStart = 0;
            s.sourceEnded = false;
            s.haveIndex = false;
            Error e;
            // Opened anew for each stretch, as is the converter, so no samples held back from the
            // last stretch leak into this one.
            s.decoder = StreamDecoder::open(s.segment.sourcePath, s.segment.sourceStreamIndex, &e);
            if (!s.decoder) {
                error_ = e;
                return std::nullopt;
            }
            s.decoder->seek(s.sourcePart.start);
            s.converter = std::make_unique<ff::SoundConverter>(s.rate, s.channels);
            s.inSegment = true;
        }
        if (s.outDone >= s.outTotal) {
            s.inSegment = false;
            continue;
        }
        // Output frame j reads source sample j * speed (linear interpolation).
        std::int64_t want = std::min<std::int64_t>(chunk, s.outTotal - s.outDone);
        double lastPos = (s.outDone + want - 1) * s.speed;
        // One past the last sample needed, counting the right neighbour for interpolation. At
        // speed 1.5 the first chunk ends at position 6142.5, which reads samples 6142 and 6143, so
        // this is 6144.
        std::int64_t needEnd = static_cast<std::int64_t>(std::floor(lastPos)) + 2;
        while (!s.sourceEnded && s.bufferStart + static_cast<std::int64_t>(s.buffer.size() / ch) < needEnd) {
            ff::Frame frame = s.decoder->next(error_);
            if (error_) return std::nullopt;
            std::vector<float> converted;
            if (!frame) {
                // Fetches the samples the converter still holds; they are appended below like any
                // others.
                s.converter->flush(converted);
                s.sourceEnded = true;
            } else {
                if (!s.haveIndex) {
                    // Negative when the seek landed before the part. A start 0.02 s early at 48000
                    // Hz gives -960, so 960 samples of a 1024-sample frame are skipped and 64
                    // kept.
                    s.nextIndex =
                        std::llround((s.decoder->timeOf(frame.get()) - s.sourcePart.start).seconds() * s.rate);
                    s.haveIndex = true;
                }
                if (!s.converter->convert(frame.get(), converted)) {
                    error_ = makeError(ErrorCode::decodeFailed, "Cannot convert decoded sound");
                    return std::nullopt;
                }
            }
            std::int64_t n = static_cast<std::int64_t>(converted.size() / ch);
            std::int64_t skip = std::clamp<std::int64_t>(-s.nextIndex, 0, n);  // before the part's start
            std::int64_t expected = s.bufferStart + static_cast<std::int64_t>(s.buffer.size() / ch);
            std::int64_t at = std::max<std::int64_t>(0, s.nextIndex);
            // Sound that begins later than expected is preceded by silence, which keeps buffer
            // positions in step with source time.
            if (at > expected) s.buffer.resize(s.buffer.size() + static_cast<std::size_t>(at - expected) * ch, 0.0f);
            s.buffer.insert(s.buffer.end(), converted.begin() + skip * ch, converted.end());
            s.nextIndex += n;
        }
        std::int64_t available = s.bufferStart + static_cast<std::int64_t>(s.buffer.size() / ch);
        DecodedSound out;
        // Computed from the count of frames given so far and not by adding up chunk lengths, so
        // rounding does not build up.
        out.time = s.targetPart.start + MediaTime::make(s.outDone, s.rate);
        out.samples.reserve(static_cast<std::size_t>(want) * ch);
        std::int64_t made = 0;
        for (; made < want; ++made) {
            double pos = (s.outDone + made) * s.speed;
            auto i0 = static_cast<std::int64_t>(std::floor(pos));
            // The source has run out; what was made up to here goes out as a shorter chunk.
            if (i0 >= available) break;
            double f = pos - i0;
            // The last sample has no right neighbour and stands in for it. Otherwise position 2.25
            // mixes three quarters of sample 2 with one quarter of sample 3.
            std::int64_t i1 = std::min(i0 + 1, available - 1);
            for (std::size_t c = 0; c < ch; ++c) {
                float a = i0 >= s.bufferStart ? s.buffer[(i0 - s.bufferStart) * ch + c] : 0.0f;
                float b = i1 >= s.bufferStart ? s.buffer[(i1 - s.bufferStart) * ch + c] : 0.0f;
                out.samples.push_back(static_cast<float>(a + (b - a) * f));
            }
        }
        // The rest of the stretch is given up. Later sound does not move forward, as each stretch
        // takes its times from its own target start.
        if (made == 0) {  // the source ended early
            s.inSegment = false;
            continue;
        }
        // Must come before the trimming below, which works out from it the first sample the next
        // chunk reads.
        s.outDone += made;
        out.frames = static_cast<int>(made);
        // Drop what no later output reads.
        auto keepFrom = static_cast<std::int64_t>(std::floor(s.outDone * s.speed));
        if (keepFrom > s.bufferStart) {
            // Limited to what the buffer holds, because at higher speeds the next position can lie
            // beyond it: at speed 3 the first chunk needs samples up to 12286 and the next starts
            // at 12288.
            std::int64_t drop =
                std::min<std::int64_t>(keepFrom - s.bufferStart, static_cast<std::int64_t>(s.buffer.size() / ch));
            s.buffer.erase(s.buffer.begin(), s.buffer.begin() + drop * ch);
            s.bufferStart += drop;
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace media
