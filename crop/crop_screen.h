// What the picture and the video crop screens share: the configuration and
// mode they were opened with, the toolbar and the stack it sits in, the
// orientation last laid out for, the trimming timeline of a movie, and the
// toolbar taps that mean the same on both (cancel, crop, ratio). Each screen
// keeps its own crop view, delegate and layout.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crop/crop_config.h"
#include "crop/crop_toolbar.h"
#include "crop/ratio_presenter.h"
#include "platform/ui/application.h"
#include "platform/ui/stack_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class VideoTimelineView;

class CropScreen : public ui::ViewController, public CropToolbarDelegate {
public:
    std::optional<std::filesystem::path> videoUrl;
    std::shared_ptr<VideoTimelineView> videoTimelineView;
    CropViewControllerMode mode = CropViewControllerMode::normal;
    Config config;
    // The status-bar orientation last laid out for.
    ui::InterfaceOrientation orientation = ui::InterfaceOrientation::unknown;
    const std::shared_ptr<CropToolbarProtocol> cropToolbar;
    std::shared_ptr<RatioPresenter> ratioPresenter;
    std::shared_ptr<ui::StackView> stackView;
    bool initialLayout = false;

    bool prefersStatusBarHidden() const override { return true; }
    // Top and bottom screen edges.
    unsigned preferredScreenEdgesDeferringSystemGestures() const { return 5; }

    // The status-bar orientation changed.
    virtual void rotated() = 0;
    virtual void handleSetRatio() = 0;
    virtual void applyFixedRatio(double ratio) = 0;
    virtual void performCrop() = 0;
    virtual void cancelCrop() = 0;

    void toolbarDidTapCancel() override { cancelCrop(); }
    void toolbarDidTapCrop() override { performCrop(); }
    void toolbarDidTapRatio() override { handleSetRatio(); }

protected:
    // Without a toolbar the screen makes the standard one.
    CropScreen(std::string className, std::optional<std::filesystem::path> video, Config cropConfig,
               CropViewControllerMode screenMode, std::shared_ptr<CropToolbarProtocol> toolbar)
        : ui::ViewController(std::move(className)),
          videoUrl(std::move(video)),
          mode(screenMode),
          config(std::move(cropConfig)),
          cropToolbar(toolbar ? std::move(toolbar) : std::make_shared<CropToolbar>()) {}
};

}  // namespace quorin
