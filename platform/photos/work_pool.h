// The threads that decode pictures for image requests and preparations:
// one per core, shared by every manager. Requests (a cell waiting for its
// picture) are taken before preparations (pictures wanted soon), and those
// before background work (small pictures of assets just added), each in
// the order given.
#pragma once

#include <functional>
#include <vector>

namespace photos::detail {

enum class WorkPriority { request, preparation, background };

void submitPhotoWork(WorkPriority priority, std::function<void()> work);
// Several at once: one hand-over, one wake-up at most (a grid
// scrolling prepares a row of pictures at a time from the main thread).
void submitPhotoWork(WorkPriority priority, std::vector<std::function<void()>> works);
// The pool's threads: one per core, at least two.
unsigned photoWorkThreads();
// Work that waits on the network first: a thread of its own, outside the
// pool, counted as work in progress like the pool's. The process's end
// (dispatch/process_end.h) waits for the downloads under way and joins
// their threads; none starts once it has begun (the work is dropped).
void submitDownloadWork(std::function<void()> work);

}  // namespace photos::detail
