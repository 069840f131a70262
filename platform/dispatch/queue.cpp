#include "platform/dispatch/queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/process_end.h"
#include "platform/foundation/console.h"

namespace dispatch {

namespace {
// Every item queued anywhere and every piece of outside work, counted: a
// settle that saw no queue busy also sees that nothing was handed on while
// it looked (work on a queue looked at later, queued on one looked at before).
std::atomic<std::uint64_t> handOns{0};
}  // namespace

class QueueCore {
public:
    QueueCore(std::string label, bool isMain) : label(std::move(label)), isMain(isMain) {}

    // False when its thread has ended with the process: nothing would run
    // the work, and what it holds goes now, not among the statics.
    bool tryPush(Work work) {
        {
            std::lock_guard lock(mutex);
            if (ended) return false;
            items.push_back(std::move(work));
        }
        ++handOns;
        wake.notify_all();
        return true;
    }

    // As tryPush, for work that nobody runs when it is refused: the dropped
    // post is told, once, as a warning naming the queue (work lost at the
    // end may be a save).
    bool push(Work work) {
        if (tryPush(std::move(work))) return true;
        foundation::warning("Queue \"" + label + "\" has stopped: work posted to it is dropped");
        return false;
    }

    // Worker thread body of a serial queue.
    void run() {
        current = this;
        for (;;) {
            Work work;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !items.empty(); });
                if (items.empty()) {  // stopping and drained
                    ended = true;
                    return;
                }
                work = std::move(items.front());
                items.pop_front();
                busy = true;
            }
            work();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    // Runs one queued item on the calling thread; false when none was queued.
    bool runOne() {
        Work work;
        {
            std::lock_guard lock(mutex);
            if (items.empty()) return false;
            work = std::move(items.front());
            items.pop_front();
        }
        QueueCore* saved = current;
        current = this;
        work();
        current = saved;
        return true;
    }

    void waitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return items.empty() && !busy; });
    }

    const std::string label;
    const bool isMain;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Work> items;
    bool busy = false;
    bool stopping = false;
    bool ended = false;  // its thread has returned
    std::mutex threadMutex;  // the join or detach of `thread`
    std::thread thread;

    static thread_local QueueCore* current;
};

thread_local QueueCore* QueueCore::current = nullptr;

namespace {
std::atomic<std::thread::id> mainThreadId{};

// Every serial queue made, so that a headless run can wait for all of them.
std::mutex queuesMutex;
std::vector<std::weak_ptr<QueueCore>>& liveQueues() {
    static auto* queues = new std::vector<std::weak_ptr<QueueCore>>();  // outlives static queues
    return *queues;
}

std::atomic<int> outsideWork{0};

bool hasWork(QueueCore& core) {
    std::lock_guard lock(core.mutex);
    return core.busy || !core.items.empty();
}
}  // namespace

void setMainThread() { mainThreadId = std::this_thread::get_id(); }

bool isMainThread() { return std::this_thread::get_id() == mainThreadId.load(); }

namespace {

// The process's end stops every serial queue still alive, static ones and
// those kept for the process too: each runs what is queued, and its thread
// ends and is joined.
bool queuesIdleAtProcessEnd() {
    std::lock_guard lock(queuesMutex);
    for (const auto& weak : liveQueues())
        if (auto core = weak.lock(); core && hasWork(*core)) return false;
    return true;
}

// Set once the process's end has stopped the queues: one made later ends
// as soon as its work in hand has run.
bool queuesStopped = false;  // under queuesMutex

void stopQueuesAtProcessEnd() {
    std::lock_guard lock(queuesMutex);
    queuesStopped = true;
    for (const auto& weak : liveQueues())
        if (auto core = weak.lock()) {
            {
                std::lock_guard coreLock(core->mutex);
                core->stopping = true;
            }
            core->wake.notify_all();
        }
}

bool queuesEndedAtProcessEnd() {
    std::vector<std::shared_ptr<QueueCore>> cores;
    {
        std::lock_guard lock(queuesMutex);
        for (const auto& weak : liveQueues())
            if (auto core = weak.lock()) cores.push_back(std::move(core));
    }
    for (const auto& core : cores) {
        {
            std::lock_guard lock(core->mutex);
            if (!core->ended) return false;
        }
        std::lock_guard lock(core->threadMutex);
        if (core->thread.joinable()) core->thread.join();
    }
    return true;
}

}  // namespace

Queue::Queue(std::string label) : core_(std::make_shared<QueueCore>(std::move(label), false)) {
    static std::once_flag registered;
    std::call_once(registered, [] { atProcessEnd({queuesIdleAtProcessEnd, stopQueuesAtProcessEnd, queuesEndedAtProcessEnd}); });
    // The thread keeps its core alive: a queue may be destroyed from its own
    // work, and the thread then finishes on a core nobody else holds.
    std::lock_guard lock(queuesMutex);
    core_->stopping = queuesStopped;
    core_->thread = std::thread([core = core_] { core->run(); });
    auto& queues = liveQueues();
    std::erase_if(queues, [](const std::weak_ptr<QueueCore>& q) { return q.expired(); });
    queues.push_back(core_);
}

Queue::Queue(std::string label, MainTag) : core_(std::make_shared<QueueCore>(std::move(label), true)) {}

Queue::~Queue() {
    if (core_->isMain) return;
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->wake.notify_all();
    std::lock_guard lock(core_->threadMutex);
    if (core_->thread.joinable()) {
        if (core_->thread.get_id() == std::this_thread::get_id()) {
            core_->thread.detach();  // destroyed from its own work: let the thread end by itself
        } else {
            core_->thread.join();
        }
    }
}

Queue& Queue::main() {
    static Queue* queue = [] {
        if (mainThreadId.load() == std::thread::id{}) setMainThread();
        return new Queue("com.apple.main-thread", MainTag{});
    }();
    return *queue;
}

const std::string& Queue::label() const { return core_->label; }

void Queue::async(Work work) { core_->push(std::move(work)); }

bool Queue::isCurrent() const {
    if (core_->isMain) return isMainThread();
    return QueueCore::current == core_.get();
}

void Queue::sync(const Work& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    const bool queued = core_->tryPush([&] {
        work();
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    // A queue the process's end has stopped runs nothing more on its
    // thread: the caller runs it, alone on it now.
    if (!queued) {
        work();
        return;
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

void Queue::asyncAfter(double seconds, Work work) {
    clock().schedule(clock().now() + std::max(0.0, seconds), core_, std::move(work));
}

std::size_t drainMain() {
    auto& core = *Queue::main().core().lock();
    std::size_t count = 0;
    while (core.runOne()) ++count;
    return count;
}

void runMainLoop(const std::function<bool()>& stop, double poll) {
    auto core = Queue::main().core().lock();
    while (!stop()) {
        if (core->runOne()) continue;
        std::unique_lock lock(core->mutex);
        core->wake.wait_for(lock, std::chrono::duration<double>(poll), [&] { return !core->items.empty(); });
    }
}

bool post(const std::weak_ptr<QueueCore>& weak, Work work) {
    auto core = weak.lock();
    return core && core->push(std::move(work));
}

void waitIdle(const std::weak_ptr<QueueCore>& weak) {
    auto core = weak.lock();
    if (!core) return;
    if (core->isMain) {
        while (core->runOne()) {
        }
        return;
    }
    core->waitIdle();
}

bool settle(double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const auto handedOnBefore = handOns.load();
        bool ranMain = drainMain() > 0;
        bool busy = outsideWork.load() > 0;
        if (!busy) {
            std::lock_guard lock(queuesMutex);
            for (const auto& weak : liveQueues()) {
                if (auto core = weak.lock(); core && hasWork(*core)) {
                    busy = true;
                    break;
                }
            }
        }
        // The queues are looked at one by one: an item handed from one not
        // yet looked at to one already looked at was seen in neither.
        const bool handedOn = handOns.load() != handedOnBefore;
        if (!busy && !ranMain && !handedOn) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Polls rather than blocks: a queue may be waiting for main-queue work
        // that only this thread runs.
        if (busy) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void outsideWorkQueued() {
    ++outsideWork;
    ++handOns;
}
void outsideWorkFinished() { --outsideWork; }

bool isMainCore(const std::weak_ptr<QueueCore>& weak) {
    auto core = weak.lock();
    return core && core->isMain;
}

}  // namespace dispatch
