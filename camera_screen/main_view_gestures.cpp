// The camera screen's gestures: the menus' and indicators' pans, the
// preview's tap to focus and expose and its pinch to zoom
// (main_view_touch_focus.cpp).
#include "camera_screen/main_view.h"

#include <string>

#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

void MainView::defineGestureActions() {
    using Handler = void (MainView::*)(ui::GestureRecognizer&);
    static const std::pair<const char*, Handler> gestures[] = {
        {"draggedView:", &MainView::draggedView},
        {"draggedViewSettings:", &MainView::draggedViewSettings},
        {"draggedViewFocus:", &MainView::draggedViewFocus},
        {"draggedViewExposure:", &MainView::draggedViewExposure},
        {"focusAndExposeTap:", &MainView::focusAndExposeTap},
        {"pincgGesture:", &MainView::pincgGesture},
    };
    for (const auto& [selector, handler] : gestures) {
        defineAction(selector, [this, handler = handler](ui::Object* sender) {
            if (auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender)) (this->*handler)(*recognizer);
        });
    }
}

namespace {
constexpr double menuAnimation = 0.5;
constexpr double indicatorAnimation = 0.2;
// Released below this the menu closes, else it snaps open.
constexpr double releaseThreshold = -100;
// A drag step below this closes the menu at once.
constexpr double dragThreshold = -140;
constexpr double indicatorOffset = 50;
constexpr double indicatorButtonOffset = 60;
}  // namespace

void MainView::draggedView(ui::GestureRecognizer& recognizer) {
    if (modesMenuView && modesMenuBottom) dragMenu(recognizer, *modesMenuView, *modesMenuBottom, true);
}

void MainView::draggedViewSettings(ui::GestureRecognizer& recognizer) {
    if (settingsMenuView && settingsMenuBottom) dragMenu(recognizer, *settingsMenuView, *settingsMenuBottom, false);
}

void MainView::dragMenu(ui::GestureRecognizer& recognizer, ui::View& menu, ui::LayoutConstraint& bottom,
                        bool resetsOnRelease) {
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    view().bringSubviewToFront(&menu);
    const double dy = pan->translation(&view()).y;
    if (pan->state() == ui::GestureState::ended) {
        if (bottom.constant() - dy < releaseThreshold) {
            closeDraggedMenu(menu, bottom);
        } else {
            ui::animate(menuAnimation, [this, &bottom] {
                bottom.setConstant(0);
                view().layoutIfNeeded();
            });
        }
        if (resetsOnRelease) pan->setTranslation({0, 0}, &view());
        return;
    }
    // Began, changed and cancelled move the menu alike: a cancelled drag
    // stays where it was left.
    ui::animate(menuAnimation, [this, &menu, &bottom, dy] {
        const double offset = bottom.constant() - dy;
        foundation::debug("translation: " + std::to_string(offset));
        if (offset >= 0) return;  // never above its open place
        if (offset < dragThreshold) {
            closeDraggedMenu(menu, bottom);
            return;
        }
        bottom.setConstant(offset);
        view().layoutIfNeeded();
    });
    pan->setTranslation({0, 0}, &view());
}

void MainView::closeDraggedMenu(ui::View& menu, ui::LayoutConstraint& bottom) {
    ui::animate(menuAnimation, [this] { closeSettingsSubmenus(); });
    ui::animate(menuAnimation, [this, &menu, &bottom] {
        if (modesMenuContainer) modesMenuContainer->setAlpha(0);
        // Parked wholly below the screen, as closeMenus parks it.
        bottom.setConstant(parkedMenuBottom(menu));
        view().layoutIfNeeded();
    });
}

void MainView::draggedViewFocus(ui::GestureRecognizer& recognizer) {
    if (focusIcon && focusIconButton) dragIndicator(recognizer, *focusIcon, *focusIconButton, true);
}

void MainView::draggedViewExposure(ui::GestureRecognizer& recognizer) {
    if (exposureTapIcon && exposureTapIconButton) dragIndicator(recognizer, *exposureTapIcon, *exposureTapIconButton, false);
}

void MainView::dragIndicator(ui::GestureRecognizer& recognizer, ui::View& indicator, ui::View& button, bool focus) {
    // The indicator is placed in its own superview (the preview container),
    // so the finger is read there, not in the screen's view.
    const ui::Point finger = recognizer.location(indicator.superview());
    ui::animate(indicatorAnimation, [this, &indicator, &button, finger] {
        const auto size = indicator.frame().size;
        indicator.setFrame({finger.x - indicatorOffset, finger.y - indicatorOffset, size.width, size.height});
        const auto buttonSize = button.frame().size;
        button.setFrame({finger.x - indicatorButtonOffset, finger.y - indicatorButtonOffset, buttonSize.width,
                         buttonSize.height});
        view().layoutIfNeeded();
    });
    if (recognizer.state() != ui::GestureState::ended) return;
    const ui::Point devicePoint = devicePointAt(recognizer);
    if (focus)
        focusAtPoint(capture::FocusMode::autoFocus, true, devicePoint);
    else
        exposeAtPoint(capture::ExposureMode::continuousAutoExposure, true, devicePoint);
}

}  // namespace quorin
