// Views that draw themselves, and a window drawn again only when something
// in it changed: draws are counted through the drawing hook.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/imageio/image_source.h"
#include "platform/ui/animation.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/indicators.h"
#include "platform/ui/label.h"
#include "platform/ui/layers.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window_display.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::Color;
using ui::Rect;

// A red square on the left half, a blue outline round the whole view, and
// the number of times it was asked to draw.
class CountingView : public ui::View {
public:
    using ui::View::View;
    // The fill is painted before the stroke, which is what puts the outline on top where the two
    // meet.
    void draw(ui::DrawingContext& context, const Rect& rect) const override {
        ++draws;
        context.fillRect({rect.x(), rect.y(), rect.width() / 2, rect.height()}, Color::redColor());
        ui::StrokeStyle style;
        style.lineWidth = 4;
        // A stroke spreads half its width to either side of its path, so 4 points on a path inset
        // by 2 cover just the outer 4 points of the rect.
        context.strokePath(ui::Path::rect(rect.insetBy(2, 2)), Color::blueColor(), style);
    }
    // Mutable because draw() is const and still has to count its calls.
    mutable int draws = 0;
};

// Each test starts after one drawn tick, with nothing left to draw and view->draws at 1. Changes
// made to other raise view's count as well, because a redraw takes in the whole window.
class DisplayTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        // The base setup has to come first, since the lines below already use the window.
        uitest::WindowTest::SetUp();
        view = ui::make<CountingView>(Rect{0, 0, 100, 50});
        window->addSubview(view);
        other = ui::make<ui::View>(Rect{0, 100, 100, 50});
        window->addSubview(other);
        ASSERT_TRUE(display.tick(*window));
        ASSERT_EQ(view->draws, 1);
    }
    // Draws taken by one tick.
    int drawsInTick() {
        // Taking the difference makes the result independent of earlier draws in the same test.
        int before = view->draws;
        display.tick(*window);
        return view->draws - before;
    }

    ui::WindowDisplay display{1};
    std::shared_ptr<CountingView> view;
    std::shared_ptr<ui::View> other;
};

TEST_F(DisplayTest, AnIdleTickDrawsNothingAndAMarkedChangeDrawsOnce) {
    for (int i = 0; i < 3; ++i) {
        // Passing time alone must not cause a draw when nothing is animating.
        clock.advance(1.0 / 60);
        EXPECT_FALSE(display.tick(*window));
    }
    EXPECT_EQ(view->draws, 1);

    view->setNeedsDisplay();
    EXPECT_TRUE(window->needsDisplay());
    EXPECT_EQ(drawsInTick(), 1);
    EXPECT_FALSE(window->needsDisplay());
    EXPECT_EQ(drawsInTick(), 0);
}

TEST_F(DisplayTest, ChangesAnywhereInTheWindowMarkIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    auto label = ui::make<ui::Label>(Rect{0, 200, 100, 20});
    auto shape = std::make_shared<ui::ShapeLayer>();
    // The cases run in order and share state: the label must be added before its text can mark the
    // window, and the shape before its path can. Nothing shows other again after the hiding case,
    // so the later changes inside it count even while it is hidden.
    std::vector<Case> cases = {
        {"a background colour", [&] { other->setBackgroundColor(Color::white()); }},
        {"a frame", [&] { other->setFrame({10, 100, 100, 50}); }},
        {"hiding", [&] { other->setHidden(true); }},
        {"a tint", [&] { window->setTintColor(Color::systemGreen()); }},
        {"an added subview", [&] { other->addSubview(label); }},
        {"a label's text", [&] { label->setText("ISO 100"); }},
        {"a label's colour", [&] { label->setTextColor(Color::systemGreen()); }},
        {"a removed subview", [&] { label->removeFromSuperview(); }},
        {"an added sublayer", [&] { other->layer().addSublayer(shape); }},
        {"a sublayer's path", [&] { shape->setPath(ui::Path::rect({0, 0, 5, 5})); }},
        {"a layer's contents", [&] { other->layer().setContents(ui::Image(*imageio::Image::filled(2, 2, 0, 0, 0))); }},
        {"a running animation removed", [&] {
             // The clock stands still here, so the 10 second animation is still running when it is
             // removed. Left in place, it would keep the second tick below drawing.
             ui::animate(10, [&] { other->setAlpha(0.5); });
             display.tick(*window);
             other->layer().removeAllAnimations();
         }},
    };
    for (const auto& c : cases) {
        c.change();
        // The first tick shows that the change was noticed, the second that drawing it used up the
        // mark.
        EXPECT_EQ(drawsInTick(), 1) << c.what;
        EXPECT_EQ(drawsInTick(), 0) << c.what;
    }
    // A change outside the window leaves it alone.
    label->setText("ISO 200");
    // The removal case above took the label out of the window, so its new text has nothing to
    // mark.
    EXPECT_EQ(drawsInTick(), 0);
}

TEST_F(DisplayTest, AnimationsKeepTheWindowDrawingUntilTheyEnd) {
    ui::animate(0.5, [&] { other->setAlpha(0.2); });
    int ticks = 0, drawn = 0;
    // The limit of 60 ticks, twice the animation's length, ends the loop even if drawing never
    // stops.
    for (; ticks < 60; ++ticks) {
        clock.advance(1.0 / 60);
        if (drawsInTick() == 0) break;
        ++drawn;
    }
    // Every frame while it runs (30), and one showing where it stopped.
    EXPECT_GE(drawn, 30);
    // At 60 ticks a second, 0.5 seconds make 30 frames; the final one and a rounding error in the
    // summed clock steps account for the other two.
    EXPECT_LE(drawn, 32);
    EXPECT_TRUE(other->layer().animationKeys().empty());
    clock.advance(1);
    EXPECT_EQ(drawsInTick(), 0);
}

TEST_F(DisplayTest, DrawingThatReadsTheClockIsDrawnEveryFrameWhileShown) {
    auto spinner = ui::make<ui::ActivityIndicatorView>();
    window->addSubview(spinner);
    spinner->startAnimating();
    for (int i = 0; i < 5; ++i) {
        clock.advance(1.0 / 60);
        // No property changes between these ticks; the running spinner alone keeps the window
        // drawing.
        EXPECT_EQ(drawsInTick(), 1);
    }
    spinner->stopAnimating();
    EXPECT_EQ(drawsInTick(), 1);  // the spinner goes
    clock.advance(1.0 / 60);
    EXPECT_EQ(drawsInTick(), 0);
}

TEST_F(DisplayTest, ARedrawReusesThePicturesMemoryUnlessThePictureIsHeld) {
    // The bitmap's address is kept to tell whether a later tick drew into the same memory.
    const imageio::Bitmap* first = display.picture().bitmap();
    ASSERT_TRUE(first);
    EXPECT_EQ(display.picture().pixelWidth(), 400);
    view->setNeedsDisplay();
    ASSERT_TRUE(display.tick(*window));
    EXPECT_EQ(display.picture().bitmap(), first);  // drawn over, nothing allocated

    imageio::Image held = display.picture();  // a host still showing the last frame
    // The point (75, 25) lies in the right half, inside the outline, where draw() paints nothing
    // and the background shows.
    Color before = held.colorAt(75, 25);
    view->setBackgroundColor(Color::greenColor());
    ASSERT_TRUE(display.tick(*window));
    // The held copy shares the bitmap, so the tick has to draw into another one or the held frame
    // would change too.
    EXPECT_NE(display.picture().bitmap(), held.bitmap());
    EXPECT_EQ(display.picture().colorAt(75, 25), Color::greenColor());
    EXPECT_EQ(held.colorAt(75, 25), before);  // what it shows stays as it was
}

TEST_F(DisplayTest, ACustomViewsDrawingShowsInAScreenshot) {
    view->setBackgroundColor(Color::black());
    display.tick(*window);
    // With no mark pending, the extra draw counted at the end can only come from the screenshot.
    ASSERT_FALSE(window->needsDisplay());
    // The screenshot draws on demand, whatever the marks say.
    int before = view->draws;
    auto png = ui::screenshot(*view);
    ASSERT_TRUE(png);
    auto picture = imageio::decodeImage(*png);
    ASSERT_TRUE(picture);
    // Pixels per point, from the view's width of 100, so the samples below can be given in points
    // at any scale.
    double s = double(picture->pixelWidth()) / 100;
    auto at = [&](double x, double y) { return picture->colorAt(int(x * s), int(y * s)); };
    EXPECT_EQ(at(25, 25), Color::redColor());    // the filled half
    EXPECT_EQ(at(75, 25), Color::black());       // the background
    // The outline covers the outer 4 points, x from 96 to 100 on this side, so 99 falls within it.
    EXPECT_EQ(at(99, 25), Color::blueColor());   // the outline, over the background
    EXPECT_EQ(at(25, 0.5), Color::blueColor());  // and over the fill
    EXPECT_EQ(view->draws, before + 1);
}

}  // namespace
