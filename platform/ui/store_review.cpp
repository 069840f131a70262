/*
 * Counts rating requests in one process-wide total; the window passed in is ignored.
 */
#include "platform/ui/store_review.h"

namespace ui {

namespace {
std::size_t requests = 0;
}

void StoreReview::requestReview(Window&) { ++requests; }
std::size_t StoreReview::requestCount() { return requests; }
void StoreReview::reset() { requests = 0; }

}  // namespace ui
