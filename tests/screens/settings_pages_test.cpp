/*
 * Drives the settings pages by taps, drags, typing and control events, and compares what the page
 * shows with the settings record in memory and with the record read back from the saved JSON.
 * Pages are mostly made by name through the registry, pushed on the fixture's navigation
 * controller and popped again, while the manual clock carries animation and scrolling forward.
 * Since the record is shared, a test stores values before it opens a page and reopens the page to
 * see them shown. The last tests repeat the bar checks on several device profiles, where the
 * screen width decides which tiles are visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/photo_quality_cell.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/application.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/touch_driver.h"
#include "screens/application_icons_view.h"
#include "screens/capture_option_pages.h"
#include "screens/file_format_views.h"
#include "screens/haptics_and_sounds_view.h"
#include "screens/self_timer_view.h"
#include "screens/video_settings_pages.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace quorin;
using Store = DefaultSettingsStore;

// A reference to the shared record and not a copy: a value written through it is what the next
// opened page reads.
Store& settings() { return MainSettings::defaultSettings; }

using testscreens::storedSettings;

// Adds to the fixture a way to open a page by its registered name and to tell which buttons of a
// group are marked. The mark is read from the name of the background image, so these tests depend
// on the chosen state using the image selectedButton.
class SettingsPages : public testscreens::ScreenTest {
protected:
    // If the registry's controller is not a Page, the cast gives null: the failure is recorded,
    // nothing is pushed and null is returned, so a caller that goes on has to check. With
    // ui::ViewController as Page the class is left open, which the tables of pages below use.
    template <class Page>
    std::shared_ptr<Page> open(const char* name) {
        auto screen = std::dynamic_pointer_cast<Page>(ui::ViewControllerRegistry::shared().make(name));
        EXPECT_TRUE(screen) << name;
        if (screen) push(screen);
        return screen;
    }
    static std::string background(ui::Button* button) {
        // A null button and a button without a background image both give an empty name, and so
        // count as not marked.
        auto image = button ? button->backgroundImage(ui::ControlStates::normal) : std::nullopt;
        return image ? image->name() : "";
    }
    // The tags of the buttons marked chosen.
    static std::vector<int> marked(const std::vector<ui::Button*>& group) {
        // Collects tags and not positions in the group: the orange button, second in a group of
        // two, is reported as 3. The order is that of the group, and an empty result means that
        // nothing is marked.
        std::vector<int> tags;
        for (auto* b : group)
            if (background(b) == "selectedButton") tags.push_back(b->tag());
        return tags;
    }
    // Saving prints a line to the console, so the tests count saves by counting that line, and
    // clear the capture first when only one step is of interest.
    foundation::ConsoleCapture console;
};

// One table: the control a user flips, the field it writes, what is saved.
TEST_F(SettingsPages, EachSwitchWritesItsFieldAndSavesTheRecord) {
    using Getter = std::function<ui::Switch*(ui::ViewController&)>;
    using Field = std::function<bool(Store&)>;
    // The control and the field are given as functions because the page does not exist yet when
    // the table is built, and because outlets and fields belong to different classes.
    struct Case {
        const char* page;
        Getter control;
        Field field;
    };
// The cast is to a reference, so a page name paired with the wrong class throws std::bad_cast
// instead of giving a null switch.
#define SWITCH(Page, outlet) [](ui::ViewController& p) { return dynamic_cast<Page&>(p).outlet.get(); }
// The fields are wrapped values, which bool() turns into plain flags that can be compared.
#define FIELD(name) [](Store& s) { return bool(s.name); }
    const std::vector<Case> cases = {
        {"FileFormatView", SWITCH(FileFormatView, filterSaveAlternateSwitch), FIELD(isSaveFilterOriginalImageON)},
        {"FileFormatView", SWITCH(FileFormatView, ndSaveOriginalSwtch), FIELD(isSaveNDOriginalImageON)},
        {"FileFormatView", SWITCH(FileFormatView, panoramaSwitch), FIELD(isSaveFilterOriginalPanoramaOn)},
        {"FileFormatView", SWITCH(FileFormatView, panoramaUncroppedSwitch), FIELD(isSaveFilterUncroppedPanoramaOn)},
        {"DepthFileFormatView", SWITCH(DepthFileFormatView, filteredVersionSwitch), FIELD(isSaveDepthFilteredOn)},
        {"DepthFileFormatView", SWITCH(DepthFileFormatView, semanticSwitch), FIELD(isSaveDepthSemanticOn)},
        {"DepthFileFormatView", SWITCH(DepthFileFormatView, matteSwtich), FIELD(isSaveDepthMatteOn)},
        {"AdvancedSettingsView", SWITCH(AdvancedSettingsView, tiltmeterSwitch), FIELD(isTiltmeterOn)},
        {"AdvancedSettingsView", SWITCH(AdvancedSettingsView, overExposureSwitch), FIELD(isOverexposureOn)},
        {"AdvancedSettingsView", SWITCH(AdvancedSettingsView, focusPeakSwtch), FIELD(isFocusPeakOn)},
        {"AdvancedSettingsView", SWITCH(AdvancedSettingsView, histogramSwitch), FIELD(isHistorgramOn)},
        {"GeoTaggingView", SWITCH(GeoTaggingView, geoTagSwitch), FIELD(isGeoTaggingOn)},
        {"CopyrightView", SWITCH(CopyrightView, copyrightSwitch), FIELD(isCopyRightOn)},
        {"DatestampView", SWITCH(DatestampView, datestampSwitch), FIELD(isDatestampOn)},
        {"StabilizationView", SWITCH(StabilizationView, stabilizationSwitch), FIELD(isAISOn)},
        {"VolumeButtonsView", SWITCH(VolumeButtonsView, volumeButtonSwitch), FIELD(isVolumeButtonShutterOn)},
        {"HapticsAndSoundsView", SWITCH(HapticsAndSoundsView, hapticsSwitch), FIELD(isHapticsOn)},
        {"HapticsAndSoundsView", SWITCH(HapticsAndSoundsView, soundFxSwitch), FIELD(isSoundFXOn)},
    };
#undef SWITCH
#undef FIELD
    for (const auto& c : cases) {
        auto page = open<ui::ViewController>(c.page);
        ASSERT_TRUE(page);
        ui::Switch* control = c.control(*page);
        ASSERT_TRUE(control) << c.page;
        bool before = c.field(settings());
        EXPECT_EQ(control->isOn(), before) << c.page << ": the switch shows the field";
        // Flips the switch away from its starting state and back, so both directions are tested
        // and the field ends as it began. A switch that starts off goes through true and then
        // false.
        for (bool expected : {!before, before}) {
            // Cleared before each tap, so the count below belongs to this tap alone. Exactly one
            // save is allowed, and reading the record back in between must not print one either.
            console.clear();
            tap(*control);
            EXPECT_EQ(c.field(settings()), expected) << c.page;
            Store stored = storedSettings();
            EXPECT_EQ(c.field(stored), expected) << c.page << ": saved";
            EXPECT_EQ(console.count("defaultSettings saved"), 1u) << c.page;
        }
        // Relies on the back button being the first subview of each page in the table. The tap
        // also leaves the plain root on top, ready for the next case.
        tap(*page->view().subviews().front());  // the back button
        EXPECT_EQ(nav->topViewController()->className(), "MainView") << c.page;
    }
}

TEST_F(SettingsPages, FormatButtonsMarkExactlyTheChosenOne) {
    auto page = open<FileFormatView>("FileFormatView");
    std::vector<ui::Button*> formats = {page->jpgButton.get(),  page->heicButton.get(),    page->tiffButton.get(),
                                        page->rawButton.get(), page->rawJpegButton.get(), page->proRawButton.get()};
    // The list holds one element, the tag 0, and is not an empty list. The tags are the stored
    // ids, so the tap below on the button with tag 1 has to store the id 1.
    EXPECT_EQ(marked(formats), std::vector<int>{0});
    tap(*page->heicButton);
    EXPECT_EQ(marked(formats), std::vector<int>{1});
    // Drawn: the chosen button filled amber, the others dark grey.
    imageio::Image picture = screenshot("file-format-one-marked");
    // Takes the colour 5 points in from the left edge at half height. The picture is drawn at
    // scale 1, so window coordinates can be used as pixel positions.
    auto frameColour = [&](ui::Button* b) {
        ui::Rect r = b->convertRect(b->bounds(), nullptr);
        return picture.colorAt(int(r.minX() + 5), int(r.midY()));
    };
    ui::Color chosen = frameColour(page->heicButton.get()), other = frameColour(page->jpgButton.get());
    // Loose bounds describe amber as some red, some green and almost no blue, so a small change of
    // shade still passes.
    EXPECT_GT(chosen.red, 0.45);
    EXPECT_GT(chosen.green, 0.35);
    EXPECT_LT(chosen.blue, 0.1);
    EXPECT_LT(other.red, 0.2);
    EXPECT_EQ(storedSettings().selectedFileFormatId.get(), 1);
    // The page is popped and made anew, so the mark seen next can come only from the record and
    // not from the state of the old page.
    nav->popViewController(false);
    clock.advance(1);
    page = open<FileFormatView>("FileFormatView");
    EXPECT_EQ(marked({page->jpgButton.get(), page->heicButton.get()}), std::vector<int>{1}) << "kept on reopening";

    auto depth = open<DepthFileFormatView>("DepthFileFormatView");
    EXPECT_EQ(marked({depth->jpegButton.get(), depth->heifButton.get()}), std::vector<int>{1});
    tap(*depth->jpegButton);
    EXPECT_EQ(marked({depth->jpegButton.get(), depth->heifButton.get()}), std::vector<int>{0});
    EXPECT_EQ(storedSettings().selectedDepthFileFormatId.get(), 0);
    EXPECT_EQ(storedSettings().selectedFileFormatId.get(), 1) << "the photo format stays";
}

TEST_F(SettingsPages, StoredIdsOutOfRangeMarkNothing) {
    // No button carries 42, -3 or 9 as its tag. The page then has to show no mark at all, since
    // falling back to the first button would display a choice that nobody stored.
    settings().selectedFileFormatId = 42;
    settings().selectedDepthFileFormatId = -3;
    settings().overexposureColor = 9;
    auto page = open<FileFormatView>("FileFormatView");
    EXPECT_TRUE(marked({page->jpgButton.get(), page->heicButton.get(), page->tiffButton.get(), page->rawButton.get(),
                        page->rawJpegButton.get(), page->proRawButton.get()})
                    .empty());
    auto depth = open<DepthFileFormatView>("DepthFileFormatView");
    EXPECT_TRUE(marked({depth->jpegButton.get(), depth->heifButton.get()}).empty());
    auto advanced = open<AdvancedSettingsView>("AdvancedSettingsView");
    EXPECT_TRUE(marked({advanced->redButton.get(), advanced->greenButton.get(), advanced->blueButton.get(),
                        advanced->orangeButton.get(), advanced->backButton.get()})
                    .empty());
    EXPECT_EQ(settings().selectedFileFormatId.get(), 42) << "kept until the user picks";
    // Picking works from the unmarked state as well: the tap replaces the stored 9 with the orange
    // button's tag, 3.
    tap(*advanced->orangeButton);
    EXPECT_EQ(settings().overexposureColor.get(), 3);
    EXPECT_EQ(marked({advanced->redButton.get(), advanced->orangeButton.get()}), std::vector<int>{3});
}

TEST_F(SettingsPages, ProRawRowFollowsSupportAndChoice) {
    // The first two flags describe the device and the third the user's choice. The constant is the
    // top offset of what follows the resolution row: 25 while the row is shown and -50 while it is
    // hidden.
    struct Case {
        bool supported, supports48, chosenProRaw;
        bool buttonShown, rowShown;
        double constant;
    };
    // The row needs both 48 MP support and ProRAW as the stored format. The general support flag
    // decides only about the button, so the first case hides the button and still shows the row.
    const std::vector<Case> cases = {
        {false, true, true, false, true, 25},  // no ProRAW support hides the button, the row follows the id
        {true, true, true, true, true, 25},
        {true, false, true, true, false, -50},
        {true, true, false, true, false, -50},
    };
    for (const auto& c : cases) {
        settings().isApplePRoRawSupported = c.supported;
        settings().isApplePRoRawSupport48mp = c.supports48;
        // Id 5 is the ProRAW format; one other id, 0, is enough for the case where it is not
        // chosen.
        settings().selectedFileFormatId = c.chosenProRaw ? 5 : 0;
        auto page = open<FileFormatView>("FileFormatView");
        EXPECT_EQ(!page->proRawButton->isHidden(), c.buttonShown);
        EXPECT_EQ(!page->resolutionSelectionView->isHidden(), c.rowShown);
        EXPECT_EQ(!page->resolutionLabel->isHidden(), c.rowShown);
        EXPECT_EQ(page->filterLabelTopConstant, c.constant);
        nav->popViewController(false);
        clock.advance(1);
    }
    // With the row shown, 48 MP is chosen; another format hides the row and keeps the flag.
    settings().isApplePRoRawSupported = true;
    settings().isApplePRoRawSupport48mp = true;
    settings().selectedFileFormatId = 5;
    auto page = open<FileFormatView>("FileFormatView");
    // Measured while the row is shown. The offset then goes from 25 to -50, a difference of 75,
    // and since y grows downwards the block's top edge becomes smaller by that amount.
    double blockTop = page->lowerBlock->frame().minY();
    tap(*page->proRawButton48mp);
    // This flag is the user's choice of resolution, while the similar one without Enabled says
    // that the device can do it. Only the choice is written by the tap.
    EXPECT_TRUE(storedSettings().isApplePRoRawSupport48mpEnabled.get());
    EXPECT_EQ(marked({page->proRawButton12mp.get(), page->proRawButton48mp.get()}), std::vector<int>{1});
    tap(*page->tiffButton);
    EXPECT_EQ(page->filterLabelTopConstant, -50);
    EXPECT_TRUE(page->resolutionSelectionView->isHidden());
    EXPECT_EQ(page->lowerBlock->frame().minY(), blockTop - 75) << "the block moves up by the row";
    EXPECT_TRUE(settings().isApplePRoRawSupport48mpEnabled.get());
}

TEST_F(SettingsPages, CopyrightTextIsStoredWhenEditingEndsExactlyAsTyped) {
    auto page = open<CopyrightView>("CopyrightView");
    ui::TextField& field = *page->copyRightTextField;
    // The text is optional, so both an unset and an empty one are accepted here.
    EXPECT_FALSE(field.text() && !field.text()->empty()) << "an empty text leaves the field as the nib made it";
    // Editing has to begin for real, because it is the end of editing that stores the text.
    ASSERT_TRUE(field.becomeFirstResponder());
    // Spaces at both ends, characters of more than one byte and 5000 letters: trimming, a length
    // limit or damage on the way through the JSON file would each change the text and fail the
    // comparison.
    std::string typed = "  © Ada  " + std::string(5000, 'x') + " \u00e9 ";
    field.insertText(typed);
    EXPECT_EQ(settings().copyrightText.get(), "") << "typing stores nothing";
    console.clear();
    // Giving up the first responder ends editing, which is the one moment when the text is stored
    // and saved.
    field.resignFirstResponder();
    EXPECT_EQ(settings().copyrightText.get(), typed);
    EXPECT_EQ(storedSettings().copyrightText.get(), typed);
    EXPECT_EQ(console.count("defaultSettings saved"), 1u);

    nav->popViewController(false);
    clock.advance(1);
    page = open<CopyrightView>("CopyrightView");
    EXPECT_EQ(page->copyRightTextField->text(), typed);
}

TEST_F(SettingsPages, TheIconStripCentresTheStoredThemeWithoutTheIconService) {
    // Starts without an alternate icon, so a name found after opening could only have been set by
    // the page.
    ui::Application::shared().setAlternateIconName(std::nullopt);
    clock.drain();
    struct Case {
        long long stored;
        int centred;
    };
    // Ids 0 to 11 have a row and are centred as stored. 12 and -1 lie just outside on either side
    // and centre row 0, while the record keeps the odd value, because opening must not write to
    // it.
    for (const auto& c : std::vector<Case>{{0, 0}, {7, 7}, {11, 11}, {12, 0}, {-1, 0}}) {
        settings().selectedThemeId = c.stored;
        auto page = open<ApplicationIconsView>("ApplicationIconsView");
        ThemeList& list = *page->themeList;
        EXPECT_EQ(list.rowUnderCentre(), c.centred) << c.stored;
        EXPECT_EQ(list.filterListSelected, c.centred);
        EXPECT_FALSE(ui::Application::shared().alternateIconName()) << "opening sets no icon";
        EXPECT_EQ(settings().selectedThemeId.get(), c.stored) << "opening stores nothing";
        if (c.stored == 7) screenshot("application-icon-centred");
        nav->popViewController(false);
        clock.advance(1);
    }
}

TEST_F(SettingsPages, ASwipeThatRestsOnAnIconChoosesItATapDoesNot) {
    auto page = open<ApplicationIconsView>("ApplicationIconsView");
    ThemeList& list = *page->themeList;
    list.layoutIfNeeded();
    // A tap on the icon right of the centre.
    auto* neighbour = list.cellForItem({0, 1});
    ASSERT_TRUE(neighbour);
    // Nothing may follow from this tap: the stored theme stays 0 and no icon is set. Only a scroll
    // that comes to rest chooses here, unlike on the video pages.
    tap(*neighbour);
    EXPECT_EQ(settings().selectedThemeId.get(), 0);
    EXPECT_FALSE(ui::Application::shared().alternateIconName());

    ui::TouchDriver fingers(*window);
    ui::Point at = ui::TouchDriver::centreInWindow(list);
    int finger = fingers.down(at);
    // Six moves of 20 points to the left, 120 points in all, with the icons 60 points apart. The
    // clock goes on by one frame between moves, so the drag is spread over time like that of a
    // real finger.
    for (int i = 1; i <= 6; ++i) {
        clock.advance(ui::ScrollView::frameInterval);
        fingers.move(finger, {at.x - 20.0 * i, at.y});
    }
    fingers.up(finger);
    // Gives the strip time to slow down and settle on an icon before its position is read.
    clock.advance(3);
    // When no row is under the centre, -1 makes the next check fail before it can be used as an
    // index.
    int chosen = list.rowUnderCentre().value_or(-1);
    ASSERT_GT(chosen, 0);
    ui::Rect cell = list.cellForItem({0, chosen})->frame();
    // A cell's frame is in content coordinates, so the scroll offset is taken off to get its place
    // within the visible strip.
    EXPECT_DOUBLE_EQ(cell.midX() - list.contentOffset().x, list.bounds().width() / 2) << "rests exactly centred";
    EXPECT_EQ(settings().selectedThemeId.get(), chosen);
    EXPECT_EQ(storedSettings().selectedThemeId.get(), chosen);
    // Theme ids and icon names share their order, so the stored id is also the index of the icon's
    // name.
    EXPECT_EQ(ui::Application::shared().alternateIconName(), themeIconNames()[std::size_t(chosen)]);
}

TEST_F(SettingsPages, ChoosingAThemeSetsItsIconAndSavesEvenWhenRefused) {
    auto page = open<ApplicationIconsView>("ApplicationIconsView");
    struct Case {
        int reported, stored;
        const char* icon;
    };
    // 0 and 11 are the first and the last theme. 12 has none and is stored as 0, with the first
    // icon, so here the fallback does reach the record, unlike on opening.
    for (const auto& c : std::vector<Case>{{0, 0, "AppIconBlackColored"}, {11, 11, "AppIconGraffiti6"}, {12, 0, "AppIconBlackColored"}}) {
        console.clear();
        page->didSelectTheme(c.reported);
        // Queued work has to run before the icon is read, since the change need not be complete
        // when the call returns.
        clock.drain();
        EXPECT_EQ(settings().selectedThemeId.get(), c.stored);
        EXPECT_EQ(ui::Application::shared().alternateIconName(), std::string(c.icon));
        // The first case picks the theme that is already stored, and even that has to save once.
        EXPECT_EQ(console.count("defaultSettings saved"), 1u);
    }
}

TEST_F(SettingsPages, ARefusedIconChangeIsPrintedAndTheThemeStillSaved) {
    auto page = open<ApplicationIconsView>("ApplicationIconsView");
    // Clears the icon, so the last check would find a name only if the refused change had gone
    // through after all.
    ui::Application::shared().setAlternateIconName(std::nullopt);
    // The platform refuses icons whose picture it cannot find.
    ui::ImageCatalog::shared().setProvider([](const std::string&) { return std::optional<ui::Image>(); });
    console.clear();
    page->didSelectTheme(4);
    clock.drain();
    // The catalogue is shared by the process, so the provider that finds nothing is taken out
    // before the test goes on.
    ui::ImageCatalog::shared().setProvider({});
    EXPECT_EQ(settings().selectedThemeId.get(), 4);
    EXPECT_EQ(storedSettings().selectedThemeId.get(), 4);
    EXPECT_EQ(console.count("change icon error : The file doesn't exist."), 1u);
    EXPECT_FALSE(ui::Application::shared().alternateIconName());
}

TEST_F(SettingsPages, ThemeStripSnapsToTheNearestCentre) {
    auto page = open<ApplicationIconsView>("ApplicationIconsView");
    ThemeList& list = *page->themeList;
    auto& layout = *list.flowLayout;
    double width = list.bounds().width();
    // The side inset, half of what a 55 wide item leaves free, puts the first item in the middle,
    // so this centre equals width / 2. Offset 0 therefore centres item 0, and item k is centred at
    // offset 60k whatever the width.
    double firstCentre = (width - 55) / 2 + 27.5;  // first item's centre, with the side inset
    auto restFor = [&](double proposedX) { return layout.targetContentOffset({proposedX, 0}, {0, 0}).x; };
    // Item k's centre sits at firstCentre + 60k; an offset centres it at offset + width/2.
    auto offsetOf = [&](int k) { return firstCentre + 60 * k - width / 2; };
    struct Case {
        double proposed;
        int item;
    };
    // Items 0 and 1 rest at 0 and 60, so 30 is the midpoint: 29 and 30 go back to 0 and 31 goes on
    // to 60. 290 is nearest to 300, item 5. The last item rests at 660, and 860, far beyond it,
    // comes back there.
    const std::vector<Case> cases = {
        {offsetOf(0), 0}, {offsetOf(0) + 29, 0}, {offsetOf(0) + 30, 0} /* a tie goes to the earlier */,
        {offsetOf(0) + 31, 1}, {offsetOf(5) - 10, 5}, {offsetOf(11), 11}, {offsetOf(11) + 200, 11},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(restFor(c.proposed), offsetOf(c.item)) << c.proposed;
}

TEST_F(SettingsPages, QualityPageAdvancedSectionFollowsTheFlags) {
    struct Case {
        bool proRes, hdr, selected;
        bool sectionShown, listShown;
        int segment;
    };
    // The section needs both device flags, and the codec list needs the stored choice as well. The
    // segment follows the stored choice alone, 1 for ProRes, even in the cases where the selector
    // is hidden.
    const std::vector<Case> cases = {
        {false, false, false, false, false, 0}, {true, false, true, false, false, 1},
        {false, true, true, false, false, 1},   {true, true, false, true, false, 0},
        {true, true, true, true, true, 1},
    };
    for (const auto& c : cases) {
        // The support flags are run-time values kept outside the saved record; SetUp resets them,
        // so each test that needs them sets them itself.
        MainSettings::runTimeValues.isProResSupported = c.proRes;
        MainSettings::runTimeValues.isHDRSupported = c.hdr;
        settings().isProResSelected = c.selected;
        auto page = open<VideoQualityView>("VideoQualityView");
        EXPECT_EQ(!page->advancedLabel->isHidden(), c.sectionShown);
        EXPECT_EQ(!page->proResHDRSelector->isHidden(), c.sectionShown);
        EXPECT_EQ(!page->proResCodecView->isHidden(), c.listShown);
        EXPECT_EQ(!page->proResCodecLabel->isHidden(), c.listShown);
        EXPECT_EQ(page->proResHDRSelector->selectedSegmentIndex(), c.segment);
        nav->popViewController(false);
        clock.advance(1);
    }
    auto page = open<VideoQualityView>("VideoQualityView");  // both flags on, ProRes chosen
    // Setting the index is followed by the event a user's touch would send, because that event is
    // what makes the page store the choice and show or hide the codec list.
    page->proResHDRSelector->setSelectedSegmentIndex(0);
    page->proResHDRSelector->sendActions(ui::ControlEvent::valueChanged);
    EXPECT_FALSE(storedSettings().isProResSelected.get());
    EXPECT_TRUE(page->proResCodecView->isHidden());
    page->proResHDRSelector->setSelectedSegmentIndex(1);
    page->proResHDRSelector->sendActions(ui::ControlEvent::valueChanged);
    EXPECT_TRUE(storedSettings().isProResSelected.get());
    EXPECT_FALSE(page->proResCodecView->isHidden());
}

// A list that comes to rest on a row reports it; the page stores its id.
TEST_F(SettingsPages, ListReportsAreStoredAsIds) {
    MainSettings::runTimeValues.isProResSupported = true;
    MainSettings::runTimeValues.isHDRSupported = true;
    settings().isProResSelected = true;
    auto page = open<VideoQualityView>("VideoQualityView");
    // Places a row in the middle without animation and then makes the call that normally follows
    // the end of a scroll. That call is what makes the list report the row it rests on, so no
    // clock time is needed.
    auto restOn = [&](SelectionBarList& list, int row) {
        list.scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
        list.layoutIfNeeded();
        list.scrollViewDidEndDecelerating(list);
    };
    restOn(*page->proResCodecs, 3);  // "proRes422Proxy", reported as 7
    // The list reports 7 but the record holds 3: the page turns the reported value into the row's
    // id before it stores it.
    EXPECT_EQ(storedSettings().selectedVideoCodecIdProRes.get(), 3);
    restOn(*page->codecTypeList, 3);  // "jpeg"
    EXPECT_EQ(storedSettings().selectedVideoCodecId.get(), 3);
    // The presets all show in one row: a tap chooses one.
    tap(*page->videoQualityList->cellForItem({0, 0}));
    EXPECT_EQ(storedSettings().selectedVideoPresetId.get(), 0);

    // Reopening centres and marks the stored rows; an id with no row marks nothing.
    settings().selectedVideoCodecIdProRes = 17;
    nav->popViewController(false);
    clock.advance(1);
    page = open<VideoQualityView>("VideoQualityView");
    EXPECT_EQ(page->codecTypeList->filterListSelected, 3);
    EXPECT_EQ(page->codecTypeList->rowUnderCentre(), 3);
    EXPECT_EQ(page->videoQualityList->filterListSelected, 0);
    EXPECT_EQ(page->proResCodecs->filterListSelected, -1);
}

// The preset bar shows which preset is stored, framed in the selection
// green, and a tap on another tile chooses and stores it.
TEST_F(SettingsPages, ThePresetBarMarksTheStoredPresetAndATapChoosesAnother) {
    settings().selectedVideoPresetId = 4;
    auto page = open<VideoQualityView>("VideoQualityView");
    auto& bar = *page->videoQualityList;
    // Looks the cell up at each use instead of keeping a pointer across a tap. A row without a
    // cell, or with a cell of another class, gives null.
    auto tile = [&](int row) { return dynamic_cast<SelectionBarCell*>(bar.cellForItem({0, row})); };
    // A point on the tile's frame, left of its middle.
    auto framePixel = [&](const imageio::Image& shot, int row) {
        auto* cell = tile(row);
        ui::Rect r = cell->convertRect(cell->bounds(), nullptr);
        return shot.pixel(int(r.minX() + 1), int(r.midY()));
    };
    // These channels run up to 255, unlike the 0 to 1 of colorAt. Green has to stand well above
    // red and blue, with room for blending at the edge.
    auto isGreen = [](imageio::Image::RGBA p) { return p.g > 110 && p.r < 100 && p.b < 80; };
    // Asks the layer for its border, while isGreen asks the drawn picture; the first alone would
    // not show that the frame has the right colour.
    auto framed = [&](int row) { return tile(row) && tile(row)->layer().borderWidth() > 0; };

    clock.advance(1);
    // framePixel uses its cell unchecked, so both cells have to exist before the picture is
    // sampled.
    ASSERT_TRUE(tile(4) && tile(3));
    auto shot = screenshot("video_quality_preset_stored");
    EXPECT_TRUE(framed(4));
    EXPECT_FALSE(framed(3));
    EXPECT_TRUE(isGreen(framePixel(shot, 4)));
    EXPECT_FALSE(isGreen(framePixel(shot, 3)));

    // Kept from before the tap. A bar that scrolled the tapped tile to the centre would move this
    // left edge.
    const ui::Rect before = tile(3)->convertRect(tile(3)->bounds(), nullptr);
    tap(*tile(3));
    EXPECT_EQ(storedSettings().selectedVideoPresetId.get(), 3);
    EXPECT_EQ(bar.filterListSelected, 3);
    EXPECT_EQ(tile(3)->convertRect(tile(3)->bounds(), nullptr).minX(), before.minX()) << "the whole row shows: nothing scrolls";
    shot = screenshot("video_quality_preset_tapped");
    EXPECT_TRUE(isGreen(framePixel(shot, 3)));
    EXPECT_FALSE(isGreen(framePixel(shot, 4)));
}

TEST_F(SettingsPages, StabilisationPageSavesTwiceOnOpening) {
    auto page = open<VideoStabilizationView>("VideoStabilizationView");
    // Opening alone saves twice when the stored id has a row, although the user has changed
    // nothing. The exact count is fixed here, so one save more or less on this path is noticed.
    EXPECT_EQ(console.count("defaultSettings saved"), 2u) << "once at load, once at appearance";
    EXPECT_EQ(page->videoStabilizationList->filterListSelected, 0);
    nav->popViewController(false);
    clock.advance(1);

    // No row belongs to 8, so the list selects nothing, neither of the two saves takes place and
    // the stored value remains.
    settings().selectedVideoStabilizationId = 8;
    console.clear();
    page = open<VideoStabilizationView>("VideoStabilizationView");
    EXPECT_EQ(console.count("defaultSettings saved"), 0u);
    EXPECT_EQ(page->videoStabilizationList->filterListSelected, -1);
    EXPECT_EQ(settings().selectedVideoStabilizationId.get(), 8);
}

TEST_F(SettingsPages, ZoomPageFindsTheStoredRate) {
    auto page = open<VideoZoomView>("VideoZoomView");
    // Gives the ruler time to scroll to the stored rate before its position is read.
    clock.advance(3);
    TorchLevelControlList& ruler = *page->videoZoomRateList;
    // Checked before use as an index: -1, the value for no selection, would become a huge number
    // when turned into a size_t.
    ASSERT_GE(ruler.filterListSelected, 0);
    // Compares the rate itself and not the row number, so the test still holds if the ruler gains
    // or loses steps.
    EXPECT_EQ(ruler.valuesArray.at(std::size_t(ruler.filterListSelected)), 10.0f);
    // The ruler shows it: the item under the middle of what is visible is 10.0.
    const ui::Point middle{ruler.contentOffset().x + ruler.bounds().width() / 2,
                           ruler.contentOffset().y + ruler.bounds().height() / 2};
    // The point is the scroll offset plus half the visible size, which is the middle in content
    // coordinates, where the items lie.
    auto centred = ruler.indexPathForItemAt(middle);
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->item, ruler.filterListSelected);
    EXPECT_EQ(ruler.valuesArray.at(std::size_t(centred->item)), 10.0f);
    // The page gets its zoom rate through a callback named after the torch level, since it uses
    // that ruler's list class. The value goes in unchanged, also between whole numbers.
    page->didSelectTorchLevel(12.5f);
    EXPECT_EQ(storedSettings().selectedZoomRate.get(), 12.5f);
}

// What a bar shows at rest, as the window draws it: every tile on the
// screen lies whole inside it, and every tile's name, measured as drawn
// (shrunk where the label shrinks it), fits its label.
void expectWholeTiles(SelectionBarList& bar, const ui::Window& window, const std::string& what) {
    const double screen = window.bounds().width();
    // Brings the tiles to their current places before they are measured; without it the frames
    // could be those from before the last change.
    bar.layoutIfNeeded();
    int shown = 0;
    for (const auto& cell : bar.visibleCells()) {
        const ui::Rect tile = cell->convertRect(cell->bounds(), nullptr);
        // Tiles wholly off the screen are passed over, because the list may hold cells that nobody
        // sees. One that reaches in by even a little is checked and has to be whole.
        if (tile.maxX() <= 0 || tile.minX() >= screen) continue;
        ++shown;
        // Half a point is allowed here and below for rounding in the layout and in the text
        // measurement.
        EXPECT_GE(tile.minX(), -0.5) << what << ": a tile cut at the left edge";
        EXPECT_LE(tile.maxX(), screen + 0.5) << what << ": a tile cut at the right edge";
        auto* text = dynamic_cast<PhotoQualityCell*>(cell.get());
        // A tile without a text label only has to lie whole on the screen.
        if (!text || !text->cellLabel) continue;
        ui::Label& label = *text->cellLabel;
        const std::string name = label.text().value_or("");
        // A fatal check in a helper ends the helper and not the test, so the caller goes on to its
        // next bar.
        ASSERT_FALSE(name.empty()) << what;
        // The area the label leaves for its text, in window coordinates, so the label's own
        // margins count against the room for the name.
        const ui::Rect box = label.convertRect(label.textDrawingRect(label.bounds()), nullptr);
        const double drawn = ui::measureText(name, label.font().withSize(label.effectiveFontSize()), {}).width;
        EXPECT_LE(drawn, box.width() + 0.5) << what << ": \"" << name << "\" is cut inside its tile";
        EXPECT_GE(box.minX(), tile.minX() - 0.5) << what << " " << name;
        EXPECT_LE(box.maxX(), tile.maxX() + 0.5) << what << " " << name;
        EXPECT_GE(box.minX(), -0.5) << what << " " << name;
        EXPECT_LE(box.maxX(), screen + 0.5) << what << " " << name;
    }
    // Without this a bar with no tile on the screen would pass, since the loop would have checked
    // nothing.
    EXPECT_GT(shown, 0) << what;
}

// The preset row shows all six presets, whole, centred on the screen.
void expectWholeCentredPresetRow(SelectionBarList& bar, const ui::Window& window, const std::string& what) {
    bar.layoutIfNeeded();
    // The starting values lie far outside any screen, so the first tile replaces both.
    double left = 1e9, right = -1e9;
    for (int row = 0; row < 6; ++row) {
        auto* cell = bar.cellForItem({0, row});
        // A row that is not shown has no cell, and the first one missing ends the helper before
        // the pointer is used.
        ASSERT_NE(cell, nullptr) << what << ": preset " << row << " is off the screen";
        const ui::Rect tile = cell->convertRect(cell->bounds(), nullptr);
        left = std::min(left, tile.minX());
        right = std::max(right, tile.maxX());
    }
    EXPECT_GE(left, 0) << what;
    EXPECT_LE(right, window.bounds().width()) << what;
    // The middle of the row is the mean of its outer edges: on a screen 430 wide, tiles from 10 to
    // 420 give 215, exactly half the width.
    EXPECT_NEAR((left + right) / 2, window.bounds().width() / 2, 0.5) << what << ": the row is off-centre";
}

// The pages on each simulated phone: the 430-point one, the smallest and the
// large screen.
class SettingsPagesOnEachPhone : public SettingsPages, public ::testing::WithParamInterface<const char*> {
protected:
    // The profile has to be set before the base SetUp, because that is where the window takes its
    // size from the screen. The check at the end confirms that the window got it; if a fatal check
    // fails here, the test body is not run.
    void SetUp() override {
        ASSERT_TRUE(foundation::setDeviceProfile(GetParam()));
        SettingsPages::SetUp();
        ASSERT_EQ(window->bounds().width(), foundation::deviceProfile().screenWidth);
    }
    // The base goes first, as it still runs the clock for the phone under test. The profile
    // applies to the whole process, so the one found at the start comes back last.
    void TearDown() override {
        SettingsPages::TearDown();
        foundation::setDeviceProfile(defaultProfile);
    }
    // The profile's name keeps the runs of one test from writing over each other's pictures.
    std::string shotName(const std::string& name) const { return name + "_" + GetParam(); }

    // Copied while the test object is being built, before SetUp changes the profile, so it holds
    // the one to return to.
    const foundation::DeviceProfile defaultProfile = foundation::deviceProfile();
};

// The profile's name also becomes the end of the test's name, which has to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Phones, SettingsPagesOnEachPhone, ::testing::Values("pro", "single", "pad"),
                         [](const auto& info) { return std::string(info.param); });

// On each screen every control of the video quality page shows its
// caption whole whatever is chosen: the codec and ProRes names at rest on
// each stored row, the six presets as one centred row also once 4K is
// tapped, the HDR/ProRes selector's titles; and so do the names of the
// stabilisation page.
TEST_P(SettingsPagesOnEachPhone, TheVideoPagesShowEveryCaptionWholeInEveryChoice) {
    MainSettings::runTimeValues.isProResSupported = true;
    MainSettings::runTimeValues.isHDRSupported = true;
    settings().isProResSelected = true;
    // One loop covers three bars. The presets go through six rows, while the two codec bars have
    // four and come round again, ProRes two rows ahead: choice 5 gives preset 5, codec 1 and
    // ProRes 3. Each row of each bar is stored at least once.
    for (int choice = 0; choice < 6; ++choice) {
        settings().selectedVideoPresetId = choice;
        settings().selectedVideoCodecId = choice % 4;
        settings().selectedVideoCodecIdProRes = (choice + 2) % 4;
        auto page = open<VideoQualityView>("VideoQualityView");
        clock.advance(2);
        const std::string what = "choice " + std::to_string(choice);
        auto shot = screenshot(shotName("video_quality_choice_" + std::to_string(choice)));
        // The bars have to rest on their stored rows first, or the tile checks below would
        // describe some other position than the one named in their messages.
        ASSERT_EQ(page->codecTypeList->rowUnderCentre(), choice % 4) << what;
        ASSERT_EQ(page->proResCodecs->rowUnderCentre(), (choice + 2) % 4) << what;
        expectWholeTiles(*page->codecTypeList, *window, what + ", codecs");
        expectWholeTiles(*page->proResCodecs, *window, what + ", ProRes");
        expectWholeCentredPresetRow(*page->videoQualityList, *window, what);
        auto& selector = *page->proResHDRSelector;
        for (std::size_t s = 0; s < selector.numberOfSegments(); ++s) {
            const ui::Rect segment = selector.convertRect(selector.segmentRect(s), nullptr);
            // The font is written out here and not read from the selector, so a change of the
            // selector's title font has to be repeated in this line.
            EXPECT_LE(ui::measureText(selector.titleForSegment(s).value_or(""), ui::Font::system(13, ui::FontWeight::semibold), {}).width,
                      segment.width());
            EXPECT_GE(segment.minX(), 0);
            EXPECT_LE(segment.maxX(), window->bounds().width());
        }
        // Once is enough. The stored preset is 2 at this point and 4K is row 0, so the tap has to
        // make a real change.
        if (choice == 2) {
            // 4K tapped: chosen and stored, and the row stays where it was.
            auto* fourK = page->videoQualityList->cellForItem({0, 0});
            ASSERT_NE(fourK, nullptr);
            tap(*fourK);
            EXPECT_EQ(storedSettings().selectedVideoPresetId.get(), 0);
            screenshot(shotName("video_quality_4k_tapped"));
            expectWholeCentredPresetRow(*page->videoQualityList, *window, "4K tapped");
        }
        nav->popViewController(false);
        clock.advance(1);
    }
    // Five modes, stored as 0 to 4, each on a newly opened page.
    for (int mode = 0; mode < 5; ++mode) {
        settings().selectedVideoStabilizationId = mode;
        auto page = open<VideoStabilizationView>("VideoStabilizationView");
        clock.advance(2);
        screenshot(shotName("video_stabilisation_mode_" + std::to_string(mode)));
        ASSERT_EQ(page->videoStabilizationList->rowUnderCentre(), mode);
        expectWholeTiles(*page->videoStabilizationList, *window, "stabilisation " + std::to_string(mode));
        nav->popViewController(false);
        clock.advance(1);
    }
}

// Every bar of the settings pages can be changed on each phone, as a finger
// does it: on the video pages a tap on the tile beside the chosen one
// chooses that tile, and on every page a drag along the bar chooses the tile
// it comes to rest on; the page stores each choice. The preset row stays
// still (all six show): a tap chooses there. The self-timer bar, as on the
// camera screen, chooses by dragging only.
TEST_P(SettingsPagesOnEachPhone, EveryBarOfThePagesIsChangedByATapOrADrag) {
    MainSettings::runTimeValues.isProResSupported = true;
    MainSettings::runTimeValues.isHDRSupported = true;
    settings().isProResSelected = true;
    // The two functions find the bar on the opened page and turn the saved value into a row
    // number, so one loop can treat all bars alike. The flags say which gestures choose a row on
    // that bar.
    struct Case {
        const char* name;
        const char* page;
        std::function<SelectionBarList*(ui::ViewController&)> bar;
        // The row the stored value stands for.
        std::function<long long(const Store&)> storedRow;
        bool taps, drags;
    };
// The return type is written out so that outlets of different list classes all come back as the
// common base pointer.
#define BAR(Page, outlet) [](ui::ViewController& p) -> SelectionBarList* { return dynamic_cast<Page&>(p).outlet.get(); }
// Brings fields of different number types to one type, so they can be compared with a row.
#define STORED(field) [](const Store& s) { return static_cast<long long>(s.field.get()); }
    const Case cases[] = {
        {"codec", "VideoQualityView", BAR(VideoQualityView, codecTypeList), STORED(selectedVideoCodecId), true, true},
        {"ProRes", "VideoQualityView", BAR(VideoQualityView, proResCodecs), STORED(selectedVideoCodecIdProRes), true,
         true},
        {"preset", "VideoQualityView", BAR(VideoQualityView, videoQualityList), STORED(selectedVideoPresetId), true,
         false},
        {"stabilisation", "VideoStabilizationView", BAR(VideoStabilizationView, videoStabilizationList),
         STORED(selectedVideoStabilizationId), true, true},
        {"self-timer", "SelfTimerView",
         [](ui::ViewController& p) -> SelectionBarList* {
             // This bar lies one level deeper, inside the selector, so the selector is checked for
             // null first. Its saved value is a delay and not a row, hence the one taken off
             // below: a delay of 10 is row 9.
             auto* host = dynamic_cast<SelfTimerView&>(p).shutterTimerSelector.get();
             return host ? host->selectionList.get() : nullptr;
         },
         [](const Store& s) { return std::lround(s.selectedSelfTimerValue.get()) - 1; }, false, true},
    };
#undef BAR
#undef STORED
    // Drawn as chosen: the tile in the selection green, a point inside its
    // left edge (the preset tiles: on their frame), as the screenshot shows
    // it; a tile off the screen is not asked.
    auto drawnChosen = [&](SelectionBarList& bar, const imageio::Image& shot, int row) -> std::optional<bool> {
        // A row without a cell and a tile that sticks out of the picture give no answer rather
        // than false. The callers compare with true, so no answer fails where the tile has to be
        // green and passes where it must not be.
        auto* tile = bar.cellForItem({0, row});
        if (!tile) return std::nullopt;
        const ui::Rect where = tile->convertRect(tile->bounds(), nullptr);
        if (where.minX() < 0 || where.maxX() > shot.pixelWidth()) return std::nullopt;
        // The position is cut to a whole pixel: a left edge at 20 samples column 21.
        const auto p = shot.pixel(int(where.minX() + 1.5), int(where.midY()));
        return p.g > 110 && p.r < 100 && p.b < 80;
    };
    // The cases share one record without disturbing each other, since each bar writes a field of
    // its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open<ui::ViewController>(c.page);
        ASSERT_TRUE(page);
        clock.advance(2);
        SelectionBarList* found = c.bar(*page);
        ASSERT_TRUE(found);
        SelectionBarList& bar = *found;
        const int rows = bar.numberOfItemsInSection(0);
        int chosen = bar.filterListSelected;
        // Bar and record have to agree before the first touch, or a later match between them would
        // say nothing about the gesture.
        ASSERT_EQ(c.storedRow(settings()), chosen);

        // A tap on the neighbour, which the screen shows whole (on the
        // smallest phone the stabilisation bar shows only the chosen tile).
        const int tapped = chosen + 1 < rows ? chosen + 1 : chosen - 1;
        bar.layoutIfNeeded();
        auto* tile = bar.cellForItem({0, tapped});
        // A missing cell counts as not shown, and the test for it stands first because the frame
        // is read through the same pointer.
        const bool neighbourShown =
            tile && tile->convertRect(tile->bounds(), nullptr).maxX() <= window->bounds().width() + 0.5;
        // On the profile named single a hidden neighbour is accepted and the tap part is left out;
        // on the other profiles it is a failure.
        EXPECT_TRUE(neighbourShown || std::string(GetParam()) == "single") << "the neighbour is on the screen";
        if (c.taps && neighbourShown) {
            EXPECT_GE(tile->convertRect(tile->bounds(), nullptr).minX(), -0.5);
            tap(*tile);
            EXPECT_EQ(bar.filterListSelected, tapped);
            EXPECT_EQ(c.storedRow(storedSettings()), tapped);
            // Only bars that scroll bring the tapped tile to the centre; the preset row fits as a
            // whole and keeps its place.
            if (c.drags) {
                EXPECT_EQ(bar.rowUnderCentre(), tapped) << "the tapped tile comes to the centre";
            }
            const auto shot = screenshot(shotName(std::string("settings_bar_tapped_") + c.name));
            EXPECT_EQ(drawnChosen(bar, shot, tapped), true);
            EXPECT_NE(drawnChosen(bar, shot, chosen), true);
            // The drag below starts from the tile that was just tapped, so its checks have to
            // compare with that one.
            chosen = tapped;
        }
        if (c.drags) {
            // A drag along the bar, towards the end with more tiles beyond the chosen one.
            const double towards = chosen < rows / 2 ? -1 : 1;
            ui::TouchDriver fingers(*window);
            const ui::Point at = ui::TouchDriver::centreInWindow(bar);
            const int finger = fingers.down(at);
            // With four rows and row 1 chosen, the finger goes left, 20 points a frame and 120 in
            // all, which brings up later tiles; from row 2 or 3 it goes right. Choosing the longer
            // side keeps the drag from running into the end of the bar.
            for (int i = 1; i <= 6; ++i) {
                clock.advance(ui::ScrollView::frameInterval);
                fingers.move(finger, {at.x + towards * 20.0 * i, at.y});
            }
            fingers.up(finger);
            // Leaves time for the bar to slow down and snap, because the choice is reported only
            // at rest.
            clock.advance(3);
            const auto rested = bar.rowUnderCentre();
            ASSERT_TRUE(rested) << "a drag comes to rest on a tile";
            // Which tile the bar reaches depends on its tile width, so the test asks only for a
            // different one and then holds the mark, the record and the picture to it.
            EXPECT_NE(*rested, chosen);
            EXPECT_EQ(bar.filterListSelected, *rested);
            EXPECT_EQ(c.storedRow(storedSettings()), *rested);
            // Only a layout that promises whole items at rest is held to it; on another one a tile
            // may reach over the edge of the screen.
            if (bar.flowLayout->showsWholeItems()) {
                expectWholeTiles(bar, *window, std::string(c.name) + " after a drag");
            }
            const auto shot = screenshot(shotName(std::string("settings_bar_dragged_") + c.name));
            EXPECT_EQ(drawnChosen(bar, shot, *rested), true);
            EXPECT_NE(drawnChosen(bar, shot, chosen), true);
        }
        // Back to the plain root, so the next case opens its page on the same ground.
        nav->popViewController(false);
        clock.advance(1);
    }
}

}  // namespace
