// Implementation detail: the fragmented twin of a movie being recorded.
// A movie file gets its index only when it is finished, so a process killed
// while recording leaves samples no reader can open. While a recording is
// written, its file holds a twin of it in fragments, each with its own small
// index, which readers open up to its last fragment; the movie itself is
// written beside it ("<name>.<n>.tmp") and takes the twin's place, whole,
// when the recording finishes.
//
// The first fragment is cut as soon as every track has a sample (or after
// half a second, for a track that gets none), the second at half a second
// and the rest at the interval asked for: a recording killed in its first
// second keeps its first frames, and soon its first half second.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/error.h"

struct AVDictionary;
struct AVFormatContext;
struct AVPacket;

namespace media {

class FragmentedTwin {
public:
    // A twin at `path` of `movie`, whose header is written: the same tracks
    // and metadata, written by `muxer` with `options`, in fragments of about
    // `interval` seconds after the first two. None when it cannot be made.
    static std::unique_ptr<FragmentedTwin> open(const AVFormatContext& movie, const std::filesystem::path& path,
                                                const char* muxer, const AVDictionary* options, double interval);
    ~FragmentedTwin();
    FragmentedTwin(const FragmentedTwin&) = delete;
    FragmentedTwin& operator=(const FragmentedTwin&) = delete;

    // A copy of a packet the movie gets, in the time base of the movie's
    // stream; false once the twin has failed (the movie goes on without it,
    // unless its file refused a write: see writeError).
    bool write(const AVPacket& packet, int timeBaseNum, int timeBaseDen);
    // Writes the fragment being made (what a failed movie still has to
    // keep); false once the twin has failed.
    bool flush();
    // Why the twin failed when its file refused a write (the storage is
    // full); none otherwise.
    std::optional<Error> writeError() const;

private:
    FragmentedTwin(AVFormatContext* context, double interval) : context_(context), interval_(interval) {}
    // The fragment being made, cut before a sample at `seconds` when it is long enough.
    bool cutBefore(double seconds);
    AVFormatContext* context_;
    double interval_;
    bool failed_ = false;
    int fragmentsCut_ = 0;
    std::optional<double> fragmentStart_;  // seconds of the first sample of the fragment being made
    std::vector<bool> trackHasSample_;
};

// Whether a reader finds at least one sample in the movie at `file` (a twin
// with a fragment, or a movie written whole); false for an empty file, a
// movie without its index or no movie at all.
bool movieHoldsSamples(const std::filesystem::path& file);

// Where the movie is written while its twin is at `path`.
std::filesystem::path movieBesideTwin(const std::filesystem::path& path);

// Writes the movie at `from` (a twin a crash left, or any movie) whole at
// `to`, with one index, its samples copied as they are; `to` must not exist
// yet. None on success; on failure `to` is removed.
std::optional<Error> rewriteMovieWhole(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace media
