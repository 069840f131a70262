// Appending to a movie writer from the capture area: at once when the
// writer's input is ready, else (for recordings that must not lose frames:
// Live Photo movies, and sessions that wait for busy takers) after waiting
// for it to drain. A writer that stops writing ends the wait.
#pragma once

#include "platform/capture/capture_types.h"
#include "platform/media/asset_writer.h"

namespace capture {

bool appendWhenReady(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample);

// A live recording's append under its session's policy: a writer that falls
// behind loses the sample (dropWhenBusy) or is waited for (waitWhenBusy).
bool appendLiveSample(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample,
                      LateFramePolicy policy);

}  // namespace capture
