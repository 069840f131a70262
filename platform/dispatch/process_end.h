// The end of the process: the threads of ours that outlive their owners
// (serial queues kept for the process, shared media workers, the worker
// pools, the real clock's timer thread) end before `main` returns, so that
// none of them runs while the process destroys its statics around it.
#pragma once

#include <functional>

namespace dispatch {

// How one kind of thread ends with the process; each called on the main
// thread.
struct ThreadsAtProcessEnd {
    // Whether it has no work in hand (none queued, none running). None: always.
    std::function<bool()> idle;
    // Asks it to end once the work it has taken on has run; it takes no more.
    std::function<void()> stop;
    // Whether it has ended (its threads joined).
    std::function<bool()> ended;
};

// Registers a kind of thread with the process's end. Any thread.
void atProcessEnd(ThreadsAtProcessEnd threads);

// On the main thread, as the last thing before `main` returns: the work in
// hand runs first, everywhere, till nothing is left (main-queue work the
// threads wait for runs here meanwhile), so that work one thread hands
// another still runs; then every serial queue and every registered kind of
// thread is stopped, and their threads end. True when all of them ended
// within `seconds` of real time; false when one still runs (a job that does
// not end), and then the process must not destroy its statics
// (std::quick_exit).
bool stopThreadsForProcessEnd(double seconds);

}  // namespace dispatch
