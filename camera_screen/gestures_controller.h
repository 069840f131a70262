// The camera screen's gestures and touch focus: the two menus' pans, the
// focus and exposure indicators (shown where the preview is tapped, dragged
// to meter elsewhere, touched to go back to automatic), and the preview's
// pinch to zoom. The point requests run on the capture manager's session
// queue between a lock and an unlock of the camera; the focus ruler follows
// the lens on the main queue; a pinch multiplies the camera's zoom at its
// start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/capture_types.h"
#include "platform/ui/geometry.h"
#include "platform/ui/object.h"

namespace capture {
class CaptureDevice;
}

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class LayoutConstraint;
class PanGestureRecognizer;
class View;
}  // namespace ui

namespace quorin {

class MainView;

class GesturesController final : public ui::Object {
public:
    using Action = std::function<void(ui::Object*)>;

    // `screen` owns the controller and outlives it.
    explicit GesturesController(MainView& screen);
    ~GesturesController() override;

    // The nib's selectors of the recognisers and indicators with what each
    // does; the screen defines them.
    std::vector<std::pair<std::string, Action>> actions();
    // The indicators, hidden, in the preview container, touched to reset.
    void installIndicators();
    // The menus' and indicators' pans, once the nib is bound.
    void attachPans();

    // The filtered (Metal) preview shows instead of the camera layer.
    static bool isMetalPreviewInUse();
    void showLensPositionOnRuler(const capture::CaptureDevice& device);

    // The zoom the last pinch ended at.
    double lastZoomFactor() const { return lastZoomFactor_; }
    ui::ImageView& focusIcon() const { return *focusIcon_; }
    ui::ImageView& exposureTapIcon() const { return *exposureTapIcon_; }
    ui::Button& focusIconButton() const { return *focusIconButton_; }
    ui::Button& exposureTapIconButton() const { return *exposureTapIconButton_; }

private:
    enum class PointRequestKind { both, focus, exposure };
    void focusAndExposeTap(ui::GestureRecognizer& recognizer);
    void resetFocusAndExposure();
    void pinch(ui::GestureRecognizer& recognizer);
    // The zoom, or the refusal's info text for RAW; false when refused.
    bool applyZoomFactor(double factor);
    // The menu pans: `resetsOnRelease` for the modes menu only.
    void dragMenu(ui::GestureRecognizer& recognizer, ui::View* menu, ui::LayoutConstraint* bottom,
                  bool resetsOnRelease);
    void closeDraggedMenu(ui::View& menu, ui::LayoutConstraint& bottom);
    // The indicator drags: moved over the preview, metered on release.
    void dragIndicator(ui::GestureRecognizer& recognizer, ui::View& indicator, ui::View& button, bool focus);
    // Each returns at once; the camera changes on the session queue.
    void focusAndExposeAtPoint(capture::FocusMode focusMode, capture::ExposureMode exposureMode, bool monitor,
                               ui::Point devicePoint);
    void focusAtPoint(capture::FocusMode focusMode, bool monitor, ui::Point devicePoint);
    void exposeAtPoint(capture::ExposureMode exposureMode, bool monitor, ui::Point devicePoint);
    void requestPoint(PointRequestKind kind, capture::FocusMode focusMode, capture::ExposureMode exposureMode,
                      bool monitor, ui::Point devicePoint);
    // The recogniser's place as a camera point, read in the preview view.
    ui::Point devicePointAt(const ui::GestureRecognizer& recognizer) const;

    MainView& screen_;
    std::shared_ptr<ui::ImageView> focusIcon_, exposureTapIcon_;
    std::shared_ptr<ui::Button> focusIconButton_, exposureTapIconButton_;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture, panGestureSettings, panGestureFocus, panGestureExposure;
    double lastZoomFactor_ = 1.0;
};

}  // namespace quorin
