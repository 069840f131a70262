// The library's words for an asset: grid badges, the pager's type text and
// buttons, slow-motion factors, titles, progress texts and column steps.
#include <gtest/gtest.h>

#include "library/asset_texts.h"

namespace {

namespace st = photos::media_subtype;
using quorin::PagerButtons;

// Builds an asset from just the fields these tests vary; each one gets the same local identifier,
// so nothing here may tell assets apart by it.
photos::Asset asset(std::string uti, std::uint32_t subtypes = 0, double duration = 0) {
    photos::Asset a;
    a.localIdentifier = "A";
    a.uniformTypeIdentifier = std::move(uti);
    a.mediaSubtypes = subtypes;
    a.duration = duration;
    // The media type follows the duration: a movie case must pass a positive one, or the asset
    // becomes an image whatever its type identifier says.
    a.mediaType = duration > 0 ? photos::MediaType::video : photos::MediaType::image;
    return a;
}

// Rows that set two subtypes pin the order: Live wins over HDR and HDR over panorama, while
// Cinematic wins even over the time-lapse bit beside it. With no subtype the type identifier
// decides, and a movie shows its duration cut to whole seconds: 65.9 gives 00:01:05, and 3725 =
// 3600 + 2 * 60 + 5 gives 01:02:05.
TEST(AssetTexts, GridBadgesTakeTheFirstSubtypeThenTheTypeAndCinematicOverAll) {
    struct Case {
        photos::Asset asset;
        // An empty badge is the expected result for a plain PNG and for an empty type identifier.
        const char* badge;
    } cases[] = {
        {asset("public.heic", st::photoLive | st::photoHDR), "Live"},
        {asset("public.jpeg", st::photoHDR | st::photoPanorama), "HDR"},
        {asset("public.jpeg", st::photoPanorama), "PAN"},
        {asset("public.png", st::photoScreenshot), "SRCS"},
        {asset("com.apple.quicktime-movie", st::videoHighFrameRate, 3), "High Frame"},
        {asset("com.apple.quicktime-movie", st::videoTimelapse, 65), "Time-Lapse"},
        {asset("com.adobe.raw-image"), "RAW"},
        {asset("public.heic", st::photoDepthEffect), "DEPTH"},
        {asset("public.heic"), "HEIF"},
        {asset("public.jpeg"), "JPG"},
        {asset("public.tiff"), "TIFF"},
        {asset("com.apple.quicktime-movie", 0, 65.9), "00:01:05"},
        {asset("public.mpeg-4", 0, 3725), "01:02:05"},
        {asset("public.mpeg-4", st::videoCinematic, 12), "Cinematic"},
        {asset("com.apple.quicktime-movie", st::videoTimelapse | st::videoCinematic, 12), "Cinematic"},
        {asset("public.png"), ""},
        {asset(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorin::assetGridBadge(c.asset), c.badge) << c.asset.uniformTypeIdentifier << " " << c.asset.mediaSubtypes;
}

// A processed photo that holds its RAW says so beside its type; other badges
// stay as they are, and so does a photo kept beside a picture that is no RAW.
TEST(AssetTexts, AGridBadgeSaysThatAPhotoHoldsItsRawToo) {
    // The suffix needs both a JPG or HEIF type badge and a RAW alternate: subtype badges, a
    // movie's duration and a main file that is itself RAW stay unchanged.
    struct Case {
        photos::Asset asset;
        const char* alternate;
        const char* badge;
    } cases[] = {
        {asset("public.jpeg"), "com.adobe.raw-image", "JPG+RAW"},
        {asset("public.heic"), "com.adobe.raw-image", "HEIF+RAW"},
        {asset("com.adobe.raw-image"), "com.adobe.raw-image", "RAW"},
        {asset("public.heic", st::photoDepthEffect), "com.adobe.raw-image", "DEPTH"},
        {asset("public.jpeg", st::photoHDR), "com.adobe.raw-image", "HDR"},
        {asset("com.apple.quicktime-movie", 0, 65.9), "com.adobe.raw-image", "00:01:05"},
        {asset("public.heic"), "public.jpeg", "HEIF"},
    };
    // Taken by value, because the loop sets the alternate type on its own copy and leaves the
    // table as written.
    for (auto c : cases) {
        c.asset.alternateUniformTypeIdentifier = c.alternate;
        EXPECT_EQ(quorin::assetGridBadge(c.asset), c.badge) << c.asset.uniformTypeIdentifier << " " << c.alternate;
    }
}

// The order is the reverse of the grid's: HDR with panorama reads PAN here but HDR on a grid tile.
// The type names differ too, as JPEG against JPG, and a TIFF reads RAW.
TEST(AssetTexts, PagerAtRestLetsTheLastSubtypeWin) {
    PagerButtons still;  // crop, record audio and HDR edit shown
    PagerButtons movie;
    movie.cropPanorama = movie.recordAudio = movie.hdrEdit = false;
    movie.playNormalVideo = true;
    // Copied from the movie set, so normal playback stays on beside the two slow-motion buttons.
    PagerButtons slowMo = movie;
    slowMo.playSlowMotion = slowMo.saveSlowMotion = true;
    // A resting Live Photo loses the three still tools and gains no play button in exchange.
    PagerButtons live;
    live.cropPanorama = live.recordAudio = live.hdrEdit = false;
    struct Case {
        photos::Asset asset;
        const char* text;
        PagerButtons buttons;
    } cases[] = {
        {asset("com.adobe.raw-image"), "RAW", still},
        {asset("public.tiff"), "RAW", still},
        {asset("public.heic"), "HEIF", still},
        {asset("public.jpeg"), "JPEG", still},
        {asset("com.apple.quicktime-movie", 0, 4), "MOV", movie},
        {asset("public.mpeg-4", 0, 4), "MPEG-4", movie},
        {asset("com.apple.quicktime-movie", st::videoHighFrameRate, 4), "Slow-mo", slowMo},
        {asset("public.jpeg", st::photoHDR | st::photoPanorama), "PAN", still},
        {asset("public.heic", st::photoScreenshot | st::photoDepthEffect), "Depth", still},
        {asset("public.heic", st::photoLive), "Live", live},
        {asset("public.mpeg-4", st::videoStreamed | st::videoTimelapse, 4), "Time-Lapse", movie},
    };
    for (const auto& c : cases) {
        auto chrome = quorin::pagerChromeAtRest(c.asset);
        // Stops the test before the next line dereferences an empty optional.
        ASSERT_TRUE(chrome.typeText) << c.asset.uniformTypeIdentifier;
        EXPECT_EQ(*chrome.typeText, c.text) << c.asset.uniformTypeIdentifier << " " << c.asset.mediaSubtypes;
        EXPECT_TRUE(chrome.buttons == c.buttons) << c.asset.uniformTypeIdentifier << " " << c.asset.mediaSubtypes;
    }
    // Outside the type rows without a subtype: no text, the label keeps its own.
    EXPECT_FALSE(quorin::pagerChromeAtRest(asset("public.png")).typeText);
}

// The same assets give other buttons here than at rest: the Live HEIF still has its crop and HDR
// tools, and the TIFF, which gets the still set at rest, has none. The high frame rate subtype
// does count at this stage.
TEST(AssetTexts, APageBeingConfiguredUsesOnlyTheTypeRows) {
    auto page = [](photos::Asset a) { return quorin::pagerButtonsForPage(a); };
    // A Live Photo stored as HEIF keeps its still tools until the pager rests on it.
    EXPECT_TRUE(page(asset("public.heic", st::photoLive)).cropPanorama);
    EXPECT_TRUE(page(asset("public.heic", st::photoLive)).hdrEdit);
    // A TIFF photo: the still tools stay hidden.
    auto tiff = page(asset("public.tiff"));
    // Joined with "or", so a single visible button among the four fails the check.
    EXPECT_FALSE(tiff.cropPanorama || tiff.recordAudio || tiff.hdrEdit || tiff.playNormalVideo);
    auto slowMo = page(asset("com.apple.quicktime-movie", st::videoHighFrameRate, 2));
    EXPECT_TRUE(slowMo.playNormalVideo && slowMo.playSlowMotion && slowMo.saveSlowMotion);
    EXPECT_FALSE(slowMo.cropPanorama || slowMo.recordAudio || slowMo.hdrEdit);
}

// The factor doesn't simply grow with the rate, so the cases sit on the edges: 120 gives 4 but
// 120.5 gives 8, 100 gives 1 but 100.01 gives 4, and 60 gives 1 while 59.94 and 50 give 2. A rate
// of zero gives 1, leaving the speed unchanged.
TEST(AssetTexts, SlowMotionFactorsFromTheNominalFrameRate) {
    const std::pair<float, double> cases[] = {{240, 8}, {120.5f, 8}, {120, 4}, {110, 4}, {100.01f, 4}, {100, 1},
                                              {60, 1},  {59.94f, 2}, {50, 2},  {30, 1},  {29.97f, 1}, {0, 1}};
    for (auto [rate, factor] : cases) EXPECT_EQ(quorin::slowMotionFactor(rate), factor) << rate;
}

TEST(AssetTexts, TitlesCountFromZeroAndProgressKeepsItsPoint) {
    // The index is printed as passed, so the last of 25 pages reads "24 / 25".
    EXPECT_EQ(quorin::pagerTitle(0, 25), "0 / 25");
    EXPECT_EQ(quorin::pagerTitle(24, 25), "24 / 25");
    // The percent sign comes first and the fraction is multiplied by 100 without rounding; whole
    // results still carry ".0".
    EXPECT_EQ(quorin::downloadProgressText(0.375), "%37.5");
    EXPECT_EQ(quorin::downloadProgressText(1.0), "%100.0");
    EXPECT_EQ(quorin::downloadProgressText(0), "%0.0");
    EXPECT_EQ(quorin::downloadProgressText(0.07), "%7.000000000000001");  // the shortest text of 0.07 * 100
}

TEST(AssetTexts, ColumnsCycleThreeTwoFiveFourAndOtherValuesStay) {
    int columns = 3;
    std::vector<int> seen;
    // Each result is stored back into the column count and fed to the next call, so four steps
    // from 3 must end at 3 again.
    for (int i = 0; i < 4; ++i) seen.push_back(columns = quorin::nextThumbDivider(columns));
    EXPECT_EQ(seen, (std::vector<int>{2, 5, 4, 3}));
    // Values outside the cycle, zero and negatives included, come back unchanged instead of being
    // pulled into it.
    for (int odd : {7, 1, 0, -3}) EXPECT_EQ(quorin::nextThumbDivider(odd), odd);
}

}  // namespace
