// The asset writer: writes pictures and sound into a new QuickTime or
// MPEG-4 file, encoding them with the inputs' output settings.
//
// Appends are accepted on any thread and encoded in the background, in order.
// An input is ready for more data while the writer is writing, the input is
// not finished and its backlog is short; an append to an input that is not
// ready, to a finished input, or to a writer that has completed or failed is
// refused. Samples are placed on the movie's timeline relative to the session
// start; pictures before it are dropped, sound before it is cut off.
//
// A movie fragment interval writes a recording so that a crash keeps all but
// its last fragment; the finished file is whole, as one written in one go. A
// recording whose writing fails (storage full, a write error) keeps at its
// path what its fragments hold, once finished.
//
// Left out: passthrough of compressed samples, multi-pass encoding,
// metadata tracks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/foundation/expected.h"
#include "platform/media/error.h"
#include "platform/media/file_type.h"
#include "platform/media/geometry.h"
#include "platform/media/metadata.h"
#include "platform/media/output_settings.h"
#include "platform/pix/pixel_buffer_pool.h"
#include "platform/pix/sample_buffer.h"

namespace media {

enum class WriterStatus { unknown, writing, completed, failed, cancelled };
const char* statusName(WriterStatus status);

struct WriterCore;
struct InputState;

class AssetWriterInput {
public:
    // Absent settings: H.264 at the first picture's size, or the container's
    // usual sound format at the first samples' rate and channels.
    static std::shared_ptr<AssetWriterInput> video(std::optional<VideoSettings> settings);
    static std::shared_ptr<AssetWriterInput> audio(std::optional<AudioSettings> settings);

    pix::MediaType mediaType() const;
    const std::optional<VideoSettings>& videoSettings() const;
    const std::optional<AudioSettings>& audioSettings() const;

    // Set before the writer starts.
    bool expectsMediaDataInRealTime() const;
    void setExpectsMediaDataInRealTime(bool realTime);
    AffineTransform transform() const;
    void setTransform(const AffineTransform& transform);

    bool isReadyForMoreMediaData() const;
    // False when the sample was refused (see the top of this file).
    bool append(const pix::SampleBufferRef& sample);
    // No more samples for this input.
    void markAsFinished();
    // Calls `block` on `queue` whenever the input is ready: once now if it is,
    // again after each call that appended while the input stays ready, and
    // when a full backlog has drained; never after markAsFinished.
    void requestMediaDataWhenReady(dispatch::Queue& queue, std::function<void()> block);

    explicit AssetWriterInput(std::shared_ptr<InputState> state) : state_(std::move(state)) {}
    const std::shared_ptr<InputState>& state() const { return state_; }

private:
    std::shared_ptr<InputState> state_;
};

using AssetWriterInputRef = std::shared_ptr<AssetWriterInput>;

struct SourcePixelBufferAttributes {
    pix::PixelFormat format = pix::PixelFormat::bgra32;
    int width = 0;  // 0: the input's output size
    int height = 0;
};

// Appends pixel buffers to a video input and lends buffers from a pool that
// matches it.
class PixelBufferAdaptor {
public:
    static std::shared_ptr<PixelBufferAdaptor> make(AssetWriterInputRef input,
                                                    std::optional<SourcePixelBufferAttributes> attributes = {});
    const AssetWriterInputRef& input() const { return input_; }
    // None before the writer starts writing, or without a known size.
    pix::PixelBufferPoolRef pixelBufferPool();
    bool append(pix::PixelBufferRef buffer, const pix::MediaTime& presentationTime);

private:
    PixelBufferAdaptor(AssetWriterInputRef input, SourcePixelBufferAttributes attributes)
        : input_(std::move(input)), attributes_(attributes) {}
    AssetWriterInputRef input_;
    SourcePixelBufferAttributes attributes_;
    pix::PixelBufferPoolRef pool_;
};

class AssetWriter {
public:
    // A writer for a new file: fails when a file is already at `path`, when
    // its folder does not exist, or for a type that cannot be written.
    static foundation::Expected<std::shared_ptr<AssetWriter>, Error> make(const std::filesystem::path& path,
                                                                          FileType type);
    // A writer still writing when dropped is cancelled (its file removed).
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    const std::filesystem::path& outputURL() const;
    FileType outputFileType() const;

    // Set before writing starts.
    void setMetadata(std::vector<MetadataItem> items);
    void setShouldOptimizeForNetworkUse(bool fastStart);
    // Invalid or zero (the default): no fragments.
    void setMovieFragmentInterval(const pix::MediaTime& interval);
    bool canApply(const VideoSettings& settings) const;
    bool canApply(const AudioSettings& settings) const;
    bool canAdd(const AssetWriterInput& input) const;
    bool add(AssetWriterInputRef input);
    std::vector<AssetWriterInputRef> inputs() const;

    // Creates the file; false (status failed, with an error) when it cannot.
    bool startWriting();
    // The source time that becomes the movie's time zero; once, before any append.
    void startSession(const pix::MediaTime& sourceTime);
    // Samples appended from now on at or after this source time are left out;
    // the last picture lasts until it.
    void endSession(const pix::MediaTime& sourceTime);
    // Completes the file in the background; `completion` runs there afterwards,
    // with the status completed or failed.
    void finishWriting(std::function<void()> completion);
    // Stops and removes the file; `completion` (may be empty) runs once the
    // file is gone, on the writer's own thread (at once when not writing).
    void cancelWriting(std::function<void()> completion = {});

    WriterStatus status() const;
    std::optional<Error> error() const;

private:
    explicit AssetWriter(std::shared_ptr<WriterCore> core) : core_(std::move(core)) {}
    std::shared_ptr<WriterCore> core_;
};

using AssetWriterRef = std::shared_ptr<AssetWriter>;

}  // namespace media
