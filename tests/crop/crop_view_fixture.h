// Fixtures of the crop view and crop screen tests: pictures of a given size
// in points (few pixels, so that large pictures stay cheap), a manual clock,
// a fresh application in portrait, and a recorder of reset availability.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "crop/crop_view.h"
#include "platform/dispatch/clock.h"
#include "platform/imageio/image.h"
#include "platform/ui/object.h"

namespace croptest {

// A picture of `width` × `height` points made of width/scale pixels; each
// pixel's red and green follow its column and row.
imageio::Image gradientPicture(double width, double height, double scale = 1);
// 4000 × 3000 points in 40 × 30 pixels.
inline imageio::Image largePicture() { return gradientPicture(4000, 3000, 100); }

// Whether an animation of `duration` seconds ran since the log was cleared.
bool animationOfDurationRan(double duration);

struct ResetRecorder : ui::Object, quorin::CropViewDelegate {
    std::vector<bool> calls;  // true: can reset
    void cropViewCanReset(quorin::CropView&) override { calls.push_back(true); }
    void cropViewCannotReset(quorin::CropView&) override { calls.push_back(false); }
};

class CropViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A crop view of `size` showing `picture`, laid out as the screen does.
    void makeView(const imageio::Image& picture, ui::Size size = {400, 800});
    ui::Rect box() const { return view->viewModel().cropBoxFrame.get(); }

    dispatch::ManualClock clock;
    std::shared_ptr<quorin::CropView> view;
    std::shared_ptr<ResetRecorder> recorder = std::make_shared<ResetRecorder>();
};

// Rectangles equal to within 1e-6 point.
::testing::AssertionResult nearRect(const ui::Rect& actual, const ui::Rect& expected, double tolerance = 1e-6);

}  // namespace croptest
