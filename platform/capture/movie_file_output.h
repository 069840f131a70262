// The movie-file output: records the session's camera and microphone into a
// QuickTime movie through the media layer's writer. Pictures are written in
// the sensor's orientation with a display transform for the video
// connection's orientation; the codec is the connection's output settings
// (H.264 unless set). Recording starts at the next frame; the delegate hears
// of the start and, after the file is complete, of the finish with an error
// when something went wrong (the file is kept whenever it could be
// completed). Reaching the maximum duration, the session stopping or the
// writer failing (a full volume) ends a recording with an error too. The
// file is written in fragments (a second each unless set), so that a crash
// or a failed write keeps what was recorded up to the last whole one; a
// recording that ends is made whole.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/capture/capture_error.h"
#include "platform/capture/capture_output.h"
#include "platform/media/metadata.h"
#include "platform/media/output_settings.h"

namespace capture {

class MovieFileOutput;

class FileOutputRecordingDelegate {
public:
    virtual ~FileOutputRecordingDelegate() = default;
    virtual void didStartRecording(MovieFileOutput&, const std::filesystem::path& /*url*/,
                                   const std::vector<ConnectionRef>& /*connections*/) {}
    virtual void didFinishRecording(MovieFileOutput& output, const std::filesystem::path& url,
                                    const std::vector<ConnectionRef>& connections, std::optional<CaptureError> error) = 0;
};

class MovieFileOutput : public Output {
public:
    MovieFileOutput();
    ~MovieFileOutput() override;

    std::string text() const override { return "<MovieFileOutput>"; }
    bool acceptsMediaType(MediaType mediaType) const override {
        return mediaType == MediaType::video || mediaType == MediaType::audio;
    }

    // Codecs this output can record with, in order of preference (ProRes on
    // phones that record it).
    std::vector<media::VideoCodec> availableVideoCodecTypes() const;
    // The settings of a video connection of this output; the size is the
    // format's (in the sensor's orientation).
    media::VideoSettings outputSettings(const Connection& connection) const;
    // False for a codec the output does not offer or a connection not its own.
    bool setOutputSettings(const media::VideoSettings& settings, const Connection& connection);

    // Non-owning delegate; it is told on the output's own queue.
    void startRecording(const std::filesystem::path& url, FileOutputRecordingDelegate* delegate);
    void stopRecording();
    bool isRecording() const;
    std::filesystem::path outputFileURL() const;
    pix::MediaTime recordedDuration() const;
    pix::MediaTime maxRecordedDuration() const;
    // Invalid for no limit.
    void setMaxRecordedDuration(pix::MediaTime duration);
    // Items the next recordings' files carry (where they were made, ...).
    void setMetadata(std::vector<media::MetadataItem> items);
    std::vector<media::MetadataItem> metadata() const;
    // Invalid or zero: the file is written whole at the end only.
    pix::MediaTime movieFragmentInterval() const;
    void setMovieFragmentInterval(pix::MediaTime interval);

protected:
    void deliverFrame(FrameContext& context) override;
    void sessionStopped() override;
    bool uniquePerSession() const override { return true; }

private:
    struct Recording;
    media::VideoSettings settingsFor(const Connection& connection, media::VideoCodec codec) const;
    void finish(std::unique_ptr<Recording> recording, std::optional<CaptureError> error);

    mutable std::mutex mutex_;
    std::unique_ptr<Recording> recording_;
    std::optional<media::VideoCodec> codec_;
    pix::MediaTime maxDuration_ = pix::MediaTime::invalid();
    std::vector<media::MetadataItem> metadata_;
    pix::MediaTime fragmentInterval_ = pix::MediaTime::make(1, 1);
    dispatch::Queue queue_{"movie file output queue"};
};

}  // namespace capture
