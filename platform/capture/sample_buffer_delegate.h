// The delegate of the video and audio data outputs: each sample with the
// output and connection it came by, and the time of each frame that had to
// be dropped.
#pragma once

#include "platform/capture/capture_connection.h"
#include "platform/capture/data_output_synchronizer.h"
#include "platform/pix/sample_buffer.h"

namespace capture {

class Output;

class SampleBufferDelegate {
public:
    virtual ~SampleBufferDelegate() = default;
    virtual void didOutputSampleBuffer(Output& output, const pix::SampleBufferRef& sample, Connection& connection) = 0;
    virtual void didDropSampleBuffer(Output&, pix::MediaTime /*presentationTime*/, Connection&, DropReason) {}
};

}  // namespace capture
