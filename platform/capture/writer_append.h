// Appending to a movie writer from the capture area: at once when the
// writer's input is ready, else (for recordings that must not lose frames:
// Live Photo movies, and sessions that wait for busy takers) after waiting
// for it to drain. A writer that stops writing ends the wait.
#pragma once

#include <cstdint>
#include <string>

#include "platform/capture/capture_types.h"
#include "platform/media/asset_writer.h"

namespace capture {

bool appendWhenReady(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample);

// A live recording's append under its session's policy: a writer that falls
// behind loses the sample (dropWhenBusy) or is waited for (waitWhenBusy).
bool appendLiveSample(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample,
                      LateFramePolicy policy);

// What became of a recording's pictures: those written, and those lost on
// the way, whether a busy writer refused them or they never arrived (a gap
// in the times of the pictures offered, as when a busy taker upstream let
// them go). Pictures are offered in time order.
class FrameTally {
public:
    void offered(pix::MediaTime time, pix::MediaTime duration, bool written);
    std::int64_t written() const { return written_; }
    std::int64_t dropped() const { return dropped_; }
    // "Recorded NAME: 60 frames written, 0 dropped".
    std::string report(const std::string& movie) const;

private:
    std::int64_t written_ = 0;
    std::int64_t dropped_ = 0;
    pix::MediaTime last_ = pix::MediaTime::invalid();
};

}  // namespace capture
