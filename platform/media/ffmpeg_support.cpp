/*
 * Connects the media code to FFmpeg: it opens inputs and converts times, pictures and sound
 * between the two sides. openInput() lets libavformat read a file itself, or, when only a first
 * part of it is readable, goes through an I/O context that ends there, which InputDeleter later
 * takes apart. The picture and sound converters keep their FFmpeg contexts from call to call and
 * set up new ones when the formats change, so one converter must not be used by two threads at
 * once. Sound may be held back inside the resampler until flush() is called.
 */
#include "platform/media/ffmpeg_support.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/media/whole_fragments.h"

namespace media::ff {

namespace {

// The first `length` bytes of a file, as libavformat reads them through an
// I/O context of ours.
struct FilePrefix {
    std::FILE* file = nullptr;
    // What libavformat is told is the file's size; bytes after it are never handed over.
    std::int64_t length = 0;
    // Has to match the position of `file`; reading and seeking both move the two together.
    std::int64_t at = 0;
    ~FilePrefix() {
        // Null when opening the file failed and the half-built prefix is dropped.
        if (file) std::fclose(file);
    }
};

int readPrefix(void* opaque, std::uint8_t* buffer, int size) {
    auto& prefix = *static_cast<FilePrefix*>(opaque);
    // Cuts the request at the prefix's end: at byte 90 of 100, a request for 64 bytes gives 10 and
    // the next one the end of file. After a seek past the end the count is negative and also ends
    // here.
    const std::int64_t wanted = std::min<std::int64_t>(size, prefix.length - prefix.at);
    if (wanted <= 0) return AVERROR_EOF;
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(wanted), prefix.file);
    // libavformat expects an explicit error or end-of-file code instead of a count of zero.
    if (got == 0) return std::ferror(prefix.file) ? AVERROR(EIO) : AVERROR_EOF;
    prefix.at += static_cast<std::int64_t>(got);
    return static_cast<int>(got);
}

std::int64_t seekPrefix(void* opaque, std::int64_t offset, int whence) {
    auto& prefix = *static_cast<FilePrefix*>(opaque);
    // A question about the size, not a move, so the position stays as it is.
    if (whence & AVSEEK_SIZE) return prefix.length;
    std::int64_t to = 0;
    // The force flag may be combined with the origin and has to be masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = prefix.at + offset; break;
    // Counted from the prefix's end, not the file's: with 800 readable bytes of 1000, an offset of
    // -8 leads to byte 792.
    case SEEK_END: to = prefix.length + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0 || fseeko(prefix.file, static_cast<off_t>(to), SEEK_SET) != 0) return AVERROR(EINVAL);
    prefix.at = to;
    return to;
}

// Frees the buffer through the context, because libavformat may have replaced the one it was
// given, and frees it separately, because avio_context_free() leaves it alone.
void closePrefix(AVIOContext* io) {
    delete static_cast<FilePrefix*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
}

}  // namespace

void InputDeleter::operator()(AVFormatContext* c) const {
    // Asked before closing, which frees the format context. The read function identifies our own
    // I/O contexts; libavformat leaves a custom one open, and one made by someone else is left to
    // its owner.
    const bool ours = c && (c->flags & AVFMT_FLAG_CUSTOM_IO) && c->pb && c->pb->read_packet == readPrefix;
    AVIOContext* prefix = ours ? c->pb : nullptr;
    avformat_close_input(&c);
    // After the close, since the demuxer may still use the I/O context until then.
    if (prefix) closePrefix(prefix);
}

int openInput(const std::filesystem::path& path, Input& opened) {
    // Done first, so that `opened` is empty after any failure.
    opened.reset();
    AVFormatContext* raw = nullptr;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto length = ec ? std::nullopt : readableLength(path);
    // Also taken when the size or the readable length cannot be found out; libavformat then
    // reports what is wrong with the file.
    if (!length || *length >= size) {
        const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
        if (rc >= 0) opened.reset(raw);
        return rc;
    }
    auto prefix = std::make_unique<FilePrefix>();
    prefix->file = std::fopen(path.c_str(), "rb");
    if (!prefix->file) return AVERROR(errno ? errno : EIO);
    prefix->length = static_cast<std::int64_t>(*length);
    constexpr int bufferSize = 64 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, bufferSize, 0, prefix.get(), readPrefix, nullptr, seekPrefix)
                             : nullptr;
    // Up to here the unique_ptr still owns the prefix and closes the file on an early return.
    // Freeing a null buffer does nothing.
    if (!io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    // From here on the I/O context refers to the prefix, and closePrefix() is what frees both.
    prefix.release();
    raw = avformat_alloc_context();
    if (!raw) {
        closePrefix(io);
        return AVERROR(ENOMEM);
    }
    // Set before opening, so that libavformat reads through it and marks the context as having
    // custom I/O, the flag InputDeleter looks for.
    raw->pb = io;
    // A failed open frees the context, not an I/O context of ours.
    const int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        closePrefix(io);
        return rc;
    }
    opened.reset(raw);
    return rc;
}

void quietLogs() {
    static std::once_flag once;
    // The level applies to FFmpeg as a whole, so it is set once per process.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

Error avError(ErrorCode code, const std::string& what, int averror) {
    return makeError(code, what + ": " + errorText(averror));
}

// A base of 1/n keeps its ticks unchanged. Others are rescaled to a whole timescale: 3 ticks of
// 2/50 become 3/25, both 0.12 s. A missing timestamp becomes an invalid time, which toTicks()
// turns back into a missing one.
pix::MediaTime toMediaTime(std::int64_t ticks, AVRational tb) {
    if (ticks == AV_NOPTS_VALUE) return pix::MediaTime::invalid();
    if (tb.num == 1) return pix::MediaTime::make(ticks, tb.den);
    return pix::MediaTime::make(av_rescale_q(ticks, tb, AVRational{1, timescaleOf(tb)}), timescaleOf(tb));
}

// Rounds to the nearest tick: 900/600, or 1.5 s, in a base of 1/90000 is 900 * 90000 / 600 =
// 135000. The timescale is widened before the multiplication so that the product cannot overflow
// 32 bits.
std::int64_t toTicks(const pix::MediaTime& t, AVRational tb) {
    if (!t.isNumeric()) return AV_NOPTS_VALUE;
    // ticks = value / timescale / (num / den)
    return av_rescale_rnd(t.value, tb.den, static_cast<std::int64_t>(t.timescale) * tb.num,
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF));
}

// Ticks per second as a whole number: 2/50 gives 25. A base of 5/1 would round to 0 and is raised
// to 1; a base without positive parts falls back to 600.
std::int32_t timescaleOf(AVRational tb) {
    if (tb.num == 1 && tb.den > 0) return tb.den;
    if (tb.num <= 0 || tb.den <= 0) return 600;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(double(tb.den) / tb.num)));
}

AVPixelFormat avPixelFormat(pix::PixelFormat f) {
    switch (f) {
    case pix::PixelFormat::bgra32: return AV_PIX_FMT_BGRA;
    case pix::PixelFormat::argb32: return AV_PIX_FMT_ARGB;
    case pix::PixelFormat::rgba32: return AV_PIX_FMT_RGBA;
    case pix::PixelFormat::oneComponent8: return AV_PIX_FMT_GRAY8;
    // Both ranges share one FFmpeg format, so the range has to be passed along separately, through
    // isFullRange(). Formats not listed give none, which convert() refuses.
    case pix::PixelFormat::yuv420Video:
    case pix::PixelFormat::yuv420Full: return AV_PIX_FMT_NV12;
    case pix::PixelFormat::yuv420TenBit: return AV_PIX_FMT_P010LE;
    case pix::PixelFormat::yuv422TenBit: return AV_PIX_FMT_P210LE;
    default: return AV_PIX_FMT_NONE;
    }
}

bool isFullRange(pix::PixelFormat f) { return f == pix::PixelFormat::yuv420Full; }

// Frames that don't name their matrix are judged by height: 1080 lines count as BT.709, 576 lines
// as standard definition.
AVColorSpace matrixOf(const AVFrame* frame) {
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED && frame->colorspace != AVCOL_SPC_RESERVED) return frame->colorspace;
    return frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

namespace {
int swsColorspace(AVColorSpace m) {
    switch (m) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    default: return SWS_CS_ITU601;
    }
}

bool isFullRangeFormat(AVPixelFormat f) {
    // These formats mean full range by themselves, whatever the frame's range field says.
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P;
}

void planes(const pix::PixelBuffer& b, const std::uint8_t* data[4], int stride[4]) {
    // swscale looks at four planes, so the unused ones are cleared.
    for (int i = 0; i < 4; ++i) {
        data[i] = nullptr;
        stride[i] = 0;
    }
    for (int p = 0; p < b.planeCount(); ++p) {
        data[p] = b.baseAddress(p);
        stride[p] = static_cast<int>(b.bytesPerRow(p));
    }
}
}  // namespace

bool PictureConverter::convert(const std::uint8_t* const src[4], const int srcStride[4], int sw, int sh,
                               AVPixelFormat sf, ColorInfo sc, std::uint8_t* const dst[4], const int dstStride[4],
                               int dw, int dh, AVPixelFormat df, ColorInfo dc) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sf == AV_PIX_FMT_NONE || df == AV_PIX_FMT_NONE) return false;
    // Bilinear even at the same size: 4:2:0 chroma is resized either way,
    // and nearest samples would make colour edges blocky.
    const int flags = SWS_BILINEAR | SWS_ACCURATE_RND;
    // The old context is released to this call, which either returns it again or frees it and
    // makes a new one. Keeping it in ctx_ meanwhile would free it twice.
    SwsContext* ctx = sws_getCachedContext(ctx_.release(), sw, sh, sf, dw, dh, df, flags, nullptr, nullptr, nullptr);
    ctx_.reset(ctx);
    if (!ctx) return false;
    int srcRange = sc.fullRange || isFullRangeFormat(sf);
    int dstRange = dc.fullRange || isFullRangeFormat(df);
    // Set on each call, because the cached context is matched by size, format and flags, not by
    // matrix or range. The last three values leave brightness, contrast and saturation unchanged.
    sws_setColorspaceDetails(ctx, sws_getCoefficients(swsColorspace(sc.matrix)), srcRange,
                             sws_getCoefficients(swsColorspace(dc.matrix)), dstRange, 0, 1 << 16, 1 << 16);
    return sws_scale(ctx, src, srcStride, 0, sh, dst, dstStride) > 0;
}

bool PictureConverter::bufferToFrame(const pix::PixelBuffer& src, AVFrame* dst, AVColorSpace matrix) {
    const std::uint8_t* data[4];
    int stride[4];
    planes(src, data, stride);
    ColorInfo sc{isFullRange(src.format()), matrix};
    // Both sides use the same matrix, so only the range may change. The frame has to come with its
    // format, size and buffers set.
    ColorInfo dc{dst->color_range == AVCOL_RANGE_JPEG, matrix};
    return convert(data, stride, src.width(), src.height(), avPixelFormat(src.format()), sc, dst->data, dst->linesize,
                   dst->width, dst->height, static_cast<AVPixelFormat>(dst->format), dc);
}

// Scales to the wanted size when the frame's differs. Null when no buffer is to be had or the
// formats cannot be converted.
pix::PixelBufferRef PictureConverter::frameToBuffer(const AVFrame* src, pix::PixelFormat format, int w, int h) {
    auto buffer = pix::bufferFromPool(pool_, w, h, format);
    if (!buffer) return nullptr;
    std::uint8_t* data[4] = {};
    int stride[4] = {};
    for (int p = 0; p < buffer->planeCount(); ++p) {
        data[p] = buffer->baseAddress(p);
        stride[p] = static_cast<int>(buffer->bytesPerRow(p));
    }
    AVColorSpace matrix = matrixOf(src);
    ColorInfo sc{src->color_range == AVCOL_RANGE_JPEG, matrix};
    ColorInfo dc{isFullRange(format), matrix};
    if (!convert(src->data, src->linesize, src->width, src->height, static_cast<AVPixelFormat>(src->format), sc, data,
                 stride, w, h, avPixelFormat(format), dc))
        return nullptr;
    return buffer;
}

SoundConverter::~SoundConverter() { av_channel_layout_uninit(&inLayout_); }

bool SoundConverter::setUp(int rate, AVSampleFormat format, const AVChannelLayout& layout) {
    // Keeping the context also keeps the resampler's history, so that consecutive chunks join
    // without a gap.
    if (ctx_ && rate == inRate_ && format == inFormat_ && av_channel_layout_compare(&layout, &inLayout_) == 0)
        return true;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels_);
    SwrContext* ctx = nullptr;
    AVChannelLayout inLayout{};
    av_channel_layout_copy(&inLayout, &layout);
    int rc = swr_alloc_set_opts2(&ctx, &outLayout, AV_SAMPLE_FMT_FLT, outRate_, &inLayout, format, rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc >= 0 && ctx) {
        // Mono is copied to every channel, and several channels are averaged
        // into mono, so that levels stay as they were.
        int in = layout.nb_channels;
        // The mix has to be set before swr_init(). Mono to stereo uses a factor of 1 for each
        // side; six channels to mono use 1/6 each. Other combinations keep the resampler's own
        // mix.
        if (in == 1 && outChannels_ > 1) {
            std::vector<double> matrix(static_cast<std::size_t>(outChannels_), 1.0);
            swr_set_matrix(ctx, matrix.data(), 1);
        } else if (in > 1 && outChannels_ == 1) {
            std::vector<double> matrix(static_cast<std::size_t>(in), 1.0 / in);
            swr_set_matrix(ctx, matrix.data(), in);
        }
    }
    if (rc < 0 || !ctx || swr_init(ctx) < 0) {
        swr_free(&ctx);
        return false;
    }
    // Stored only after everything succeeded, so a failed set-up leaves the earlier context and
    // its format in place.
    ctx_.reset(ctx);
    inRate_ = rate;
    inFormat_ = format;
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_copy(&inLayout_, &layout);
    return true;
}

bool SoundConverter::run(const std::uint8_t** in, int frames, std::vector<float>& out) {
    // An upper bound that includes samples held back earlier. The output grows to it and is then
    // cut to what really came: with room for 1100 stereo frames and 1024 delivered, 2048 floats
    // remain. A failure restores the former length, so earlier content of `out` survives.
    int room = swr_get_out_samples(ctx_.get(), frames);
    if (room < 0) return false;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * outChannels_);
    std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(out.data() + at)};
    int got = swr_convert(ctx_.get(), dst, room, in, frames);
    if (got < 0) {
        out.resize(at);
        return false;
    }
    out.resize(at + static_cast<std::size_t>(got) * outChannels_);
    return true;
}

bool SoundConverter::convert(const AVFrame* frame, std::vector<float>& out) {
    // A plain copy that still belongs to the frame, so only `fallback` is released below. That is
    // possible right after setUp(), which keeps a copy of its own.
    AVChannelLayout layout = frame->ch_layout;
    AVChannelLayout fallback{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&fallback, layout.nb_channels);
        layout = fallback;
    }
    bool ok = setUp(frame->sample_rate, static_cast<AVSampleFormat>(frame->format), layout);
    av_channel_layout_uninit(&fallback);
    if (!ok) return false;
    return run(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples, out);
}

bool SoundConverter::convert(const float* interleaved, int frames, int rate, int channels, std::vector<float>& out) {
    if (frames <= 0) return true;
    // Samples in the right format are passed straight on, but only while no context exists: an
    // existing one may hold earlier samples, which these would overtake.
    if (rate == outRate_ && channels == outChannels_ && !ctx_) {
        out.insert(out.end(), interleaved, interleaved + static_cast<std::size_t>(frames) * channels);
        return true;
    }
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    bool ok = setUp(rate, AV_SAMPLE_FMT_FLT, layout);
    av_channel_layout_uninit(&layout);
    if (!ok) return false;
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(interleaved)};
    return run(in, frames, out);
}

void SoundConverter::flush(std::vector<float>& out) {
    // No input tells the resampler to hand out what it still holds. Without a context nothing was
    // held back.
    if (ctx_) run(nullptr, 0, out);
}

// The frame has to have its format set and room for `frames` samples in each channel.
bool packSamples(const float* in, int frames, int channels, AVFrame* dst) {
    auto format = static_cast<AVSampleFormat>(dst->format);
    bool planar = av_sample_fmt_is_planar(format);
    // Values beyond full scale are clamped, since they would wrap around: 1.2 becomes 32767 and -1
    // becomes -32767.
    auto s16 = [](float v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
    // Calculated in double, because a float cannot hold 2147483647 and would round it up past the
    // largest 32-bit value.
    auto s32 = [](float v) {
        return static_cast<std::int32_t>(std::llround(std::clamp(double(v), -1.0, 1.0) * 2147483647.0));
    };
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i) {
            float v = in[static_cast<std::size_t>(i) * channels + c];
            // Planar formats have one array per channel; interleaved ones share the first. Frame 3
            // of the second stereo channel is at 3 * 2 + 1 = 7.
            std::size_t index = planar ? i : static_cast<std::size_t>(i) * channels + c;
            std::uint8_t* base = dst->extended_data[planar ? c : 0];
            switch (format) {
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(base)[index] = v; break;
            case AV_SAMPLE_FMT_S16:
            case AV_SAMPLE_FMT_S16P: reinterpret_cast<std::int16_t*>(base)[index] = s16(v); break;
            case AV_SAMPLE_FMT_S32:
            case AV_SAMPLE_FMT_S32P: reinterpret_cast<std::int32_t*>(base)[index] = s32(v); break;
            default: return false;
            }
        }
    }
    return true;
}

}  // namespace media::ff
