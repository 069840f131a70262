// A recording's count of frames written and dropped: refused appends and
// gaps in the pictures' times both count as dropped.
#include <gtest/gtest.h>

#include <vector>

#include "platform/capture/writer_append.h"

namespace {

// A step from frame 1 to frame 4 spans three frame times, so two pictures are missing. In the
// refusal case, 0 to 2 misses one and the refusal adds another. Frame 3 then adds none, so a
// refused picture still moves the last time on.
TEST(FrameTally, CountsRefusedAndMissingPicturesAsDropped) {
    struct Offer {
        int frame;  // the picture's time in frames of 1/30 s
        bool written;
    };
    struct Case {
        const char* what;
        std::vector<Offer> offers;
        std::int64_t written, dropped;
    };
    const std::vector<Case> cases = {
        {"every picture in turn", {{0, true}, {1, true}, {2, true}, {3, true}}, 4, 0},
        {"a busy writer refuses one", {{0, true}, {1, false}, {2, true}}, 2, 1},
        {"two never arrive", {{0, true}, {1, true}, {4, true}}, 3, 2},
        {"a refusal after a gap", {{0, true}, {2, false}, {3, true}}, 2, 2},
        {"nothing offered", {}, 0, 0},
    };
    const auto step = pix::MediaTime::make(1, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        capture::FrameTally tally;
        // Times are in 600ths and the step in 30ths: frame 4 is 80/600, equal to 4/30. The tally
        // has to compare values, not raw counts.
        for (const auto& offer : c.offers) tally.offered(pix::MediaTime::make(offer.frame * 20, 600), step, offer.written);
        EXPECT_EQ(tally.written(), c.written);
        EXPECT_EQ(tally.dropped(), c.dropped);
    }
}

TEST(FrameTally, ReportsTheMovieAndItsCounts) {
    capture::FrameTally tally;
    const auto step = pix::MediaTime::make(1, 120);
    // Frame 2 is never offered, which makes the one drop.
    for (int i : {0, 1, 3}) tally.offered(pix::MediaTime::make(i, 120), step, true);
    EXPECT_EQ(tally.report("slow.mov"), "Recorded slow.mov: 3 frames written, 1 dropped");
}

}  // namespace
