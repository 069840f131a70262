// The threads that decode pictures for image requests and preparations:
// one per core, shared by every manager. Requests (a cell waiting for its
// picture) are taken before preparations (pictures wanted soon), each in
// the order given.
#pragma once

#include <functional>

namespace photos::detail {

enum class WorkPriority { request, preparation };

void submitPhotoWork(WorkPriority priority, std::function<void()> work);
// The pool's threads: one per core, at least two.
unsigned photoWorkThreads();

}  // namespace photos::detail
