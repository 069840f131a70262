// Implementation detail: encodes pictures and sound and writes them into one
// movie or sound file (the asset writer, the export session and the audio
// recorder all write through it). Not thread-safe: one caller at a time.
//
// Times given to it are relative to the start of the movie. Encoders open on
// the first sample of their track, so a track's time scale and size can come
// from that sample; the file's header is written once every track is open.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/media/encoder_choice.h"
#include "platform/media/error.h"
#include "platform/media/file_type.h"
#include "platform/media/geometry.h"
#include "platform/media/metadata.h"
#include "platform/media/output_settings.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_buffer.h"

struct AVCodecParameters;
struct AVPacket;

namespace media {

struct WriterOptions {
    bool fastStart = false;  // the index before the samples (for network use)
    std::vector<MetadataItem> metadata;
    // Seconds: above 0, a QuickTime or MPEG-4 file holds, while it is
    // written, a twin of the movie in fragments of about this length (a
    // crash keeps all but the last); the movie replaces it, whole, when it
    // finishes (movie_fragments.h).
    double fragmentInterval = 0;
};

// Why a new file cannot be made at `path` (one is there, or its folder is
// missing); none when it can.
std::optional<Error> checkNewFile(const std::filesystem::path& path);

class WriterEngine {
public:
    // Creates the file (which must not exist) in an existing folder.
    static foundation::Expected<std::unique_ptr<WriterEngine>, Error> create(const std::filesystem::path& path,
                                                                             FileType type, WriterOptions options);
    ~WriterEngine();
    WriterEngine(const WriterEngine&) = delete;
    WriterEngine& operator=(const WriterEngine&) = delete;

    // Tracks, before the first sample. Settings without a size take the first
    // picture's; absent settings mean H.264 (video) or the container's usual
    // sound format.
    int addVideo(std::optional<VideoSettings> settings, AffineTransform transform, EncoderSpeed speed,
                 EncoderCores cores);
    int addAudio(std::optional<AudioSettings> settings);
    // A track whose compressed samples are copied (`timeBase` is theirs).
    int addCopy(const AVCodecParameters* parameters, int timeBaseNum, int timeBaseDen, AffineTransform transform);
    // Whether the tracks can be encoded into this file type.
    std::optional<Error> check() const;

    // False when the sample was refused (too early, not after the previous
    // picture, or the file has failed: see error()).
    bool appendPicture(int track, const pix::PixelBuffer& image, const pix::MediaTime& time,
                       const pix::MediaTime& duration = pix::MediaTime::invalid());
    bool appendSound(int track, const float* interleaved, int frames, double rate, int channels,
                     const pix::MediaTime& time);
    // A compressed sample of a copied track, its times in that track's time base.
    bool appendPacket(int track, AVPacket* packet);

    // Pictures at or after `end` are refused; the last picture lasts until it.
    void setEndTime(const pix::MediaTime& end);
    // Flushes the encoders and completes the file. On failure (or after a
    // failed append) the file is removed, but for a recording's twin that
    // holds samples: it stays with what it holds.
    std::optional<Error> finish();
    // Stops and removes the file.
    void abandon();

    const std::optional<Error>& error() const;
    const std::filesystem::path& path() const;

    struct State;

private:
    explicit WriterEngine(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace media
