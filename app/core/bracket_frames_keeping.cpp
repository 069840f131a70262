#include "app/core/bracket_frames_keeping.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/core/work_ledger.h"
#include "platform/dispatch/queue.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

dispatch::Queue& keepingQueue() {
    static dispatch::Queue queue("hdr frames keeping");
    return queue;
}

// The keeping's end, for a quit whose bound passed before it.
struct Keeping {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<KeptBracketFrames> result;
};

}  // namespace

void keepBracketFramesInBackground(BracketFrames bracket, std::string occasion,
                                   std::function<void(const KeptBracketFrames&)> told,
                                   std::shared_ptr<photos::PhotoLibrary> library) {
    if (!library) library = photos::PhotoLibrary::shared();
    auto keeping = std::make_shared<Keeping>();
    auto ticket = WorkLedger::shared().open(WorkEntry{
        .kind = WorkKind::hdrMerge,
        .key = {},
        .holds = "the HDR bracket's " + std::to_string(bracket.frames.size()) + " frames being kept",
        .finish = {},
        // The frames are the queue's: the quit waits for that keeping rather
        // than keeping them a second time.
        .keep =
            [keeping] {
                std::unique_lock lock(keeping->mutex);
                keeping->ended.wait_for(lock, std::chrono::duration<double>(workQuitBound),
                                        [&] { return keeping->result.has_value(); });
                return keeping->result && keeping->result->all();
            },
    });
    keepingQueue().async([bracket = std::move(bracket), occasion = std::move(occasion), told = std::move(told),
                          library = std::move(library), keeping, ticket = std::move(ticket)]() mutable {
        const auto result = keepBracketFrames(*library, bracket, occasion);
        {
            std::lock_guard lock(keeping->mutex);
            keeping->result = result;
        }
        keeping->ended.notify_all();
        dispatch::Queue::main().async([told = std::move(told), result, ticket = std::move(ticket)] {
            if (told) told(result);
            if (ticket) ticket->close();
        });
    });
}

}  // namespace quorin
