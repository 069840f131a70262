// Appending to a movie writer from the capture area: at once when the
// writer's input is ready, else (for recordings that must not lose frames:
// Live Photo movies, and frames made on the manual clock) after waiting for
// it to drain. A writer that stops writing ends the wait.
#pragma once

#include "platform/media/asset_writer.h"

namespace capture {

bool appendWhenReady(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample);

// A live recording's append: in real time a writer that falls behind loses
// the sample, as a camera's would; on the manual clock it waits for the
// writer, so tests see every frame.
bool appendLiveSample(media::AssetWriter& writer, media::AssetWriterInput& input, const pix::SampleBufferRef& sample);

}  // namespace capture
