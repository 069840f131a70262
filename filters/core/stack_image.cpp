/*
 * Passes the stacker's table row and quiet pool logging to SkeletonFilter.
 */
#include "filters/core/stack_image.h"

#include "filters/core/core_filter_table.h"

namespace quorin {

StackImage::StackImage() : SkeletonFilter(core_filters::stackImage, PoolLog::quiet) {}

}  // namespace quorin
