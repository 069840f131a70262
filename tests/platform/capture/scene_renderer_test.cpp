#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/capture/scene_renderer.h"
#include "platform/capture/white_balance.h"

namespace {

using capture::CameraView;
using capture::Point;
using capture::Rect;

double srgbToLinear(std::uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

pix::PixelBufferRef render(const CameraView& view, int width = 480, int height = 270) {
    auto buffer = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    capture::renderFrame(view, *buffer);
    return buffer;
}

// Mean linear R, G, B over a pixel rectangle.
std::array<double, 3> meanRGB(const pix::PixelBuffer& b, int x0, int y0, int x1, int y1) {
    std::array<double, 3> sum{0, 0, 0};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = b.row(y) + x * 4;
            sum[0] += srgbToLinear(p[2]), sum[1] += srgbToLinear(p[1]), sum[2] += srgbToLinear(p[0]);
        }
    }
    double n = double(x1 - x0) * (y1 - y0);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

double meanLuminance(const pix::PixelBuffer& b) {
    auto m = meanRGB(b, 0, 0, b.width(), b.height());
    return 0.2126 * m[0] + 0.7152 * m[1] + 0.0722 * m[2];
}

// Pixel rectangle of a world rectangle, shrunk by `inset` of its size on each side.
struct PixelRect {
    int x0, y0, x1, y1;
};
PixelRect pixelRect(const CameraView& view, const pix::PixelBuffer& b, Rect world, double inset) {
    Point a = capture::bufferPointForWorld(view, {b.width(), b.height()},
                                           {world.x() + world.width() * inset, world.y() + world.height() * inset});
    Point c = capture::bufferPointForWorld(view, {b.width(), b.height()},
                                           {world.x() + world.width() * (1 - inset), world.y() + world.height() * (1 - inset)});
    return {int(std::min(a.x, c.x)), int(std::min(a.y, c.y)), int(std::max(a.x, c.x)), int(std::max(a.y, c.y))};
}

// Mean squared horizontal and vertical difference of luminance: high when sharp.
double sharpness(const pix::PixelBuffer& b, PixelRect r) {
    double sum = 0;
    int n = 0;
    for (int y = r.y0; y + 1 < r.y1; ++y) {
        for (int x = r.x0; x + 1 < r.x1; ++x) {
            auto lum = [&](int xx, int yy) { return double(b.row(yy)[xx * 4 + 1]); };
            double dx = lum(x + 1, y) - lum(x, y), dy = lum(x, y + 1) - lum(x, y);
            sum += dx * dx + dy * dy;
            ++n;
        }
    }
    return sum / n;
}

class SceneRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        capture::scene::resetForTesting();
        capture::scene::setMotionEnabled(false);
        view.held = capture::VideoOrientation::landscapeRight;
        view.orientation = capture::VideoOrientation::landscapeRight;
        view.gains = capture::gainsForTemperatureAndTint(capture::scene::illuminant());
        view.lensPosition = capture::scene::lensPositionForDepth(3.0);
        view.iso = 100;
        view.exposureDuration = 1.0 / 400;
    }
    void TearDown() override { capture::scene::resetForTesting(); }
    CameraView view;
};

TEST_F(SceneRenderer, DoublingExposureDurationOrISODoublesTheMeanBrightness) {
    struct Case {
        double duration;
        float iso;
        double duration2;
        float iso2;
    } cases[] = {
        {1.0 / 800, 100, 1.0 / 400, 100},
        {1.0 / 400, 100, 1.0 / 200, 100},
        {1.0 / 400, 100, 1.0 / 400, 200},
    };
    for (const auto& c : cases) {
        view.exposureDuration = c.duration;
        view.iso = c.iso;
        double before = meanLuminance(*render(view));
        view.exposureDuration = c.duration2;
        view.iso = c.iso2;
        double after = meanLuminance(*render(view));
        EXPECT_NEAR(after / before, 2.0, 0.04) << c.duration << " " << c.iso;
    }
}

TEST_F(SceneRenderer, WhiteBalancePresetsMoveAGreyPatchAsTheirTemperaturesSay) {
    const auto& grey = capture::scene::chartPatches()[20];  // a neutral grey
    struct Preset {
        const char* name;
        float temperature;
    } presets[] = {{"tungsten", 3000}, {"flash", 4000}, {"sunny", 5200}, {"cloudy", 6000}, {"shade", 7500}};
    double previous = 0;
    view.exposureDuration = 1.0 / 100;
    view.noise = false;  // the patch is small: judge its colour, not its grain
    for (const auto& p : presets) {
        view.gains = capture::gainsForTemperatureAndTint({p.temperature, 0});
        auto frame = render(view);
        auto r = pixelRect(view, *frame, grey.bounds, 0.25);
        auto rgb = meanRGB(*frame, r.x0, r.y0, r.x1, r.y1);
        double redOverBlue = rgb[0] / rgb[2];
        EXPECT_GT(redOverBlue, previous) << p.name;  // warmer the higher the preset's temperature
        previous = redOverBlue;
        // The set's light is 5000 K: gains for a warmer light turn the patch
        // blue, gains for a cooler one turn it warm.
        if (p.temperature < 5000) {
            EXPECT_LT(redOverBlue, 0.9) << p.name;
        } else {
            EXPECT_GT(redOverBlue, 1.05) << p.name;
        }
    }
    // Gains made for the set's own light leave the patch neutral.
    view.gains = capture::gainsForTemperatureAndTint(capture::scene::illuminant());
    auto frame = render(view);
    auto r = pixelRect(view, *frame, grey.bounds, 0.25);
    auto rgb = meanRGB(*frame, r.x0, r.y0, r.x1, r.y1);
    EXPECT_NEAR(rgb[0] / rgb[1], 1.0, 0.02);
    EXPECT_NEAR(rgb[2] / rgb[1], 1.0, 0.02);
}

TEST_F(SceneRenderer, FocusBlurIsLeastAtEachObjectsLensPosition) {
    view.noise = false;
    view.exposureDuration = 1.0 / 100;
    struct Target {
        const char* object;
        Rect region;  // where its detail is
    } targets[] = {
        {"block", capture::scene::object("block").bounds},
        {"figure", {0.12, -0.06, 0.08, 0.06}},  // the face and glasses
        {"wall", {0.13, -0.21, 0.08, 0.08}},    // the line star
    };
    for (const auto& t : targets) {
        const float best = capture::scene::lensPositionForDepth(capture::scene::object(t.object).depth);
        double sharpest = 0;
        float sharpestAt = -1;
        for (float offset : {-0.12f, -0.06f, -0.03f, -0.01f, 0.0f, 0.01f, 0.03f, 0.06f}) {
            float p = best + offset;
            if (p < 0 || p > 1) continue;
            view.lensPosition = p;
            auto frame = render(view, 960, 540);
            double s = sharpness(*frame, pixelRect(view, *frame, t.region, 0.05));
            if (s > sharpest) sharpest = s, sharpestAt = p;
        }
        EXPECT_FLOAT_EQ(sharpestAt, best) << t.object;
    }
}

TEST_F(SceneRenderer, ZoomTwoShowsTheCentreHalf) {
    view.noise = false;
    const int w = 640, h = 360;
    auto whole = render(view, w, h);
    view.zoom = 2;
    auto zoomed = render(view, w, h);
    // The zoomed frame, halved, against the middle of the whole frame and
    // against a region a quarter to the side.
    auto difference = [&](int ox, int oy) {
        double sum = 0;
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                for (int c = 0; c < 3; ++c) {
                    double z = (zoomed->row(2 * y)[8 * x + c] + zoomed->row(2 * y)[8 * x + 4 + c] +
                                zoomed->row(2 * y + 1)[8 * x + c] + zoomed->row(2 * y + 1)[8 * x + 4 + c]) /
                               4.0;
                    sum += std::abs(z - whole->row(oy + y)[(ox + x) * 4 + c]);
                }
            }
        }
        return sum / (w / 2 * h / 2 * 3);
    };
    EXPECT_LT(difference(w / 4, h / 4), 3.0);
    EXPECT_GT(difference(w / 4 + w / 8, h / 4), 10.0);
}

// The render threads keep the texture lines they made for the next frame:
// a frame is the same byte for byte whatever was rendered before it. Strips
// up to 32 rows high are made on the calling thread; two-row strips at the
// middle of the view fall on the same texture lines at other zooms, focus
// distances and lenses, and a 30-row strip moves the kept lines elsewhere.
TEST_F(SceneRenderer, AFrameIsTheSameWhateverWasRenderedBefore) {
    auto bytesOf = [](const pix::PixelBufferRef& b) {
        std::vector<std::uint8_t> v;
        for (int y = 0; y < b->height(); ++y) v.insert(v.end(), b->row(y), b->row(y) + b->width() * 4);
        return v;
    };
    view.frameNumber = 7;
    struct Change {
        double zoom;
        float lensPosition;
        capture::Lens lens;
    } changes[] = {{1.25, view.lensPosition, capture::Lens::wide},
                   {1, 0.1f, capture::Lens::wide},
                   {1, view.lensPosition, capture::Lens::telephoto}};
    for (const auto& c : changes) {
        CameraView other = view;
        other.zoom = c.zoom;
        other.lensPosition = c.lensPosition;
        other.lens = c.lens;
        render(view, 4000, 30);
        const auto first = bytesOf(render(view, 4000, 2));
        render(other, 4000, 2);
        render(view, 4000, 30);
        render(other, 4000, 2);
        EXPECT_EQ(bytesOf(render(view, 4000, 2)), first)
            << "after zoom " << c.zoom << ", focus " << c.lensPosition << ", lens " << int(c.lens);
    }
}

TEST_F(SceneRenderer, TorchLightsNearObjectsFarMoreThanTheWall) {
    view.noise = false;
    view.exposureDuration = 1.0 / 800;
    auto dark = render(view);
    view.torchLevel = 1;
    auto lit = render(view);
    auto ratio = [&](Rect region) {
        auto r = pixelRect(view, *dark, region, 0.2);
        auto a = meanRGB(*dark, r.x0, r.y0, r.x1, r.y1), b = meanRGB(*lit, r.x0, r.y0, r.x1, r.y1);
        return (b[0] + b[1] + b[2]) / (a[0] + a[1] + a[2]);
    };
    EXPECT_GT(ratio(capture::scene::object("block").bounds), 3.0);
    EXPECT_LT(ratio(capture::scene::chartPatches()[18].bounds), 1.15);
}

TEST_F(SceneRenderer, DepthMapMatchesTheFrameAndHasHolesOnlyWhenUnfiltered) {
    const capture::Dimensions size{320, 180};
    auto depth = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::depthFloat32);
    auto at = [&](Point world) {
        Point p = capture::bufferPointForWorld(view, size, world);
        return reinterpret_cast<const float*>(depth->row(int(p.y)))[int(p.x)];
    };
    capture::renderDepth(view, *depth, true);
    for (const auto& o : capture::scene::objects()) {
        if (o.name == "wall") continue;
        Point centre{o.bounds.x() + o.bounds.width() / 2, o.bounds.y() + o.bounds.height() / 2};
        EXPECT_FLOAT_EQ(at(centre), float(o.depth)) << o.name;
    }
    EXPECT_FLOAT_EQ(at({-0.27, -0.27}), 3.0f);
    auto holes = [&] {
        int n = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) n += std::isnan(reinterpret_cast<const float*>(depth->row(y))[x]);
        }
        return n;
    };
    EXPECT_EQ(holes(), 0);
    capture::renderDepth(view, *depth, false);
    EXPECT_GT(holes(), 0);

    // Disparity is the inverse of depth.
    auto disparity = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::disparityFloat32);
    capture::renderDepth(view, *disparity, true);
    Point block = capture::bufferPointForWorld(view, size, {-0.19, 0.07});
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(disparity->row(int(block.y)))[int(block.x)], 2.5f);
}

TEST_F(SceneRenderer, HeldAndBufferOrientationsTurnTheWorld) {
    view.noise = false;
    // Held in portrait: a portrait buffer shows the grey ramp (dark on the
    // left of the world) upright; a landscape buffer shows it turned.
    view.held = capture::VideoOrientation::portrait;
    Point dark{-0.24, 0.2125}, light{0.24, 0.2125};
    struct Case {
        capture::VideoOrientation orientation;
        bool mirrored;
        int width, height;
    } cases[] = {
        {capture::VideoOrientation::portrait, false, 270, 480},
        {capture::VideoOrientation::landscapeRight, false, 480, 270},
        {capture::VideoOrientation::portraitUpsideDown, true, 270, 480},
    };
    for (const auto& c : cases) {
        view.orientation = c.orientation;
        view.mirrored = c.mirrored;
        auto frame = render(view, c.width, c.height);
        Point d = capture::bufferPointForWorld(view, {c.width, c.height}, dark);
        Point l = capture::bufferPointForWorld(view, {c.width, c.height}, light);
        ASSERT_TRUE(d.x >= 0 && d.x < c.width && d.y >= 0 && d.y < c.height);
        EXPECT_LT(frame->row(int(d.y))[int(d.x) * 4 + 1] + 60, frame->row(int(l.y))[int(l.x) * 4 + 1]);
        if (c.orientation == capture::VideoOrientation::portrait) {
            EXPECT_LT(d.x, l.x);  // upright: dark on the left
        } else if (c.orientation == capture::VideoOrientation::landscapeRight) {
            EXPECT_GT(d.y, l.y);  // turned: the world's right is up
        }
        Point back = capture::worldPointForBuffer(view, {c.width, c.height}, d);
        EXPECT_NEAR(back.x, dark.x, 1e-9);
        EXPECT_NEAR(back.y, dark.y, 1e-9);
    }
}

TEST_F(SceneRenderer, ATurnMovesTheWholePictureSidewaysAndBringsInMoreWall) {
    view.noise = false;
    view.exposureDuration = 1.0 / 100;
    const int w = 640, h = 360;
    auto straight = render(view, w, h);
    view.heading = 15;
    auto turned = render(view, w, h);
    // Near objects (the block, the figure) and the wall move alike: the
    // turned frame is the straight one moved left by the turn's shift.
    const int shift = int(std::lround(capture::scene::headingShift(15) / capture::scene::fieldWidth(capture::Lens::wide) * w));
    auto difference = [&](int offset) {
        double sum = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x + offset < w; ++x) {
                for (int c = 0; c < 3; ++c) sum += std::abs(turned->row(y)[x * 4 + c] - straight->row(y)[(x + offset) * 4 + c]);
            }
        }
        return sum / (double(w - offset) * h * 3);
    };
    const double moved = difference(shift);
    EXPECT_LT(moved, 2.0);
    EXPECT_GT(difference(shift + 8), 3 * moved + 2);
    EXPECT_GT(difference(0), 3 * moved + 2);

    // Turned as far as it goes, the right edge shows bricks (mortar joints
    // across every row), not the last painted column drawn out.
    capture::scene::setHeading(60);
    EXPECT_EQ(capture::scene::heading(), capture::scene::kMaxHeading);
    view.heading = capture::scene::heading();
    auto far = render(view, w, h);
    int rowsWithJoints = 0;
    for (int y = 0; y < h; ++y) {
        int largest = 0;
        for (int x = w - 64; x + 1 < w; ++x) largest = std::max(largest, std::abs(far->row(y)[(x + 1) * 4 + 1] - far->row(y)[x * 4 + 1]));
        rowsWithJoints += largest > 20;
    }
    EXPECT_GT(rowsWithJoints, h / 2);
    capture::scene::resetForTesting();
    EXPECT_EQ(capture::scene::heading(), 0);
}

TEST_F(SceneRenderer, RawDataIsTheSensorSignalWithoutWhiteBalance) {
    view.noise = false;
    view.exposureDuration = 1.0 / 100;
    const auto& grey = capture::scene::chartPatches()[21];
    auto bayer = pix::PixelBuffer::create(480, 360, pix::PixelFormat::bayerRGGB14);
    capture::renderRaw(view, *bayer);
    Point c = capture::bufferPointForWorld(view, {480, 360}, {grey.bounds.x() + 0.02, grey.bounds.y() + 0.02});
    int x = int(c.x) & ~1, y = int(c.y) & ~1;
    auto at = [&](int xx, int yy) { return reinterpret_cast<const std::uint16_t*>(bayer->row(yy))[xx]; };
    // A grey patch: the sensor's green channel is its most sensitive.
    int red = at(x, y) - capture::kRawBlackLevel, green = at(x + 1, y) - capture::kRawBlackLevel,
        blue = at(x + 1, y + 1) - capture::kRawBlackLevel;
    EXPECT_GT(green, red);
    EXPECT_GT(green, blue);
    // The camera's gains for that light bring the three together.
    auto gains = capture::gainsForTemperatureAndTint(capture::scene::illuminant());
    EXPECT_NEAR(red * gains.red / (green * gains.green), 1.0, 0.03);
    EXPECT_NEAR(blue * gains.blue / (green * gains.green), 1.0, 0.03);
}

// The camera's frames are what the reference pictures and recorded movies
// of the suite hold: a faster renderer must make them byte for byte. Each
// case's FNV-1a hash over its frame was taken from the renderer before any
// speed work; the cases cover noise at two gains and none, a quarter turn
// with a mirror, the ball in motion, a blend of two blur levels, the torch
// and a row longer than the noise table's run.
TEST_F(SceneRenderer, FramesAreByteForByteThoseOfTheReferenceRenderer) {
    auto fnv = [](const pix::PixelBuffer& b) {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width() * 4; ++x) h = (h ^ b.row(y)[x]) * 1099511628211ull;
        return h;
    };
    struct Case {
        const char* name;
        int width, height;
        void (*change)(CameraView&);
        std::uint64_t still, moving;  // without and with the scene's motion
    };
    const Case cases[] = {
        {"noise at ISO 100", 640, 360, [](CameraView&) {}, 0x6cb3894f45a3e26bull, 0x277d94ecc301b275ull},
        {"noise at ISO 1600", 640, 360, [](CameraView& v) { v.iso = 1600; }, 0xfe00ec6836f64d60ull, 0x404d225a2818d13full},
        {"no noise", 640, 360, [](CameraView& v) { v.noise = false; }, 0x1e0d2d7502dbfd0full, 0xe28584c305183587ull},
        {"portrait, mirrored", 360, 640,
         [](CameraView& v) {
             v.orientation = capture::VideoOrientation::portrait;
             v.mirrored = true;
         },
         0xd5e511a068092d5cull, 0x249172c06701e816ull},
        {"out of focus, zoomed", 640, 360,
         [](CameraView& v) {
             v.lensPosition = 0.05f;
             v.zoom = 1.7;
         },
         0x24735fd058017d98ull, 0x00b98447ae1276a5ull},
        {"torch, telephoto", 640, 360,
         [](CameraView& v) {
             v.torchLevel = 1;
             v.lens = capture::Lens::telephoto;
         },
         0x8cd88eeee1659177ull, 0x6d784e407abe4586ull},
        {"wide rows", 4800, 24, [](CameraView&) {}, 0x6aaf2b86b389b29dull, 0x5f98135499e85841ull},
    };
    for (bool motion : {false, true}) {
        capture::scene::setMotionEnabled(motion);
        for (const auto& c : cases) {
            CameraView v = view;
            v.frameNumber = 11;
            v.time = 1.3;
            c.change(v);
            auto frame = render(v, c.width, c.height);
            EXPECT_EQ(fnv(*frame), motion ? c.moving : c.still) << c.name << (motion ? ", moving" : ", still");
        }
    }
}

}  // namespace
