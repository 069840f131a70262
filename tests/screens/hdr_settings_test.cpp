// The HDR settings page and the HDR algorithm page: memory tiers, the
// confirmation before the automatic quality goes off, the mode buttons,
// the switches, the method and calibration views, the road from the
// settings menu, and both pages drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/capture_gate.h"
#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"
#include "screens/hdr_algorithm_view.h"
#include "screens/hdr_settings_view.h"
#include "screens/settings_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

using quorin::HDRAlgoritrhmView;
using quorin::HDRSettingsView;
using Store = quorin::DefaultSettingsStore;

// Returns a reference to the shared store, so a write through it is what the pages read. Values
// meant to affect opening must be set before the page is pushed.
Store& settings() { return quorin::MainSettings::defaultSettings; }

// Every field as JSON text: two snapshots differ exactly where a field changed.
std::string encoded() { return quorin::JSONCoding<quorin::DefaultSettings>::encode(quorin::snapshot(settings())).value_or(""); }

// Opens the two HDR pages under a chosen memory size. The device profile is shared by the whole
// process, so the fixture notes the real memory size before each test and puts it back afterwards.
// Without that, one test's size would decide the tiers in the next.
class HdrPages : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        memoryWas = foundation::deviceProfile().physicalMemory;
    }
    void TearDown() override {
        setMemory(memoryWas);
        ScreenTest::TearDown();
    }
    static void setMemory(std::uint64_t bytes) {
        // This is a copy of the current profile, so changing the memory leaves its other fields as
        // they were.
        auto profile = foundation::deviceProfile();
        profile.physicalMemory = bytes;
        foundation::setDeviceProfile(profile);
    }
    std::shared_ptr<HDRSettingsView> openSettings() {
        // The page is made by its registered name and cast to its type. A name registered for
        // another type would give a null pointer here.
        auto page = std::dynamic_pointer_cast<HDRSettingsView>(ui::ViewControllerRegistry::shared().make("HDRSettingsView"));
        push(page);
        return page;
    }
    std::shared_ptr<HDRAlgoritrhmView> openAlgorithm() {
        auto page = std::dynamic_pointer_cast<HDRAlgoritrhmView>(ui::ViewControllerRegistry::shared().make("HDRAlgoritrhmView"));
        push(page);
        return page;
    }
    static std::string cellText(quorin::RulerList& r, int row) {
        // Asks the ruler, as its own data source, for the cell of this row instead of looking up
        // the one on display.
        auto cell = r.cellForItemAt(r, {0, row});
        return static_cast<quorin::RulerCell&>(*cell).cellLabel->text().value_or("");
    }
    static bool green(const ui::Button* b) { return b->backgroundColor() == ui::Color::greenColor(); }
    static bool black(const ui::Button* b) { return b->backgroundColor() == ui::Color::black(); }
    // The state is set before the event goes out, because the page's handler has to find the new
    // position. The extra second lets whatever the handler presents or dismisses settle before the
    // test looks.
    void switchTo(ui::Switch& control, bool on) {
        control.setOn(on);
        control.sendActions(ui::ControlEvent::valueChanged);
        clock.advance(1);
    }
    void choose(ui::SegmentedControl& control, int index) {
        control.setSelectedSegmentIndex(index);
        control.sendActions(ui::ControlEvent::valueChanged);
    }

    // Gives null when the controller in front is not an alert, so callers assert on it before use.
    // The pointer does not own the alert and must be fetched again for each new one.
    ui::AlertController* shownAlert() { return dynamic_cast<ui::AlertController*>(nav->visibleViewController()); }

    std::uint64_t memoryWas = 0;
};

TEST_F(HdrPages, AutomaticQualityFollowsTheMemoryTiersAndDimsTheRulers) {
    struct Case {
        std::uint64_t memory;
        int quality, compression;
        double imageQuality, imageCompression;
    };
    // Below the lowest tier the percentages stay; the rulers' positioning
    // then writes their conversions (85% gives 1.15 and 0.85).
    const Case cases[] = {{6'000'000'000, 100, 70, 1.0, 0.7}, {3'000'000'000, 50, 80, 1.5, 0.8},
                          {1'900'000'000, 85, 85, 1.15, 0.85}, {5'097'977'856, 100, 70, 1.0, 0.7},
                          {5'097'977'855, 80, 70, 1.2, 0.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        // Each case starts from the defaults. The 1.9 GB case depends on this, since its 85 and 85
        // are the default percentages left alone, not values left by the case before.
        settings() = quorin::makeDefaultSettings();
        // The memory must be set before the page opens, because opening is what applies the tier.
        setMemory(c.memory);
        auto page = openSettings();
        EXPECT_EQ(settings().hdrQualityValue.get(), c.quality);
        EXPECT_EQ(settings().hdrCompressionValue.get(), c.compression);
        EXPECT_DOUBLE_EQ(settings().hdrImageQuality.get(), c.imageQuality);
        EXPECT_DOUBLE_EQ(settings().hdrImageCompression.get(), c.imageCompression);
        EXPECT_EQ(page->imageQualityView->alpha(), 0.5);
        EXPECT_FALSE(page->imageQualityView->isUserInteractionEnabled());
        auto& quality = *page->hdrQualityList;
        EXPECT_EQ(quality.valuesArray.at(std::size_t(quality.filterListSelected)), float(c.quality));
        // Rows are 55 points apart with a fixed shift of 10, so 100% in row 18 rests at 55 * 18 +
        // 10 = 1000.
        EXPECT_EQ(quality.contentOffset().x, 55.0 * quality.filterListSelected + 10);
        auto& compression = *page->HDRImageCompressionQualityList;
        EXPECT_EQ(compression.valuesArray.at(std::size_t(compression.filterListSelected)), float(c.compression));
        // The page is popped so that the next case opens a new one, which works out its tier
        // afresh.
        nav->popViewController(false);
        clock.advance(1);
    }
}

TEST_F(HdrPages, AtSixGigabytesTheDimmedAreaShowsOneHundredPercentRedAtTheCentre) {
    setMemory(6'000'000'000);
    auto page = openSettings();
    imageio::Image picture = screenshot("hdr-settings-6e9");
    // The stored mode's button (automatic) is green, the others black.
    auto centreOf = [&](const ui::View& v) {
        ui::Rect r = v.convertRect(v.bounds(), nullptr);
        // Samples a point four in from the top left corner, where the button's background shows
        // and not its caption. Layout coordinates serve directly as pixel positions, so the
        // picture must have one pixel per point.
        return picture.colorAt(int(r.minX() + 4), int(r.minY() + 4));
    };
    ui::Color autoColour = centreOf(*page->audoButton), manualColour = centreOf(*page->manualButton);
    EXPECT_GT(autoColour.green, 0.9);
    EXPECT_LT(autoColour.red, 0.1);
    EXPECT_LT(manualColour.green, 0.1);
    // "100%" in red under the quality ruler's middle, drawn at half strength.
    auto& ruler = *page->hdrQualityList;
    // The quality ruler climbs by 5 per row from 10, so 100 is in row (100 - 10) / 5 = 18.
    ASSERT_EQ(ruler.filterListSelected, 18);
    EXPECT_EQ(cellText(ruler, 18), "100%");
    auto* cell = ruler.cellForItem({0, 18});
    ASSERT_TRUE(cell);
    ui::Rect label = static_cast<quorin::RulerCell*>(cell)->cellLabel->convertRect(
        static_cast<quorin::RulerCell*>(cell)->cellLabel->bounds(), nullptr);
    ui::Rect rulerFrame = ruler.convertRect(ruler.bounds(), nullptr);
    EXPECT_NEAR(cell->convertRect(cell->bounds(), nullptr).midX(), rulerFrame.midX(), 1e-6) << "centred";
    double reddest = 0, brightest = 0;
    for (int y = int(label.minY()); y < int(label.maxY()); ++y)
        for (int x = int(label.minX()); x < int(label.maxX()); ++x) {
            ui::Color p = picture.colorAt(x, y);
            // Red minus green tells red text from white or grey, for which the difference is near
            // 0. Pure red at half strength over black gives about 0.5, so it passes the lower
            // bound of 0.25 and stays below 0.62, while undimmed red would come near 1 and fail.
            reddest = std::max(reddest, p.red - p.green);
            brightest = std::max(brightest, p.red);
        }
    EXPECT_GT(reddest, 0.25) << "red text";
    EXPECT_LT(brightest, 0.62) << "dimmed to half";
}

TEST_F(HdrPages, TurningAutomaticQualityOffAsksFirst) {
    setMemory(6'000'000'000);
    auto page = openSettings();
    auto& control = *page->hdrImageQualityAutoSwitch;
    // The capture begins after the page has opened, so saves made while opening are not counted.
    foundation::ConsoleCapture console;
    switchTo(control, false);
    auto* alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), quorin::localizedText("attentionTitle"));
    EXPECT_EQ(alert->message, "Quorin adjusts compression based on device capacity. You can turn off auto-adjustment and set it "
                              "manually. But It shuts down if the image size exceeds memory capacity. ");
    // Titles are compared in order and letter for letter. The taps below find the buttons by the
    // same strings, so a changed title must be changed there too.
    EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Turn if Off", quorin::localizedText("closeButton")}));
    EXPECT_TRUE(settings().autoCalculateHDRImageQuality.get()) << "nothing stored before the answer";
    EXPECT_EQ(console.count("defaultSettings saved"), 0u);
    // Close: the switch goes back on, nothing changes.
    ASSERT_TRUE(alert->tapAction(quorin::localizedText("closeButton")));
    clock.advance(1);
    EXPECT_TRUE(control.isOn());
    EXPECT_TRUE(settings().autoCalculateHDRImageQuality.get());
    EXPECT_EQ(page->imageQualityView->alpha(), 0.5);
    // Turn it off: stored, the area freed, the tier's values kept.
    switchTo(control, false);
    // The first alert was closed, so its pointer is replaced by the one now in front.
    alert = shownAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction("Turn if Off"));
    clock.advance(1);
    EXPECT_FALSE(settings().autoCalculateHDRImageQuality.get());
    EXPECT_EQ(page->imageQualityView->alpha(), 1.0);
    EXPECT_TRUE(page->imageQualityView->isUserInteractionEnabled());
    EXPECT_EQ(settings().hdrQualityValue.get(), 100);
    EXPECT_EQ(settings().hdrCompressionValue.get(), 70);
    // Back on: the tier at once, both rulers re-centred.
    setMemory(3'000'000'000);
    // The memory was lowered first so that a fresh calculation can be told from the old values:
    // quality moves from 100 to 50, which is row (50 - 10) / 5 = 8, and compression from 70 to 80,
    // which is row 14.
    switchTo(control, true);
    EXPECT_TRUE(settings().autoCalculateHDRImageQuality.get());
    EXPECT_EQ(settings().hdrQualityValue.get(), 50);
    EXPECT_EQ(page->hdrQualityList->filterListSelected, 8);
    EXPECT_EQ(page->HDRImageCompressionQualityList->filterListSelected, 14);
    EXPECT_EQ(page->imageQualityView->alpha(), 0.5);
}

TEST_F(HdrPages, ModeButtonsStoreTheirTagAndOnlyTheStoredOneIsGreen) {
    // Stored before the page opens, since the buttons take their first colours from this value.
    settings().isHDRManual = 5;  // off the buttons: all black
    auto page = openSettings();
    ui::Button* buttons[] = {page->audoButton.get(), page->manualButton.get(), page->semiManualButton.get()};
    for (auto* b : buttons) EXPECT_TRUE(black(b));
    tap(*page->semiManualButton);
    EXPECT_EQ(settings().isHDRManual.get(), 2);
    EXPECT_TRUE(green(page->semiManualButton.get()));
    EXPECT_TRUE(black(page->audoButton.get()));
    EXPECT_TRUE(black(page->manualButton.get()));
    // A tag outside 0 to 2 stores nothing but still saves and repaints.
    foundation::ConsoleCapture console;
    page->manualButton->setTag(7);
    tap(*page->manualButton);
    EXPECT_EQ(settings().isHDRManual.get(), 2);
    EXPECT_EQ(console.count("defaultSettings saved"), 1u);
    // The tapped button does not turn green. The repaint follows the stored mode, which is still
    // 2, and not the last tap.
    EXPECT_TRUE(green(page->semiManualButton.get()));
}

TEST_F(HdrPages, ModeButtonsWaitWhileABracketsFramesHoldTheType) {
    settings().isHDRManual = 1;
    auto page = openSettings();
    // The manual button is left out because its mode, 1, is already the stored one. The other two
    // would change it.
    ui::Button* buttons[] = {page->audoButton.get(), page->semiManualButton.get()};
    {
        // The open ledger entry stands for the frames still held. It belongs to this inner block,
        // and the block's end lets it go, so the tap after the block is accepted. Moving the
        // variable out would keep the mode locked.
        auto frames = quorin::WorkLedger::shared().open({quorin::WorkKind::hdrFrames, "", "two frames"});
        ASSERT_TRUE(frames);
        for (auto* b : buttons) {
            tap(*b);
            // Half a second is enough for the refusal sheet to appear and short enough that it has
            // not yet closed itself.
            clock.advance(0.5);
            EXPECT_EQ(settings().isHDRManual.get(), 1) << b->tag();
            auto* sheet = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
            ASSERT_TRUE(sheet) << b->tag();
            EXPECT_EQ(sheet->message.value_or(""), quorin::localizedText(quorin::captureGateRefusalKey));
            EXPECT_TRUE(green(page->manualButton.get()));
            // The sheet must be gone before the next button is tried, or the check could find the
            // old sheet and not a new one.
            clock.advance(3);  // the sheet closes itself
            EXPECT_FALSE(nav->presentedViewController());
        }
    }
    // The frames saved or set aside: the type changes again.
    tap(*page->semiManualButton);
    EXPECT_EQ(settings().isHDRManual.get(), 2);
    EXPECT_TRUE(green(page->semiManualButton.get()));
}

TEST_F(HdrPages, EachSwitchWritesOnlyItsOwnField) {
    settings().autoCalculateHDRImageQuality = false;  // no tier writes on opening
    auto page = openSettings();
    struct Case {
        ui::Switch* control;
        std::function<bool()> field;
    };
    // Each field is read through a function, so the value is fetched at the moment of the check
    // and not when the table is built.
    const Case cases[] = {
        {page->useimageAlingmentSwitch.get(), [] { return settings().useImageAlingment.get(); }},
        {page->saveUnprocessedSwitch.get(), [] { return settings().isSaveHDRUnprocessed.get(); }},
        {page->autoColorCorrectionSwitch.get(), [] { return settings().isApplyAutoColorCorrection.get(); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.control);
        // The snapshot is compared after the switch has gone on and off again, so it relies on the
        // field being off at the start. It also catches a switch that writes to a neighbour's
        // field.
        std::string before = encoded();
        // A new capture for each switch makes its save count start from zero.
        foundation::ConsoleCapture console;
        switchTo(*c.control, true);
        EXPECT_TRUE(c.field());
        EXPECT_EQ(console.count("defaultSettings saved"), 1u);
        switchTo(*c.control, false);
        EXPECT_FALSE(c.field());
        EXPECT_EQ(encoded(), before) << "nothing else changed";
    }
    EXPECT_EQ(page->titleLabel->text(), quorin::localizedText("hdriSettings"));
    EXPECT_EQ(page->buttonLabel->text(), quorin::localizedText("saveUnprocessedFiles"));
    EXPECT_EQ(page->descriptionLabel3->text(), quorin::localizedText("hdriBracketedImageQuality"));
}

TEST_F(HdrPages, AlgorithmDefaultsHideTheCalibrationAndCentreTheStoredValues) {
    auto page = openAlgorithm();
    EXPECT_TRUE(page->calibrationView->isHidden());
    EXPECT_TRUE(page->calibrationLabel->isHidden());
    EXPECT_TRUE(page->debevecSetupView->isHidden());
    EXPECT_TRUE(page->robertsonSetupView->isHidden());
    EXPECT_EQ(page->hdrMethodSelectionTab->selectedSegmentIndex(), 0);
    EXPECT_EQ(page->calibrationSegment->selectedSegmentIndex(), 0);
    // These are row numbers, not values. The threshold ruler, for instance, has the stored 0.01 in
    // row 1.
    EXPECT_EQ(page->hdrQualityList->filterListSelected, 14);
    EXPECT_EQ(page->debevecLambdaList->filterListSelected, 10);
    EXPECT_EQ(page->robertsonMaxItrList->filterListSelected, 6);
    EXPECT_EQ(page->robertsonThresholdList->filterListSelected, 1);
    EXPECT_EQ(settings().robertsonThreshold.get(), 0.01f) << "the positioning wrote the same value back";
    // The traditional merge shows the Debevec set-up; Robertson replaces it.
    choose(*page->hdrMethodSelectionTab, 1);
    EXPECT_EQ(settings().selectedHDRMethod.get(), 1);
    EXPECT_FALSE(page->calibrationView->isHidden());
    EXPECT_FALSE(page->calibrationLabel->isHidden());
    EXPECT_FALSE(page->debevecSetupView->isHidden());
    // Segment 0 stands for Debevec and segment 1 for Robertson, stored as a single flag: choosing
    // 1 makes useDebevec false.
    choose(*page->calibrationSegment, 1);
    EXPECT_FALSE(settings().useDebevec.get());
    EXPECT_TRUE(page->debevecSetupView->isHidden());
    EXPECT_FALSE(page->robertsonSetupView->isHidden());
    // Back to fusion: all four hidden, the calibration kept.
    choose(*page->hdrMethodSelectionTab, 0);
    EXPECT_EQ(settings().selectedHDRMethod.get(), 0);
    EXPECT_TRUE(page->calibrationView->isHidden());
    EXPECT_TRUE(page->robertsonSetupView->isHidden());
    // Hiding the set-up views does not touch the flag, so a return to the traditional merge finds
    // Robertson still chosen.
    EXPECT_FALSE(settings().useDebevec.get());
    // Taken after the segment changes, so the comparison covers the random pixel switch alone.
    std::string before = encoded();
    switchTo(*page->randomPixelSwitch, true);
    EXPECT_TRUE(settings().isDebevecRandom.get());
    switchTo(*page->randomPixelSwitch, false);
    EXPECT_EQ(encoded(), before);
}

TEST_F(HdrPages, StoredValuesOffTheRulersLeaveThemWhereTheSetUpPutThem) {
    // NaN is equal to nothing, itself included, so no row can match it. The other three are
    // ordinary numbers that lie between or beyond the rulers' values, and all four rulers stay at
    // row 0.
    settings().debevecLambda = std::numeric_limits<float>::quiet_NaN();
    settings().robertsonThreshold = 0.015f;
    settings().debevecSamples = 900;
    settings().robertsonMax_iter = 33;
    auto page = openAlgorithm();
    EXPECT_EQ(page->debevecLambdaList->filterListSelected, 0);
    EXPECT_EQ(page->robertsonThresholdList->filterListSelected, 0);
    EXPECT_EQ(page->hdrQualityList->filterListSelected, 0);
    EXPECT_EQ(page->robertsonMaxItrList->filterListSelected, 0);
    // Had the ruler written back the value of the row it rests on, the stored 0.015 would be lost
    // just by opening the page.
    EXPECT_EQ(settings().robertsonThreshold.get(), 0.015f) << "kept until the user moves the ruler";
    nav->popViewController(false);
    clock.advance(1);
    // With the automatic quality on, opening the page would replace the 87 below with the tier's
    // percentage. 87 is not a multiple of 5, so the ruler has no row for it.
    settings().autoCalculateHDRImageQuality = false;
    settings().hdrQualityValue = 87;
    auto hdr = openSettings();
    EXPECT_EQ(hdr->hdrQualityList->filterListSelected, 0);
    EXPECT_EQ(settings().hdrQualityValue.get(), 87);
}

TEST_F(HdrPages, ReopenedWithRobertsonTheRobertsonRulersAreDrawnAndDebevecsAreNot) {
    settings().selectedHDRMethod = 1;
    settings().useDebevec = false;
    settings().robertsonThreshold = 0.05f;
    auto page = openAlgorithm();
    EXPECT_EQ(page->calibrationSegment->selectedSegmentIndex(), 1);
    EXPECT_FALSE(page->robertsonSetupView->isHidden());
    EXPECT_TRUE(page->debevecSetupView->isHidden());
    EXPECT_EQ(page->robertsonThresholdList->filterListSelected, 5);
    imageio::Image picture = screenshot("hdr-algorithm-robertson");
    // The threshold ruler's centred "0.05" in red where the layout puts it.
    auto& ruler = *page->robertsonThresholdList;
    // The cast passes a null pointer through unchanged, so the assertion after it still catches a
    // row that has no cell.
    auto* cell = static_cast<quorin::RulerCell*>(ruler.cellForItem({0, 5}));
    ASSERT_TRUE(cell);
    ui::Rect label = cell->cellLabel->convertRect(cell->cellLabel->bounds(), nullptr);
    double reddest = 0;
    for (int y = int(label.minY()); y < int(label.maxY()); ++y)
        for (int x = int(label.minX()); x < int(label.maxX()); ++x) {
            ui::Color p = picture.colorAt(x, y);
            reddest = std::max(reddest, p.red - p.green);
        }
    // The bound is higher than the 0.25 used for the dimmed quality ruler, because this text is
    // drawn at full strength.
    EXPECT_GT(reddest, 0.5);
    // Debevec's rulers share the place and are not drawn: the samples
    // ruler's centred cell would show red text there too, so compare the
    // Debevec lambda caption's place, which the Robertson set-up leaves empty.
    ui::Rect debevecArea = page->debevecSetupView->convertRect(page->debevecSetupView->bounds(), nullptr);
    ui::Rect robertsonArea = page->robertsonSetupView->convertRect(page->robertsonSetupView->bounds(), nullptr);
    // The scan below covers the strip between the two lower edges. If Debevec's area were not the
    // taller one, the loop would visit no pixels, the maximum would stay 0 and the check would
    // pass without testing anything.
    ASSERT_GT(debevecArea.height(), robertsonArea.height()) << "the Debevec set-up reaches below the Robertson one";
    double lit = 0;
    // Two pixels are left out at the top and bottom so that edges of neighbouring drawing do not
    // count. The red channel rises for white text as well as red, so either would show up.
    for (int y = int(robertsonArea.maxY()) + 2; y < int(debevecArea.maxY()) - 2; ++y)
        for (int x = int(debevecArea.minX()); x < int(debevecArea.maxX()); ++x) lit = std::max(lit, picture.colorAt(x, y).red);
    EXPECT_LT(lit, 0.15) << "nothing of Debevec's set-up drawn";
}

TEST_F(HdrPages, TheSettingsMenuRowPushesTheHdrPagesAndBackReturnsToTheMenu) {
    auto menu = std::make_shared<quorin::SettingsView>();
    push(menu);
    ui::CollectionView& list = *menu->settingsMenu;
    // The row is brought into view and laid out first, so that the list has a real cell for it to
    // tap.
    list.scrollToItem({0, 3}, ui::ScrollPosition::centeredVertically, false);
    list.layoutIfNeeded();
    auto* row = list.cellForItem({0, 3});
    ASSERT_TRUE(row);
    tap(*row);
    auto* hdr = dynamic_cast<HDRSettingsView*>(nav->topViewController());
    ASSERT_TRUE(hdr) << "the hdriSettings row pushes the HDR settings page";
    tap(*hdr->calibrationButton);
    auto* algorithm = dynamic_cast<HDRAlgoritrhmView*>(nav->topViewController());
    ASSERT_TRUE(algorithm);
    // The menu, the HDR page and the algorithm page make three. The fourth was on the stack before
    // the menu was pushed.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
    // The back button is found by its place as the first subview, so adding a view in front of it
    // on either page would send this tap elsewhere.
    tap(*algorithm->view().subviews().front());  // the back button
    // The HDR page stayed on the stack under the algorithm page, so this must be the same object
    // and not a new page of the same type.
    EXPECT_EQ(nav->topViewController(), hdr);
    tap(*hdr->view().subviews().front());
    EXPECT_EQ(nav->topViewController(), menu.get());
    // The pages were pushed on the navigation stack, so going back must leave nothing presented
    // over the menu.
    EXPECT_FALSE(menu->presentedViewController());
}

}  // namespace
