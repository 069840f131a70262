// Implementation detail: the fragmented twin of a movie being recorded.
// A movie file gets its index only when it is finished, so a process killed
// while recording leaves samples no reader can open. While a recording is
// written, its file holds a twin of it in fragments of about a second, each
// with its own small index, which readers open up to its last fragment; the
// movie itself is written beside it ("<name>.<n>.tmp") and takes the twin's
// place, whole, when the recording finishes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/error.h"

struct AVDictionary;
struct AVFormatContext;
struct AVPacket;

namespace media {

class FragmentedTwin {
public:
    // A twin at `path` of `movie`, whose header is written: the same tracks
    // and metadata, written by `muxer` with `options` (which ask for
    // fragments). None when it cannot be made.
    static std::unique_ptr<FragmentedTwin> open(const AVFormatContext& movie, const std::filesystem::path& path,
                                                const char* muxer, const AVDictionary* options);
    ~FragmentedTwin();
    FragmentedTwin(const FragmentedTwin&) = delete;
    FragmentedTwin& operator=(const FragmentedTwin&) = delete;

    // A copy of a packet the movie gets, in the time base of the movie's
    // stream; false once the twin has failed (the movie goes on without it).
    bool write(const AVPacket& packet, int timeBaseNum, int timeBaseDen);

private:
    explicit FragmentedTwin(AVFormatContext* context) : context_(context) {}
    AVFormatContext* context_;
    bool failed_ = false;
};

// Where the movie is written while its twin is at `path`.
std::filesystem::path movieBesideTwin(const std::filesystem::path& path);

// Writes the movie at `from` (a twin a crash left, or any movie) whole at
// `to`, with one index, its samples copied as they are; `to` must not exist
// yet. None on success; on failure `to` is removed.
std::optional<Error> rewriteMovieWhole(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace media
