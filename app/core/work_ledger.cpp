/*
 * Keeps the open work in one list behind a mutex, from the ticket that opens an entry to the close
 * that removes it. Tickets reach their entry by id, and an id no longer listed is ignored. The
 * quit sets its mark, asks the entries to finish while the main queue runs, then empties the list
 * and calls the keep of whatever was left. Finish and keep functions and the notification's
 * observers run with the mutex released, since they may call the ledger again and the mutex is not
 * recursive.
 */
#include "app/core/work_ledger.h"

#include <algorithm>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/notification_center.h"
#include "platform/foundation/console.h"

namespace quorin {

WorkTicket::~WorkTicket() { close(); }

// The second of two closes, such as an explicit one and then the destructor's, finds no entry and
// does nothing. The ticket refers to the ledger, which must outlive it.
void WorkTicket::close() { ledger_.close(id_); }

bool WorkTicket::isOpen() const { return ledger_.isOpen(id_); }

void WorkTicket::setHolds(std::string holds) { ledger_.setHolds(id_, std::move(holds)); }

unsigned heldWhileOpen(WorkKind kind) {
    switch (kind) {
        case WorkKind::take:
        case WorkKind::ndPhoto: return held::mode | held::camera | held::hdrType | held::controls;
        case WorkKind::hdrFrames: return held::mode | held::camera | held::hdrType;
        default: return held::nothing;
    }
}

namespace {
// A given `fixes` wins even when it is 0: a take opened with `held::nothing` holds nothing, while
// a take without a value gets 1 | 2 | 4 | 8 = 15.
unsigned fixedBy(const WorkEntry& entry) { return entry.fixes.value_or(heldWhileOpen(entry.kind)); }
}  // namespace

WorkLedger& WorkLedger::shared() {
    static WorkLedger ledger;
    return ledger;
}

WorkTicketRef WorkLedger::open(WorkEntry entry) {
    std::unique_lock lock(mutex_);
    if (!entry.key.empty() &&
        std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.entry.key == entry.key; }))
        return nullptr;
    // Ids go on rising across `resetForLaunch`, so a ticket left from before it cannot close a
    // newer entry.
    const auto id = nextId_++;
    const auto kind = entry.kind;
    // Worked out here because `entry` is moved into the list on the next line.
    const bool holdsSomething = fixedBy(entry) != held::nothing;
    open_.push_back({id, std::move(entry)});
    auto ticket = WorkTicketRef(new WorkTicket(*this, id, kind));
    lock.unlock();
    // The screens lock what it holds.
    if (holdsSomething) dispatch::NotificationCenter::defaultCenter().post(heldWorkChangedNotification);
    return ticket;
}

void WorkLedger::close(std::uint64_t id) {
    // The entry's functions may hold the last reference to what the asker
    // owns: they are destroyed outside the lock.
    std::vector<Open> closed;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(open_.begin(), open_.end(), [id](const Open& o) { return o.id == id; });
        if (it == open_.end()) return;
        closed.push_back(std::move(*it));
        open_.erase(it);
    }
    // The screens that refused a change meanwhile look again.
    if (fixedBy(closed.front().entry) != held::nothing)
        dispatch::NotificationCenter::defaultCenter().post(heldWorkChangedNotification);
}

bool WorkLedger::holds(unsigned what) const {
    std::lock_guard lock(mutex_);
    // One common bit is enough: an HDR bracket's frames fix 1 | 2 | 4 = 7, so asking for `camera`
    // (2) gives true and for `controls` (8) false.
    return std::any_of(open_.begin(), open_.end(), [what](const Open& o) { return (fixedBy(o.entry) & what) != 0; });
}

bool WorkLedger::isOpen(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(open_.begin(), open_.end(), [id](const Open& o) { return o.id == id; });
}

void WorkLedger::setHolds(std::uint64_t id, std::string holds) {
    std::lock_guard lock(mutex_);
    for (auto& o : open_)
        if (o.id == id) o.entry.holds = std::move(holds);
}

bool WorkLedger::isOpen(const std::string& key) const {
    if (key.empty()) return false;
    std::lock_guard lock(mutex_);
    return std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.entry.key == key; });
}

int WorkLedger::count(WorkKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(open_.begin(), open_.end(), [kind](const Open& o) { return o.entry.kind == kind; }));
}

int WorkLedger::openCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size());
}

bool WorkLedger::isQuitting() const {
    std::lock_guard lock(mutex_);
    return quitting_;
}

int WorkLedger::finishForQuit(double bound) {
    {
        std::lock_guard lock(mutex_);
        quitting_ = true;
        // The test bound can shorten the wait but not lengthen it: 120 asked with 0 set gives 0.
        if (testQuitBound_) bound = std::min(bound, *testQuitBound_);
    }
    // Each entry is asked once, the ones a finish opens too (a merge's
    // finish may queue its save); a finish may close entries, so the next
    // one is looked up afresh each time.
    auto nextToFinish = [this]() -> std::function<void()> {
        std::lock_guard lock(mutex_);
        for (auto& o : open_)
            if (!o.finishAsked) {
                // Marked before the call, so a finish that leaves its entry open is not asked
                // again at the next pass.
                o.finishAsked = true;
                // A copy is returned because the finish may close its own entry. An entry without
                // one yields a function that does nothing, as a null would end the loop before the
                // later entries were asked.
                return o.entry.finish ? o.entry.finish : [] {};
            }
        return nullptr;
    };
    auto finishAll = [&] {
        while (auto finish = nextToFinish()) finish();
    };
    // Asked ahead of the wait, so even a bound of 0 lets each entry start to end.
    finishAll();
    dispatch::runMainUntil(
        [&] {
            finishAll();
            return openCount() == 0;
        },
        bound);

    // What is left is kept by its own entry, oldest first.
    std::vector<Open> left;
    {
        std::lock_guard lock(mutex_);
        // From here these tickets read as closed, and closing them does nothing, so an entry is
        // not handled twice.
        left.swap(open_);
    }
    int lost = 0;
    for (auto& o : left) {
        // An entry without a keep counts as kept and does not add to the number returned.
        const KeepOutcome outcome = o.entry.keep ? o.entry.keep() : KeepOutcome(true);
        const std::string before = "Quitting before " + (o.entry.holds.empty() ? "a piece of work" : o.entry.holds) + " ended; ";
        if (outcome.kept()) {
            foundation::warning(before + "kept for the next launch");
        } else if (outcome.lost()) {
            ++lost;
            foundation::error(before + "it could not be kept");
        } else {
            foundation::warning(before + "it goes on keeping itself as the application closes");
        }
    }
    return lost;
}

void WorkLedger::setQuitBoundForTesting(std::optional<double> bound) {
    std::lock_guard lock(mutex_);
    testQuitBound_ = bound;
}

void WorkLedger::resetForLaunch() {
    // Declared before the lock, so it is destroyed after the lock is released: the entries'
    // functions may drop tickets, whose close locks the same mutex.
    std::vector<Open> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(open_);
    quitting_ = false;
}

}  // namespace quorin
