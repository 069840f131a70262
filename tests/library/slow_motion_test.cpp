// The slowed composition: picture and sound stretched by the frame rate's
// factor, the tracks that exist only, none for a file without pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "library/asset_stream_manager.h"
#include "library/slow_mo_player_item.h"
#include "library/slow_motion.h"
#include "library/unfinished_slow_motion.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unreadable_notes.h"
#include "tests/platform/media/media_test_support.h"

namespace {

// One row of the table below: how the movie is recorded and the slowing expected of it. In the
// rows with pictures the factor is the frame rate over 30, so 240 gives 8, 120 gives 4 and 30
// gives 1.
struct Case {
    int fps;
    double toneSeconds;  // 0: silent
    bool hasVideo;
    double factor;  // 0: no composition
};

TEST(SlowedMovie, StretchesTheTracksThatExist) {
    testsupport::TempFolder dir;
    // A factor of 1 still has to give a composition; only the last row, which has no tracks at
    // all, expects none.
    for (auto c : {Case{240, 0.5, true, 8}, Case{240, 0, true, 8}, Case{30, 0.5, true, 1}, Case{120, 0, true, 4},
                   Case{0, 0, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, sound " << c.toneSeconds);
        // The tone length in tenths is part of the name so that the two 240 fps rows get files of
        // their own: m240_5.mov and m240_0.mov.
        auto path = dir.path() / ("m" + std::to_string(c.fps) + "_" + std::to_string(int(c.toneSeconds * 10)) + ".mov");
        if (c.hasVideo) {
            mediatest::MovieRecipe recipe;
            recipe.fps = c.fps;
            // Half a second of pictures at any rate, 120 frames at 240 fps, so that pictures and
            // the 0.5 s tone are equally long.
            recipe.frames = c.fps / 2;
            recipe.keyFrameInterval = c.fps;
            recipe.toneSeconds = c.toneSeconds;
            ASSERT_EQ(mediatest::writeMovie(path, recipe), media::WriterStatus::completed);
        } else {
            std::ofstream(path) << "not a movie at all";  // a corrupt file: no tracks
        }
        auto movie = media::Asset::make(path);
        auto slowed = quorin::makeSlowedMovie(*movie);
        // The missing composition must be dealt with first, as the checks below dereference the
        // result.
        if (c.factor == 0) {
            EXPECT_FALSE(slowed);
            continue;
        }
        ASSERT_TRUE(slowed);
        EXPECT_EQ(slowed->factor, c.factor);
        EXPECT_FALSE(slowed->insertionError);
        // At 240 fps half a second becomes 4 s. The tolerance applies after stretching, so at
        // factor 8 it allows an error of little more than 1 ms in the source.
        EXPECT_NEAR(slowed->composition->duration().seconds(), c.factor * movie->duration().seconds(), 0.01);
        auto sound = slowed->composition->tracks(media::MediaType::audio);
        // A silent movie must not gain an empty sound track, hence exactly 0 and not merely a
        // track of no length.
        ASSERT_EQ(sound.size(), c.toneSeconds > 0 ? 1u : 0u);
        if (!sound.empty()) {
            // The sound has to be stretched along with the pictures: 0.5 s at factor 8 lasts 4 s.
            // Left at its own length it would miss by 3.5 s.
            EXPECT_NEAR(sound.front()->timeRange.duration.seconds(), c.factor * c.toneSeconds, 0.05);
        }
    }
}

TEST(SlowMoPlayerItem, PlaysSlowRatesEvenWhereAPlainItemFallsBackToNormalSpeed) {
    testsupport::TempFolder dir;
    auto broken = dir.path() / "broken.mov";
    std::ofstream(broken) << "not a movie";
    auto asset = media::Asset::make(broken);
    // The plain item is checked on the same asset first. It shows that the answer further down
    // comes from the special item and not from the file.
    EXPECT_FALSE(media::PlayerItem::make(asset)->canPlaySlowForward());
    auto item = quorin::SlowMoPlayerItem::make(asset, {media::asset_key::duration});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->canPlaySlowForward());
    EXPECT_EQ(item->asset(), asset);
    // Without an asset no item is made, so callers have to check the result before using it.
    EXPECT_FALSE(quorin::SlowMoPlayerItem::make(nullptr));
}

// The manager does not keep its delegate alive: a delegate gone before the
// save ends hears nothing, one still there hears the end once.
TEST(AssetStreamManager, TellsALivingDelegateOnceAndNeverKeepsOneAlive) {
    // Counts both kinds of ending, so that the test also notices a failure reported as a finished
    // save. The ui::Object base supplies the lifetime() that the test watches.
    struct Listener : ui::Object, quorin::AssetStreamManagerDelegate {
        int finished = 0;
        std::vector<std::string> failures;
        void didFinishSavingVideo() override { ++finished; }
        void didFailSavingVideo(const std::string& key, std::optional<bool>) override { failures.push_back(key); }
    };
    auto manager = std::make_shared<quorin::AssetStreamManager>();
    auto listener = std::make_unique<Listener>();
    // Taken while the listener still exists. Being weak, it does not prolong that life, so it
    // expires at the reset unless something else holds on.
    std::weak_ptr<const void> life = listener->lifetime();
    manager->delegate = listener.get();
    listener.reset();
    EXPECT_TRUE(life.expired());
    manager->fail("mediaOpenError");  // nobody to tell

    Listener kept;
    manager->delegate = &kept;
    // The failure reported while nobody listened does not use up the one report: this call still
    // reaches the new delegate, and the next one is dropped.
    manager->fail("mediaOpenError");
    manager->fail("mediaOpenError");
    EXPECT_EQ(kept.failures, std::vector<std::string>{"mediaOpenError"});
    EXPECT_EQ(kept.finished, 0);
}

// The records of slow-motion saves are read back from Documents, where
// anything may stand: one that cannot be read is passed over while the
// program runs and removed at launch; a save whose rate is not known yet is
// a whole record, and stays.
TEST(UnfinishedSlowMotionSaves, ARecordThatCannotBeReadGoesAtLaunch) {
    testsupport::FreshDataFolder data;
    const auto starting = quorin::recordSlowMotionSave("asset-1");
    const auto slowing = quorin::recordSlowMotionSave("asset-2");
    ASSERT_TRUE(starting && slowing);
    // Only asset-2 gets a rate and an output; asset-1 stays as it was first recorded, which gives
    // the test one record of each kind.
    quorin::updateSlowMotionRecord(*slowing, "asset-2", 8, {foundation::temporaryFolder() / "mergeVideo_1.mov"});
    const auto extension = quorin::unfinishedSlowMotionKind().extension;
    // The first text is a record with all three keys, the second leaves out the asset. The two
    // entries added below spoil only the rate.
    auto bad = testsupport::unreadableNotes(R"({"asset": "asset-3", "rate": 4, "outputs": []})",
                                            R"({"rate": 4, "outputs": []})");
    // A rate written down as 0 makes a record unreadable, unlike the rate of asset-1, which has
    // simply not been filled in yet.
    bad.push_back({"a rate of none", R"({"asset": "asset-3", "rate": 0})"});
    bad.push_back({"a rate that is no number", R"({"asset": "asset-3", "rate": "fast"})"});
    std::vector<std::filesystem::path> unreadable;
    for (const auto& b : bad) {
        // The files carry the extension of real records, so that they are judged by their contents
        // and not passed over for their names.
        unreadable.push_back(quorin::unfinishedWorkFolder() / (std::string(b.what) + extension));
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the records are read.
        std::ofstream(unreadable.back()) << b.text;
    }

    // Reading gives the two good records and must leave the bad files where they are; only the
    // tidying below may delete.
    EXPECT_EQ(quorin::unfinishedSlowMotionSaves().size(), 2u);
    for (const auto& file : unreadable) EXPECT_TRUE(std::filesystem::exists(file)) << "left while the program runs";

    // Has to exist before the tidying starts, or the removal messages would be missed.
    foundation::ConsoleCapture console;
    quorin::tidyUnfinishedWork({quorin::unfinishedSlowMotionKind()});
    for (const auto& file : unreadable) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file.filename();
        EXPECT_TRUE(console.contains("Removed the unreadable record of unfinished work " + file.filename().string()));
    }
    const auto left = quorin::unfinishedSlowMotionSaves();
    ASSERT_EQ(left.size(), 2u);
    // The order of the records is not fixed, so each is looked for in both places. With the size
    // already checked, the two lines together pin down the whole set.
    EXPECT_TRUE(left[0].file == *starting || left[1].file == *starting) << "its rate not known yet";
    EXPECT_TRUE(left[0].file == *slowing || left[1].file == *slowing);
}

}  // namespace
