/*
 * Checks the ledger of work in progress, the gate that decides from it whether a capture control
 * may change, and the keeper that moves refused results aside. Opening work hands out a shared
 * ticket, and the entry stays open until the ticket is closed or its last reference goes. At the
 * quit, finishForQuit asks open work to finish, waits up to a bound, then has the rest kept and
 * returns how many could be neither ended nor kept. The ledger is one shared object, so its state
 * would pass from test to test without the fixture's resets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/core/capture_gate.h"
#include "app/core/kept_captures.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::WorkEntry;
using quorin::WorkKind;
using quorin::WorkLedger;

class WorkLedgerTest : public ::testing::Test {
protected:
    // A quit leaves the ledger quitting, and the gate then refuses every change, so the reset on
    // both sides keeps one test's quit out of the next.
    void SetUp() override { ledger.resetForLaunch(); }
    void TearDown() override { ledger.resetForLaunch(); }
    WorkLedger& ledger = WorkLedger::shared();
};

TEST_F(WorkLedgerTest, AKeyOpenRefusesTheSameWorkUntilItCloses) {
    // The braces give kind, key, description, a callback that asks the work to finish and one that
    // keeps it; both callbacks are empty here.
    auto first = ledger.open({WorkKind::videoExport, "export:a", "an export", {}, {}});
    ASSERT_TRUE(first);
    EXPECT_FALSE(ledger.open({WorkKind::videoExport, "export:a", "the same export", {}, {}}));
    // This ticket is not stored, so the entry closes again at the end of the statement. The first
    // one is held in a variable, which is what keeps "export:a" taken.
    EXPECT_TRUE(ledger.open({WorkKind::videoExport, "export:b", "another edit", {}, {}}));
    EXPECT_TRUE(ledger.isOpen("export:a"));
    first->close();
    EXPECT_FALSE(ledger.isOpen("export:a"));
    EXPECT_TRUE(ledger.open({WorkKind::videoExport, "export:a", "asked again", {}, {}}));
}

// The ledger's side only; the camera screen's controls are checked against
// the real screen (tests/camera_screen/capture_gate_test.cpp).
TEST_F(WorkLedgerTest, TheLastReferenceClosesTheEntryAndTheGateRefusesWhatItHeldUntilThen) {
    using quorin::CaptureChange;
    auto take = ledger.open({WorkKind::take, "", "a slow-motion take", {}, {}});
    // Plays the part of a completion that still holds the ticket after the code that started the
    // take has let go.
    auto copy = take;
    EXPECT_TRUE(ledger.takeUnfinished());
    take.reset();
    EXPECT_TRUE(ledger.takeUnfinished()) << "a completion still holds it";
    EXPECT_FALSE(quorin::captureGateLets(CaptureChange::mode));
    EXPECT_FALSE(quorin::captureGateLets(CaptureChange::soundPhoto));
    copy.reset();
    EXPECT_FALSE(ledger.takeUnfinished());
    EXPECT_EQ(ledger.openCount(), 0);
    EXPECT_TRUE(quorin::captureGateLets(CaptureChange::mode));
}

// What each capture holds fixed decides each change, and an entry may say
// for itself; work that holds nothing on the camera refuses nothing; the
// quit refuses every change.
TEST_F(WorkLedgerTest, TheGateRefusesAChangeOnlyWhereAnOpenEntryHoldsIt) {
    using quorin::CaptureChange;
    namespace held = quorin::held;
    // The flags say which changes are let through. The panorama comes twice: with its own holds on
    // mode and camera it refuses those and the lens as well, while without them its kind refuses
    // nothing.
    struct Case {
        WorkEntry entry;
        bool mode, camera, lens, hdrType, gallery;
    } const cases[] = {
        {{WorkKind::take, "", "a take", {}, {}}, false, false, false, false, false},
        {{WorkKind::ndPhoto, "", "an ND stack", {}, {}}, false, false, false, false, false},
        {{WorkKind::hdrFrames, "", "a bracket's frames", {}, {}}, false, false, false, false, true},
        {{WorkKind::panorama, "", "a panorama's frames", {}, {}, held::mode | held::camera},
         false, false, false, true, true},
        {{WorkKind::panorama, "", "a panorama's stitch", {}, {}}, true, true, true, true, true},
        {{WorkKind::photo, "", "a photo", {}, {}}, true, true, true, true, true},
        {{WorkKind::videoExport, "", "an export", {}, {}}, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.holds);
        auto ticket = ledger.open(c.entry);
        EXPECT_EQ(quorin::captureGateLets(CaptureChange::mode), c.mode);
        EXPECT_EQ(quorin::captureGateLets(CaptureChange::camera), c.camera);
        EXPECT_EQ(quorin::captureGateLets(CaptureChange::lens), c.lens);
        EXPECT_EQ(quorin::captureGateLets(CaptureChange::hdrType), c.hdrType);
        EXPECT_EQ(quorin::captureGateLets(CaptureChange::gallery), c.gallery);
        // No open work refuses new work; that happens at the quit alone, as the loop at the end
        // checks.
        EXPECT_TRUE(quorin::captureGateLets(CaptureChange::newWork));
        // Dropped here and not at the end of the round, so that the next line can see the gate
        // open again.
        ticket.reset();
        EXPECT_TRUE(quorin::captureGateLets(CaptureChange::mode));
    }
    dispatch::ManualClock clock;
    ledger.finishForQuit(0);
    for (auto change : {CaptureChange::mode, CaptureChange::camera, CaptureChange::gallery, CaptureChange::newWork})
        EXPECT_FALSE(quorin::captureGateLets(change));
}

TEST_F(WorkLedgerTest, TheQuitEndsWhatCanEndAndKeepsTheRest) {
    dispatch::ManualClock clock;
    // Declared before they are opened, because the finish callbacks capture them by reference and
    // close them later.
    quorin::WorkTicketRef save, stitch, merge;
    bool stitchKept = false;
    // A save that ends on the main queue once asked; a stitch that never
    // ends and is kept; a merge whose finish opens its save.
    save = ledger.open({WorkKind::photoEdit, "", "a save", [&] {
                            // The closing is queued, so the quit has to run the main queue while
                            // it waits. The save cannot be kept either: had it not closed, the
                            // result below would be 1.
                            dispatch::Queue::main().async([&] { save->close(); });
                        },
                        [] { return false; }});
    // The assignment both notes that the callback ran and returns true, which tells the ledger the
    // work was kept.
    stitch = ledger.open({WorkKind::panorama, "", "a stitch", {}, [&] { return stitchKept = true; }});
    quorin::WorkTicketRef mergeSave;
    // Opens the new entry while the ledger is already asking entries to finish, so asking only
    // those open at the start would miss it.
    merge = ledger.open({WorkKind::hdrMerge, "", "a merge", [&] {
                             mergeSave = ledger.open({WorkKind::hdrMerge, "", "the merge's save", [&] {
                                                          mergeSave->close();
                                                      }, {}});
                             merge->close();
                         },
                         {}});
    EXPECT_EQ(ledger.finishForQuit(5), 0);
    EXPECT_TRUE(stitchKept);
    EXPECT_FALSE(save->isOpen());
    EXPECT_FALSE(mergeSave->isOpen()) << "work opened by a finish is asked to end too";
    EXPECT_EQ(ledger.openCount(), 0);
    EXPECT_TRUE(ledger.isQuitting());
}

TEST_F(WorkLedgerTest, WorkThatCanNeitherEndNorBeKeptIsCounted) {
    dispatch::ManualClock clock;
    // The ticket stays in a variable until the end, as dropping it would close the entry and leave
    // nothing to count.
    auto held = ledger.open({WorkKind::ndPhoto, "", "an ND stack", {}, [] { return false; }});
    EXPECT_EQ(ledger.finishForQuit(1), 1);
}

// A test's shorter bound wins over the one asked for: work still running
// when it passes is kept, not waited for.
TEST_F(WorkLedgerTest, ATestsShorterQuitBoundCutsTheWaitShort) {
    dispatch::ManualClock clock;
    // With a bound of 0 the work due at 2 seconds is not waited for and is kept; with none, the 5
    // asked for cover it and the keep callback does not run.
    for (std::optional<double> bound : {std::optional<double>(0), std::optional<double>()}) {
        ledger.resetForLaunch();
        ledger.setQuitBoundForTesting(bound);
        bool kept = false;
        auto slow = ledger.open({WorkKind::videoExport, "", "an export", {}, [&] { return kept = true; }});
        // Ends on the clock's second second, within the bound asked for.
        dispatch::Queue::main().asyncAfter(2, [slow] { slow->close(); });
        // Both rounds return 0, because kept work is not counted as lost; only the kept flag tells
        // them apart.
        EXPECT_EQ(ledger.finishForQuit(5), 0);
        EXPECT_EQ(kept, bound.has_value()) << (bound ? "cut short and kept" : "ended in time");
    }
    // The bound lives in the shared ledger, so it is taken off again for the tests that follow.
    ledger.setQuitBoundForTesting(std::nullopt);
}

TEST(RefusedResultKeeper, KeepsEachResultUnderANameNoLaterJobReuses) {
    testsupport::TempFolder folder;
    // Has to come before documentsFolder() is used, so that the files are written inside the
    // temporary folder.
    foundation::setDataFolder(folder.path());
    std::filesystem::create_directories(foundation::documentsFolder());
    auto write = [](const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    };
    const auto export1 = foundation::documentsFolder() / "Filterd.mov";
    write(export1, "first");
    const auto kept1 = quorin::keepRefusedResult({export1});
    // Writes to the same path again, as a later job with the same output name would.
    write(export1, "second");
    const auto kept2 = quorin::keepRefusedResult({export1});
    ASSERT_EQ(kept1.size(), 1u);
    ASSERT_EQ(kept2.size(), 1u);
    EXPECT_NE(kept1[0], kept2[0]);
    EXPECT_FALSE(std::filesystem::exists(export1));
    EXPECT_EQ(quorin::keptCaptures().size(), 2u);
    // Read after the second result was kept, so finding "first" shows that it was not overwritten.
    std::ifstream in(kept1[0]);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
    // A file that is not there gives an empty list, not an error.
    EXPECT_TRUE(quorin::keepRefusedResult({foundation::documentsFolder() / "missing.mov"}).empty());
}

}  // namespace
