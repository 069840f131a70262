// Helpers of the media tests: generated frames whose number can be read back
// from their brightness, blocking writes of small movies, and ffprobe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/media/asset_writer.h"
#include "platform/pix/pixel_buffer.h"

namespace mediatest {

// A w x h frame of uniform brightness that encodes `index` (0...30).
pix::PixelBufferRef numberedFrame(int w, int h, int index, pix::PixelFormat format = pix::PixelFormat::bgra32);
// The index a (decoded) numbered frame carries.
int frameNumber(const pix::PixelBuffer& frame);

struct MovieRecipe {
    media::FileType type = media::FileType::quickTimeMovie;
    // None: a sound-only file.
    std::optional<media::VideoSettings> video = media::VideoSettings::make(media::VideoCodec::h264, 64, 48);
    int frames = 30;
    int fps = 30;
    int keyFrameInterval = 10;
    double toneSeconds = 0;  // a 440 Hz tone of this length as an AAC track, 0 for none
    media::AffineTransform transform;
    // Frame i of w x h (BGRA); numbered frames when empty.
    std::function<pix::PixelBufferRef(int w, int h, int index)> frame;
    // Seconds of each fragment while the movie is written; 0 for none.
    double fragmentInterval = 0;
    // Called after each picture is appended, with its number.
    std::function<void(int index)> appended;
    // Written as a live recording is (its pictures expected in real time).
    bool live = false;
};
// Writes a movie of numbered frames (frame i at i / fps) and waits for it.
media::WriterStatus writeMovie(const std::filesystem::path& path, const MovieRecipe& recipe);
// A 30 fps recording of 120 numbered frames written in one-second fragments
// to `partial`, copied to `cut` after its 100th frame: what a crash leaves.
media::WriterStatus writeCutShort(const std::filesystem::path& partial, const std::filesystem::path& cut);

// Storage that lets no file of this process grow past the size `file` has
// now (the process's file-size limit), as a full volume refuses a write,
// while it lives: writes past that fail with an error.
class FullStorage {
public:
    explicit FullStorage(const std::filesystem::path& file);
    ~FullStorage();
    FullStorage(const FullStorage&) = delete;
    FullStorage& operator=(const FullStorage&) = delete;

private:
    unsigned long long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// The movie a recording in fragments is writing beside its twin in `folder`
// ("<name>.<n>.tmp"); empty when there is none.
std::filesystem::path movieBesideTwin(const std::filesystem::path& folder);
// The fragmented twin ("<name>.mov") of that movie ("<name>.mov.<n>.tmp"):
// what a recording cut short keeps.
std::filesystem::path fragmentedTwinOf(std::filesystem::path movie);

// A live recording at `path` of 120 frames of noise (320 x 240, 30 fps) in
// one-second fragments whose storage fills (FullStorage, at the size of the
// movie beside its twin) after `fullAfter` of them, or as it is finished
// when that is 120 or more; the writer's status once the frames are in, and
// once it is finished (the storage free again).
struct StorageFilled {
    media::WriterStatus beforeFinishing = media::WriterStatus::unknown;
    media::WriterStatus finished = media::WriterStatus::unknown;
};
StorageFilled recordUntilStorageFills(const std::filesystem::path& path, int fullAfter);

// Where the last fragment of a movie in fragments starts, the bytes of its
// index (moof), of its samples box (mdat) as that box declares them, and of
// the file from the fragment's start to its end; zeros when the file holds
// no fragment.
struct LastFragment {
    std::uintmax_t start = 0, indexBytes = 0, samplesBytes = 0, bytes = 0;
    // The file ends where the fragment's samples end: nothing of it is cut
    // off, nothing follows it.
    bool whole() const { return indexBytes > 0 && indexBytes + samplesBytes == bytes; }
};
LastFragment lastFragment(const std::filesystem::path& movie);
// The bytes of a movie in fragments from its start to the end of its last
// whole fragment (an index and the samples box after it, all in the file);
// empty when it has no whole fragment.
std::string wholeFragmentBytes(const std::filesystem::path& movie);
// A w x h frame of noise (BGRA), which an encoder can hardly shrink.
pix::PixelBufferRef noiseFrame(int w, int h, int index);
// The video pictures a movie holds, as ffprobe counts them (0 for no movie).
int picturesIn(const std::filesystem::path& movie);

// Waits for a callback-style operation: `start` gets the function to call when done.
void waitFor(const std::function<void(std::function<void()>)>& start);

// ffprobe's view of a file: format values and one map per stream.
struct Probe {
    std::map<std::string, std::string> format;
    std::vector<std::map<std::string, std::string>> streams;
    std::string stream(std::size_t index, const std::string& key) const;
    double streamNumber(std::size_t index, const std::string& key) const;
    const std::map<std::string, std::string>* firstOfType(const std::string& codecType) const;
};
Probe ffprobe(const std::filesystem::path& path);

}  // namespace mediatest
