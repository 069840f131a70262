// Every piece of work a user asked for, from the press that asked for it
// until its result is in the photo library or kept where the next launch
// offers it: a photo, a recording take of any mode, an export, an editor's
// save, an HDR merge, a bracket's frames, a panorama's frames and stitch, a
// sound photo, a Recovery save.
//
// One ledger answers what every screen used to answer for itself:
// - the quit asks it, not the screens shown: each open entry is asked to
//   end, and whatever has not ended within the bound is kept by the entry
//   itself (its files and frames), whichever screen holds it, shown or not;
// - each capture's entry says what it holds fixed while it runs (the mode,
//   the camera and lens, the HDR type, the screen's controls); the capture
//   gate (capture_gate.h) reads it for every source of a change (the
//   screen, the watch, the volume keys, a saved program), so they all get
//   the same answer;
// - a press that asks for work already open (the same key) is refused.
//
// An entry is held through its ticket: the entry closes when the ticket is
// closed or its last reference goes. Open and close from any thread; the
// entry's own `finish` and `keep` run on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

enum class WorkKind {
    photo,            // a shutter press, from the press to its save
    take,             // a recording of any mode, from its start to its movie saved
    videoExport,      // the video editor's export
    photoEdit,        // the photo editor's save, save as new or revert
    hdrMerge,         // the HDR editor's merge of a bracket, until saved or kept
    hdrFrames,        // a manual HDR bracket's frames collected so far
    panorama,         // a panorama's frames, stitch and saves
    soundPhoto,       // a sound photo's minute of sound and its movie
    slowMotionSave,   // the library pager's slowed copy of a movie
    recoverySave,     // a leftover or kept capture on its way into the library
    ndPhoto,          // an ND long exposure's stack
};

// What a capture in flight holds fixed while it runs: changing any of it
// would spoil the work. Bits of `WorkEntry::fixes`.
namespace held {
inline constexpr unsigned nothing = 0;
inline constexpr unsigned mode = 1;      // the camera mode
inline constexpr unsigned camera = 2;    // the camera and its lens
inline constexpr unsigned hdrType = 4;   // the HDR bracket's type
inline constexpr unsigned controls = 8;  // the screen stays locked; only its Stop and shutter act
}  // namespace held

// What an entry of `kind` holds fixed unless it says otherwise: a take and
// an ND exposure everything, a manual HDR bracket's frames the mode, the
// camera and the HDR type (the shutter and the exposure stay free between
// its frames); other work holds nothing on the camera.
unsigned heldWhileOpen(WorkKind kind);

// Posted (on the default notification centre, from the opening or closing
// thread) when an entry that holds something fixed opens or closes.
inline constexpr const char* heldWorkChangedNotification = "QuorinHeldWorkChanged";

// What an entry's keep did at the quit's bound. A keep that answers true or
// false kept what the entry holds, or could not; work that keeps itself
// (on a queue of its own, which still runs as the process ends) says so,
// rather than waiting past the quit's bound for an answer it cannot give.
class KeepOutcome {
public:
    KeepOutcome(bool kept) : state_(kept ? State::kept : State::lost) {}
    static KeepOutcome goesOn() { return KeepOutcome(State::goesOn); }
    bool kept() const { return state_ == State::kept; }
    bool lost() const { return state_ == State::lost; }

private:
    enum class State { kept, lost, goesOn };
    explicit KeepOutcome(State state) : state_(state) {}
    State state_;
};

// What the asker gives the ledger.
struct WorkEntry {
    WorkKind kind = WorkKind::photo;
    // Work already open under the same key is not opened again (a second
    // press of the same Save). Empty: never refused.
    std::string key;
    // What the entry holds, for the console ("the panorama's 4 frames").
    std::string holds;
    // Asked on the main thread when the application quits: end now (a take
    // stops as Stop would, a merge stops, a save runs on). Empty: the work
    // ends by itself.
    std::function<void()> finish;
    // Asked on the main thread once the quit's bound has passed and the
    // entry is still open: keep what it holds where the next launch offers
    // it, without waiting for other work. True when kept; KeepOutcome::goesOn
    // when its own work keeps it as the process ends. Empty: nothing is held
    // that the next launch needs.
    std::function<KeepOutcome()> keep;
    // What it holds fixed (`held` bits). None: `heldWhileOpen(kind)`.
    std::optional<unsigned> fixes = std::nullopt;
};

class WorkLedger;

// The asker's hold on its entry. Closing it (or dropping the last
// reference) says the result is in the library or kept.
class WorkTicket {
public:
    WorkTicket(const WorkTicket&) = delete;
    WorkTicket& operator=(const WorkTicket&) = delete;
    ~WorkTicket();
    void close();
    bool isOpen() const;
    WorkKind kind() const { return kind_; }
    // What it holds now, for the console.
    void setHolds(std::string holds);

private:
    friend class WorkLedger;
    WorkTicket(WorkLedger& ledger, std::uint64_t id, WorkKind kind) : ledger_(ledger), id_(id), kind_(kind) {}
    WorkLedger& ledger_;
    const std::uint64_t id_;
    const WorkKind kind_;
};

using WorkTicketRef = std::shared_ptr<WorkTicket>;

class WorkLedger {
public:
    static WorkLedger& shared();

    // None when `entry.key` names an open entry.
    WorkTicketRef open(WorkEntry entry);

    bool isOpen(const std::string& key) const;
    int count(WorkKind kind) const;
    int openCount() const;
    // A take of any mode has not ended: the record button starts nothing
    // meanwhile.
    bool takeUnfinished() const { return count(WorkKind::take) > 0; }
    // Whether an open entry holds any of `what` (`held` bits) fixed.
    bool holds(unsigned what) const;
    // The application is quitting: no new work is taken on.
    bool isQuitting() const;

    // The quit, on the main thread: each open entry is asked to end, the
    // main queue runs until every entry has closed or `bound` seconds have
    // passed, and each entry still open is kept. Entries opened meanwhile
    // (a save the finish set off) are part of the same quit. Returns the
    // number of entries that were neither ended nor kept (nor go on).
    int finishForQuit(double bound);

    // A fresh ledger for the next launch of a test; the quitting mark goes.
    void resetForLaunch();
    // Tests: the quit waits `bound` seconds at most, whatever it is asked
    // (0: the bound has passed at once, for work the quit cuts short).
    // None: as asked.
    void setQuitBoundForTesting(std::optional<double> bound);

private:
    friend class WorkTicket;
    struct Open {
        std::uint64_t id;
        WorkEntry entry;
        bool finishAsked = false;
    };
    void close(std::uint64_t id);
    bool isOpen(std::uint64_t id) const;
    void setHolds(std::uint64_t id, std::string holds);

    mutable std::mutex mutex_;
    std::vector<Open> open_;
    std::uint64_t nextId_ = 1;
    bool quitting_ = false;
    std::optional<double> testQuitBound_;
};

// How long a quit waits for the work asked for before keeping the rest:
// long enough for the longest movie to be finished into the library.
inline constexpr double workQuitBound = 120;

}  // namespace quorin
