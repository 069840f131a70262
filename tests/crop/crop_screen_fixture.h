// The crop screen embedded the way the photo editor's crop panel embeds it:
// a host screen in a 430 × 932 window holds a panel view, and the crop screen
// is its child filling that panel. A recorder hears the screen's results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "crop/crop_view_controller.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace croptest {

struct ScreenRecorder : ui::Object, quorin::CropViewControllerDelegate {
    struct Crop {
        imageio::Image image;
        quorin::CropInfo info;
        double trimStart, trimEnd;
    };
    std::vector<Crop> crops;
    int failures = 0, cancels = 0;
    void cropScreenDidCrop(quorin::CropViewController&, const imageio::Image& cropped, const quorin::CropInfo& info,
                           double trimStart, double trimEnd) override {
        crops.push_back({cropped, info, trimStart, trimEnd});
    }
    void cropScreenDidFailToCrop(quorin::CropViewController&, const imageio::Image&) override { ++failures; }
    void cropScreenDidCancel(quorin::CropViewController&, const std::optional<imageio::Image>&) override { ++cancels; }
};

class CropScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the screen as the editor does (a new toolbar, mode and config as
    // given), lets `prepare` set it up before its view loads, embeds it and
    // lays it out.
    void embed(std::optional<imageio::Image> picture, quorin::Config config = {},
               quorin::CropViewControllerMode mode = quorin::CropViewControllerMode::normal,
               const std::function<void(quorin::CropViewController&)>& prepare = {});
    quorin::CropView& cropView() { return screen->cropView(); }
    quorin::CropToolbar& toolbar() { return static_cast<quorin::CropToolbar&>(*screen->cropToolbar); }
    ui::Rect box() { return cropView().viewModel().cropBoxFrame.get(); }
    void setIdiom(foundation::UserInterfaceIdiom idiom);

    dispatch::ManualClock clock;
    foundation::DeviceProfile profile;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::View> panel;
    std::shared_ptr<quorin::CropViewController> screen;
    std::shared_ptr<ScreenRecorder> recorder = std::make_shared<ScreenRecorder>();
};

}  // namespace croptest
