/*
 * Builds synthetic pictures and a bare crop view for the tests, and checks animations and
 * rectangles for them. Each test starts from a reset application, device and animation log;
 * makeView then creates the view on the fixture's clock and recorder, and TearDown runs that clock
 * on before letting the view go.
 */
#include "tests/crop/crop_view_fixture.h"

#include <cmath>

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace croptest {

bool animationOfDurationRan(double duration) {
    for (const auto& record : ui::animationLog()) {
        // Durations are doubles, so they match within a tolerance rather than exactly.
        if (std::abs(record.duration - duration) < 1e-9) return true;
    }
    return false;
}


imageio::Image gradientPicture(double width, double height, double scale) {
    // Points divided by scale give pixels: 1200 × 900 at scale 20 becomes 60 × 45.
    const int w = static_cast<int>(std::lround(width / scale)), h = static_cast<int>(std::lround(height / scale));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Runs from 40 in the first column to 240 in the last; with 120 columns, column 60
            // gets 40 + 12000 / 119 = 140. The max keeps a one-pixel side from dividing by zero.
            p[0] = static_cast<std::uint8_t>(40 + 200 * x / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(40 + 200 * y / std::max(1, h - 1));
            p[2] = 90;
            p[3] = 255;
        }
    }
    return *imageio::Image::fromPixels(w, h, imageio::PixelLayout::rgbaStraight, rgba.data(),
                                       static_cast<std::size_t>(w) * 4, scale);
}

void CropViewTest::SetUp() {
    ui::Application::shared().reset();
    ui::Device::current().reset();
    ui::clearAnimationLog();
}

void CropViewTest::TearDown() {
    // Advance while the view still exists, so work due within two seconds does not run after its
    // release.
    clock.advance(2);
    view.reset();
    ui::Application::shared().reset();
}

void CropViewTest::makeView(const imageio::Image& picture, ui::Size size) {
    view = ui::make<quorin::CropView>(picture, std::make_shared<quorin::CropViewModel>());
    view->setFrame({{0, 0}, size});
    // Set before the layout, so the recorder is in place for calls made during it.
    view->delegate = recorder.get();
    view->layoutForCurrentImage();
    clock.drain();
}

::testing::AssertionResult nearRect(const ui::Rect& actual, const ui::Rect& expected, double tolerance) {
    // A NaN coordinate fails its comparison and so counts as not near.
    const bool near = std::abs(actual.x() - expected.x()) <= tolerance &&
                      std::abs(actual.y() - expected.y()) <= tolerance &&
                      std::abs(actual.width() - expected.width()) <= tolerance &&
                      std::abs(actual.height() - expected.height()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", "
                                         << actual.height() << ") is not (" << expected.x() << ", " << expected.y()
                                         << ", " << expected.width() << ", " << expected.height() << ")";
}

}  // namespace croptest
