#include "app/core/bracket_frames_keeping.h"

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
        // The frames are the queue's: the quit's bound has waited for that
        // keeping, which is never done a second time, and the queue's work
        // still runs as the process ends.
        .keep =
            [keeping]() -> KeepOutcome {
                std::lock_guard lock(keeping->mutex);
                if (!keeping->result) return KeepOutcome::goesOn();
                return keeping->result->all();
            },
    });
    keepingQueue().async([bracket = std::move(bracket), occasion = std::move(occasion), told = std::move(told),
                          library = std::move(library), keeping, ticket = std::move(ticket)]() mutable {
        const auto result = keepBracketFrames(*library, bracket, occasion);
        {
            std::lock_guard lock(keeping->mutex);
            keeping->result = result;
        }
        dispatch::Queue::main().async([told = std::move(told), result, ticket = std::move(ticket)] {
            if (told) told(result);
            if (ticket) ticket->close();
        });
    });
}

}  // namespace quorin
