/*
 * Checks the crop toolbar, its drawn icons and the ratio sheet without a crop screen around them.
 * CropToolbarTest builds toolbars from a small config and reads back their buttons, tints, fonts
 * and constraints, while TapRecorder acts as the delegate. RatioSheetTest adds a window and a host
 * screen, presents the sheet there and taps its actions by title, gathering the chosen ratios in
 * one list. Device profile and interface orientation are shared state, so the fixture resets the
 * application and restores the saved profile around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "crop/crop_toolbar.h"
#include "crop/crop_toolbar_icons.h"
#include "crop/ratio_presenter.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace {

using quorin::CropToolbar;
using quorin::CropToolbarConfig;
using quorin::CropToolbarMode;

// Appends one word per callback, so a test can compare both which taps arrived and in what order.
struct TapRecorder : ui::Object, quorin::CropToolbarDelegate {
    std::vector<std::string> taps;
    void toolbarDidTapCancel() override { taps.push_back("cancel"); }
    void toolbarDidTapCrop() override { taps.push_back("crop"); }
    void toolbarDidTapRotate() override { taps.push_back("rotate"); }
    void toolbarDidTapReset() override { taps.push_back("reset"); }
    void toolbarDidTapRatio() override { taps.push_back("ratio"); }
};

class CropToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared().reset();
        // Saved before the test body can change the idiom, since TearDown writes this copy back.
        profile = foundation::deviceProfile();
    }
    void TearDown() override {
        // The clock goes first, so that work the test left pending runs before the shared state is
        // put back.
        clock.advance(2);
        foundation::setDeviceProfile(profile);
        ui::Application::shared().reset();
    }
    // Each call makes a separate toolbar that is not in a window. The config has to be filled in
    // before buildToolbar, which decides from it which buttons exist. Buttons that are left out
    // stay null, so a test must not reach through cancelButton on a simple toolbar.
    std::shared_ptr<CropToolbar> built(CropToolbarMode mode, bool ratioButton = true) {
        auto toolbar = ui::make<CropToolbar>();
        CropToolbarConfig config;
        config.mode = mode;
        config.includeFixedRatioSettingButton = ratioButton;
        toolbar->buildToolbar(config);
        return toolbar;
    }
    // Changes the shared profile, so call it before building the toolbar or showing the sheet that
    // should see the new idiom.
    void setIdiom(foundation::UserInterfaceIdiom idiom) {
        auto p = foundation::deviceProfile();
        p.idiom = idiom;
        foundation::setDeviceProfile(p);
    }
    foundation::DeviceProfile profile;
    dispatch::ManualClock clock;
};

// The stack's order is compared by address. A hidden reset button still counts as an arranged
// view: the normal toolbar lists five views while its reset button is hidden, and leaving out the
// ratio button makes that four.
TEST_F(CropToolbarTest, ButtonSetsFollowTheModeAndTheRatioFlag) {
    auto normal = built(CropToolbarMode::normal);
    const std::vector<ui::View*> normalOrder = {normal->cancelButton.get(), normal->anticlockRotateButton.get(),
                                                normal->resetButton.get(), normal->fixedRatioSettingButton.get(),
                                                normal->cropButton.get()};
    std::vector<ui::View*> arranged;
    for (const auto& v : normal->optionButtonStackView->arrangedSubviews()) arranged.push_back(v.get());
    EXPECT_EQ(arranged, normalOrder);
    EXPECT_EQ(normal->cancelButton->currentTitle(), "Cancel");
    EXPECT_EQ(normal->cropButton->currentTitle(), "Done");
    EXPECT_FALSE(normal->resetButton->currentTitle());  // an icon
    EXPECT_TRUE(normal->resetButton->currentImage());
    EXPECT_TRUE(normal->resetButton->isHidden());
    EXPECT_EQ(normal->backgroundColor(), ui::Color::black());
    EXPECT_EQ(normal->ratioSheetAnchorView(), normal->fixedRatioSettingButton.get());

    auto simple = built(CropToolbarMode::simple);
    arranged.clear();
    for (const auto& v : simple->optionButtonStackView->arrangedSubviews()) arranged.push_back(v.get());
    EXPECT_EQ(arranged, (std::vector<ui::View*>{simple->anticlockRotateButton.get(), simple->resetButton.get(),
                                                simple->fixedRatioSettingButton.get()}));
    EXPECT_FALSE(simple->cancelButton);
    EXPECT_FALSE(simple->cropButton);
    EXPECT_EQ(simple->resetButton->currentTitle(), "Reset");
    EXPECT_TRUE(simple->resetButton->isHidden());

    auto noRatio = built(CropToolbarMode::normal, false);
    EXPECT_FALSE(noRatio->fixedRatioSettingButton);
    EXPECT_EQ(noRatio->ratioSheetAnchorView(), nullptr);
    noRatio->showRatioLocked(1.5);  // nothing to mark
    noRatio->showRatioUnlocked();
    EXPECT_EQ(noRatio->optionButtonStackView->arrangedSubviews().size(), 4u);

    // Back to the first toolbar, whose reset button was found hidden above, so revealing it is a
    // real change.
    normal->revealResetButton();
    EXPECT_FALSE(normal->resetButton->isHidden());
    normal->concealResetButton();
    EXPECT_TRUE(normal->resetButton->isHidden());
    normal->hideRotateButton();
    EXPECT_TRUE(normal->anticlockRotateButton->isHidden());
}

// The tint is set on the toolbar but read from the ratio button. While the ratio is free the
// button reports white in spite of the toolbar's colour; once locked it reports the toolbar's 0.2,
// 0.6, 1; unlocking must bring the white back.
TEST_F(CropToolbarTest, RatioTintIsWhiteWhenFreeAndInheritedWhenLocked) {
    auto toolbar = built(CropToolbarMode::normal);
    toolbar->setTintColor(ui::Color::rgb(0.2, 0.6, 1));
    auto& ratio = *toolbar->fixedRatioSettingButton;
    EXPECT_EQ(ratio.tintColor(), ui::Color::white());
    toolbar->showRatioLocked(1.5);
    EXPECT_EQ(ratio.tintColor(), ui::Color::rgb(0.2, 0.6, 1));
    toolbar->showRatioUnlocked();
    EXPECT_EQ(ratio.tintColor(), ui::Color::white());
}

// The toolbar built before setIdiom has 14 point titles and the one built after it has 20, so a
// new toolbar is made for the second check instead of reusing the first.
TEST_F(CropToolbarTest, TitleFontsFollowTheIdiom) {
    EXPECT_EQ(built(CropToolbarMode::normal)->cancelButton->titleLabel().font().pointSize, 14);
    setIdiom(foundation::UserInterfaceIdiom::pad);
    EXPECT_EQ(built(CropToolbarMode::normal)->cancelButton->titleLabel().font().pointSize, 20);
}

// The margin of 20 lies at the two ends of the stack's axis, so it moves from the sides to the top
// and bottom when the axis turns. arrangeForOrientation is called again after the orientation is
// set, because the test relies on that call to bring the toolbar up to date.
TEST_F(CropToolbarTest, StackAxisAndMarginsFollowTheOrientation) {
    auto toolbar = built(CropToolbarMode::normal);
    toolbar->arrangeForOrientation();
    EXPECT_EQ(toolbar->optionButtonStackView->axis(), ui::StackAxis::horizontal);
    EXPECT_EQ(toolbar->optionButtonStackView->layoutMargins(), (ui::EdgeInsets{0, 20, 0, 20}));
    ui::Application::shared().setInterfaceOrientation(ui::InterfaceOrientation::landscapeLeft);
    toolbar->arrangeForOrientation();
    EXPECT_EQ(toolbar->optionButtonStackView->axis(), ui::StackAxis::vertical);
    EXPECT_EQ(toolbar->optionButtonStackView->layoutMargins(), (ui::EdgeInsets{20, 0, 20, 0}));
}

// PlainToolbar leaves its arranging and button methods empty, so the constraints seen here can
// come only from CropToolbarProtocol itself. One of the two size constraints is active at a time
// once an orientation has been applied.
TEST_F(CropToolbarTest, SharedSizeConstraintsFollowTheOrientation) {
    // A toolbar of another kind that keeps the protocol's own size handling.
    struct PlainToolbar : quorin::CropToolbarProtocol {
        std::shared_ptr<ui::View> view = ui::make<ui::View>();
        ui::View& toolbarView() override { return *view; }
        void buildToolbar(const CropToolbarConfig&) override {}
        void showRatioLocked(double) override {}
        void showRatioUnlocked() override {}
        ui::View* ratioSheetAnchorView() override { return nullptr; }
        void arrangeForOrientation() override {}
        void revealResetButton() override {}
        void concealResetButton() override {}
        void hideRotateButton() override {}
    } plain;
    auto parent = ui::make<ui::View>(ui::Rect{0, 0, 400, 400});
    parent->addSubview(plain.view);
    plain.makeSizeConstraints(44, 80);
    ASSERT_TRUE(plain.heightForVerticalOrientationConstraint);
    EXPECT_FALSE(plain.heightForVerticalOrientationConstraint->isActive());
    // Making the constraints leaves the height one off. This call turns on the one for the current
    // orientation, which is upright after the reset in SetUp.
    plain.followOrientationChange();
    EXPECT_TRUE(plain.heightForVerticalOrientationConstraint->isActive());
    EXPECT_FALSE(plain.widthForHorizonOrientationConstraint->isActive());
    ui::Application::shared().setInterfaceOrientation(ui::InterfaceOrientation::landscapeRight);
    // Turning the width on must also turn the height off, or the toolbar would stay tied to its
    // upright height in landscape.
    plain.activateSizeConstraintForOrientation();
    EXPECT_FALSE(plain.heightForVerticalOrientationConstraint->isActive());
    EXPECT_TRUE(plain.widthForHorizonOrientationConstraint->isActive());
    EXPECT_EQ(plain.widthForHorizonOrientationConstraint->constant(), 80);
}

// Sends the same five taps with no delegate, with a live one and, for cancel, after the delegate
// is gone. The recorder holds five entries and not ten, so taps sent before it was set are dropped
// rather than kept for later. The reset button is hidden at this point, but sendActions goes to
// the button directly.
TEST_F(CropToolbarTest, TapsReachTheDelegateOnlyWhenThereIsOne) {
    auto toolbar = built(CropToolbarMode::normal);
    const std::vector<ui::Button*> buttons = {toolbar->cancelButton.get(), toolbar->cropButton.get(),
                                              toolbar->anticlockRotateButton.get(), toolbar->resetButton.get(),
                                              toolbar->fixedRatioSettingButton.get()};
    for (auto* b : buttons) b->sendActions(ui::ControlEvent::touchUpInside);  // no delegate: ignored
    auto recorder = std::make_shared<TapRecorder>();
    toolbar->cropToolbarDelegate = recorder.get();
    for (auto* b : buttons) b->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(recorder->taps, (std::vector<std::string>{"cancel", "crop", "rotate", "reset", "ratio"}));
    // Drops the test's own reference to the recorder. Nothing is asserted after this; the last tap
    // just has to return normally.
    recorder.reset();
    toolbar->cancelButton->sendActions(ui::ControlEvent::touchUpInside);  // a released delegate
}

// One icon to draw, with its size and sample points in points rather than pixels. An expected
// alpha below zero asks only for a clearly marked pixel, for places where the exact coverage is
// not fixed.
struct IconCase {
    const char* name;
    std::optional<imageio::Image> (*draw)(double);
    double width, height;
    std::vector<std::pair<imageio::Point, int>> alphas;  // point, expected alpha (±3)
};

TEST_F(CropToolbarTest, IconsPutPixelsWhereTheirPathsAre) {
    const IconCase cases[] = {
        {"rotate", quorin::drawRotateLeftIcon, 18, 21,
         {{{6, 15}, 255}, {{1, 1}, 0}, {{9, 3}, 255}, {{14, 18}, 0}, {{17.4, 10}, -1}}},
        {"ratio", quorin::drawRatioIcon, 22, 16,
         {{{6, 9}, 255}, {{10, 1}, 141}, {{20, 9}, 141}, {{16, 9}, 197}, {{13.5, 9}, 0}, {{20, 2.5}, 141}}},
        {"reset", quorin::drawResetIcon, 22, 18,
         {{{5, 11}, 255}, {{13, 9}, 0}, {{21, 9}, 255}, {{13, 1}, 255}, {{2, 15}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto icon = c.draw(2);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->pixelWidth(), int(c.width * 2));
        EXPECT_EQ(icon->pixelHeight(), int(c.height * 2));
        for (const auto& [p, alpha] : c.alphas) {
            // Points become pixels at the drawing scale of 2, cut down to whole numbers: 17.4, 10
            // reads pixel 34, 20 of the 36 by 42 rotate icon.
            const auto px = icon->pixel(int(p.x * 2), int(p.y * 2));
            if (alpha < 0) {
                EXPECT_GT(px.a, 60) << p.x << "," << p.y;  // on the stroked curve
            } else {
                EXPECT_NEAR(px.a, alpha, 3) << p.x << "," << p.y;
            }
            // Red is still 255 where alpha is 141, so the colour read here is not multiplied by
            // alpha. Fully clear pixels are left out of the check.
            if (px.a > 0) {
                EXPECT_EQ(px.r, 255);
            }
        }
    }
    auto button = quorin::rotateLeftIcon();
    ASSERT_TRUE(button);
    // The size is in points, so it stays 18 by 21 whereas the bitmap drawn at scale 2 above has 36
    // by 42 pixels.
    EXPECT_EQ(button->size(), (ui::Size{18, 21}));
}

class RatioSheetTest : public CropToolbarTest {
protected:
    void SetUp() override {
        CropToolbarTest::SetUp();
        window = ui::make<ui::Window>(ui::Rect{0, 0, 430, 932});
        host = std::make_shared<ui::ViewController>();
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        clock.advance(1);
        anchor = ui::make<ui::View>(ui::Rect{100, 800, 40, 40});
        host->view().addSubview(anchor);
    }
    // The window is released last, so it is still there for whatever the base class's clock
    // advance runs.
    void TearDown() override {
        CropToolbarTest::TearDown();
        window.reset();
    }
    // Gives the presenter two ratios, each with a sideways and an upright form; 1:1 is the same in
    // both. The callback captures the fixture and appends to chosen, so results from several
    // presenters in one test end up in the same list.
    std::shared_ptr<quorin::RatioPresenter> presenter(quorin::RatioType type) {
        auto p = std::make_shared<quorin::RatioPresenter>(
            type, 4.0 / 3, std::vector<quorin::RatioItem>{{"16:9", 16.0 / 9, "9:16", 9.0 / 16}, {"1:1", 1, "1:1", 1}});
        p->didGetRatio = [this](double r) { chosen.push_back(r); };
        return p;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::View> anchor;
    std::vector<double> chosen;
};

// The type picks which half of each item is used: vertical offers 9:16 and reports 0.5625,
// horizontal offers 16:9 and reports about 1.78. The clock is advanced after showing and after
// tapping, before the outcome is read.
TEST_F(RatioSheetTest, AVerticalSheetShowsAndReportsTheUprightForm) {
    auto p = presenter(quorin::RatioType::vertical);
    p->showRatioSheet(*host, *anchor);
    clock.advance(1);
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertStyle::actionSheet);
    EXPECT_EQ(sheet->actionTitles(), (std::vector<std::string>{"9:16", "1:1", "Cancel"}));
    EXPECT_EQ(sheet->actions().back()->style, ui::AlertActionStyle::cancel);
    EXPECT_FALSE(sheet->popoverPresentationController().sourceView);  // a phone: no popover
    ASSERT_TRUE(sheet->tapAction("9:16"));
    clock.advance(1);
    EXPECT_EQ(chosen, (std::vector<double>{9.0 / 16}));

    auto h = presenter(quorin::RatioType::horizontal);
    h->showRatioSheet(*host, *anchor);
    clock.advance(1);
    ASSERT_TRUE(ui::presentedAlert(*window)->tapAction("16:9"));
    clock.advance(1);
    // The list still holds the first sheet's ratio, so only its last entry is compared.
    EXPECT_EQ(chosen.back(), 16.0 / 9);
}

TEST_F(RatioSheetTest, APadPointsThePopoverAtTheButton) {
    setIdiom(foundation::UserInterfaceIdiom::pad);
    auto p = presenter(quorin::RatioType::horizontal);
    p->showRatioSheet(*host, *anchor);
    clock.advance(1);
    auto* sheet = ui::presentedAlert(*window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->popoverPresentationController().sourceView.get(), anchor.get());
    // The rectangle is in the anchor's own coordinates: 0, 0, 40, 40, and not its place in the
    // host view at 100, 800.
    EXPECT_EQ(sheet->popoverPresentationController().sourceRect, anchor->bounds());
    EXPECT_EQ(sheet->popoverPresentationController().permittedArrowDirections, 15u);
}

// The sheet stays on screen after its presenter is released, and its action can still be found and
// tapped. The tap must then report no ratio, which is why chosen stays empty.
TEST_F(RatioSheetTest, AReleasedPresenterDoesNothing) {
    auto p = presenter(quorin::RatioType::vertical);
    p->showRatioSheet(*host, *anchor);
    clock.advance(1);
    p.reset();
    ASSERT_TRUE(ui::presentedAlert(*window)->tapAction("1:1"));
    clock.advance(1);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
