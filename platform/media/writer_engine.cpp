/*
 * Turns pictures, sound and ready-made packets into one movie or sound file through FFmpeg. Tracks
 * are added first; video encoders, and sound encoders without settings, open at their first
 * sample, and packets made before the header is written wait in `early`, because that header must
 * describe the tracks. From then on samples pass through encoder, drain(), emit() and write() to
 * the muxer, and to a fragmented twin when one is kept. The first failure is stored in the shared
 * State and stops further appends; finish() flushes the encoders and completes the file. No lock
 * is taken, so calls on one engine must not overlap.
 */
#include "platform/media/writer_engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/movie_fragments.h"
#include "platform/media/whole_fragments.h"
#include "platform/media/yuv_conversion.h"
#include "platform/pix/format_description.h"

namespace media {

namespace {

using pix::MediaType;

// One track, in two phases: added with its settings, then open, when the encoder (or the copied
// parameters) fixes timeBase and the track can be described in the header. A track not yet open
// holds the header back.
struct Track {
    MediaType type = MediaType::video;
    std::optional<VideoSettings> video;
    std::optional<AudioSettings> audio;
    AffineTransform transform;
    EncoderSpeed speed = EncoderSpeed::balanced;
    EncoderCores cores = EncoderCores::two;

    bool copy = false;
    AVCodecParameters* copyParameters = nullptr;

    bool open = false;
    ff::Codec encoder;
    AVRational timeBase{1, 600};
    AVStream* stream = nullptr;
    AVColorSpace matrix = AVCOL_SPC_BT709;

    // pictures
    ff::PictureConverter converter;
    // One picture buffer, used again for each picture appended; appendPicture asks for it to be
    // writable first because the encoder may still refer to it.
    ff::Frame frame;
    std::int64_t lastPts = INT64_MIN;
    // The caller's duration of the latest picture in timeBase ticks, -1 when it gave none;
    // finish() prefers it for the last picture.
    std::int64_t lastInputDuration = -1;
    std::int64_t lastInterval = -1;
    ff::Packet held;  // the latest picture's packet, written once its duration is known

    // sound
    std::unique_ptr<ff::SoundConverter> sound;
    // Interleaved sound at the encoder's rate and channel count, waiting to fill an encoder frame.
    std::vector<float> fifo;
    // Where the next appended sound goes, in sample frames from the track's start. While sound is
    // appended, nextIndex minus encodedSamples equals the frames left in fifo: 2500 appended and
    // 2048 encoded leave 452.
    std::int64_t nextIndex = 0;
    bool soundStarted = false;
    std::int64_t encodedSamples = 0;
    int frameSize = 1024;

    ~Track() { avcodec_parameters_free(&copyParameters); }
};

const char* muxerName(FileType type) {
    switch (type) {
    case FileType::quickTimeMovie: return "mov";
    case FileType::mpeg4:
    case FileType::m4v:
    case FileType::m4a: return "mp4";
    case FileType::wave: return "wav";
    }
    return "mov";
}

const char* encoderName(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::h264: return "libx264";
    case VideoCodec::hevc:
    case VideoCodec::hevcWithAlpha: return "libx265";
    case VideoCodec::jpeg: return "mjpeg";
    default: return "prores_ks";
    }
}

AVCodecID pcmCodec(const AudioSettings& s) {
    if (s.isFloat) return AV_CODEC_ID_PCM_F32LE;
    if (s.bitDepth >= 32) return AV_CODEC_ID_PCM_S32LE;
    if (s.bitDepth >= 24) return AV_CODEC_ID_PCM_S24LE;
    return AV_CODEC_ID_PCM_S16LE;
}

int proResProfile(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::proRes422Proxy: return 0;
    case VideoCodec::proRes422LT: return 1;
    case VideoCodec::proRes422HQ: return 3;
    default: return 2;
    }
}

// The caller's setting wins over what the picture itself carries. An empty result means neither
// says, and openVideo then falls back to BT.709.
std::string tag(const VideoSettings& s, const pix::PixelBuffer& image, std::string VideoSettings::*field,
                const char* key) {
    if (!(s.*field).empty()) return s.*field;
    const std::string* text = image.attachmentText(key);
    return text ? *text : std::string();
}

// Timescale of a track from its first picture: 600 when that time's scale
// divides it (24, 25, 30, 60 frames per second), else the time's own scale
// when it is a practical one, else 90 kHz (exact for the usual frame rates).
std::int32_t pictureTimescale(const pix::MediaTime& t) {
    if (!t.isNumeric() || t.timescale < 1) return 600;
    // A scale of 24 divides 600 and gives 600; 30000 does not and is kept, so that steps of
    // 1001/30000 stay exact; 1000000000 is too fine and becomes 90000.
    if (600 % t.timescale == 0) return 600;
    return t.timescale <= 100000 ? t.timescale : 90000;
}

// Rounds down to an even number, at least 2: 1081 gives 1080, 1 gives 2.
int even(int v) { return std::max(2, v & ~1); }

// BGRA pictures of the encoder's own size into 8-bit planar 4:2:0 go through
// the parallel converter; false leaves every other case to the scaler.
bool convertDirectly(const pix::PixelBuffer& image, AVFrame* frame, AVColorSpace matrix) {
    if (image.format() != pix::PixelFormat::bgra32 || image.width() != frame->width ||
        image.height() != frame->height)
        return false;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return false;
    YUVMatrix m;
    switch (matrix) {
    case AVCOL_SPC_BT709: m = YUVMatrix::bt709; break;
    case AVCOL_SPC_BT2020_NCL: m = YUVMatrix::bt2020; break;
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG: m = YUVMatrix::bt601; break;
    default: return false;
    }
    YUV420Planes planes{frame->data[0], frame->linesize[0], frame->data[1], frame->data[2], frame->linesize[1], 1};
    convertBGRAToYUV420(image.baseAddress(), static_cast<std::ptrdiff_t>(image.bytesPerRow()), image.width(),
                        image.height(), planes, m, frame->color_range == AVCOL_RANGE_JPEG);
    return true;
}

std::optional<Error> checkAudio(FileType type, const AudioSettings& a) {
    if (!canCarry(type, a.format))
        return makeError(ErrorCode::unsupportedCodec, std::string(a.format == AudioFormat::aac ? "AAC" : "PCM") +
                                                          " cannot be stored in " + fileTypeName(type));
    if (a.sampleRate < 1000 || a.sampleRate > 192000 || a.channels <= 0 || a.channels > 8)
        return makeError(ErrorCode::invalidSettings, "Sound settings need a rate and one to eight channels");
    return std::nullopt;
}

bool codecSmallLast(const AVCodecContext* c) {
    return c->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
}

}  // namespace

// What the engine shares between its calls: the muxer, the tracks, the packets waiting for the
// header and the first error. The index that the add methods return is a position in `tracks`,
// which nothing here removes or reorders.
struct WriterEngine::State {
    std::filesystem::path path;
    // Where the movie is written: `path`, or beside its fragmented twin there.
    std::filesystem::path moviePath;
    // Null when no fragments were asked for, before the header is written, and when its file could
    // not be opened.
    std::unique_ptr<FragmentedTwin> twin;
    FileType type = FileType::quickTimeMovie;
    WriterOptions options;
    AVFormatContext* fmt = nullptr;
    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<std::pair<int, ff::Packet>> early;  // packets before the header, by track, in encoder time base
    bool headerWritten = false;
    bool closed = false;
    std::optional<Error> error;
    std::optional<pix::MediaTime> end;

    // An engine destroyed without finish() gets no trailer and leaves its files on disk; abandon()
    // is what deletes them.
    ~State() { close(false); }

    // May run more than once, since the destructor calls it again after finish() or abandon(): fmt
    // is cleared once freed. The output is closed first because freeing the context does not close
    // it.
    void close(bool removeFile) {
        if (fmt) {
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
            fmt = nullptr;
        }
        twin.reset();
        closed = true;
        if (removeFile) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            if (moviePath != path) std::filesystem::remove(moviePath, ec);
        }
    }

    // A recording that failed keeps what its twin holds, with the fragment
    // it was making; the movie beside it, without its index, holds nothing
    // a reader opens. Any other file goes. A twin whose last fragment was
    // written only in part (the storage filled while it was written) is cut
    // back to its last whole one, so that the file kept is a whole movie;
    // where it cannot be cut, readers still read it up to there.
    void closeFailed() {
        if (moviePath == path) return close(true);
        // Must come before close(), which destroys the twin. The sample test below runs after the
        // cut, as a cut can leave no more than the file's header.
        if (twin) twin->flush();
        close(false);
        std::error_code ec;
        std::filesystem::remove(moviePath, ec);
        cutToWholeFragments(path);
        if (!movieHoldsSamples(path)) std::filesystem::remove(path, ec);
    }

    // Keeps the first error: later ones usually follow from it, and the caller needs the cause.
    void fail(Error e) {
        if (!error) error = std::move(e);
    }

    bool openVideo(Track& t, const pix::PixelBuffer& image, const pix::MediaTime& time);
    bool openAudio(Track& t, double rate, int channels);
    bool openEncoder(Track& t, const AVCodec* codec, AVDictionary** options);
    bool drain(int index);
    bool emit(int index, ff::Packet packet);
    bool write(int index, AVPacket* packet);
    bool maybeWriteHeader(bool finishing);
    // The muxer's options for the movie, or for its twin in fragments.
    AVDictionary* muxerOptions(bool inFragments) const;
    bool reverseDNS = false;
    std::int32_t videoTimescale = 0;
    bool encodeSound(int index, bool flushAll);
    std::int64_t endTicks(const Track& t) const { return end ? ff::toTicks(*end, t.timeBase) : INT64_MAX; }
};

std::optional<Error> checkNewFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return makeError(ErrorCode::fileExists, "A file is already there: " + path.string());
    auto folder = path.parent_path().empty() ? std::filesystem::current_path() : path.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return makeError(ErrorCode::folderNotFound, "No such folder: " + folder.string());
    return std::nullopt;
}

WriterEngine::WriterEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
WriterEngine::~WriterEngine() = default;

// Refuses a path already taken, then opens the output; tracks, encoders and the header come later.
// On an early return the State's destructor closes whatever was opened.
foundation::Expected<std::unique_ptr<WriterEngine>, Error> WriterEngine::create(const std::filesystem::path& path,
                                                                                FileType type, WriterOptions options) {
    ff::quietLogs();
    if (auto problem = checkNewFile(path)) return foundation::unexpected(*problem);
    auto state = std::make_unique<State>();
    state->path = path;
    state->type = type;
    state->options = std::move(options);
    const bool inFragments = state->options.fragmentInterval > 0 && type != FileType::wave;
    state->moviePath = inFragments ? movieBesideTwin(path) : path;
    int rc = avformat_alloc_output_context2(&state->fmt, nullptr, muxerName(type), path.c_str());
    if (rc < 0 || !state->fmt)
        return foundation::unexpected(ff::avError(ErrorCode::unsupportedFileType, "No muxer", rc));
    if ((rc = avio_open(&state->fmt->pb, state->moviePath.c_str(), AVIO_FLAG_WRITE)) < 0)
        return foundation::unexpected(ff::avError(ErrorCode::writeFailed, "Cannot create " + path.string(), rc));
    // The file is there from the start, as a movie written whole is; its
    // twin fills it once the tracks are known.
    if (inFragments && !std::ofstream(path, std::ios::binary)) {
        state->close(true);
        return foundation::unexpected(makeError(ErrorCode::writeFailed, "Cannot create " + path.string()));
    }
    return std::unique_ptr<WriterEngine>(new WriterEngine(std::move(state)));
}

int WriterEngine::addVideo(std::optional<VideoSettings> settings, AffineTransform transform, EncoderSpeed speed,
                           EncoderCores cores) {
    auto t = std::make_unique<Track>();
    t->type = MediaType::video;
    t->video = std::move(settings);
    t->transform = transform;
    t->speed = speed;
    t->cores = cores;
    state_->tracks.push_back(std::move(t));
    return static_cast<int>(state_->tracks.size()) - 1;
}

int WriterEngine::addAudio(std::optional<AudioSettings> settings) {
    auto t = std::make_unique<Track>();
    t->type = MediaType::audio;
    t->audio = std::move(settings);
    state_->tracks.push_back(std::move(t));
    // With its settings known the encoder opens now, so that a track that
    // never gets sound does not hold back the file's header.
    Track& track = *state_->tracks.back();
    if (track.audio && !checkAudio(state_->type, *track.audio))
        state_->openAudio(track, track.audio->sampleRate, track.audio->channels);
    return static_cast<int>(state_->tracks.size()) - 1;
}

// num/den is the time base of the packets that appendPacket will bring. The track needs no encoder
// and counts as open at once, so it does not delay the header.
int WriterEngine::addCopy(const AVCodecParameters* parameters, int num, int den, AffineTransform transform) {
    auto t = std::make_unique<Track>();
    t->type = parameters->codec_type == AVMEDIA_TYPE_AUDIO ? MediaType::audio : MediaType::video;
    t->copy = true;
    t->copyParameters = avcodec_parameters_alloc();
    avcodec_parameters_copy(t->copyParameters, parameters);
    t->copyParameters->codec_tag = 0;  // the new container chooses its own
    t->timeBase = AVRational{num, den};
    t->transform = transform;
    t->open = true;
    state_->tracks.push_back(std::move(t));
    return static_cast<int>(state_->tracks.size()) - 1;
}

// Reports a stored error first, then tests each track against the container without opening
// anything. Tracks without settings are tested as H.264 or AAC, except sound in a wave file, which
// openAudio makes PCM.
std::optional<Error> WriterEngine::check() const {
    const State& s = *state_;
    if (s.error) return s.error;
    for (const auto& t : s.tracks) {
        if (t->copy) {
            // Only a clear yes passes; the muxer's "unknown" answer is negative and is refused
            // too.
            if (avformat_query_codec(s.fmt->oformat, t->copyParameters->codec_id, FF_COMPLIANCE_NORMAL) != 1)
                return makeError(ErrorCode::unsupportedCodec,
                                 std::string(avcodec_get_name(t->copyParameters->codec_id)) + " cannot be stored in " +
                                     fileTypeName(s.type));
        } else if (t->type == MediaType::video) {
            VideoCodec codec = t->video ? t->video->codec : VideoCodec::h264;
            if (!canCarry(s.type, codec))
                return makeError(ErrorCode::unsupportedCodec,
                                 codecName(codec) + " cannot be stored in " + fileTypeName(s.type));
            if (!avcodec_find_encoder_by_name(encoderName(codec)))
                return makeError(ErrorCode::unsupportedCodec, "No encoder for " + codecName(codec));
            if (t->video && (t->video->width < 0 || t->video->height < 0))
                return makeError(ErrorCode::invalidSettings, "A negative picture size");
        } else if (t->audio) {
            if (auto e = checkAudio(s.type, *t->audio)) return e;
        } else if (s.type != FileType::wave && !canCarry(s.type, AudioFormat::aac)) {
            return makeError(ErrorCode::unsupportedCodec, "AAC cannot be stored in " + fileTypeName(s.type));
        }
    }
    return std::nullopt;
}

bool WriterEngine::State::openEncoder(Track& t, const AVCodec* codec, AVDictionary** options) {
    // Must be set before the encoder opens: with it the codec's parameter sets go into extradata,
    // which the container header stores, instead of into the stream.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) t.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(t.encoder.get(), codec, options);
    av_dict_free(options);
    if (rc < 0) {
        fail(ff::avError(ErrorCode::encodeFailed, std::string("Cannot start the ") + codec->name + " encoder", rc));
        return false;
    }
    t.open = true;
    return true;
}

// Runs at the track's first picture and fixes size, timescale, colour and pixel format for the
// later ones, which are converted to match. An error here is stored and ends the writing.
bool WriterEngine::State::openVideo(Track& t, const pix::PixelBuffer& image, const pix::MediaTime& time) {
    VideoSettings s = t.video.value_or(VideoSettings{});
    // Both sides come from the picture when either is missing: 1280 x 0 with a 1920 x 1080 picture
    // gives 1920 x 1080.
    if (s.width <= 0 || s.height <= 0) {
        s.width = image.width();
        s.height = image.height();
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(s.codec));
    if (!codec) {
        fail(makeError(ErrorCode::unsupportedCodec, "No encoder for " + codecName(s.codec)));
        return false;
    }
    bool tenBit = image.format() == pix::PixelFormat::yuv420TenBit || image.format() == pix::PixelFormat::yuv422TenBit;
    t.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = t.encoder.get();
    c->width = even(s.width);  // 4:2:0 and 4:2:2 need even sizes
    c->height = even(s.height);
    t.timeBase = AVRational{1, pictureTimescale(time)};
    c->time_base = t.timeBase;
    double fps = s.expectedFrameRate.value_or(30);
    c->framerate = av_d2q(fps, 100000);
    // drain() takes the difference of neighbouring packets as a duration, which holds only while
    // packets leave the encoder in display order, so there are no B-frames.
    c->max_b_frames = 0;
    // One key frame about every second by default: 29.97 rounds to 30.
    c->gop_size = s.maxKeyFrameInterval.value_or(std::max(1, static_cast<int>(std::lround(fps))));
    c->thread_count = t.cores == EncoderCores::every ? 0 : 2;  // 0: the encoder's own count for the cores

    std::string primaries = tag(s, image, &VideoSettings::colorPrimaries, pix::attachment::colorPrimaries);
    std::string transfer = tag(s, image, &VideoSettings::transferFunction, pix::attachment::transferFunction);
    std::string matrix = tag(s, image, &VideoSettings::yCbCrMatrix, pix::attachment::yCbCrMatrix);
    // Values not recognised become BT.709, in the transfer and matrix below as well. The matrix is
    // kept in the track because the pixel conversion must use the one the file declares.
    c->color_primaries = primaries == pix::attachment::primariesITU2020 ? AVCOL_PRI_BT2020
                         : primaries == pix::attachment::primariesP3D65 ? AVCOL_PRI_SMPTE432
                                                                        : AVCOL_PRI_BT709;
    c->color_trc = transfer == pix::attachment::transferHLG ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_BT709;
    c->colorspace = matrix == pix::attachment::matrixITU2020 ? AVCOL_SPC_BT2020_NCL : AVCOL_SPC_BT709;
    t.matrix = c->colorspace;
    c->color_range = AVCOL_RANGE_MPEG;

    AVDictionary* options = nullptr;
    const EncoderRate rate = encoderRate(t.speed, s.quality.value_or(0.6));
    switch (s.codec) {
    case VideoCodec::h264:
    case VideoCodec::hevc:
    case VideoCodec::hevcWithAlpha: {
        bool hevc = s.codec != VideoCodec::h264;
        c->pix_fmt = hevc && tenBit ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
        av_dict_set(&options, "preset", rate.preset, 0);
        if (s.averageBitRate && *s.averageBitRate > 0)
            c->bit_rate = *s.averageBitRate;
        else
            av_dict_set(&options, "crf", std::to_string(rate.crf).c_str(), 0);
        if (hevc) {
            std::string params = "log-level=error:bframes=0:keyint=" + std::to_string(c->gop_size);
            av_dict_set(&options, "x265-params", params.c_str(), 0);
        }
        break;
    }
    case VideoCodec::jpeg: {
        c->pix_fmt = AV_PIX_FMT_YUVJ420P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        double q = std::clamp(s.quality.value_or(0.9), 0.0, 1.0);
        // Turns quality into a JPEG quantiser from 2 (best) to 31, in FFmpeg's lambda units of
        // 118: quality 0.9 gives 2 + 0.1 x 29 = 4.9, and times 118 that rounds to 578.
        c->global_quality = static_cast<int>(std::lround(FF_QP2LAMBDA * (2 + (1 - q) * 29)));
        break;
    }
    default:  // ProRes 422
        c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        av_dict_set(&options, "profile", std::to_string(proResProfile(s.codec)).c_str(), 0);
        break;
    }
    if (!openEncoder(t, codec, &options)) return false;
    t.frame = ff::makeFrame();
    t.frame->format = c->pix_fmt;
    t.frame->width = c->width;
    t.frame->height = c->height;
    t.frame->color_range = c->color_range;
    t.frame->colorspace = c->colorspace;
    t.frame->color_primaries = c->color_primaries;
    t.frame->color_trc = c->color_trc;
    if (av_frame_get_buffer(t.frame.get(), 0) < 0) {
        fail(makeError(ErrorCode::encodeFailed, "Cannot allocate an encoder picture"));
        return false;
    }
    return true;
}

bool WriterEngine::State::openAudio(Track& t, double rate, int channels) {
    AudioSettings s = t.audio.value_or(AudioSettings{});
    if (!t.audio) {
        s.sampleRate = rate;
        s.channels = channels;
        s.format = type == FileType::wave ? AudioFormat::linearPCM : AudioFormat::aac;
    }
    AVCodecID id = s.format == AudioFormat::aac ? AV_CODEC_ID_AAC : pcmCodec(s);
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        fail(makeError(ErrorCode::unsupportedCodec, std::string("No encoder for ") + avcodec_get_name(id)));
        return false;
    }
    t.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = t.encoder.get();
    c->sample_rate = static_cast<int>(std::lround(s.sampleRate));
    av_channel_layout_default(&c->ch_layout, s.channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    if (s.format == AudioFormat::aac) c->bit_rate = s.effectiveBitRate();
    t.timeBase = AVRational{1, c->sample_rate};
    c->time_base = t.timeBase;
    AVDictionary* options = nullptr;
    if (!openEncoder(t, codec, &options)) return false;
    // PCM encoders report 0 because they take any number of samples; 1024 then sets the block
    // size.
    t.frameSize = c->frame_size > 0 ? c->frame_size : 1024;
    t.sound = std::make_unique<ff::SoundConverter>(c->sample_rate, s.channels);
    return true;
}

bool WriterEngine::State::write(int index, AVPacket* packet) {
    Track& t = *tracks[index];
    if (!t.stream) return true;  // a track left out of the file
    // The muxer may have replaced the stream's time base while writing the header, so the one
    // asked for cannot be assumed.
    av_packet_rescale_ts(packet, t.timeBase, t.stream->time_base);
    packet->stream_index = t.stream->index;
    // The twin must see the packet first: av_interleaved_write_frame takes its data over and
    // leaves it blank. A refusal with no write error behind it does not stop the movie.
    if (twin && !twin->write(*packet, t.stream->time_base.num, t.stream->time_base.den)) {
        // A twin whose file refused a write (the storage filled) fails the
        // recording now: the movie beside it, which may hold its samples in
        // memory a long while, could not be finished either, and what the
        // twin holds is kept.
        if (auto refused = twin->writeError()) {
            fail(*refused);
            return false;
        }
    }
    int rc = av_interleaved_write_frame(fmt, packet);
    if (rc < 0) {
        fail(ff::avError(ErrorCode::writeFailed, "Writing the file failed", rc));
        return false;
    }
    return true;
}

bool WriterEngine::State::emit(int index, ff::Packet packet) {
    if (headerWritten) return write(index, packet.get());
    early.emplace_back(index, std::move(packet));
    return true;
}

// Takes every packet the track's encoder has ready.
bool WriterEngine::State::drain(int index) {
    Track& t = *tracks[index];
    for (;;) {
        auto packet = ff::makePacket();
        int rc = avcodec_receive_packet(t.encoder.get(), packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            fail(ff::avError(ErrorCode::encodeFailed, "Encoding failed", rc));
            return false;
        }
        if (t.type == MediaType::video) {
            if (t.held) {
                // A picture lasts until the next begins: with packets at 0, 20 and 40, the one at
                // 0 is released with duration 20 when 20 arrives. The latest stays held for
                // finish() to end.
                std::int64_t interval = packet->pts - t.held->pts;
                if (interval > 0) {
                    t.held->duration = interval;
                    t.lastInterval = interval;
                }
                if (!emit(index, std::move(t.held))) return false;
            }
            t.held = std::move(packet);
        } else if (!emit(index, std::move(packet))) {
            return false;
        }
    }
}

// Called after each successful append, and once by finish(). Returning true means no failure, not
// that a header exists: it waits while a track is unopened. With `finishing` such tracks are left
// out for good, and their stream stays null.
bool WriterEngine::State::maybeWriteHeader(bool finishing) {
    if (headerWritten) return true;
    for (const auto& t : tracks)
        if (!t->open && !finishing) return true;  // waits for that track's first sample
    bool any = false;
    for (auto& t : tracks) {
        if (!t->open) continue;
        any = true;
        t->stream = avformat_new_stream(fmt, nullptr);
        if (!t->stream) {
            fail(makeError(ErrorCode::writeFailed, "Cannot add a track"));
            return false;
        }
        if (t->copy) {
            avcodec_parameters_copy(t->stream->codecpar, t->copyParameters);
        } else {
            avcodec_parameters_from_context(t->stream->codecpar, t->encoder.get());
        }
        t->stream->time_base = t->timeBase;
        if (t->type == MediaType::video) {
            if (!videoTimescale && t->timeBase.num == 1) videoTimescale = t->timeBase.den;
            // hvc1 says the parameter sets are in the sample description; QuickTime expects it
            // rather than hev1.
            if (t->stream->codecpar->codec_id == AV_CODEC_ID_HEVC && type != FileType::wave)
                t->stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
            if (!t->transform.isIdentity()) {
                auto m = displayMatrix(t->transform);
                // Allocated with av_malloc because the stream takes the block over and frees it
                // itself.
                auto* side = reinterpret_cast<std::int32_t*>(av_malloc(sizeof(std::int32_t) * 9));
                std::copy(m.begin(), m.end(), side);
                av_stream_add_side_data(t->stream, AV_PKT_DATA_DISPLAYMATRIX, reinterpret_cast<std::uint8_t*>(side),
                                        sizeof(std::int32_t) * 9);
            }
        }
    }
    if (!any) {
        fail(makeError(ErrorCode::writeFailed, "Nothing was written to " + path.filename().string()));
        return false;
    }
    for (const auto& item : options.metadata) {
        av_dict_set(&fmt->metadata, item.key.c_str(), item.stringValue.c_str(), 0);
        // A key with a dot, such as a.b, is not one of the muxer's known names and would be
        // dropped without use_metadata_tags.
        reverseDNS |= item.key.find('.') != std::string::npos;
    }
    // Every movie and sound file says when it was made in its own header
    // (mvhd and the tracks' times), unless the caller gave a date.
    if (!av_dict_get(fmt->metadata, "creation_time", nullptr, 0))
        av_dict_set(&fmt->metadata, "creation_time", creationTimeText(dispatch::date()).c_str(), 0);
    AVDictionary* muxOptions = muxerOptions(false);
    int rc = avformat_write_header(fmt, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) {
        fail(ff::avError(ErrorCode::writeFailed, "Cannot write the file's header", rc));
        return false;
    }
    // The order matters from here: the flag lets emit() write directly, and the twin opens before
    // the waiting packets are written, so that it gets them as well. A twin that fails to open
    // costs the fragments, not the recording.
    headerWritten = true;
    if (moviePath != path) {
        AVDictionary* twinOptions = muxerOptions(true);
        twin = FragmentedTwin::open(*fmt, path, muxerName(type), twinOptions, options.fragmentInterval);
        av_dict_free(&twinOptions);
        if (!twin) foundation::warning("Recording without fragments: cannot write " + path.filename().string());
    }
    auto pending = std::move(early);
    early.clear();
    for (auto& [index, packet] : pending)
        if (!write(index, packet.get())) return false;
    return true;
}

// The caller frees the dictionary. reverseDNS and videoTimescale must be settled first, so this is
// called after the streams and metadata are in place. A null result means no options.
AVDictionary* WriterEngine::State::muxerOptions(bool inFragments) const {
    AVDictionary* muxOptions = nullptr;
    std::string flags;
    // The first fragment's index comes with it, so that it carries the
    // tracks' edit lists as a whole movie's index would; the twin cuts its
    // fragments itself.
    if (inFragments) flags += "+delay_moov+frag_custom";
    else if (options.fastStart) flags += "+faststart";
    if (reverseDNS) flags += "+use_metadata_tags";
    bool isoFamily = type != FileType::wave;
    if (isoFamily && !flags.empty()) av_dict_set(&muxOptions, "movflags", flags.c_str(), 0);
    // Holds the muxer to the track's own scale; for a small one such as 600 it would otherwise
    // choose a finer one.
    if (isoFamily && videoTimescale)
        av_dict_set(&muxOptions, "video_track_timescale", std::to_string(videoTimescale).c_str(), 0);
    if (type == FileType::m4v) av_dict_set(&muxOptions, "brand", "M4V ", 0);
    if (type == FileType::m4a) av_dict_set(&muxOptions, "brand", "M4A ", 0);
    return muxOptions;
}

// Cuts the fifo into encoder frames. With 2500 stereo frames and a frame size of 1024, two blocks
// go out, `at` reaches 4096 floats and 452 frames stay for the next call; flushAll sends those
// too.
bool WriterEngine::State::encodeSound(int index, bool flushAll) {
    Track& t = *tracks[index];
    AVCodecContext* c = t.encoder.get();
    const int ch = c->ch_layout.nb_channels;
    std::size_t at = 0;
    bool smallLast = codecSmallLast(c);
    for (;;) {
        int available = static_cast<int>((t.fifo.size() - at) / ch);
        if (available == 0 || (available < t.frameSize && !flushAll)) break;
        int n = std::min(available, t.frameSize);
        auto frame = ff::makeFrame();
        // A last block of 452 frames goes as 452 when the encoder takes a short frame, else as
        // 1024 with silence behind it.
        frame->nb_samples = (n < t.frameSize && !smallLast) ? t.frameSize : n;
        frame->format = c->sample_fmt;
        frame->sample_rate = c->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            fail(makeError(ErrorCode::encodeFailed, "Cannot allocate a sound frame"));
            return false;
        }
        std::vector<float> block(t.fifo.begin() + at, t.fifo.begin() + at + static_cast<std::size_t>(n) * ch);
        block.resize(static_cast<std::size_t>(frame->nb_samples) * ch, 0.0f);
        ff::packSamples(block.data(), frame->nb_samples, ch, frame.get());
        frame->pts = t.encodedSamples;
        // Counts real samples, not the padding, which can follow only the last block.
        t.encodedSamples += n;
        at += static_cast<std::size_t>(n) * ch;
        int rc = avcodec_send_frame(c, frame.get());
        if (rc < 0) {
            fail(ff::avError(ErrorCode::encodeFailed, "Encoding sound failed", rc));
            return false;
        }
        // Emptied after each frame: a full encoder would refuse the next one with EAGAIN, which is
        // treated as a failure above.
        if (!drain(index)) return false;
    }
    // Erased once after the loop rather than per block, so that the rest is moved a single time.
    // The early returns skip this, since the stored error already stops further sound.
    t.fifo.erase(t.fifo.begin(), t.fifo.begin() + at);
    return true;
}

// False alone means this picture was refused and the next may be tried; a failure that ends the
// recording is also stored in error(). Times must be zero or later and rise by at least one tick.
bool WriterEngine::appendPicture(int index, const pix::PixelBuffer& image, const pix::MediaTime& time,
                                 const pix::MediaTime& duration) {
    State& s = *state_;
    if (s.error || s.closed || index < 0 || index >= static_cast<int>(s.tracks.size())) return false;
    Track& t = *s.tracks[index];
    if (t.type != MediaType::video || t.copy || !time.isNumeric() || time < pix::MediaTime::zero()) return false;
    if (s.end && time >= *s.end) return false;
    if (ff::avPixelFormat(image.format()) == AV_PIX_FMT_NONE) return false;
    // Opening comes before the time is converted, because it chooses the track's time base.
    if (!t.open && !s.openVideo(t, image, time)) return false;
    std::int64_t pts = ff::toTicks(time, t.timeBase);
    if (pts <= t.lastPts) return false;
    if (av_frame_make_writable(t.frame.get()) < 0 ||
        !(convertDirectly(image, t.frame.get(), t.matrix) || t.converter.bufferToFrame(image, t.frame.get(), t.matrix))) {
        s.fail(makeError(ErrorCode::encodeFailed, "Cannot convert a picture for the encoder"));
        return false;
    }
    t.lastPts = pts;
    t.lastInputDuration =
        duration.isNumeric() && duration > pix::MediaTime::zero() ? ff::toTicks(duration, t.timeBase) : -1;
    t.frame->pts = pts;
    int rc = avcodec_send_frame(t.encoder.get(), t.frame.get());
    if (rc < 0) {
        s.fail(ff::avError(ErrorCode::encodeFailed, "Encoding a picture failed", rc));
        return false;
    }
    return s.drain(index) && s.maybeWriteHeader(false);
}

// Places sound by its time on the track. A small difference is taken as jitter, a late start is
// filled with silence and an overlap is cut. A block that begins before the end time is written
// whole.
bool WriterEngine::appendSound(int index, const float* samples, int frames, double rate, int channels,
                               const pix::MediaTime& time) {
    State& s = *state_;
    if (s.error || s.closed || index < 0 || index >= static_cast<int>(s.tracks.size())) return false;
    Track& t = *s.tracks[index];
    if (t.type != MediaType::audio || t.copy || frames <= 0 || rate <= 0 || channels <= 0 || !time.isNumeric())
        return false;
    if (s.end && time >= *s.end) return false;
    if (!t.open && !s.openAudio(t, rate, channels)) return false;
    std::vector<float> converted;
    if (!t.sound->convert(samples, frames, static_cast<int>(std::lround(rate)), channels, converted)) {
        s.fail(makeError(ErrorCode::encodeFailed, "Cannot convert sound for the encoder"));
        return false;
    }
    const int outRate = t.encoder->sample_rate;
    const std::size_t ch = static_cast<std::size_t>(t.encoder->ch_layout.nb_channels);
    // At 48000 Hz the tolerance is 960 frames. Sound for 1.0 s has index0 48000: with nextIndex
    // 47500 the gap of 500 is ignored, with 47000 the gap of 1000 becomes silence, and with 50000
    // the first 2000 frames are skipped.
    std::int64_t index0 = std::llround(time.seconds() * outRate);
    std::int64_t tolerance = outRate / 50;  // 20 ms of clock jitter is taken as continuous
    std::int64_t gap = index0 - t.nextIndex;
    std::size_t skip = 0;
    // The first sound is placed exactly, without tolerance: a start at 0.01 s gets 480 frames of
    // silence at 48000 Hz.
    if (!t.soundStarted || gap > tolerance) {
        if (gap > 0) {  // silence up to the sound's time keeps it in step with the pictures
            t.fifo.resize(t.fifo.size() + static_cast<std::size_t>(gap) * ch, 0.0f);
            t.nextIndex += gap;
        }
    }
    if (gap < 0 && (!t.soundStarted || -gap > tolerance))
        skip = std::min<std::size_t>(static_cast<std::size_t>(-gap), converted.size() / ch);  // overlaps what is there
    t.soundStarted = true;
    t.fifo.insert(t.fifo.end(), converted.begin() + skip * ch, converted.end());
    t.nextIndex += static_cast<std::int64_t>(converted.size() / ch - skip);
    return s.encodeSound(index, false) && s.maybeWriteHeader(false);
}

// Times must be in the time base given to addCopy. The packet is cloned because write() rescales
// its times and the muxer takes it over; the caller's stays as it was. The end time is not applied
// here.
bool WriterEngine::appendPacket(int index, AVPacket* packet) {
    State& s = *state_;
    if (s.error || s.closed || index < 0 || index >= static_cast<int>(s.tracks.size())) return false;
    Track& t = *s.tracks[index];
    if (!t.copy) return false;
    auto copy = ff::Packet(av_packet_clone(packet));
    return s.emit(index, std::move(copy)) && s.maybeWriteHeader(false);
}

void WriterEngine::setEndTime(const pix::MediaTime& end) {
    if (end.isNumeric()) state_->end = end;
}

// Ends the tracks, writes the header if still due, then the trailer, in that order. It works once:
// a second call returns the stored error, or operationNotAllowed after a success.
std::optional<Error> WriterEngine::finish() {
    State& s = *state_;
    if (s.closed) return s.error ? s.error : makeError(ErrorCode::operationNotAllowed, "The file is already closed");
    for (std::size_t i = 0; i < s.tracks.size() && !s.error; ++i) {
        Track& t = *s.tracks[i];
        if (!t.open || t.copy) continue;
        int index = static_cast<int>(i);
        if (t.type == MediaType::audio) {
            std::vector<float> rest;
            // The converter may still hold samples from rate conversion; they have to reach the
            // fifo before the last, possibly short, block is cut.
            t.sound->flush(rest);
            t.fifo.insert(t.fifo.end(), rest.begin(), rest.end());
            if (!s.encodeSound(index, true)) break;
        }
        // A null frame starts the encoder's flush, after which it takes no more input, so drain()
        // now runs to its end.
        avcodec_send_frame(t.encoder.get(), nullptr);
        if (!s.drain(index)) break;
        if (t.held) {
            // Nothing follows the last picture to measure it by, so its length is the caller's
            // duration, else the time to the end, else the last interval, else 1/30 s (20 ticks at
            // 600).
            std::int64_t d = t.lastInputDuration > 0 ? t.lastInputDuration
                             : s.end                 ? s.endTicks(t) - t.held->pts
                             : t.lastInterval > 0    ? t.lastInterval
                                                     : std::max<std::int64_t>(1, t.timeBase.den / 30);
            // At 600 ticks a second, a picture at 580 with a duration of 40 and an end at 600 is
            // cut to 20. If the end was set before the picture's time, one tick remains.
            if (s.end) d = std::min(d, s.endTicks(t) - t.held->pts);
            t.held->duration = std::max<std::int64_t>(1, d);
            if (!s.emit(index, std::move(t.held))) break;
        }
    }
    // Tracks that never opened are dropped here; without a header av_write_trailer must not be
    // called.
    if (!s.error) s.maybeWriteHeader(true);
    if (!s.error) {
        int rc = av_write_trailer(s.fmt);
        if (rc < 0) s.fail(ff::avError(ErrorCode::writeFailed, "Cannot complete the file", rc));
    }
    if (s.error) {
        s.closeFailed();
        return s.error;
    }
    // Both files are closed before the rename. From here on the engine accepts no more samples.
    s.close(false);
    if (s.moviePath != s.path) {
        // The movie, whole, takes its twin's place. When it cannot, both
        // stay: the twin for now, the whole movie for the next launch to
        // put in its place.
        std::error_code ec;
        std::filesystem::rename(s.moviePath, s.path, ec);
        if (ec) s.fail(makeError(ErrorCode::writeFailed, "Cannot complete the file " + s.path.filename().string()));
    }
    return s.error;
}

void WriterEngine::abandon() { state_->close(true); }

const std::optional<Error>& WriterEngine::error() const { return state_->error; }
const std::filesystem::path& WriterEngine::path() const { return state_->path; }

}  // namespace media
