// Drawing the view tree: pixels of small trees rendered at known scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layers.h"
#include "platform/ui/renderer.h"
#include "platform/ui/scroll_view.h"
#include "tests/support/temp_folder.h"

namespace {

using ui::Color;
using ui::Rect;

// Each channel is compared by itself, alpha included, so clear and opaque black count as
// different. The default tolerance is about five steps of 255, enough for rounding in blending.
bool near(const Color& a, const Color& b, double tolerance = 0.02) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

std::string describe(const Color& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

// Pixel bounds of what differs from `background` (none when nothing does).
std::optional<Rect> inkBounds(const imageio::Image& b, const Color& background, const Rect& within) {
    // The region is cut to the picture, so a caller may pass one that reaches past the edges. The
    // upper limits are exclusive.
    int x0 = std::max(0, int(within.minX())), x1 = std::min(b.pixelWidth(), int(within.maxX()));
    int y0 = std::max(0, int(within.minY())), y1 = std::min(b.pixelHeight(), int(within.maxY()));
    // The minimums start at the far edges and the maximums at -1, so the first differing pixel
    // replaces all four. A maximum still at -1 therefore means that nothing differed, or that the
    // region was empty.
    int minX = x1, minY = y1, maxX = -1, maxY = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // A wide tolerance leaves out the faintest edge pixels: on black, a grey of 0.1 is
            // background and one of 0.2 is ink.
            if (near(b.colorAt(x, y), background, 0.15)) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return std::nullopt;
    // The maximums are the last inked pixels, so the size needs the extra 1: a lone pixel at (4,
    // 7) gives {4, 7, 1, 1}. The result's maxX() and maxY() lie one past the ink.
    return Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

std::optional<Rect> inkBounds(const imageio::Image& b, const Color& background) {
    return inkBounds(b, background, Rect(0, 0, b.pixelWidth(), b.pixelHeight()));
}

// The text measurer is state shared by the whole process. SetUp installs the one that matches the
// drawing, so labels are laid out with the metrics they are drawn with, and TearDown takes it away
// so that later tests do not inherit it.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { ui::installDrawingTextMetrics(); }
    void TearDown() override { ui::setTextMeasurer(nullptr); }

    // A black root of 100 x 100 points.
    std::shared_ptr<ui::View> blackRoot() {
        auto root = ui::make<ui::View>(Rect{0, 0, 100, 100});
        root->setBackgroundColor(Color::black());
        return root;
    }

    // Neither ui::animate nor ui::render is handed this clock, yet advancing it is what moves a
    // running animation on. Each test has its own fixture, and so its own clock.
    dispatch::ManualClock clock;
};

// Decoration of one view over a black root, probed at points (in points,
// drawn at scale 2).
TEST_F(RenderTest, DecorationPixels) {
    struct Probe {
        ui::Point at;
        Color expected;
    };
    // A case states only what it changes: setUp is called once the red box already covers 20 ...
    // 80 of the root in both directions. Frames given to children, masks and sublayers are in the
    // box's coordinates, while probes are in the root's.
    struct Case {
        const char* name;
        std::function<void(ui::View& root, ui::View& box)> setUp;
        std::vector<Probe> probes;
    };
    const Color red = Color::redColor(), black = Color::black(), white = Color::white();
    // Half alpha mixes red with the black beneath to 0.5 red, still opaque. With a corner radius
    // of 20 the arc is centred on (40, 40); the probe at (21, 21) is about 27 away and so outside,
    // while (50, 21) lies on the straight top edge.
    const std::vector<Case> cases = {
        {"filled view", [](ui::View&, ui::View&) {}, {{{50, 50}, red}, {{15, 15}, black}, {{85, 85}, black}}},
        {"half alpha over black", [](ui::View&, ui::View& v) { v.setAlpha(0.5); }, {{{50, 50}, Color::rgb(0.5, 0, 0)}}},
        {"hidden", [](ui::View&, ui::View& v) { v.setHidden(true); }, {{{50, 50}, black}}},
        {"round corners leave the corner", [](ui::View&, ui::View& v) { v.layer().setCornerRadius(20); },
         {{{21, 21}, black}, {{50, 21}, red}, {{50, 50}, red}}},
        {"border inside the bounds",
         [](ui::View&, ui::View& v) {
             // The border takes the box's outermost 4 points, 20 ... 24: 21 is white, 26 is
             // already the fill, and 18 shows that nothing is drawn outside.
             v.layer().setBorderWidth(4);
             v.layer().setBorderColor(Color::white());
         },
         {{{21, 50}, white}, {{18, 50}, black}, {{26, 50}, red}}},
        {"clipping keeps a subview inside",
         [](ui::View&, ui::View& v) {
             // In the root this child covers 60 ... 100, past the box's end at 80. The probe at 70
             // is inside both, the one at 85 only inside the child.
             auto child = ui::make<ui::View>(Rect{40, 40, 40, 40});
             child->setBackgroundColor(Color::blueColor());
             v.addSubview(child);
             v.setClipsToBounds(true);
         },
         {{{70, 70}, Color::blueColor()}, {{85, 85}, black}}},
        {"a subview outside shows without clipping",
         [](ui::View&, ui::View& v) {
             // The same child as in the clipping case, so the clip alone accounts for the
             // different pixel at 85.
             auto child = ui::make<ui::View>(Rect{40, 40, 40, 40});
             child->setBackgroundColor(Color::blueColor());
             v.addSubview(child);
         },
         {{{85, 85}, Color::blueColor()}}},
        {"bounds origin scrolls the content",
         [](ui::View&, ui::View& v) {
             auto child = ui::make<ui::View>(Rect{0, 0, 20, 20});
             child->setBackgroundColor(Color::greenColor());
             v.addSubview(child);
             v.setClipsToBounds(true);
             // The child moves to 0 ... 20 in the root, wholly left of the box. Red at 25 shows
             // that it moved, black at 15 that it was also clipped.
             v.setBounds({20, 0, 60, 60});  // content offset 20: the child scrolls out on the left
         },
         {{{25, 25}, red}, {{15, 25}, black}}},
        {"shadow beneath and below",
         [](ui::View&, ui::View& v) {
             // Moved down by 10, the shadow covers y 30 ... 90. It shows at 85, below the box, has
             // ended by 95 despite the blur, and stays hidden behind the box at 50.
             v.layer().setShadowOpacity(1);
             v.layer().setShadowColor(Color::white());
             v.layer().setShadowOffset({0, 10});
             v.layer().setShadowRadius(1);
         },
         {{{50, 85}, white}, {{50, 95}, black}, {{50, 50}, red}}},
        {"mask layer's alpha limits the view",
         [](ui::View&, ui::View& v) {
             // The mask covers the box's left half, 20 ... 50 in the root. It is black, yet the
             // box stays red there: only the mask's alpha counts, and outside its frame that is
             // zero.
             auto mask = std::make_shared<ui::Layer>();
             mask->setFrame({0, 0, 30, 60});
             mask->setBackgroundColor(Color::black());
             v.layer().setMask(mask);
         },
         {{{30, 50}, red}, {{70, 50}, black}}},
        {"sublayers above the background, below subviews",
         [](ui::View&, ui::View& v) {
             // The sublayer fills the box's upper half and the child the left part of that, so the
             // three probes meet one, two and three levels of painting.
             auto layer = std::make_shared<ui::Layer>();
             layer->setFrame({0, 0, 60, 30});
             layer->setBackgroundColor(Color::greenColor());
             v.layer().addSublayer(layer);
             auto child = ui::make<ui::View>(Rect{0, 0, 30, 30});
             child->setBackgroundColor(Color::blueColor());
             v.addSubview(child);
         },
         {{{25, 25}, Color::blueColor()}, {{65, 25}, Color::greenColor()}, {{50, 65}, red}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = blackRoot();
        auto box = ui::make<ui::View>(Rect{20, 20, 60, 60});
        box->setBackgroundColor(red);
        root->addSubview(box);
        c.setUp(*root, *box);
        // The root is 100 points wide, so scale 2 gives 200 pixels, and a probe's position is
        // doubled to find its pixel.
        imageio::Image bitmap = ui::render(*root, 2);
        ASSERT_EQ(bitmap.pixelWidth(), 200);
        ASSERT_EQ(bitmap.pixelHeight(), 200);
        for (const Probe& p : c.probes) {
            Color got = bitmap.colorAt(int(p.at.x * 2), int(p.at.y * 2));
            EXPECT_TRUE(near(got, p.expected)) << "at " << p.at.x << "," << p.at.y << " got " << describe(got)
                                               << " expected " << describe(p.expected);
        }
    }
}

TEST_F(RenderTest, RotatedViewCornerLandsWhereTheTransformPutsIt) {
    auto root = blackRoot();
    auto bar = ui::make<ui::View>(Rect{30, 45, 40, 10});  // centre (50, 50)
    bar->setBackgroundColor(Color::white());
    auto tip = ui::make<ui::View>(Rect{36, 0, 4, 10});  // marks the bar's right end
    tip->setBackgroundColor(Color::redColor());
    bar->addSubview(tip);
    root->addSubview(bar);
    bar->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));  // clockwise: the right end points down

    // The point (2, 5) in the tip is (38, 5) in the bar, 18 to the right of the bar's centre. A
    // quarter turn clockwise puts it 18 below (50, 50), at (50, 68). The same point is then looked
    // up in the picture, so conversion and drawing have to agree.
    ui::Point corner = tip->convertPoint({2, 5}, root.get());
    EXPECT_NEAR(corner.x, 50, 1e-9);
    EXPECT_NEAR(corner.y, 68, 1e-9);
    imageio::Image bitmap = ui::render(*root, 1);
    EXPECT_TRUE(near(bitmap.colorAt(50, 68), Color::redColor()));
    EXPECT_TRUE(near(bitmap.colorAt(50, 35), Color::white()));  // the left end, turned upwards
    EXPECT_TRUE(near(bitmap.colorAt(66, 50), Color::black()));  // where the right end was unturned
}

TEST_F(RenderTest, LabelTextIsDrawnInsideItsFrame) {
    auto root = blackRoot();
    root->setFrame({0, 0, 300, 100});
    auto label = ui::make<ui::Label>(Rect{40, 30, 200, 40});
    label->setText("Shutter 1/125");
    label->setTextColor(Color::white());
    root->addSubview(label);
    imageio::Image bitmap = ui::render(*root, 2);
    // At scale 2 the label's frame covers x 80 ... 480 and y 60 ... 140 in pixels. The 6 pixels of
    // slack on the left allow for the space before the first glyph.
    auto ink = inkBounds(bitmap, Color::black());
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->minX(), 80);  // left aligned: starts at the frame's left edge
    EXPECT_LE(ink->minX(), 86);
    EXPECT_LE(ink->maxX(), 480);
    EXPECT_GE(ink->minY(), 60);
    EXPECT_LE(ink->maxY(), 140);
    EXPECT_GT(ink->width(), 150);  // real glyphs, not a dot
}

TEST_F(RenderTest, ArabicLabelIsDrawnFromTheRightInARightToLeftView) {
    auto root = blackRoot();
    root->setFrame({0, 0, 300, 100});
    // Only the root is told its direction. The label takes it from there, and since no alignment
    // is set on it, its text goes to the right.
    root->setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    auto label = ui::make<ui::Label>(Rect{20, 30, 260, 40});
    label->setText("\xd8\xa7\xd9\x84\xd8\xa5\xd8\xb9\xd8\xaf\xd8\xa7\xd8\xaf\xd8\xa7\xd8\xaa");  // "settings"
    label->setTextColor(Color::white());
    root->addSubview(label);
    // Checked before drawing, since the pixel limits below mean nothing if the alignment was
    // resolved otherwise.
    ASSERT_EQ(label->effectiveTextAlignment(), ui::TextAlignment::right);
    imageio::Image bitmap = ui::render(*root, 1);
    auto ink = inkBounds(bitmap, Color::black());
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->maxX(), 272);  // flush with the frame's right edge (280)
    EXPECT_LE(ink->maxX(), 281);
    EXPECT_GT(ink->minX(), 150);  // and nothing on the left half
    EXPECT_GT(ink->width(), 30);
}

TEST_F(RenderTest, LabelAlignmentAndLines) {
    // Glyph widths depend on the installed fonts, so each ink edge is given a range and the height
    // only a lower limit.
    struct Case {
        const char* name;
        ui::TextAlignment alignment;
        int lines;
        double minLeft, maxLeft, minRight, maxRight;  // ink edges, points
        double minHeight;
    };
    // The centred ranges mirror each other about x 100: 30 with 170, and 90 with 110. The right
    // limit of 200.5 admits ink that ends exactly at the frame's edge. The wrapped case raises the
    // least height from 8 to 30, which one line of this text should not reach.
    const std::vector<Case> cases = {
        {"centre", ui::TextAlignment::center, 1, 30, 90, 110, 170, 8},
        {"right", ui::TextAlignment::right, 1, 60, 195, 190, 200.5, 8},
        {"wrapped onto two lines", ui::TextAlignment::left, 2, 0, 3, 60, 200.5, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = ui::make<ui::View>(Rect{0, 0, 200, 80});
        root->setBackgroundColor(Color::black());
        auto label = ui::make<ui::Label>(Rect{0, 0, 200, 80});
        // The longer text is meant to be too wide for 200 points, so that it has to wrap.
        label->setText(c.lines == 1 ? "ISO 100" : "White balance and exposure bias values");
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(ui::LineBreakMode::byWordWrapping);
        label->setTextAlignment(c.alignment);
        root->addSubview(label);
        auto ink = inkBounds(ui::render(*root, 1), Color::black());
        ASSERT_TRUE(ink);
        EXPECT_GE(ink->minX(), c.minLeft);
        EXPECT_LE(ink->minX(), c.maxLeft);
        EXPECT_GE(ink->maxX(), c.minRight);
        EXPECT_LE(ink->maxX(), c.maxRight);
        EXPECT_GE(ink->height(), c.minHeight);
    }
}

TEST_F(RenderTest, BoldRunIsHeavierThanItsRegularTwin) {
    // Nothing has a background, so the sum of alpha over the picture measures the ink alone.
    // "Flash " is the same in both drawings and adds equally to both sums; the bold run has to
    // lift the whole by a tenth.
    auto inkOf = [&](ui::FontWeight weight) {
        auto root = ui::make<ui::View>(Rect{0, 0, 200, 40});
        auto label = ui::make<ui::Label>(Rect{0, 0, 200, 40});
        ui::AttributedString text("Flash ");
        ui::TextAttributes run;
        run.font = ui::Font::system(20, weight);
        text.append("AUTO", run);
        label->setAttributedText(text);
        root->addSubview(label);
        imageio::Image b = ui::render(*root, 1);
        double total = 0;
        for (int y = 0; y < b.pixelHeight(); ++y)
            for (int x = 0; x < b.pixelWidth(); ++x) total += b.colorAt(x, y).alpha;
        return total;
    };
    EXPECT_GT(inkOf(ui::FontWeight::bold), inkOf(ui::FontWeight::regular) * 1.1);
}

TEST_F(RenderTest, ImageAttachmentIsDrawnInLineWithTheText) {
    auto draw = [](bool withIcon) {
        auto label = ui::make<ui::Label>(Rect{0, 0, 200, 40});
        ui::AttributedString text("AB ");
        if (withIcon) text.append(ui::AttributedString::withAttachment({"closeIcon", Rect{0, -4, 24, 24}}));
        label->setAttributedText(text);
        return ui::render(*label, 1);
    };
    // The letters are drawn alone first to learn where they end. The search for the icon then
    // starts 2 pixels further right, so no letter can be taken for part of it.
    auto letters = inkBounds(draw(false), Color::clear());
    ASSERT_TRUE(letters);
    imageio::Image b = draw(true);
    // The icon's disc (28 of its 30 points), right of the letters.
    auto icon = inkBounds(b, Color::clear(), Rect{letters->maxX() + 2, 0, 100, 40});
    ASSERT_TRUE(icon);
    // The attachment is 24 points wide, so the disc measures 24 * 28 / 30 = 22.4.
    EXPECT_NEAR(icon->width(), 22.4, 2);
    EXPECT_NEAR(icon->height(), 22.4, 2);
    EXPECT_LT(icon->minX(), letters->maxX() + 12);
}

TEST_F(RenderTest, ImageContentModesPlaceTheImage) {
    // An opaque 30 x 30 picture in a 100 x 50 image view.
    struct Case {
        ui::ContentMode mode;
        Rect expected;
    };
    // Aspect fit scales by the smaller of 100 / 30 and 50 / 30, giving 50 x 50 with (100 - 50) / 2
    // = 25 left at each side. Centring leaves 35 and 10. Scale to fill stretches each direction by
    // itself.
    const std::vector<Case> cases = {
        {ui::ContentMode::scaleAspectFit, {25, 0, 50, 50}},
        {ui::ContentMode::center, {35, 10, 30, 30}},
        {ui::ContentMode::topLeft, {0, 0, 30, 30}},
        {ui::ContentMode::bottomRight, {70, 20, 30, 30}},
        {ui::ContentMode::scaleToFill, {0, 0, 100, 50}},
    };
    ui::Image image(*imageio::Image::filled(30, 30, 1, 1, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        auto view = ui::make<ui::ImageView>(Rect{0, 0, 100, 50});
        view->setImage(image);
        view->setContentMode(c.mode);
        auto ink = inkBounds(ui::render(*view, 2), Color::clear());
        ASSERT_TRUE(ink);
        // Drawn at scale 2, every expected edge falls on a whole pixel, so the bounds have to
        // match exactly.
        EXPECT_EQ(*ink, (Rect{c.expected.x() * 2, c.expected.y() * 2, c.expected.width() * 2, c.expected.height() * 2}));
    }
}

TEST_F(RenderTest, SystemButtonTintsItsImageAndCentresIt) {
    auto button = ui::make<ui::Button>(Rect{0, 0, 60, 60}, ui::ButtonType::system);
    button->setImage(ui::Image::named("closeIcon"), ui::ControlStates::normal);
    button->setTintColor(Color::yellowColor());
    button->layoutIfNeeded();
    imageio::Image b = ui::render(*button, 1);
    // Centred in 60 points, the 30-point icon starts at 15 and its 28-point disc at 16, so x 18 is
    // just inside the disc. Yellow there means that the tint replaced the image's own colours.
    EXPECT_TRUE(near(b.colorAt(18, 30), Color::yellowColor(), 0.05)) << describe(b.colorAt(18, 30));
    EXPECT_TRUE(near(b.colorAt(5, 5), Color::clear()));
}

TEST_F(RenderTest, LayerKinds) {
    struct Case {
        const char* name;
        // The factories leave the frame to the loop, which gives each layer the same 100 x 100.
        // Paths and sublayer frames are written for that size.
        std::function<std::shared_ptr<ui::Layer>()> make;
        std::vector<std::pair<ui::Point, Color>> probes;
    };
    const std::vector<Case> cases = {
        {"axial gradient from red at the top to blue at the bottom",
         [] {
             // No direction is set, so this also pins the default, top to bottom. The probes one
             // point from the ends expect a slight mix, not the pure colours.
             auto g = std::make_shared<ui::GradientLayer>();
             g->colors = {Color::redColor(), Color::blueColor()};
             return g;
         },
         {{{50, 1}, Color::rgb(0.99, 0, 0.01)}, {{50, 99}, Color::rgb(0.01, 0, 0.99)}, {{50, 50}, Color::rgb(0.5, 0, 0.5)}}},
        {"shape stroked to half its length",
         [] {
             auto s = std::make_shared<ui::ShapeLayer>();
             s->setPath(ui::Path().moveTo({0, 50}).lineTo({100, 50}));
             // Without a fill, only the stroke can colour a pixel. The line is 100 long, so an end
             // of 0.5 stops it at x 50, between the two probes.
             s->setFillColor(std::nullopt);
             s->setStrokeColor(Color::white());
             s->setLineWidth(10);
             s->setStrokeEnd(0.5);
             return s;
         },
         {{{25, 50}, Color::white()}, {{75, 50}, Color::clear()}}},
        {"even-odd fill leaves the hole",
         [] {
             auto s = std::make_shared<ui::ShapeLayer>();
             ui::Path p = ui::Path::rect({10, 10, 80, 80});
             // The centre lies inside both rectangles, an even count, and stays empty; (20, 20)
             // lies inside one. Both run the same way round, so a non-zero rule would fill the
             // hole.
             p.append(ui::Path::rect({40, 40, 20, 20}));
             s->setPath(p);
             s->fillRule = ui::FillRule::evenOdd;
             s->setFillColor(Color::greenColor());
             return s;
         },
         {{{20, 20}, Color::greenColor()}, {{50, 50}, Color::clear()}}},
        {"replicator copies turn about its centre",
         [] {
             auto r = std::make_shared<ui::ReplicatorLayer>();
             r->instanceCount = 4;
             // Each copy is turned a quarter further than the one before. About the layer's
             // centre, the dot at (50, 10) lands on (90, 50), (50, 90) and (10, 50); about the
             // corner the copies would leave the picture.
             r->instanceTransform = ui::AffineTransform::rotation(std::numbers::pi / 2);
             auto dot = std::make_shared<ui::Layer>();
             dot->setFrame({45, 5, 10, 10});
             dot->setBackgroundColor(Color::white());
             r->addSublayer(dot);
             return r;
         },
         {{{50, 10}, Color::white()}, {{90, 50}, Color::white()}, {{50, 90}, Color::white()}, {{10, 50}, Color::white()},
          {{50, 50}, Color::clear()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = ui::make<ui::View>(Rect{0, 0, 100, 100});
        auto layer = c.make();
        layer->setFrame({0, 0, 100, 100});
        host->layer().addSublayer(layer);
        imageio::Image b = ui::render(*host, 1);
        for (const auto& [at, expected] : c.probes) {
            Color got = b.colorAt(int(at.x), int(at.y));
            EXPECT_TRUE(near(got, expected, 0.04)) << "at " << at.x << "," << at.y << " got " << describe(got);
        }
    }
}

TEST_F(RenderTest, RunningAnimationIsDrawnAtItsCurrentValue) {
    auto root = blackRoot();
    auto box = ui::make<ui::View>(Rect{0, 0, 20, 20});
    box->setBackgroundColor(Color::white());
    root->addSubview(box);
    // The box's own centre changes at once; what is drawn travels from (10, 10) to (90, 10) in one
    // second, at an even pace.
    ui::animate(1.0, 0, ui::AnimationOptions::curveLinear, [&] { box->setCenter({90, 10}); });
    clock.advance(0.5);
    imageio::Image half = ui::render(*root, 1);
    EXPECT_TRUE(near(half.colorAt(50, 10), Color::white()));  // half way: centre at x 50
    EXPECT_TRUE(near(half.colorAt(90, 10), Color::black()));
    // That makes 1.1 seconds, past the end, so the box is drawn at its final place and no longer
    // half way.
    clock.advance(0.6);
    imageio::Image done = ui::render(*root, 1);
    EXPECT_TRUE(near(done.colorAt(90, 10), Color::white()));
    EXPECT_TRUE(near(done.colorAt(50, 10), Color::black()));
}

TEST_F(RenderTest, ScrolledContentAndItsIndicatorWhileDragging) {
    auto scroll = ui::make<ui::ScrollView>(Rect{0, 0, 100, 100});
    scroll->setBackgroundColor(Color::black());
    scroll->setContentSize({100, 200});
    scroll->indicatorStyle = ui::ScrollIndicatorStyle::white;
    auto marker = ui::make<ui::View>(Rect{0, 60, 100, 20});
    marker->setBackgroundColor(Color::redColor());
    scroll->addSubview(marker);
    // Reads one column as 1 for lit and 0 for dark. Green tells the white bar from the red marker,
    // which also crosses this column.
    auto column = [](const imageio::Image& b, int x) {
        std::vector<int> lit;
        for (int y = 0; y < b.pixelHeight(); ++y) lit.push_back(b.colorAt(x, y).green > 0.2);  // the white bar, not the red marker
        return lit;
    };
    imageio::Image rest = ui::render(*scroll, 1);
    EXPECT_TRUE(near(rest.colorAt(50, 50), Color::black()));
    auto still = column(rest, 95);
    EXPECT_EQ(std::count(still.begin(), still.end(), 1), 0) << "no indicator at rest";

    scroll->beginDragging();
    // Dragging has to begin first: the indicator is absent at rest and appears with the drag.
    scroll->dragBy({0, 50});  // content moves up by 50: the marker at 10 ... 30
    imageio::Image dragging = ui::render(*scroll, 1);
    EXPECT_TRUE(near(dragging.colorAt(50, 20), Color::redColor()));
    EXPECT_TRUE(near(dragging.colorAt(50, 40), Color::black()));
    // The bar along the right edge (3 points in) is as long as the shown half
    // of the content, and half way down its run.
    auto bar = column(dragging, 95);
    // If no pixel were lit, find would return the end and first would be 100, which fails the
    // check below.
    int first = int(std::find(bar.begin(), bar.end(), 1) - bar.begin());
    int lit = int(std::count(bar.begin(), bar.end(), 1));
    // The run is 100 less 3 at each end. The bar takes 94 / 200 of it, about 44.2, and an offset
    // of 50 out of 100 leaves half the rest above, so it starts near 3 + 24.9 = 27.9.
    double length = 94.0 * 94 / 200;
    EXPECT_NEAR(lit, length, 2);
    EXPECT_NEAR(first, 3 + (94 - length) / 2, 2);
    scroll->endDragging({0, 0});
}

TEST_F(RenderTest, PNGKeepsThePixelsAndScreenshotsUseTheScreenScale) {
    auto root = blackRoot();
    auto box = ui::make<ui::View>(Rect{0, 0, 50, 100});
    box->setBackgroundColor(Color::rgb(0.2, 0.6, 1, 0.5));
    root->addSubview(box);
    imageio::Image bitmap = ui::render(*root, 1);
    auto png = imageio::pngData(bitmap);
    ASSERT_TRUE(png);
    auto back = imageio::decodeImage(*png);
    ASSERT_TRUE(back);
    // PNG loses nothing, so the pixels must come back identical, not merely near.
    EXPECT_TRUE(back->samePixels(bitmap));
    EXPECT_FALSE(imageio::decodeImage(foundation::dataFromString("not a picture")));
    EXPECT_FALSE(imageio::pngData(imageio::Image{}));

    testsupport::TempFolder folder;
    // Nothing here creates the "shots" folder, so writing the screenshot has to make it.
    auto file = folder.path() / "shots" / "root.png";
    ASSERT_TRUE(ui::writeScreenshot(*root, file));
    auto shot = imageio::decodeImage(*foundation::readFile(file));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 300);  // the default profile draws three pixels a point
    // Three pixels a point put the box's right edge at 150. Half of (0.2, 0.6, 1) over black gives
    // (0.1, 0.3, 0.5).
    EXPECT_TRUE(near(shot->colorAt(10, 150), Color::rgb(0.1, 0.3, 0.5)));
    EXPECT_TRUE(near(shot->colorAt(250, 150), Color::black()));
}

TEST_F(RenderTest, RenderingIntoABitmapAgainStartsClearAndSparesPicturesHandedOut) {
    auto view = ui::make<ui::View>(Rect{0, 0, 10, 10});
    view->setBackgroundColor(Color::redColor());
    std::shared_ptr<imageio::Bitmap> bitmap;
    // The pointer starts out null, so the first call provides the memory. Later calls are handed
    // the same pointer and may draw into it again or replace it.
    ASSERT_TRUE(ui::renderInto(*view, 2, bitmap));
    const std::uint8_t* memory = bitmap->data();
    // This picture is a temporary and is gone by the end of the line. Kept in a variable, it would
    // share the bitmap, and the next drawing would have to take new memory.
    EXPECT_EQ(imageio::Image(bitmap).colorAt(5, 5), Color::redColor());
    view->setBackgroundColor(std::nullopt);
    ASSERT_TRUE(ui::renderInto(*view, 2, bitmap));
    EXPECT_EQ(bitmap->data(), memory);  // the same memory, drawn afresh
    // The view now paints nothing, so any red left here would come from the previous drawing.
    EXPECT_EQ(imageio::Image(bitmap).colorAt(5, 5), Color::clear());

    // A picture someone holds is never drawn over: the next drawing takes new memory.
    imageio::Image held(bitmap);
    view->setBackgroundColor(Color::blueColor());
    ASSERT_TRUE(ui::renderInto(*view, 2, bitmap));
    // The held picture keeps the old memory alive, so the new bitmap cannot happen to get the same
    // address.
    EXPECT_NE(bitmap->data(), memory);
    EXPECT_EQ(held.colorAt(5, 5), Color::clear());
    EXPECT_EQ(imageio::Image(bitmap).colorAt(5, 5), Color::blueColor());

    EXPECT_FALSE(ui::renderInto(*view, std::numeric_limits<double>::quiet_NaN(), bitmap));
    // A failed drawing also empties the pointer, so a caller cannot mistake the earlier picture
    // for the result.
    EXPECT_FALSE(bitmap);
}

TEST_F(RenderTest, ImagesOfPixelsAndRasterisedNames) {
    auto red = imageio::Image::filled(4, 2, 1, 0, 0);
    ASSERT_TRUE(red);
    ui::Image image(red->withScale(2));
    // Four by two pixels at two pixels a point make 2 x 1 points.
    EXPECT_EQ(image.size(), (ui::Size{2, 1}));
    ASSERT_TRUE(image.pixels());
    EXPECT_EQ(image.pixels()->bitmap(), red->bitmap());  // shared, not copied
    auto again = ui::rasterize(image, 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->scale(), 2);
    EXPECT_TRUE(near(again->colorAt(3, 1), Color::redColor()));
    // The picture is 4 pixels wide, so x 4 is just past its last column; reading there gives
    // clear.
    EXPECT_EQ(again->colorAt(4, 1), Color::clear());  // outside the picture

    auto icon = ui::rasterize(*ui::Image::named("closeIcon"), 3);
    ASSERT_TRUE(icon);
    // 90 pixels at scale 3 make the icon 30 points wide, the size the other tests count on.
    EXPECT_EQ(icon->pixelWidth(), 90);
    EXPECT_GT(icon->colorAt(45, 45).alpha, 0.9);
    // A name that no image answers to gives nothing, and a view without width gives an empty
    // picture.
    EXPECT_FALSE(ui::rasterize(ui::Image(ui::Size{10, 10}, 1, nullptr, "noSuchImage"), 1));
    EXPECT_TRUE(ui::render(ui::View(Rect{0, 0, 0, 10}), 2).empty());
}

TEST_F(RenderTest, PicturesWithAnOrientationAreDrawnUpright) {
    // Stored 2 x 1, red then blue; turned a quarter clockwise to be shown.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
    // The last argument is the length of a row in bytes: two pixels of four bytes each.
    auto stored = imageio::Image::fromPixels(2, 1, imageio::PixelLayout::rgbaStraight, rgba, 8);
    ASSERT_TRUE(stored);
    ui::Image shown(stored->withOrientation(imageio::Orientation::right));
    // The quarter turn swaps width and height, and the left end of the row, red, comes out on top.
    EXPECT_EQ(shown.size(), (ui::Size{1, 2}));
    auto view = ui::make<ui::ImageView>(Rect{0, 0, 10, 20});
    view->setImage(shown);
    view->setContentMode(ui::ContentMode::scaleToFill);
    imageio::Image b = ui::render(*view, 1);
    // Filling 10 x 20 makes each stored pixel a 10 x 10 block. The probes keep away from the seam
    // at y 10, where scaling may mix the two colours.
    EXPECT_TRUE(near(b.colorAt(5, 3), Color::redColor())) << describe(b.colorAt(5, 3));
    EXPECT_TRUE(near(b.colorAt(5, 16), Color::blueColor())) << describe(b.colorAt(5, 16));
}

TEST(FontFaces, NamesMapToInstalledFamilies) {
    struct Case {
        ui::Font font;
        ui::FontFace expected;
    };
    // The part after the hyphen supplies weight, slant and width. An unknown family stays first in
    // the list, with the fallbacks after it, while the condensed face puts DejaVu Sans ahead of
    // Noto Sans. Commas separate the families, so one inside a name becomes a space; otherwise
    // "Odd,Name" would read as two.
    const std::vector<Case> cases = {
        {ui::Font::system(17), {"Noto Sans, DejaVu Sans", ui::FontWeight::regular, false, false}},
        {ui::Font::system(17, ui::FontWeight::semibold), {"Noto Sans, DejaVu Sans", ui::FontWeight::semibold, false, false}},
        {ui::Font::named("HelveticaNeue", 12), {"Noto Sans, DejaVu Sans", ui::FontWeight::regular, false, false}},
        {ui::Font::named("HelveticaNeue-CondensedBold", 12), {"DejaVu Sans, Noto Sans", ui::FontWeight::bold, false, true}},
        {ui::Font::named("HelveticaNeue-LightItalic", 12), {"Noto Sans, DejaVu Sans", ui::FontWeight::light, true, false}},
        {ui::Font::named("Avenir-Semibold", 12), {"Noto Sans, DejaVu Sans", ui::FontWeight::semibold, false, false}},
        {ui::Font::named("Courier-Bold", 12), {"DejaVu Sans Mono", ui::FontWeight::bold, false, false}},
        {ui::Font::named("Georgia", 12), {"Noto Serif, DejaVu Serif", ui::FontWeight::regular, false, false}},
        {ui::Font::named("Noto Kufi Arabic", 12), {"Noto Kufi Arabic, Noto Sans, DejaVu Sans", ui::FontWeight::regular, false, false}},
        {ui::Font::named("Odd,Name-Black", 12), {"Odd Name, Noto Sans, DejaVu Sans", ui::FontWeight::black, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font.name);
        EXPECT_EQ(ui::resolveFontFace(c.font), c.expected);
    }
}

TEST_F(RenderTest, MeasuredLabelFitsTheTextItDraws) {
    auto label = ui::make<ui::Label>();
    label->setText("Exposure +0.7");
    label->setFont(ui::Font::named("HelveticaNeue-CondensedBold", 20));
    // Text and font must be set before this, since the size is worked out from them; the colour
    // has no part in it.
    label->sizeToFit();
    label->setTextColor(Color::white());
    auto ink = inkBounds(ui::render(*label, 1), Color::clear());
    ASSERT_TRUE(ink);
    EXPECT_LE(ink->minX(), 3);
    // Ink within 3 points of both sides shows that the measured width is not too generous, and the
    // last check that nothing spills over.
    EXPECT_GE(ink->maxX(), label->bounds().width() - 3);
    EXPECT_LE(ink->maxX(), label->bounds().width());
}

}  // namespace
