// Serial work queues and the main queue.
//
// A Queue runs its work one item at a time, in order, on a thread of its own
// ("session queue", "VideoDataQueue", ...). The main queue has no thread of
// its own: its work runs on the main thread when that thread drains it (the
// application's run loop, or a test through drainMain / ManualClock).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dispatch {

using Work = std::function<void()>;
class QueueCore;

class Queue {
public:
    explicit Queue(std::string label);
    // Runs the work already queued, then stops the thread.
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    static Queue& main();

    const std::string& label() const;
    void async(Work work);
    // Runs `work` on this queue and waits for it; runs it at once when called
    // from this queue already.
    void sync(const Work& work);
    // Runs `work` on this queue `seconds` from now on the program's clock.
    void asyncAfter(double seconds, Work work);
    // True on the thread this queue's work runs on.
    bool isCurrent() const;

    std::weak_ptr<QueueCore> core() const { return core_; }

private:
    struct MainTag {};
    Queue(std::string label, MainTag);
    std::shared_ptr<QueueCore> core_;
};

// Marks the calling thread as the main thread (the entry point and the test
// main call it first).
void setMainThread();
bool isMainThread();

// Runs main-queue work until none is left; returns how many items ran.
// Must be called on the main thread.
std::size_t drainMain();

// Application run loop: runs main-queue work as it arrives until `stop`
// answers true (checked after each item and at least every `poll` seconds).
void runMainLoop(const std::function<bool()>& stop, double poll = 0.01);

// Hands `work` to the core's queue; false when the queue is gone (or its
// thread ended with the process, see process_end.h).
bool post(const std::weak_ptr<QueueCore>& core, Work work);
// Waits until everything queued on the core's queue so far has run.
void waitIdle(const std::weak_ptr<QueueCore>& core);
bool isMainCore(const std::weak_ptr<QueueCore>& core);

// Runs main-queue work until neither the main queue nor any serial queue has
// work left (untimed work a step set off, such as a camera session starting),
// so that what a headless run shows does not depend on thread timing. Must be
// called on the main thread; false when something was still busy after
// `timeoutSeconds` of real time.
bool settle(double timeoutSeconds);

// Work that runs on threads of its own rather than on a serial queue (a
// thread pool) is counted here while queued or running, so that `settle`
// waits for it too.
void outsideWorkQueued();
void outsideWorkFinished();

}  // namespace dispatch
