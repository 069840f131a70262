// The nib's frame around the picture: the status strip at the top, the
// row of flash, torch, timer and depth-of-field chips, and the framed
// preview with its guides, histogram, blur, countdown and record clock.
#include "camera_screen/main_view_nib_builder.h"

namespace quorin::main_view_nib {

void buildStatusStrip(Builder& b, ui::View& root, double width) {
    auto* status = b.view("statusView", root, {8, 4, width - 16, 28});
    status->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(status, LayoutAttribute::leading, &root, LayoutAttribute::leading, 8, "statusBarLeading");
    b.constrain(&root, LayoutAttribute::trailing, status, LayoutAttribute::trailing, 8, "statusBarTrailing");
    b.constrain(status, LayoutAttribute::top, &root, LayoutAttribute::top, 4);
    b.size(status, LayoutAttribute::height, 28);
    auto* bg = b.view("statusViewBG", *status, {0, 0, width - 16, 28});
    bg->setBackgroundColor(ui::Color::gray(0.1, 0.85));
    bg->layer().setCornerRadius(6);
    bg->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    b.label("statusInfoLabel", *status, {8, 1, width * 0.62, 13}, 10, ui::TextAlignment::left)
        ->setTextColor(ui::Color{0.55, 0.85, 0.55, 1});
    b.label("cameraStateLabel", *status, {8, 14, width * 0.72, 13}, 10, ui::TextAlignment::left)
        ->setTextColor(ui::Color{0.95, 0.8, 0.35, 1});
    // Wide enough for a twelve-hour time with its AM/PM ("12:55 AM").
    auto* clock = b.label("statusTimeLabel", *status, {width - 16 - 112, 7, 64, 14}, 11, ui::TextAlignment::right);
    clock->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Right, not trailing: the strip's other labels keep their places when
    // the language reads right to left, and so does the clock beside the gauge.
    b.constrain(status, LayoutAttribute::right, clock, LayoutAttribute::right, 48, "statusBarAlingTrailing");
    b.constrain(clock, LayoutAttribute::top, status, LayoutAttribute::top, 7);
    b.size(clock, LayoutAttribute::width, 64);
    b.size(clock, LayoutAttribute::height, 14);
    // The gauge: a dim track in the band's colour and the charge over it,
    // whose right inset (batteryLevel) grows from 0 when full to 30 when
    // nearly empty.
    auto* battery = b.view("batteryBackView", *status, {width - 16 - 40, 8, 34, 12});
    battery->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    auto* track = b.image("batteryBackImage", *battery, {0, 0, 34, 12}, "batteryOverGreen");
    track->setContentMode(ui::ContentMode::scaleToFill);
    track->setAlpha(0.4);
    auto* level = b.image("batteryMainImage", *battery, {1, 1, 33, 10}, "batteryOverGreen");
    level->setContentMode(ui::ContentMode::scaleToFill);
    level->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(level, LayoutAttribute::leading, battery, LayoutAttribute::leading, 1);
    b.constrain(level, LayoutAttribute::top, battery, LayoutAttribute::top, 1);
    b.size(level, LayoutAttribute::height, 10);
    b.constrain(battery, LayoutAttribute::trailing, level, LayoutAttribute::trailing, 0, "batteryLevel");
}

void buildTopRow(Builder& b, ui::View& root, double width) {
    // A dim band, like the exposure panel's, so the bar reads as one and
    // the preview's guides stop under it.
    auto row = plain(root, {0, 35, width, 44}, ui::Color::gray(0, 0.35));
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(row.get(), LayoutAttribute::top, &root, LayoutAttribute::top, 35, "topMenuTop");
    b.constrain(row.get(), LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, row.get(), LayoutAttribute::trailing, 0);
    b.size(row.get(), LayoutAttribute::height, 44);
    double step = (width - 40) / 4;
    auto slot = [&](int i, double w) { return Rect{20 + step * i + (step - w) / 2, 4, w, 36}; };
    auto chipped = [](ui::View* v) {
        v->setBackgroundColor(chip);
        v->layer().setCornerRadius(18);
        v->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    };
    chipped(b.button("flashButton", *row, slot(0, 36), nullptr, "flashButtonAction:"));
    chipped(b.button("torchButton", *row, slot(1, 36), nullptr, "torchButtonAction:"));
    chipped(b.button("timerButton", *row, slot(2, 36), "timerIcon", "timerButtonAction:"));
    // Nearly square, with its caption inside, so that turned for landscape
    // it still fits the bar.
    auto* dof = b.view("DOFContView", *row, {slot(3, 50).x(), 0, 50, 44});
    chipped(dof);
    dof->layer().setCornerRadius(12);
    b.button("dofButton", *dof, {10, 0, 30, 30}, "doficonOff");
    auto* caption = b.label("dofLabel", *dof, {2, 31, 46, 11}, 8);
    caption->setTextColor(ui::Color::gray(0.7));
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setMinimumScaleFactor(0.5);
}

void buildPreview(Builder& b, ui::View& root, MainView& owner, double width, double height) {
    Rect frame{5, 35, width - 10, height - 180};
    auto* container = b.view("previewContainer", root, frame);
    container->setBackgroundColor(ui::Color::gray(0.05));
    container->setClipsToBounds(true);
    container->layer().setCornerRadius(10);
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(container, LayoutAttribute::top, &root, LayoutAttribute::top, 35, "previewViewContainerTop");
    b.constrain(&root, LayoutAttribute::bottom, container, LayoutAttribute::bottom, 145, "previewViewContainerBottom");
    b.constrain(container, LayoutAttribute::leading, &root, LayoutAttribute::leading, 5, "PreviewContainerLeading");
    b.constrain(&root, LayoutAttribute::trailing, container, LayoutAttribute::trailing, 5, "PreviewContainerTrailing");

    Rect inside{0, 0, frame.width(), frame.height()};
    auto fill = [](ui::View* v) { v->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight); return v; };
    fill(b.view("previewView", *container, inside));
    fill(b.view("previewMetalView", *container, inside))->setAlpha(0);
    fill(b.view("dualContainer", *container, inside))->setHidden(true);
    // The guides draw only where nothing covers the preview.
    fill(b.image("ratioGrid", *container, inside))->setContentMode(ui::ContentMode::scaleToFill);
    fill(b.image("quorinGrid", *container, inside))->setContentMode(ui::ContentMode::scaleToFill);
    auto* histogram = b.view("histogramContainer", *container, {10, 52, 100, 30});
    histogram->setBackgroundColor(ui::Color::gray(0, 0.35));
    auto* resume = b.button("resumeSessionButton", *container, {inside.width() / 2 - 80, inside.height() / 2 - 20, 160, 40}, nullptr,
                             "resumeSessionButtonAction:");
    resume->setTitle("Resume", ui::ControlStates::normal);
    resume->setBackgroundColor(chip);
    resume->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin |
                                ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleBottomMargin);
    fill(b.view("blurView", *container, inside))->setAlpha(0);
    // The self-timer's countdown digits, large and white over the picture's centre.
    auto* countdown = b.label("selfTimerLabel", *container, inside, 150);
    fill(countdown);
    countdown->setTextColor(ui::Color::white());
    countdown->setFont(ui::Font::boldSystem(150));
    countdown->setUserInteractionEnabled(false);

    // Tap to focus and expose, pinch to zoom.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(&owner, "focusAndExposeTap:");
    tap->delegate = owner.previewTouchFilter;
    container->addGestureRecognizer(tap);
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    pinch->addTarget(&owner, "pincgGesture:");
    pinch->delegate = owner.previewTouchFilter;
    container->addGestureRecognizer(pinch);

    // The record clock, under the top row; its landscape places stay inactive.
    auto* clock = b.view("timerView", root, {width / 2 - 60, 90, 120, 28});
    clock->setTranslatesAutoresizingMaskIntoConstraints(false);
    clock->setAlpha(0);
    b.constrain(clock, LayoutAttribute::top, &root, LayoutAttribute::top, 90, "timerViewTop");
    b.constrain(clock, LayoutAttribute::centerX, &root, LayoutAttribute::centerX, 0, "timerViewCenter");
    b.constrain(clock, LayoutAttribute::centerY, &root, LayoutAttribute::centerY, 0, "timerViewCenterY", false);
    b.constrain(&root, LayoutAttribute::trailing, clock, LayoutAttribute::trailing, 10, "timerViewTrailing", false);
    b.size(clock, LayoutAttribute::width, 120);
    b.size(clock, LayoutAttribute::height, 28);
    auto* primary = b.view("recordTimerView", *clock, {0, 0, 120, 28});
    primary->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 0.85});
    primary->layer().setCornerRadius(6);
    b.label("timerRecordLabel", *primary, {0, 0, 120, 28}, 15)->setText("00:00:00");
    auto* secondary = b.view("secondaryRecordTimerView", *clock, {0, 30, 120, 24});
    secondary->setAlpha(0);
    b.label("secondaryTimerRecordLabel", *secondary, {0, 0, 120, 24}, 13);
}

}  // namespace quorin::main_view_nib
