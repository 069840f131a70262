/*
 * Checks which slots of the thumbnail strip belong to a zoom level, how large a slot is, and which
 * slots get a picture asked for. load starts the requests, settleThumbnails brings in the answers,
 * and requesting lists what is outstanding in between. Several tests empty that set and ask again
 * directly, because a slot listed there is not asked for twice. Frame colours encode the frame
 * index, which ties a thumbnail to its time.
 */
#include <cmath>

#include "platform/ui/renderer.h"
#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

using quorin::FrameImagesView;

// Each halving of the width doubles the step between upon slots. At 250 of 1000 the step is 4: 0,
// 4, 8 and 12 are upon, the slots halfway between them (2, 6, 10) are below, and the odd ones are
// deep.
TEST(FrameLevels, SetsForTheZoom) {
    struct Case {
        double width;
        std::set<int> upon, below, deep;
    } cases[] = {
        {1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}},
        {500, {0, 2, 4, 6, 8, 10, 12}, {1, 3, 5, 7, 9, 11}, {}},
        {250, {0, 4, 8, 12}, {2, 6, 10}, {1, 3, 5, 7, 9, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // M = 1000, tw = 80: 13 slots.
        auto sets = FrameImagesView::levelSets(13, c.width, 1000);
        EXPECT_EQ(sets.upon, c.upon);
        EXPECT_EQ(sets.below, c.below);
        EXPECT_EQ(sets.deep, c.deep);
        // Hidden is the complement of upon and below, so deep slots are expected to be hidden.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(sets.hidden.count(i) == 1, !c.upon.count(i) && !c.below.count(i)) << i;
    }
    // Nothing for an empty strip or a strip wider than twice the widest.
    EXPECT_TRUE(FrameImagesView::levelSets(13, 1000, 0).upon.empty());
    EXPECT_TRUE(FrameImagesView::levelSets(0, 250, 1000).upon.empty());
    EXPECT_TRUE(FrameImagesView::levelSets(13, 5000, 1000).upon.empty());
}

// The quarter turn makes the 192 x 108 picture 108 x 192 upright, so a 60-point slot is 60 * 108 /
// 192 = 33.75 wide. A file without pictures has no shape to follow and falls back to 60 * 4 / 3 =
// 80.
TEST_F(TimelineTest, SlotSizeFollowsTheTrackUpright) {
    auto turned = folder->path() / "turned.mov";
    ColourMovie recipe;
    recipe.seconds = 1;
    recipe.width = 192;
    recipe.height = 108;
    recipe.transform = media::AffineTransform::rotation(M_PI / 2);
    ASSERT_TRUE(writeMovie(turned, recipe));
    load(turned, {0, 400, 430, 75});  // 75 high: a 15-point ruler over a 60-point strip
    EXPECT_DOUBLE_EQ(strip().thumbnailFrameSize.width, 33.75);
    EXPECT_DOUBLE_EQ(strip().thumbnailFrameSize.height, 60);

    auto sound = folder->path() / "sound.m4a";
    ASSERT_TRUE(writeSoundOnly(sound, 2));
    load(sound, {0, 400, 430, 75});
    EXPECT_DOUBLE_EQ(strip().thumbnailFrameSize.width, 80);  // 4:3
    EXPECT_DOUBLE_EQ(strip().thumbnailFrameSize.height, 60);
}

// A strip of `slots` slots with the given level sets, nothing requested yet.
void prepareSlots(FrameImagesView& strip, int slots) {
    strip.frameImagesArray.clear();
    for (int i = 0; i < slots; ++i) strip.frameImagesArray.push_back(ui::make<quorin::FrameImage>());
    auto sets = FrameImagesView::levelSets(slots, strip.frame().width(), strip.maxWidth);
    strip.uponFrames = sets.upon;
    strip.belowFrames = sets.below;
    strip.deepFrames = sets.deep;
    strip.requesting.clear();
}

TEST_F(TimelineTest, RequestsFollowTheLevelsAndTheVisibleWindow) {
    load(tenSeconds, {0, 400, 430, 50});
    settleThumbnails();
    auto range = strip().visibleRange();
    // At rest only upon slots are asked, never below or deep ones.
    for (int i : strip().requesting) EXPECT_TRUE(strip().uponFrames.count(i)) << i;

    // A pinch step over 21 visible slots (d = 20) asks deep slots only in
    // first + 8 ... last - 8. The strip at a quarter of the widest (step 4),
    // 401 slots, a scroller narrow enough to see 21 of them.
    strip().maxWidth = 3 * stripWidth();
    strip().thumbnailFrameSize.width = strip().maxWidth / 400;
    prepareSlots(strip(), 401);
    range = {};
    // Tries scroller widths in quarter points and, for each, offsets a tenth of a point apart.
    // Both conditions test the same span, so the first match ends both loops and leaves the
    // scroller in place.
    for (double W = 1; W < 30 && range.last - range.first != 20; W += 0.25) {
        scroller().setFrame({0, 0, W, scroller().frame().height()});
        for (double shift = 0; shift < 1 && range.last - range.first != 20; shift += 0.1) {
            scroller().setContentOffset({stripWidth() / 2 + shift, 0});
            range = strip().visibleRange();
        }
    }
    strip().requesting.clear();
    range = strip().visibleRange();
    ASSERT_EQ(range.last - range.first, 20);
    strip().requestThumbnails(2, 0, 0);
    ASSERT_FALSE(strip().requesting.empty());
    for (int i : strip().requesting) {
        bool upon = strip().uponFrames.count(i), deep = strip().deepFrames.count(i);
        EXPECT_TRUE(upon || deep) << i;  // no below slots
        // With first = 190 and last = 210, for example, deep slots may run from 198 to 202, the
        // middle five of 21.
        if (deep) {
            EXPECT_GE(i, range.first + 8);
            EXPECT_LE(i, range.last - 8);
        } else {
            EXPECT_GE(i, range.first);
            EXPECT_LE(i, range.last);
        }
    }
    prepareSlots(strip(), 401);
    strip().requestThumbnails(0, 0, 0);
    for (int i : strip().requesting) EXPECT_TRUE(strip().uponFrames.count(i)) << i;
}

TEST_F(TimelineTest, StaleThumbnailsAreAskedAgain) {
    load(tenSeconds);
    settleThumbnails();
    // made is the tolerance recorded on the slot, now the one the strip works with. The limit is
    // 1.2 times now: against 2, a slot made at 2.4 is kept and one at 2.41 is asked again.
    struct Case {
        double made, now;
        bool again;
    } cases[] = {{10, 2, true}, {2.3, 2, false}, {2.4, 2, false}, {2.41, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.made << " vs " << c.now);
        auto& slot = *strip().frameImagesArray[0];
        ASSERT_TRUE(slot.image());
        slot.tolerance = c.made;
        strip().timeTolerance = pix::MediaTime::makeWithSeconds(c.now, 100);
        std::vector<pix::MediaTime> list;
        // The first case leaves slot 0 listed here. Kept, that entry would break the second case's
        // count and block the ask the fourth expects.
        strip().requesting.clear();
        strip().enqueueThumbnail(0, list);
        EXPECT_EQ(list.size(), c.again ? 1u : 0u);
        EXPECT_EQ(strip().requesting.count(0), c.again ? 1u : 0u);
        strip().enqueueThumbnail(0, list);  // never twice at once
        EXPECT_EQ(list.size(), c.again ? 1u : 0u);
    }
}

TEST_F(TimelineTest, AFailedRequestCanBeAskedAgain) {
    // A sound-only file: slots but no pictures.
    auto sound = folder->path() / "tone.m4a";
    ASSERT_TRUE(writeSoundOnly(sound, 3));
    load(sound);
    ASSERT_FALSE(strip().frameImagesArray.empty());
    settleThumbnails();
    // A request that brought no picture must still leave the set, or its slot would stay blocked
    // for good.
    EXPECT_TRUE(strip().requesting.empty());
    for (const auto& slot : strip().frameImagesArray) EXPECT_FALSE(slot->image());
    strip().requestThumbnails(0, 0, 0);
    EXPECT_FALSE(strip().requesting.empty());
    settleThumbnails();
    EXPECT_TRUE(strip().requesting.empty());
}

TEST_F(TimelineTest, ThumbnailsShowTheFramesOfTheirSlotTimes) {
    load(tenSeconds);
    settleThumbnails();
    clock.advance(1);
    int shown = 0;
    for (std::size_t i = 0; i < strip().frameImagesArray.size(); ++i) {
        auto& slot = *strip().frameImagesArray[i];
        // Shown slots of the resting level; the in-between ones fill during a pinch.
        if (!slot.superview() || !strip().uponFrames.count(int(i))) continue;
        ASSERT_TRUE(slot.image()) << i;
        EXPECT_EQ(slot.alpha(), 1);
        auto bitmap = ui::rasterize(*slot.image(), 1);
        ASSERT_TRUE(bitmap);
        ui::Color got = bitmap->colorAt(bitmap->pixelWidth() / 2, bitmap->pixelHeight() / 2);
        double t = strip().timeForIndex(int(i));
        // Every frame is a key frame: the one shown then, or the nearest.
        auto near = [&](int frame) {
            // Neighbouring frames differ by at least 0.2 in one channel, so a colour cannot be
            // within 0.1 of both. The clamp serves the end of the movie: t = 10 gives index 20,
            // while the last frame is 19.
            ui::Color want = frameColour(std::clamp(frame, 0, 19), 20);
            return std::fabs(got.red - want.red) < 0.1 && std::fabs(got.green - want.green) < 0.1 &&
                   std::fabs(got.blue - want.blue) < 0.1;
        };
        // At t = 2.4, t * 2 is 4.8: frame 4 is on screen then, frame 5 is nearer, and either is
        // accepted.
        EXPECT_TRUE(near(int(std::floor(t * 2))) || near(int(std::lround(t * 2)))) << "slot " << i << " at " << t;
        ++shown;
    }
    EXPECT_GE(shown, 3);
}

TEST_F(TimelineTest, AnAnswerAfterTheTimelineIsGoneIsDropped) {
    load(tenSeconds);
    std::weak_ptr<FrameImagesView> weak = std::static_pointer_cast<FrameImagesView>(strip().shared());
    ASSERT_FALSE(strip().requesting.empty());
    view->removeFromSuperview();
    // The window held one reference and the fixture the other. That the strip expires now shows
    // that an open request does not keep it alive.
    view.reset();
    EXPECT_TRUE(weak.expired());
    settleThumbnails();  // the answers find nothing to fill
}

}  // namespace
}  // namespace timelinetest
