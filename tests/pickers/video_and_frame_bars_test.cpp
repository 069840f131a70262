/*
 * Checks the bars and rulers that offer video settings: what a row reports, how it is drawn and
 * when the report is sent. One recorder implements all the delegate interfaces and is attached
 * while a bar is loaded, before it is set up. The tests then scroll close to a chosen row, let the
 * test clock finish the deceleration and compare the recorded strings. Row numbers and reported
 * values are separate things here, since some bars map a row to a different code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/list_cell_palette.h"
#include "app/core/photo_quality_cell.h"
#include "pickers/frame_count_rulers.h"
#include "pickers/video_format_bars.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// Float reports go through shortestText, which keeps a decimal, so 10 is recorded as "frames 10.0"
// and not as "frames 10".
struct VideoBarChoices : VideoPresetSelectionListDelegate,
                 CodecTypeListDelegate,
                 CodecTypeListProResDelegate,
                 VideoStabilizationModeListDelegate,
                 SlowMotionListDelegate,
                 NDFrameListDelegate,
                 CameraFramerateListDelegate {
    std::vector<std::string> events;
    void didSelectVideoPreset(int v) override { events.push_back("preset " + std::to_string(v)); }
    void didSelectVideoCodec(int v) override { events.push_back("codec " + std::to_string(v)); }
    void didSelectProResCodec(int v) override { events.push_back("prores " + std::to_string(v)); }
    void didSelectStabilizationMode(int v) override { events.push_back("stabilisation " + std::to_string(v)); }
    void didselectSlowMotionMode(int v) override { events.push_back("slow " + std::to_string(v)); }
    void didSelectNDFrameValue(float v) override { events.push_back("frames " + shortestText(v)); }
    void didselectCameraFramerateListValue(float v) override { events.push_back("fps " + shortestText(v)); }
};

class VideoBars : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        registerPickerNibs();
        choices = std::make_shared<VideoBarChoices>();
    }
    // The delegate is attached before the caller sets the bar up, so a report sent during set-up
    // would also be recorded. A wrong name for T gives a null pointer, which the next statement
    // would dereference.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto bar = std::dynamic_pointer_cast<T>(ui::NibRegistry::shared().instantiate(name, owner)->topLevelViews.at(0));
        bar->selectDelegate = choices;
        window->addSubview(bar);
        return bar;
    }
    // Scrolls so the centre line is `past` points right of `row`'s centre,
    // releases with a little velocity and lets the bar come to rest.
    void settleNear(ui::CollectionView& bar, int row, double past, double velocity) {
        bar.beginDragging();
        auto frame = bar.layoutAttributesForItemAt({0, row})->frame;
        // The centre line sits half a bar width right of the content offset, so the wanted offset
        // is midX + past - width / 2. Taking away the current offset turns it into a drag
        // distance. For a row that rests at 310, past = 10 asks for offset 320; a bar now at 155
        // is dragged by 165.
        bar.dragBy({frame.midX() + past - bar.bounds().width() / 2 - bar.contentOffset().x, 0});
        bar.endDragging({velocity, 0});
        clock.advance(5);
    }
    // The cell is requested through the data source, so it is drawn for the current selection. The
    // static vector holds on to it, because the caller gets just a reference.
    template <class Cell>
    static Cell& cellOf(ui::CollectionView& bar, int row) {
        static std::vector<std::shared_ptr<ui::CollectionViewCell>> kept;
        kept.push_back(bar.dataSource()->cellForItemAt(bar, {0, row}));
        return static_cast<Cell&>(*kept.back());
    }

    std::shared_ptr<VideoBarChoices> choices;
};

TEST_F(VideoBars, TextBarsReportTheirValuesAtRest) {
    auto codec = load<CodecTypeList>("CodecTypeList");
    auto prores = load<CodecTypeListProRes>("CodecTypeListProRes");
    auto slow = load<SlowMotionList>("SlowMotionList");
    for (SelectionBarList* bar : std::vector<SelectionBarList*>{codec.get(), prores.get(), slow.get()}) bar->setUpList();
    struct Case {
        SelectionBarList* bar;
        int row;
        double past;
        double velocity;
        const char* report;
    };
    // Releases on both sides of a tile and in both directions must end on the named row. The
    // ProRes bar adds 4 to the row, so row 3 reports 7. The slow-motion bar swaps rows 0 and 2, so
    // row 2 reports 0, while row 5 keeps its number.
    const std::vector<Case> cases = {
        {prores.get(), 3, -10, 40, "prores 7"},  {prores.get(), 0, 10, -40, "prores 4"},
        {codec.get(), 2, 10, 40, "codec 2"},     {slow.get(), 2, 8, 30, "slow 0"},
        {slow.get(), 0, 8, -30, "slow 2"},      {slow.get(), 5, 8, 30, "slow 5"},
    };
    for (const auto& c : cases) {
        // Bars are reused between cases and share the recorder, so old events are dropped to leave
        // exactly one report per case.
        choices->events.clear();
        settleNear(*c.bar, c.row, c.past, c.velocity);
        EXPECT_EQ(choices->events, (std::vector<std::string>{c.report})) << c.report;
        EXPECT_EQ(c.bar->filterListSelected, c.row) << c.report;
    }
    // Resting offsets 155r on the codec bars.
    EXPECT_EQ(codec->contentOffset().x, 155.0 * 2);
    auto& chosen = cellOf<PhotoQualityCell>(*codec, 2);
    EXPECT_EQ(chosen.cellLabel->text(), "hevcWithAlpha");
    // The chosen codec tile is green and the others keep the codec bar's red. The slow-motion bar,
    // now resting on row 5, draws its unchosen row 1 in grey.
    EXPECT_EQ(chosen.cellBG->backgroundColor(), ui::Color::rgb255(60, 140, 37));
    EXPECT_EQ(cellOf<PhotoQualityCell>(*codec, 0).cellBG->backgroundColor(), ui::Color::rgb255(156, 2, 0));
    EXPECT_EQ(cellOf<PhotoQualityCell>(*slow, 1).cellBG->backgroundColor(), ui::Color::rgb255(66, 66, 66));
    // Codes outside the known rows give an empty optional, not a default mode.
    EXPECT_FALSE(SlowMotionList::modeCode(8).has_value());
}

TEST_F(VideoBars, SelectModeAlwaysReports) {
    auto modes = load<VideoStabilizationModeList>("VideoStabilizationModeList");
    modes->setUpList();
    modes->selectMode(4);
    modes->selectMode(3);
    // Choosing the mode that is already selected still sends a report. The clock then advances so
    // that scrolling started by these calls can finish, and it must add no fourth event.
    modes->selectMode(3);
    clock.advance(1);
    EXPECT_EQ(choices->events, (std::vector<std::string>{"stabilisation 4", "stabilisation 3", "stabilisation 3"}));
    EXPECT_EQ(modes->filterListSelected, 3);
    EXPECT_EQ(cellOf<PhotoQualityCell>(*modes, 4).cellLabel->text(), "standard");
}

// Made in code or by a nib's builder (the camera screen's settings menu),
// the host is set up at once.
TEST_F(VideoBars, PresetHostIsSetUpOnCreationFromAFrameOrANib) {
    // The builder makes the host in code inside a plain root view, so this path must produce the
    // same wrapped bar as direct creation.
    ui::NibRegistry::shared().registerNib("PresetHostPanel", [](ui::Object&) {
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 375, 200});
        root->addSubview(ui::make<VideoPresetSelection>(ui::Rect{0, 100, 375, 70}));
        return ui::NibContents{{root}};
    });
    ui::Object owner;
    auto panel = ui::NibRegistry::shared().instantiate("PresetHostPanel", owner)->topLevelViews.at(0);
    window->addSubview(panel);
    auto fromFrame = ui::make<VideoPresetSelection>(ui::Rect{0, 300, 375, 70});
    window->addSubview(fromFrame);
    for (auto host : {fromFrame, std::dynamic_pointer_cast<VideoPresetSelection>(panel->subviews().at(0))}) {
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->view);
        EXPECT_EQ(host->view->superview(), host.get());
        EXPECT_EQ(host->view->frame(), host->bounds());
        ASSERT_TRUE(host->selectionList);
        auto& bar = *host->selectionList;
        EXPECT_EQ(bar.parent.get(), host.get());
        EXPECT_EQ(bar.selectDelegate.get(), host.get());
        EXPECT_EQ(bar.numberOfItemsInSection(0), 6);
        // Both hosts report to the same recorder, so the first host's event must not be counted
        // for the second.
        choices->events.clear();
        host->delegate = choices;
        settleNear(bar, 4, 6, 30);
        EXPECT_EQ(choices->events, (std::vector<std::string>{"preset 4"}));
    }
}

TEST_F(VideoBars, PresetTilesKeepTheirPicturesAndTheHostForwards) {
    auto host = ui::make<VideoPresetSelection>(ui::Rect{0, 300, 375, 70});
    window->addSubview(host);
    ASSERT_TRUE(host->selectionList);
    auto& bar = *host->selectionList;
    host->delegate = choices;
    settleNear(bar, 4, 6, 30);
    EXPECT_EQ(choices->events, (std::vector<std::string>{"preset 4"}));
    // Landscape is switched on after row 4 has been chosen, so the loop covers both a chosen tile
    // and a turned screen. Neither may replace a picture, and the empty labels stay at angle 0,
    // unlike those of text bars.
    bar.isLandscape = true;
    const std::vector<std::string> pictures{"hd4kIcon", "hd1080Icon", "highIcon", "hd720Icon", "if720Icon", "if570Icon"};
    for (int row = 0; row < 6; ++row) {
        auto& tile = cellOf<SelectionBarCell>(bar, row);
        EXPECT_EQ(tile.cellBg->image()->name(), pictures[row]);
        EXPECT_EQ(tile.cellLabel->text(), "");
        EXPECT_NEAR(tile.cellLabel->transform().rotationAngle(), 0, 1e-9);
    }
}

TEST_F(VideoBars, FrameCountRulersSelectOnlyExactValuesAndChooseAtRest) {
    auto nd = load<NDFrameList>("NDFrameList");
    auto fps = load<CameraFramerateList>("CameraFramerateList");
    nd->setUpRuler();
    fps->setUpRuler();
    EXPECT_EQ(nd->valuesArray.size(), 240u);
    // -1 means that no row is selected: the ND ruler starts without a choice, while the frame-rate
    // ruler starts on row 0. Code that indexes valuesArray has to handle the -1 first.
    EXPECT_EQ(nd->filterListSelected, -1);
    EXPECT_EQ(fps->filterListSelected, 0);
    // Rows hold their number plus one, so row 23 shows 24. The two rulers format it differently,
    // with an F suffix or with one decimal.
    EXPECT_EQ(cellOf<RulerCell>(*nd, 23).cellLabel->text(), "24F");
    EXPECT_EQ(cellOf<RulerCell>(*nd, 239).cellLabel->text(), "240F");
    EXPECT_EQ(cellOf<RulerCell>(*fps, 0).cellLabel->text(), "1.0");
    EXPECT_EQ(cellOf<RulerCell>(*fps, 239).cellLabel->text(), "240.0");

    // The very first scroll of the frame-rate ruler chooses; nothing streams.
    fps->beginDragging();
    fps->dragBy({45 * 3 + 10, 0});
    // Still dragging: the ruler has moved 145 points, but the report waits until the deceleration
    // ends.
    EXPECT_TRUE(choices->events.empty());
    fps->endDragging({100, 0});
    clock.advance(5);
    // The stopping row depends on the velocity, so the expected text is built from the row the
    // ruler settled on.
    EXPECT_EQ(choices->events, (std::vector<std::string>{"fps " + shortestText(fps->valuesArray[fps->filterListSelected])}));
    choices->events.clear();

    // The range 1 to 60 gives 60 values, and the requested 30 is found at row 29.
    fps->setRange(1, 60, 1, 30);
    EXPECT_EQ(fps->valuesArray.size(), 60u);
    EXPECT_EQ(fps->filterListSelected, 29);
    // 30 is not among the 25 values, so the selection keeps its old index. Row 29 then lies beyond
    // the last row, 24, so the index cannot be used on valuesArray without a bounds check. Neither
    // change of range is reported.
    fps->setRange(1, 25, 1, 30);
    EXPECT_EQ(fps->valuesArray.size(), 25u);
    EXPECT_EQ(fps->filterListSelected, 29);
    EXPECT_TRUE(choices->events.empty());

    // The ND ruler rests like a bar: 50r + 5 with 45-point cells and 5-point gaps.
    settleNear(*nd, 9, 6, 30);
    EXPECT_EQ(nd->filterListSelected, 9);
    // For row 9 that is 50 * 9 + 5 = 455, and the row's value is 10.
    EXPECT_EQ(nd->contentOffset().x, 50.0 * 9 + 5);
    EXPECT_EQ(choices->events, (std::vector<std::string>{"frames 10.0"}));
}

}  // namespace
