// The camera screen's panorama controls: the panel of three thumbnails
// with its reset and check buttons, the ruler button that shows the chosen
// quality, and the frames collected so far (three at most). The check
// button hands a copy of the frames to the finishing screen, made by name,
// and starts over. The controls also hear the quality ruler: the value goes
// into the settings record with its scale, and the record is saved.
//
// The camera screen binds its outlets here and forwards its mode switch,
// capture callback and ruler delegate to these operations.
#pragma once

#include <optional>
#include <vector>

#include "pickers/panorama_quality_ruler.h"
#include "platform/imageio/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// The scale stored beside a panorama quality of 50 ... 100 in steps of 5
// (2 − value / 100); none for any other value.
std::optional<double> panoramaImageQualityFor(int value);

struct PanoramaPanelOutlets {
    ui::View* panoramaView = nullptr;
    ui::ImageView* panoramamImage1 = nullptr;
    ui::ImageView* panoramaImage2 = nullptr;
    ui::ImageView* panoramaImage3 = nullptr;
    ui::Button* panoramaResetButton = nullptr;
    ui::Button* panoramaCheckButton = nullptr;
    ui::Button* nsRulerButton1 = nullptr;
    ui::Button* nsRulerButton2 = nullptr;
};

class PanoramaCaptureControls : public ui::Object, public PanaromaQualitySelectorListDelegate {
public:
    static constexpr std::size_t maximumFrames = 3;
    static constexpr double fadeDuration = 0.5;

    // Takes the panel's views and wires reset and check; `host` presents
    // the finishing screen. The controls hold neither strongly.
    void bind(const PanoramaPanelOutlets& outlets, ui::ViewController& host);

    ui::Weak<ui::View> panoramaView;
    ui::Weak<ui::ImageView> panoramamImage1, panoramaImage2, panoramaImage3;
    ui::Weak<ui::Button> panoramaResetButton, panoramaCheckButton, nsRulerButton1, nsRulerButton2;
    ui::Weak<ui::ViewController> host;
    std::vector<imageio::Image> panaromaImages;

    void setPanoramaPanelVisible(bool visible);
    void setPanoramaPanelAlpha(double alpha);
    // Check button off (alpha 0.5), frames and thumbnails cleared.
    void resetPanoramaCapture();
    void panoramaResetButtonAction() { resetPanoramaCapture(); }
    // Presents the finishing screen on the next turn of the main queue.
    void panoramaCheckButtonAction();
    void presentPanoramaEditor();
    void didSelectPanoramaQuality(int value) override;
    // Keeps a captured frame while fewer than three are held, shows it in
    // its thumbnail and turns the check button on; false when it was dropped.
    bool addPanoramaFrame(const imageio::Image& frame);

private:
    ui::ImageView* thumbnail(std::size_t index) const;
};

}  // namespace quorin
