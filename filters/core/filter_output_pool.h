// The output pool a filter renders into: BGRA buffers of the input's size,
// carrying the input's colour tags, filled in advance so the first frames
// after a preparation allocate nothing.
#pragma once

#include <optional>
#include <string>

#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace quorin {

struct FilterOutputPool {
    pix::PixelBufferPoolRef pool;
    // The colour space's name (pix::attachment::colorSpace* values).
    std::optional<std::string> colorSpace;
    pix::FormatDescriptionRef outputFormatDescription;
};

enum class PoolLog { formatLine, quiet };

// Empty for a format other than BGRA (or no format). Prints
// "inputFormatDescription : " and the format's text first, unless quiet.
FilterOutputPool makeFilterOutputPool(const pix::FormatDescriptionRef& input, int retainedBufferCountHint,
                                      PoolLog log = PoolLog::formatLine);
// Takes buffers until the pool refuses one past `allocationThreshold`, then
// hands them all back: they wait in the pool, ready.
void primeFilterOutputPool(const pix::PixelBufferPoolRef& pool, int allocationThreshold);

}  // namespace quorin
