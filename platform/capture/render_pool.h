// A small pool of worker threads for the scene renderer: parallelFor splits
// a range of rows into chunks and returns when every chunk has run.
#pragma once

#include <functional>

namespace capture {

// Runs body(begin, end) over [0, count) in chunks of about `grain`, spread
// over the pool's threads and the calling thread; returns when all are done.
// Safe to call from several threads at once.
void parallelFor(int count, int grain, const std::function<void(int begin, int end)>& body);

// Number of threads that share the work (the caller included).
int renderThreadCount();

}  // namespace capture
