/*
 * Writes an asset into a new movie or sound file, either by moving its compressed packets onto a
 * new timeline or by decoding, optionally composing, and encoding it again. exportAsynchronously()
 * posts one job to a worker; the job calls State::run(), which checks the settings, clips the time
 * range and hands a writer engine to copySamples() or encode(), then finishes or abandons it. The
 * session and the job share State: its mutex guards settings, status, error and the answer being
 * waited for, while progress and the cancel flag are atomics. Settings count only until the export
 * is started, and a session can be started once.
 */
#include "platform/media/export_session.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/picture_ops.h"
#include "platform/media/track_source.h"
#include "platform/media/worker.h"
#include "platform/media/writer_engine.h"

namespace media {

namespace {

// The table below fills this by position, so a new or moved field has to be matched in its rows.
struct Preset {
    const char* name;
    bool passthrough = false;
    bool soundOnly = false;
    VideoCodec codec = VideoCodec::h264;
    Size maximum;          // 0: the source's size
    double quality = 0.7;  // constant quality of the pictures
    int soundQuality = audioQualityHigh;
};

// Built on first use and never changed afterwards, so the pointers that findPreset() gives out,
// and that sessions keep, stay valid for the whole run.
const std::vector<Preset>& presets() {
    static const std::vector<Preset> all = {
        {export_preset::passthrough, true, false, VideoCodec::h264, {}, 0, audioQualityHigh},
        {export_preset::highestQuality, false, false, VideoCodec::h264, {}, 0.85, audioQualityMax},
        {export_preset::mediumQuality, false, false, VideoCodec::h264, {640, 480}, 0.6, audioQualityMedium},
        {export_preset::lowQuality, false, false, VideoCodec::h264, {320, 240}, 0.45, audioQualityLow},
        {export_preset::preset640x480, false, false, VideoCodec::h264, {640, 480}, 0.7, audioQualityHigh},
        {export_preset::preset960x540, false, false, VideoCodec::h264, {960, 540}, 0.7, audioQualityHigh},
        {export_preset::preset1280x720, false, false, VideoCodec::h264, {1280, 720}, 0.7, audioQualityHigh},
        {export_preset::preset1920x1080, false, false, VideoCodec::h264, {1920, 1080}, 0.7, audioQualityHigh},
        {export_preset::preset3840x2160, false, false, VideoCodec::h264, {3840, 2160}, 0.7, audioQualityHigh},
        {export_preset::hevcHighestQuality, false, false, VideoCodec::hevc, {}, 0.85, audioQualityMax},
        {export_preset::m4a, false, true, VideoCodec::h264, {}, 0, audioQualityHigh},
    };
    return all;
}

// Matches the exact name, case included: "M4A" is found, "m4a" is not. Null means an unknown
// preset, not a default one.
const Preset* findPreset(const std::string& name) {
    for (const auto& p : presets())
        if (name == p.name) return &p;
    return nullptr;
}

// A picture decoded for the encoder, with its composition's answer when it
// goes through one.
struct Ahead {
    DecodedPicture picture;
    std::shared_ptr<VideoCompositionRequest::Answer> answer;
};

// Pictures at most between the decoder and the encoder: enough that the
// composition works on the next ones while one is encoded. Each holds its
// picture and its answer (8 MB apiece in BGRA at 1080p).
constexpr std::size_t picturesAhead = 3;

// Only the two presets with quality 0.85 reach the threshold; 0.7, 0.6 and 0.45 give the balanced
// speed. encode() and exportEncoderRate() both ask here, so the rate reported is the one used.
EncoderSpeed speedOf(const Preset& preset) {
    return preset.quality >= 0.85 ? EncoderSpeed::best : EncoderSpeed::balanced;
}

MediaTime earlier(const MediaTime& a, const MediaTime& b) { return a < b ? a : b; }
MediaTime later(const MediaTime& a, const MediaTime& b) { return a > b ? a : b; }

// Compressed samples of one track, segment after segment, with their times
// moved onto the export's timeline.
class PacketCursor {
public:
    // The stretches are computed from track_ while the members are being initialised, so track_
    // has to stay declared before stretches_.
    PacketCursor(AssetTrackRef track, MediaTimeRange range)
        : track_(std::move(track)), range_(range), stretches_(stretchesIn(track_.get(), range)) {}

    // Opens the first source and gives its parameters; false on an error.
    bool parameters(AVCodecParameters* out, AVRational* timeBase) {
        // False without an error means that nothing of the track lies in the range; copySamples()
        // then skips the track instead of failing.
        if (stretches_.empty()) return false;
        if (!open(stretches_.front().segment)) return false;
        avcodec_parameters_copy(out, fmt_->streams[stream_]->codecpar);
        *timeBase = fmt_->streams[stream_]->time_base;
        // next() places packets in this time base and compares later segments with this codec, so
        // parameters() has to run before the first next().
        outTimeBase_ = *timeBase;
        codec_ = out->codec_id;
        return true;
    }

    // The next packet, its times in the output time base; none at the end.
    AVPacket* next() {
        // Each turn either enters the next stretch, skips a packet or returns one. Null stands for
        // both the end and a failure, so callers have to look at error() to tell them apart.
        while (!error_) {
            if (!inSegment_) {
                if (index_ >= stretches_.size()) return nullptr;
                const Stretch& stretch = stretches_[index_++];
                if (!open(stretch.segment)) return nullptr;
                // The output track is described once, with the first segment's parameters, so
                // packets of another codec could not be decoded from it.
                if (fmt_->streams[stream_]->codecpar->codec_id != codec_) {
                    error_ = makeError(ErrorCode::unsupportedCodec,
                                       "Clips of different codecs cannot be joined without encoding them again");
                    return nullptr;
                }
                sourceStart_ = stretch.source.start;
                sourceEnd_ = stretch.source.end();
                // Relative to the exported range: a stretch placed at 12 s in a range that starts
                // at 10 s begins at 2 s in the file.
                targetStart_ = stretch.target.start - range_.start;
                firstSegment_ = !startedAny_;
                startedAny_ = true;
                // The seek lands on a key frame at or before the start, since decoding can only
                // begin there. It is also needed when open() kept the same file, whose read
                // position is still where the last stretch stopped.
                std::int64_t ts = ff::toTicks(sourceStart_, fmt_->streams[stream_]->time_base);
                av_seek_frame(fmt_.get(), stream_, ts, AVSEEK_FLAG_BACKWARD);
                inSegment_ = true;
            }
            // The new packet replaces the one returned before, which is freed here. A caller may
            // use a returned packet only until its next call of next().
            packet_ = ff::makePacket();
            int rc = av_read_frame(fmt_.get(), packet_.get());
            // The end of the file ends this stretch only; the loop goes on with the next one.
            if (rc == AVERROR_EOF) {
                inSegment_ = false;
                continue;
            }
            if (rc < 0) {
                error_ = ff::avError(ErrorCode::damagedFile, "Reading the source failed", rc);
                return nullptr;
            }
            // The discard settings made in open() are a request to the demuxer, so packets of
            // other streams are still filtered here.
            if (packet_->stream_index != stream_) continue;
            AVRational tb = fmt_->streams[stream_]->time_base;
            std::int64_t raw = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            MediaTime pts = ff::toMediaTime(raw, tb);
            if (pts >= sourceEnd_) {
                inSegment_ = false;
                continue;
            }
            // In the first segment the packets from the key frame up to the start are kept,
            // because the pictures after them depend on them; their times come out before the
            // segment's start. In a later segment such a packet would fall on top of the segment
            // before it, and for video it shows that the cut is not on a key frame.
            if (pts < sourceStart_ && !firstSegment_) {
                if (track_->mediaType == MediaType::audio) continue;  // a few samples of overlap
                error_ = makeError(ErrorCode::operationNotAllowed,
                                   "A cut between key frames needs encoding: use a preset other than Passthrough");
                return nullptr;
            }
            // Moves a time from the source to the file: with a source start of 5 s and a target
            // start of 2 s, a packet at 5.5 s lands at 2.5 s, or 1500 ticks in a 1/600 base. A
            // missing time has to stay missing instead of being calculated with.
            auto place = [&](std::int64_t ticks) {
                if (ticks == AV_NOPTS_VALUE) return ticks;
                MediaTime t = targetStart_ + (ff::toMediaTime(ticks, tb) - sourceStart_);
                return ff::toTicks(t, outTimeBase_);
            };
            packet_->pts = place(packet_->pts);
            packet_->dts = place(packet_->dts);
            packet_->duration = av_rescale_q(packet_->duration, tb, outTimeBase_);
            // The byte position belongs to the source file; -1 tells FFmpeg that it is unknown.
            packet_->pos = -1;
            // The decoding time comes first because packets are stored in decoding order, which
            // differs from presentation order when pictures are reordered. copySamples() picks the
            // next track by this value.
            lastSeconds_ = packet_->dts != AV_NOPTS_VALUE ? packet_->dts * av_q2d(outTimeBase_)
                                                          : packet_->pts * av_q2d(outTimeBase_);
            return packet_.get();
        }
        return nullptr;
    }

    double lastSeconds() const { return lastSeconds_; }
    const std::optional<Error>& error() const { return error_; }
    const AssetTrackRef& track() const { return track_; }
    // The writer engine's number for this track, set by copySamples() once the engine has accepted
    // the parameters.
    int engineTrack = -1;

private:
    // Neighbouring segments often come from the same file and stream, and then the open input is
    // reused. The caller seeks in either case.
    bool open(const TrackSegment& s) {
        if (fmt_ && path_ == s.sourcePath && stream_ == s.sourceStreamIndex) return true;
        int rc = ff::openInput(s.sourcePath, fmt_);
        if (rc < 0) {
            error_ = ff::avError(ErrorCode::notMediaFile, "Cannot open " + s.sourcePath.filename().string(), rc);
            return false;
        }
        AVFormatContext* raw = fmt_.get();
        // The index comes from the segment, so it is checked against the streams really found
        // before it is used to reach one.
        if (avformat_find_stream_info(raw, nullptr) < 0 || s.sourceStreamIndex < 0 ||
            s.sourceStreamIndex >= static_cast<int>(raw->nb_streams)) {
            error_ = makeError(ErrorCode::damagedFile, "Cannot read " + s.sourcePath.filename().string());
            return false;
        }
        path_ = s.sourcePath;
        stream_ = s.sourceStreamIndex;
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            raw->streams[i]->discard = static_cast<int>(i) == stream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        return true;
    }

    AssetTrackRef track_;
    MediaTimeRange range_;
    std::vector<Stretch> stretches_;
    std::size_t index_ = 0;
    bool inSegment_ = false, firstSegment_ = false, startedAny_ = false;
    ff::Input fmt_;
    std::filesystem::path path_;
    int stream_ = -1;
    AVCodecID codec_ = AV_CODEC_ID_NONE;
    // Only a placeholder until parameters() puts the first source's time base here.
    AVRational outTimeBase_{1, 600};
    MediaTime sourceStart_, sourceEnd_, targetStart_;
    ff::Packet packet_;
    double lastSeconds_ = 0;
    std::optional<Error> error_;
};

}  // namespace

std::vector<std::string> allExportPresets() {
    std::vector<std::string> names;
    for (const auto& p : presets()) names.push_back(p.name);
    return names;
}

std::optional<EncoderRate> exportEncoderRate(const std::string& presetName) {
    const Preset* preset = findPreset(presetName);
    // These presets encode no pictures, so there is no rate to report.
    if (!preset || preset->passthrough || preset->soundOnly) return std::nullopt;
    return encoderRate(speedOf(*preset), preset->quality);
}

std::vector<std::string> exportPresetsCompatible(const Asset& asset) {
    std::vector<std::string> names;
    if (asset.error()) return names;
    bool sound = asset.firstTrack(MediaType::audio) != nullptr;
    bool video = asset.firstTrack(MediaType::video) != nullptr;
    for (const auto& p : presets()) {
        // Sound-only presets need sound, Passthrough takes any readable asset, and the others need
        // video. An asset with only a sound track is therefore offered Passthrough and M4A.
        if (p.soundOnly ? sound : (p.passthrough || video)) names.push_back(p.name);
    }
    return names;
}

const char* statusName(ExportStatus status) {
    // There is no default case, so that a compiler can warn when a new status is left out here.
    switch (status) {
    case ExportStatus::unknown: return "unknown";
    case ExportStatus::waiting: return "waiting";
    case ExportStatus::exporting: return "exporting";
    case ExportStatus::completed: return "completed";
    case ExportStatus::failed: return "failed";
    case ExportStatus::cancelled: return "cancelled";
    }
    return "?";
}

// Owned jointly by the session and the running job. The asset, preset and preset name are set in
// make() and not changed later, so they are read without the mutex.
struct ExportSession::State {
    AssetRef asset;
    const Preset* preset = nullptr;
    std::string presetName;
    mutable std::mutex mutex;
    std::filesystem::path output;
    std::optional<FileType> type;
    std::optional<MediaTimeRange> range;
    VideoCompositionRef composition;
    bool fastStart = false;
    ExportStatus status = ExportStatus::unknown;
    std::optional<Error> error;
    // Atomic, so that progress can be polled and a cancel noticed between samples without taking
    // the mutex.
    std::atomic<float> progress{0};
    std::atomic<bool> cancelled{false};
    // The composition's answer that encode() is blocked on, published so that cancelExport() can
    // end the wait.
    std::shared_ptr<VideoCompositionRequest::Answer> waiting;

    std::optional<Error> run();
    std::optional<Error> copySamples(WriterEngine& engine, const MediaTimeRange& range);
    std::optional<Error> encode(WriterEngine& engine, const MediaTimeRange& range);
    Error cancelledError() const { return makeError(ErrorCode::cancelled, "The export was cancelled"); }
};

std::shared_ptr<ExportSession> ExportSession::make(AssetRef asset, const std::string& presetName) {
    const Preset* preset = findPreset(presetName);
    if (!preset || !asset) return nullptr;
    auto state = std::make_shared<State>();
    state->asset = std::move(asset);
    state->preset = preset;
    state->presetName = presetName;
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<ExportSession>(new ExportSession(std::move(state)));
}

// Dropping the session neither cancels nor waits for the export: the job holds its own reference
// to the state.
ExportSession::~ExportSession() = default;

const std::string& ExportSession::presetName() const { return state_->presetName; }
const AssetRef& ExportSession::asset() const { return state_->asset; }

std::vector<FileType> ExportSession::supportedFileTypes() const {
    if (state_->preset->soundOnly) return {FileType::m4a};
    std::vector<FileType> types = {FileType::quickTimeMovie, FileType::mpeg4, FileType::m4v};
    // Copied sound without a video track also fits an M4A file. An asset with an error is not
    // asked for its tracks.
    if (state_->preset->passthrough && !state_->asset->error() && !state_->asset->firstTrack(MediaType::video))
        types.push_back(FileType::m4a);
    return types;
}

void ExportSession::setOutputURL(const std::filesystem::path& path) {
    std::lock_guard lock(state_->mutex);
    // Here and in the other setters, a change made after the start is silently ignored, so a
    // running export keeps the settings it began with.
    if (state_->status == ExportStatus::unknown) state_->output = path;
}

std::filesystem::path ExportSession::outputURL() const {
    std::lock_guard lock(state_->mutex);
    return state_->output;
}

void ExportSession::setOutputFileType(FileType type) {
    std::lock_guard lock(state_->mutex);
    if (state_->status == ExportStatus::unknown) state_->type = type;
}

std::optional<FileType> ExportSession::outputFileType() const {
    std::lock_guard lock(state_->mutex);
    return state_->type;
}

void ExportSession::setTimeRange(const MediaTimeRange& range) {
    std::lock_guard lock(state_->mutex);
    if (state_->status == ExportStatus::unknown) state_->range = range;
}

void ExportSession::setVideoComposition(VideoCompositionRef composition) {
    std::lock_guard lock(state_->mutex);
    if (state_->status == ExportStatus::unknown) state_->composition = std::move(composition);
}

void ExportSession::setShouldOptimizeForNetworkUse(bool fastStart) {
    std::lock_guard lock(state_->mutex);
    if (state_->status == ExportStatus::unknown) state_->fastStart = fastStart;
}

void ExportSession::exportAsynchronously(std::function<void()> completion) {
    {
        std::lock_guard lock(state_->mutex);
        // A second call does nothing, and its completion is never called. Checking and changing
        // the status under one lock keeps two threads from both posting a job.
        if (state_->status != ExportStatus::unknown) return;
        state_->status = ExportStatus::waiting;
    }
    // The job captures the state, not the session, so the export can outlive the session object.
    auto state = state_;
    // A headless run's settling waits for the export (its clock does not
    // run on while the movie is written).
    dispatch::outsideWorkQueued();
    Worker::shared("media.export").post([state, completion = std::move(completion)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->status == ExportStatus::waiting) state->status = ExportStatus::exporting;
        }
        // An export cancelled while still queued ends here, before run() creates an engine for the
        // output path.
        auto problem = state->cancelled ? std::optional<Error>(state->cancelledError()) : state->run();
        {
            // Status and error change under one lock, so whoever sees the status "failed" finds
            // the error already set.
            std::lock_guard lock(state->mutex);
            if (!problem) {
                state->status = ExportStatus::completed;
                state->progress = 1.0f;
            } else {
                // A cancel travels through the same error path as a failure and is told apart by
                // its code alone. The error is kept in both cases.
                state->status = problem->code == ErrorCode::cancelled ? ExportStatus::cancelled : ExportStatus::failed;
                state->error = problem;
            }
        }
        // Called on the worker after the lock is released, since a completion that asks for
        // status() or error() would otherwise block on the same mutex.
        if (completion) completion();
        // Balances outsideWorkQueued() and comes after the completion, so the export counts as
        // outstanding while the completion still runs.
        dispatch::outsideWorkFinished();
    });
}

void ExportSession::cancelExport() {
    // The flag is set before `waiting` is read, and encode() publishes `waiting` before it reads
    // the flag. Whichever comes first, one of the two sides sees the other, so a cancel cannot
    // leave the export waiting. The status is not touched here; the job sets it when it ends.
    state_->cancelled = true;
    std::shared_ptr<VideoCompositionRequest::Answer> waiting;
    {
        std::lock_guard lock(state_->mutex);
        waiting = state_->waiting;
    }
    // The answer is given after the state's mutex is released, so the two locks are not held
    // together.
    if (waiting) waiting->give(nullptr, state_->cancelledError());
}

float ExportSession::progress() const { return state_->progress; }

ExportStatus ExportSession::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

std::optional<Error> ExportSession::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

std::optional<Error> ExportSession::State::run() {
    std::filesystem::path path;
    std::optional<FileType> fileType;
    std::optional<MediaTimeRange> wanted;
    WriterOptions options;
    {
        std::lock_guard lock(mutex);
        path = output;
        fileType = type;
        wanted = range;
        options.fastStart = fastStart;
    }
    // These checks come before the writer engine is created, so an export with unusable settings
    // does not reach the output path.
    if (path.empty()) return makeError(ErrorCode::invalidArgument, "The export has no output file");
    if (!fileType) return makeError(ErrorCode::invalidArgument, "The export has no output file type");
    if (auto e = asset->error()) return e;
    if (preset->soundOnly && *fileType != FileType::m4a)
        return makeError(ErrorCode::unsupportedFileType, "Sound-only exports are written as M4A files");
    if (*fileType == FileType::wave)
        return makeError(ErrorCode::unsupportedFileType, "Exports are written as movie or M4A files");

    MediaTimeRange full{MediaTime::zero(), asset->duration()};
    MediaTimeRange r = full;
    // Clips the wanted range to the asset. For an asset of 10 s, a range from 8 s lasting 5 s
    // becomes 8 s to 10 s, and one from -1 s lasting 3 s becomes 0 s to 2 s. Without a numeric
    // start the whole asset is exported; without a numeric duration the range runs to the asset's
    // end.
    if (wanted && wanted->start.isNumeric()) {
        MediaTime from = later(wanted->start, full.start);
        MediaTime to = wanted->duration.isNumeric() ? earlier(wanted->end(), full.end()) : full.end();
        r = {from, to - from};
    }
    // A start behind the end gives a negative length: 12 s in an asset of 10 s leaves -2 s, which
    // is refused here like an empty range.
    if (!(r.duration > MediaTime::zero()))
        return makeError(ErrorCode::invalidArgument, "The export's time range holds nothing of the asset");

    auto engine = WriterEngine::create(path, *fileType, options);
    if (!engine) return engine.error();
    auto problem = preset->passthrough ? copySamples(**engine, r) : encode(**engine, r);
    // A cancel that arrives after the loops' last check still counts, as long as the file has not
    // been finished.
    if (!problem && cancelled) problem = cancelledError();
    if (problem) {
        (*engine)->abandon();
        return problem;
    }
    return (*engine)->finish();
}

std::optional<Error> ExportSession::State::copySamples(WriterEngine& engine, const MediaTimeRange& range) {
    std::vector<std::unique_ptr<PacketCursor>> cursors;
    // Copying can shift a packet's time but not stretch what is inside it. The segments of all
    // tracks are checked, even those outside the range, before any track is added.
    for (const auto& track : asset->tracks())
        for (const auto& segment : track->segments)
            if (segment.isScaled())
                return makeError(ErrorCode::operationNotAllowed,
                                 "Stretched time needs encoding: use a preset other than Passthrough");
    for (const auto& track : asset->tracks()) {
        auto cursor = std::make_unique<PacketCursor>(track, range);
        // Owned here and freed right after the engine has been given them, whether or not the
        // cursor succeeded.
        AVCodecParameters* parameters = avcodec_parameters_alloc();
        AVRational timeBase{1, 600};
        bool ok = cursor->parameters(parameters, &timeBase);
        if (ok) cursor->engineTrack = engine.addCopy(parameters, timeBase.num, timeBase.den, track->preferredTransform);
        avcodec_parameters_free(&parameters);
        if (!ok) {
            if (cursor->error()) return cursor->error();
            continue;  // nothing of this track lies in the range
        }
        cursors.push_back(std::move(cursor));
    }
    if (cursors.empty()) return makeError(ErrorCode::noSuchTrack, "Nothing to export in that time range");
    // addCopy() is not checked track by track; a problem with any of them is picked up here,
    // before samples are written.
    if (auto e = engine.check()) return e;

    // Samples of all tracks in time order, so the file interleaves them.
    std::vector<AVPacket*> next(cursors.size(), nullptr);
    // One packet per track is read in advance. While next[i] is set, the cursor's lastSeconds() is
    // the time of that waiting packet, which is what the loop compares.
    for (std::size_t i = 0; i < cursors.size(); ++i) next[i] = cursors[i]->next();
    const double total = range.duration.seconds();
    for (;;) {
        if (cancelled) return cancelledError();
        int pick = -1;
        for (std::size_t i = 0; i < cursors.size(); ++i) {
            // A cursor that failed also has no next packet, so the error is looked at first;
            // otherwise a damaged track would pass for a finished one.
            if (cursors[i]->error()) return cursors[i]->error();
            // With sound waiting at 0.021 s and video at 0.040 s the sound is written first. On
            // equal times the track added earlier wins.
            if (next[i] && (pick < 0 || cursors[i]->lastSeconds() < cursors[pick]->lastSeconds()))
                pick = static_cast<int>(i);
        }
        if (pick < 0) break;
        if (!engine.appendPacket(cursors[pick]->engineTrack, next[pick]))
            return engine.error() ? engine.error() : makeError(ErrorCode::writeFailed, "A sample could not be copied");
        // Packets before the range's start have negative times, hence the lower bound. The upper
        // one leaves 1.0 to the job, which sets it once the file is finished.
        progress = static_cast<float>(std::clamp(cursors[pick]->lastSeconds() / total, 0.0, 0.99));
        // Only after the append, because this call frees the packet that was just written.
        next[pick] = cursors[pick]->next();
    }
    return std::nullopt;
}

std::optional<Error> ExportSession::State::encode(WriterEngine& engine, const MediaTimeRange& range) {
    VideoCompositionRef videoComposition;
    {
        std::lock_guard lock(mutex);
        videoComposition = composition;
    }
    AssetTrackRef video = preset->soundOnly ? nullptr : asset->firstTrack(MediaType::video);
    AssetTrackRef sound = asset->firstTrack(MediaType::audio);
    if (!video && !sound) return makeError(ErrorCode::noSuchTrack, "The asset has nothing to export");

    std::unique_ptr<VideoTrackSource> pictures;
    std::unique_ptr<AudioTrackSource> samples;
    int videoTrack = -1, soundTrack = -1, soundChannels = 0;
    double soundRate = 0;
    AffineTransform orientation;
    Size renderSize;
    if (video) {
        // A composition without a handler is ignored altogether, its render size included.
        bool composing = videoComposition && videoComposition->handler;
        Size natural = video->naturalSize;
        // A rotation can turn a side negative, so the sizes are made positive again: a quarter
        // turn of 1920x1080 may give -1080x1920.
        Size upright = video->preferredTransform.applyToSize(natural);
        upright = {std::fabs(upright.width), std::fabs(upright.height)};
        Size outSize = composing && videoComposition->renderSize.width > 0 ? videoComposition->renderSize
                       : composing                                         ? upright
                                                                           : natural;
        // A preset's size limit applies to the picture as it is shown.
        bool turned = !composing && std::fabs(upright.width - natural.width) > 0.5;
        Size limit = turned ? Size{preset->maximum.height, preset->maximum.width} : preset->maximum;
        outSize = fittedSize(outSize, limit);
        renderSize = outSize;
        // A composition gets pictures that are already turned with this, and the file then carries
        // the identity transform, or they would be turned twice. Without a composition the file
        // carries the track's transform instead.
        orientation = video->preferredTransform;
        VideoSettings settings =
            VideoSettings::make(preset->codec, static_cast<int>(outSize.width), static_cast<int>(outSize.height));
        settings.quality = preset->quality;
        // Without a known rate the settings keep their own default.
        if (video->nominalFrameRate > 0) settings.expectedFrameRate = video->nominalFrameRate;
        // The user waits for an export: its encoder takes every core.
        videoTrack = engine.addVideo(settings, composing ? AffineTransform::identity() : video->preferredTransform,
                                     speedOf(*preset), EncoderCores::every);
        // Compositions are given BGRA pictures; otherwise the pictures stay in YUV, with no detour
        // through RGB on the way to the encoder.
        pictures = std::make_unique<VideoTrackSource>(
            video, range, composing ? pix::PixelFormat::bgra32 : pix::PixelFormat::yuv420Video);
    }
    if (sound) {
        AudioSettings settings;
        int rate = static_cast<int>(sound->sampleRate);
        // Rates outside 8000 to 48000 are resampled to 44100, so 96000 becomes 44100 while 32000
        // is kept. Channels are held to one or two.
        settings.sampleRate = rate >= 8000 && rate <= 48000 ? rate : 44100;
        settings.channels = std::clamp(sound->channelCount, 1, 2);
        settings.encoderQuality = preset->soundQuality;
        soundTrack = engine.addAudio(settings);
        // The track source is asked for this same rate and channel count, so they describe each
        // chunk handed to the engine below.
        soundRate = settings.sampleRate;
        soundChannels = settings.channels;
        samples =
            std::make_unique<AudioTrackSource>(sound, range, static_cast<int>(settings.sampleRate), settings.channels);
    }
    if (auto e = engine.check()) return e;

    const double total = range.duration.seconds();
    const bool composing = videoComposition && videoComposition->handler;
    std::optional<DecodedPicture> picture = pictures ? pictures->next() : std::nullopt;
    std::optional<DecodedSound> chunk = samples ? samples->next() : std::nullopt;
    // Pictures go to the composition a few ahead of the encoder, so that
    // its work runs beside the encoder's instead of between its pictures.
    std::deque<Ahead> ahead;
    pix::PixelBufferPoolRef upright;  // the turned pictures of a track with a quarter-turn transform
    for (;;) {
        if (cancelled) return cancelledError();
        // Holds at most three pictures in the queue, with one more decoded and waiting in
        // `picture`. The handler is called in picture order and may answer later, because the
        // answer object is shared with the queue.
        while (picture && ahead.size() < picturesAhead) {
            Ahead next{std::move(*picture), nullptr};
            if (composing) {
                next.answer = std::make_shared<VideoCompositionRequest::Answer>();
                videoComposition->handler(std::make_shared<VideoCompositionRequest>(
                    orientPicture(next.picture.image, orientation, &upright), next.picture.time, renderSize,
                    next.answer));
            }
            ahead.push_back(std::move(next));
            picture = pictures->next();
            // No picture means the end or a failure; only the error tells which.
            if (!picture && pictures->error()) return pictures->error();
        }
        // The loop above refills the queue, so an empty one means that no pictures are left.
        if (ahead.empty() && !chunk) break;
        // Writes whichever starts earlier, the picture on a tie: a picture at 1.00 s goes after a
        // chunk at 0.98 s but before one at 1.00 s.
        if (!ahead.empty() && (!chunk || ahead.front().picture.time <= chunk->time)) {
            Ahead& first = ahead.front();
            pix::PixelBufferRef image = first.picture.image;
            if (first.answer) {
                {
                    std::lock_guard lock(mutex);
                    waiting = first.answer;
                }
                // Catches a cancel that read `waiting` before it was set above. It has to come
                // before the wait, and before the answer's own mutex is taken.
                if (cancelled) first.answer->give(nullptr, cancelledError());
                std::unique_lock lock(first.answer->mutex);
                // Waits for the oldest picture only, so the file's order holds even if the
                // composition answers later ones first. The condition is tested again after each
                // wake-up and passes at once if the answer came earlier.
                first.answer->done.wait(lock, [&] { return first.answer->answered; });
                if (first.answer->error) return first.answer->error;
                image = first.answer->image;
            }
            MediaTime at = first.picture.time - range.start;
            // A refused picture ends the export only if the engine reports an error; otherwise the
            // export goes on with the next one. Sound is treated the same way below.
            if (!engine.appendPicture(videoTrack, *image, at, first.picture.duration) && engine.error())
                return engine.error();
            progress = static_cast<float>(std::clamp(at.seconds() / total, 0.0, 0.99));
            // `first` refers into the queue and is invalid from here on.
            ahead.pop_front();
        } else {
            if (!engine.appendSound(soundTrack, chunk->samples.data(), chunk->frames, soundRate, soundChannels,
                                    chunk->time - range.start) &&
                engine.error())
                return engine.error();
            chunk = samples->next();
            if (!chunk && samples->error()) return samples->error();
        }
    }
    return std::nullopt;
}

}  // namespace media
