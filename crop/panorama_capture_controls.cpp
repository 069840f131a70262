#include "crop/panorama_capture_controls.h"

#include <memory>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "crop/panaroma_edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

std::optional<double> panoramaImageQualityFor(int value) {
    if (value < 50 || value > 100 || value % 5 != 0) return std::nullopt;
    // Whole hundredths, so that 95 stores 1.05 and not a neighbour of it.
    return (200 - value) / 100.0;
}

void PanoramaCaptureControls::bind(const PanoramaPanelOutlets& outlets, ui::ViewController& hostController) {
    panoramaView = outlets.panoramaView;
    panoramamImage1 = outlets.panoramamImage1;
    panoramaImage2 = outlets.panoramaImage2;
    panoramaImage3 = outlets.panoramaImage3;
    panoramaResetButton = outlets.panoramaResetButton;
    panoramaCheckButton = outlets.panoramaCheckButton;
    nsRulerButton1 = outlets.nsRulerButton1;
    nsRulerButton2 = outlets.nsRulerButton2;
    host = &hostController;
    ui::Weak<PanoramaCaptureControls> self(this);
    if (auto* reset = panoramaResetButton.get())
        reset->addAction(ui::ControlEvent::touchUpInside, [self](ui::Control&) {
            if (auto* controls = self.get()) controls->panoramaResetButtonAction();
        });
    if (auto* check = panoramaCheckButton.get())
        check->addAction(ui::ControlEvent::touchUpInside, [self](ui::Control&) {
            if (auto* controls = self.get()) controls->panoramaCheckButtonAction();
        });
}

void PanoramaCaptureControls::setPanoramaPanelVisible(bool visible) {
    ui::Weak<PanoramaCaptureControls> self(this);
    if (visible) {
        const auto value = MainSettings::defaultSettings.panaromaQualityValue.get();
        if (auto* button = nsRulerButton2.get())
            button->setTitle(std::to_string(value) + "%", ui::ControlStates::normal);
        for (auto* button : {nsRulerButton1.get(), nsRulerButton2.get()})
            if (button) button->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
    }
    ui::animate(fadeDuration, [self, visible] {
        if (auto* controls = self.get()) controls->setPanoramaPanelAlpha(visible ? 1 : 0);
    });
}

void PanoramaCaptureControls::setPanoramaPanelAlpha(double alpha) {
    if (auto* button = nsRulerButton1.get()) button->setAlpha(0);
    if (auto* button = nsRulerButton2.get()) button->setAlpha(alpha);
    if (auto* panel = panoramaView.get()) panel->setAlpha(alpha);
}

ui::ImageView* PanoramaCaptureControls::thumbnail(std::size_t index) const {
    switch (index) {
        case 0: return panoramamImage1.get();
        case 1: return panoramaImage2.get();
        case 2: return panoramaImage3.get();
        default: return nullptr;
    }
}

void PanoramaCaptureControls::resetPanoramaCapture() {
    if (auto* check = panoramaCheckButton.get()) {
        check->setUserInteractionEnabled(false);
        check->setAlpha(0.5);
    }
    panaromaImages.clear();
    for (std::size_t i = 0; i < maximumFrames; ++i)
        if (auto* view = thumbnail(i)) view->setImage(std::nullopt);
}

bool PanoramaCaptureControls::addPanoramaFrame(const imageio::Image& frame) {
    // A frame beyond the last is dropped, yet still makes the panorama checkable.
    const bool kept = panaromaImages.size() < maximumFrames;
    if (kept) {
        panaromaImages.push_back(frame);
        if (auto* view = thumbnail(panaromaImages.size() - 1)) view->setImage(ui::Image(frame));
    }
    if (auto* check = panoramaCheckButton.get()) {
        check->setUserInteractionEnabled(true);
        check->setAlpha(1);
    }
    return kept;
}

void PanoramaCaptureControls::panoramaCheckButtonAction() {
    ui::Weak<PanoramaCaptureControls> self(this);
    dispatch::Queue::main().async([self] {
        if (auto* controls = self.get()) controls->presentPanoramaEditor();
    });
}

void PanoramaCaptureControls::presentPanoramaEditor() {
    auto* presenter = host.get();
    if (!presenter) return;
    auto editor = std::dynamic_pointer_cast<PanaromaEditView>(
        ui::ViewControllerRegistry::shared().make("PanaromaEditView"));
    if (editor) {
        editor->panaromaImages = panaromaImages;
        editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        presenter->present(editor, true);
    }
    resetPanoramaCapture();
}

void PanoramaCaptureControls::didSelectPanoramaQuality(int value) {
    if (auto* button = nsRulerButton2.get()) button->setTitle(std::to_string(value) + "%", ui::ControlStates::normal);
    auto& settings = MainSettings::defaultSettings;
    settings.panaromaQualityValue = value;
    if (auto scale = panoramaImageQualityFor(value)) settings.panaromaImageQuality = *scale;
    saveSettings();
}

}  // namespace quorin
