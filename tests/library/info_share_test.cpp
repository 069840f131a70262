// The pager's info and share buttons: the media information screen over a
// photo's and a movie's original file, and the share sheet with a
// temporary copy of the item.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "app/core/localization_tool.h"
#include "library/deletion_prompt.h"
#include "library/media_info.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/metadata.h"
#include "platform/media/asset.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/activity_view_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"

namespace {

using foundation::PlistArray;
using foundation::PlistDict;
using foundation::PlistValue;
using librarytest::LibraryScreens;
using quorin::MediaInfo;
using quorin::MediaInfoCell;
using quorin::VelmoraLiteDetail;

using librarytest::text;

TEST(MediaInfoLines, TwoLevelsOpenedAThirdDescribedWholeEveryValueOnOneLine) {
    PlistDict gps{{"Latitude", 52.5}, {"LatitudeRef", "N"}};
    PlistDict exif{{"ISOSpeedRatings", PlistArray{100, 200}}, {"Lens", PlistDict{{"Deep", PlistDict{{"x", 1}}}}}};
    PlistDict properties{{"Orientation", 1}, {"{Empty}", PlistDict{}}, {"{Exif}", exif}, {"{GPS}", gps}};
    const std::vector<std::string> expected = {
        "Orientation : 1",
        "-- {Empty} --",
        "-- {Exif} --",
        "ISOSpeedRatings : (    100,    200)",  // line breaks gone, spaces kept
        "-- Lens --",
        "Deep : {    x = 1;}",  // the third level is never opened
        "-- {GPS} --",
        "Latitude : 52.5",
        "LatitudeRef : N",
    };
    EXPECT_EQ(quorin::propertyLines(properties), expected);
    // No dictionary: only "key : value" lines.
    EXPECT_EQ(quorin::propertyLines({{"PixelWidth", 240}, {"Note", "a\tb\r\nc"}}),
              (std::vector<std::string>{"Note : abc", "PixelWidth : 240"}));
}

// A camera JPEG's metadata read back from the file: a header per
// dictionary, its entries under it.
TEST(MediaInfoLines, AJpegWithExifTiffAndGpsGivesAHeaderAndLinesForEach) {
    PlistDict properties{
        {imageio::property::exif, PlistDict{{"ISOSpeedRatings", PlistArray{200}}, {"LensModel", "Wide 26mm"}}},
        {imageio::property::tiff, PlistDict{{"Make", "Quorin"}}},
        {imageio::property::gps, imageio::makeGPSDictionary(52.5, 13.4, 34, 1.7e9)},
    };
    auto jpeg = imageio::encodeImage(*imageio::Image::filled(64, 48, 0.5, 0.5, 0.5), imageio::ImageFormat::jpeg, properties);
    ASSERT_TRUE(jpeg);
    auto source = imageio::ImageSource::create(*jpeg);
    ASSERT_TRUE(source);
    auto lines = quorin::propertyLines(source->properties());
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const auto missing = static_cast<long>(lines.size());
    for (auto [header, line] : {std::pair{"-- {Exif} --", "LensModel : Wide 26mm"}, std::pair{"-- {TIFF} --", "Make : Quorin"},
                                std::pair{"-- {GPS} --", "LatitudeRef : N"}}) {
        EXPECT_LT(at(line), missing) << line;
        EXPECT_LT(at(header), at(line)) << header;  // under its header
    }
}

class InfoAndShare : public LibraryScreens {
protected:
    // A photo's share: "IMG_n.jpg" decoding as the 240-wide JPEG it holds.
    static void expectSharedJpeg(const std::filesystem::path& file) {
        EXPECT_EQ(file.filename().string().rfind("IMG_", 0), 0u);
        EXPECT_EQ(file.extension(), ".jpg");
        auto source = imageio::ImageSource::createFromFile(file);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->format(), imageio::ImageFormat::jpeg);
        auto pixels = source->createImage();
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->pixelWidth(), 240);
    }
    VelmoraLiteDetail* open(int item) {
        auto* grid = openLibrary();
        return grid ? openPager(*grid, item) : nullptr;
    }
    ui::View* infoButton(VelmoraLiteDetail& pager) { return buttonSending(pager, "infoButtonAction:"); }
    ui::View* shareButton(VelmoraLiteDetail& pager) { return buttonSending(pager, "shareButtonAction:"); }
    template <class Screen>
    Screen* presentedOver(VelmoraLiteDetail& pager) {
        return dynamic_cast<Screen*>(pager.presentedViewController());
    }
};

// Info or the share sheet open on a photo while a new photo lands before
// it in the library: when it closes, the pager is still on that photo, its
// title counts the new one, the heart is that photo's, and Delete removes
// that photo.
TEST_F(InfoAndShare, ThePagerStaysOnItsItemThroughALibraryChangeUnderInfoOrTheShareSheet) {
    quorin::installDeletionPrompt();
    const std::pair<const char*, const char*> presentations[] = {{"Info", "infoButtonAction:"},
                                                                 {"the share sheet", "shareButtonAction:"}};
    double newest = 4000;
    for (const auto& [name, action] : presentations) {
        SCOPED_TRACE(name);
        auto* grid = openLibrary();
        ASSERT_NE(grid, nullptr);
        grid->galleryList->deselectItem({0, 1}, false);  // a tap on a selected cell only deselects it
        auto* pager = openPager(*grid, 1);
        ASSERT_NE(pager, nullptr);
        const auto shown = pager->centredItem();
        ASSERT_TRUE(shown);
        tap(*buttonSending(*pager, action));
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() != nullptr; }));
        const auto count = library->fetchAssets().count();
        add({1, 1, 1}, newest++, 0, true);  // the newest, a favourite: first in the list
        ASSERT_TRUE(waitFor([&] { return pager->fetchResult->count() == count + 1; }));
        pager->presentedViewController()->dismiss(true);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
        clock.advance(1);
        ASSERT_TRUE(pager->centredItem());
        EXPECT_EQ(pager->centredItem()->localIdentifier, shown->localIdentifier);
        // One place further on, in a list one longer.
        EXPECT_EQ(pager->titleLabel->text(), quorin::pagerTitle(2, count + 1));
        const auto heart = pager->favButton->backgroundImage(ui::ControlStates::normal);
        ASSERT_TRUE(heart);
        EXPECT_EQ(heart->name(), shown->isFavorite ? "favFilledIcon" : "favEmptyIcon");
        tap(*buttonSending(*pager, "deleButtonAction:"));
        auto prompt = [&] { return dynamic_cast<ui::AlertController*>(window->topViewController()); };
        ASSERT_TRUE(waitFor([&] { return prompt() != nullptr; }));
        ASSERT_TRUE(prompt()->tapAction(quorin::LocalizationTool::shared().lookupLocalizedString("deleteButton")));
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr && library->fetchAssets().count() == count; }));
        EXPECT_FALSE(library->fetchAssets().contains(shown->localIdentifier)) << "Delete removed the item shown";
        nav->popViewController(false);
        clock.advance(1);
    }
}

TEST_F(InfoAndShare, InfoOnAPhotoShowsItsPictureAndPropertyLines) {
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*infoButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<MediaInfo>(*pager) != nullptr; }));
    auto* info = presentedOver<MediaInfo>(*pager);
    EXPECT_FALSE(info->isVideo);
    ASSERT_TRUE(info->mediaFile);
    auto file = library->resourceFile(blue, photos::ResourceType::photo);
    ASSERT_TRUE(file);
    EXPECT_EQ(info->mediaFile->filename(), file->path.filename());
    // The fixture's photo: a 240 x 180 JPEG written with no metadata of its own.
    const std::vector<std::string> lines = {"PixelHeight : 180", "PixelWidth : 240"};
    std::vector<std::string> shown;
    for (std::size_t k = 1; k < info->mediaInfoList.size(); ++k) shown.push_back(std::get<std::string>(info->mediaInfoList[k]));
    EXPECT_EQ(shown, lines);
    clock.advance(1);

    auto* list = info->mediaInfoCollection.get();
    auto* picture = dynamic_cast<MediaInfoCell*>(list->cellForItem({0, 0}));
    auto* line = dynamic_cast<MediaInfoCell*>(list->cellForItem({0, 1}));
    ASSERT_TRUE(picture && line);
    EXPECT_TRUE(picture->infoLabel->isHidden());
    EXPECT_TRUE(line->thumbImage->isHidden());
    EXPECT_EQ(line->infoLabel->text(), lines.front());
    auto shot = screenshot("library_media_info");
    auto centre = ui::TouchDriver::centreInWindow(*picture);
    auto blueish = shot.pixel(int(centre.x), int(centre.y));
    EXPECT_GT(blueish.b, 200);
    EXPECT_LT(int(blueish.r) + blueish.g, 80);
    // The line is drawn: some light text pixels on the dark row.
    auto rowFrame = line->convertRect(line->bounds(), nullptr);
    int light = 0;
    for (int x = int(rowFrame.minX()); x < int(rowFrame.maxX()); ++x)
        for (int y = int(rowFrame.minY()); y < int(rowFrame.maxY()); ++y) light += shot.pixel(x, y).g > 150;
    EXPECT_GT(light, 20);

    // Rows span the list's full width: 375 wide gives 375 x 125, then 375 x 80.
    list->setFrame({0, list->frame().minY(), 375, list->frame().height()});
    EXPECT_EQ(info->sizeForItemAt(*list, list->collectionViewLayout(), {0, 0}), (ui::Size{375, 125}));
    EXPECT_EQ(info->sizeForItemAt(*list, list->collectionViewLayout(), {0, 3}), (ui::Size{375, 80}));

    tap(*buttonSending(*info, "backAction:"));
    EXPECT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
}

// A movie says what it is: its length, its track's codec, size and rate,
// and its first frame in the picture row.
TEST_F(InfoAndShare, InfoOnAMovieShowsItsFirstFrameLengthCodecSizeAndRate) {
    auto movie = addMovie(30, 30, "clip.mov");
    ASSERT_TRUE(movie);
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*infoButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<MediaInfo>(*pager) != nullptr; }));
    auto* info = presentedOver<MediaInfo>(*pager);
    EXPECT_TRUE(info->isVideo);
    ASSERT_TRUE(waitFor([&] { return info->mediaInfoList.size() > 1; }));
    std::vector<std::string> lines;
    for (std::size_t k = 1; k < info->mediaInfoList.size(); ++k) lines.push_back(std::get<std::string>(info->mediaInfoList[k]));
    // The fixture's movie: 30 numbered 64 x 48 H.264 frames at 30 per second.
    const std::vector<std::string> expected = {"Duration : 1.00 s", "-- Video --", "Codec : h264", "Dimensions : 64 x 48",
                                               "FrameRate : 30"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(expected.size())), expected);
    for (const auto& line : lines) EXPECT_NE(line.rfind("Title : [", 0), 0u) << line;
    clock.advance(1);
    auto* picture = dynamic_cast<MediaInfoCell*>(info->mediaInfoCollection->cellForItem({0, 0}));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->thumbImage->image());
    EXPECT_FALSE(picture->thumbImage->isHidden());
    auto shot = screenshot("library_media_info_movie");
    // The first frame (a dark grey) is drawn in the row, on the black of the screen.
    auto centre = ui::TouchDriver::centreInWindow(*picture);
    auto p = shot.pixel(int(centre.x), int(centre.y));
    auto beside = shot.pixel(8, int(centre.y));
    EXPECT_GT(int(p.r) + p.g + p.b, 30);
    EXPECT_LT(int(beside.r) + beside.g + beside.b, 10);
}

// Reached as a user does, a tap on the info button with the clock moving as
// a scripted run moves it (a tenth of a second at a time, the program's
// queues settled between): within a second the movie's screen shows its
// first frame and its lines.
TEST_F(InfoAndShare, InfoOnAMovieShowsWithinASecond) {
    ASSERT_TRUE(addMovie(30, 30, "clip.mov"));
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*infoButton(*pager), 0);
    auto filled = [&] {
        auto* info = presentedOver<MediaInfo>(*pager);
        if (!info || info->mediaInfoList.size() < 2 || !info->mediaInfoCollection->cellForItem({0, 1})) return false;
        auto* picture = dynamic_cast<MediaInfoCell*>(info->mediaInfoCollection->cellForItem({0, 0}));
        return picture && picture->thumbImage->image().has_value();
    };
    ASSERT_TRUE(dispatch::runMainUntil(filled, 1.0));
    auto* info = presentedOver<MediaInfo>(*pager);
    auto shot = screenshot("library_media_info_movie_within_a_second");
    auto* picture = info->mediaInfoCollection->cellForItem({0, 0});
    const auto centre = ui::TouchDriver::centreInWindow(*picture);
    const auto p = shot.pixel(int(centre.x), int(centre.y));
    EXPECT_GT(int(p.r) + p.g + p.b, 30) << "the first frame in the picture row";
    auto* line = dynamic_cast<MediaInfoCell*>(info->mediaInfoCollection->cellForItem({0, 1}));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->infoLabel->text().value_or(""), "Duration : 1.00 s");
    bool white = false;
    const auto row = ui::TouchDriver::centreInWindow(*line->infoLabel);
    for (double x = 16; x < 200 && !white; x += 1) {
        const auto q = shot.pixel(int(x), int(row.y));
        white = q.r > 180 && q.g > 180 && q.b > 180;
    }
    EXPECT_TRUE(white) << "the duration line is drawn";
}

TEST_F(InfoAndShare, APhotoIsSharedAsADecodableJpegWithoutAirDropPointingAtTheButton) {
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    auto indexBefore = pager->indexp;
    tap(*shareButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<ui::ActivityViewController>(*pager) != nullptr; }));
    auto* sheet = presentedOver<ui::ActivityViewController>(*pager);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    std::string url = sheet->activityItems().front().value;
    ASSERT_EQ(url.rfind("file://", 0), 0u);
    std::filesystem::path file = url.substr(7);
    EXPECT_EQ(file.parent_path(), foundation::temporaryFolder());
    expectSharedJpeg(file);
    auto available = sheet->availableActivityTypes();
    EXPECT_EQ(std::count(available.begin(), available.end(), ui::ActivityType::airDrop), 0);
    EXPECT_FALSE(sheet->perform(ui::ActivityType::airDrop));
    EXPECT_EQ(sheet->popoverPresentationController().sourceView.get(), shareButton(*pager));
    EXPECT_EQ(pager->indexp, indexBefore);
}

// A share into a free name removes nothing and says nothing about removing:
// no warning on the console for a file that was never there.
TEST_F(InfoAndShare, AShareIntoAFreeNameWarnsOfNoRemoval) {
    foundation::ConsoleCapture console;
    auto* pager = open(1);
    ASSERT_NE(pager, nullptr);
    tap(*shareButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<ui::ActivityViewController>(*pager) != nullptr; }));
    std::filesystem::path file = presentedOver<ui::ActivityViewController>(*pager)->activityItems().front().value.substr(7);
    expectSharedJpeg(file);
    for (const auto& line : console.lines()) {
        EXPECT_EQ(line.find("Could not remove file at url: "), std::string::npos) << line;
        EXPECT_EQ(line.find("about to delete " + file.filename().string()), std::string::npos) << line;
    }
}

// A Live Photo is shared as its still, re-encoded; a file already holding
// the drawn name (every name here) is replaced.
TEST_F(InfoAndShare, ALivePhotoIsSharedAsItsStillReplacingAFileOfTheSameName) {
    ASSERT_TRUE(addLivePhoto());
    const auto temporary = foundation::temporaryFolder();
    std::filesystem::create_directories(temporary);
    for (int n = 0; n < 6000; ++n) std::ofstream(temporary / ("IMG_" + std::to_string(n) + ".jpg")) << "an older share";
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*shareButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<ui::ActivityViewController>(*pager) != nullptr; }));
    expectSharedJpeg(presentedOver<ui::ActivityViewController>(*pager)->activityItems().front().value.substr(7));
}

TEST_F(InfoAndShare, AMovieIsSharedAsAnM4vCopyNamedMp4) {
    auto movie = addMovie(30, 30, "clip.mov");
    ASSERT_TRUE(movie);
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*shareButton(*pager));
    ASSERT_TRUE(waitFor([&] { return presentedOver<ui::ActivityViewController>(*pager) != nullptr; }));
    std::filesystem::path file = presentedOver<ui::ActivityViewController>(*pager)->activityItems().front().value.substr(7);
    EXPECT_EQ(file.filename().string().rfind("VID_", 0), 0u);
    EXPECT_EQ(file.extension(), ".mp4");
    auto bytes = foundation::readFile(file);
    ASSERT_TRUE(bytes && bytes->size() > 12);
    EXPECT_EQ(std::string(bytes->begin() + 4, bytes->begin() + 12), "ftypM4V ");
    EXPECT_NEAR(media::Asset::make(file)->duration().seconds(), 1.0, 0.05);
}

// The sheet is a card the user sees and can leave: it names the shared
// file, its Cancel is reachable by name, and once it is gone the pager's
// buttons take taps again and the temporary copy is removed.
TEST_F(InfoAndShare, TheShareSheetShowsTheFileCancelsByNameAndThenRemovesTheCopy) {
    ASSERT_TRUE(addMovie(30, 30, "clip.mov"));
    auto* grid = openLibrary();
    ASSERT_NE(grid, nullptr);
    for (int item : {1, 0}) {  // a photo, then the movie
        SCOPED_TRACE(item);
        clock.advance(1);
        grid->galleryList->deselectItem({0, 1}, false);  // a tap on a selected cell only deselects it
        auto* pager = openPager(*grid, item);
        ASSERT_NE(pager, nullptr);
        tap(*shareButton(*pager));
        ASSERT_TRUE(waitFor([&] { return presentedOver<ui::ActivityViewController>(*pager) != nullptr; }));
        auto* sheet = presentedOver<ui::ActivityViewController>(*pager);
        std::filesystem::path file = sheet->activityItems().front().value.substr(7);
        // The sheet is freed when its dismissal ends (within the tap on
        // Cancel): how it finished is kept from its completion.
        std::optional<std::pair<std::optional<std::string>, bool>> finished;
        sheet->completionWithItemsHandler = [&finished, inner = sheet->completionWithItemsHandler](
                                                std::optional<std::string> type, bool completed) {
            finished = {type, completed};
            if (inner) inner(std::move(type), completed);
        };
        clock.advance(1);
        auto shot = screenshot(item == 1 ? "library_share_sheet_photo" : "library_share_sheet_movie");
        EXPECT_TRUE(std::filesystem::exists(file));
        // The file's name is written on the card, and the pager is dimmed, not hidden.
        bool named = false;
        std::function<void(const ui::View&)> find = [&](const ui::View& v) {
            if (auto* label = dynamic_cast<const ui::Label*>(&v)) named |= label->text() == file.filename().string();
            for (const auto& sub : v.subviews()) find(*sub);
        };
        find(sheet->view());
        EXPECT_TRUE(named);
        auto cancel = ui::reachableViewsNamed(*window, "cancelButton");
        ASSERT_EQ(cancel.size(), 1u);
        auto under = shot.pixel(int(cancel[0].centre.x), int(cancel[0].centre.y));
        EXPECT_LT(int(under.r) + under.g + under.b, 3 * 120);  // the dark card is drawn there
        auto* info = infoButton(*pager);
        auto takesTaps = [&](ui::View* view) {
            auto* hit = window->hitTest(ui::TouchDriver::centreInWindow(*view), nullptr);
            return hit && (hit == view || hit->isDescendantOf(view));
        };
        // Nothing behind the sheet takes a tap while it is up.
        EXPECT_FALSE(takesTaps(info));

        tap(*cancel[0].view);
        ASSERT_TRUE(waitFor([&] { return pager->presentedViewController() == nullptr; }));
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->first, std::nullopt);  // no activity performed
        EXPECT_FALSE(finished->second);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(takesTaps(info));
        tap(*buttonSending(*pager, "backButtonAction:"));
        ASSERT_TRUE(waitFor([&] { return presented() == nullptr; }));
    }
}

TEST_F(InfoAndShare, AnUnwritableTargetShowsTheMessageAndNoSheet) {
    takeEveryTemporaryName("IMG_", ".jpg");
    foundation::ConsoleCapture console;
    auto* pager = open(0);
    ASSERT_NE(pager, nullptr);
    tap(*shareButton(*pager));
    // The progress alert closes first; then the message shows.
    auto message = [&] {
        auto* sheet = presentedOver<ui::AlertController>(*pager);
        return sheet && sheet->message ? *sheet->message : std::string();
    };
    ASSERT_TRUE(waitFor([&] { return message().rfind(text("fileCantNotBeSavedAtPathError") + " : ", 0) == 0; }))
        << message();
    EXPECT_FALSE(presentedOver<ui::ActivityViewController>(*pager));
    bool logged = false;
    for (const auto& line : console.lines()) logged |= line.rfind("file cant not be save at path ", 0) == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
