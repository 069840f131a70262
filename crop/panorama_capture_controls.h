// The camera screen's panorama controls: the panel of three thumbnails
// with its reset and check buttons, the ruler button that shows the chosen
// quality, and the frames collected so far (three at most). The check
// button hands a copy of the frames to the finishing screen, made by name,
// and starts over; when that screen cannot be shown (something is already
// presented over the camera) the frames are kept and the user is told. The controls also hear the quality ruler: the value goes
// into the settings record with its scale, and the record is saved.
//
// The camera screen binds its outlets here and forwards its mode switch,
// capture callback and ruler delegate to these operations.
//
// Frames asked for and not yet in belong to the panorama they were asked
// for: the check button waits for them (a bound at most), and one that comes
// after its panorama was handed over or reset is dropped, never made the
// first frame of the next. The frames collected are one entry in the work
// ledger, kept among the kept captures at a quit.
#pragma once

#include <optional>
#include <vector>

#include "app/core/work_ledger.h"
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
    // How long the check button waits for the frames asked for.
    static constexpr double frameWaitBound = 10;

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
    // Presents the finishing screen on the next turn of the main queue, once
    // the frames asked for are in.
    void panoramaCheckButtonAction();
    // A shutter press, from whatever source, asks for a frame: true when the
    // camera may take it. One frame is taken at a time: a press while the
    // panorama's last frame is still being taken is not taken (and logged),
    // so that two presses at once never make two frames of one view.
    bool frameAsked();
    // The camera's answer to a frame asked for, once for each: the frame, or
    // none when the photo failed or gave no usable picture.
    void frameArrived(const std::optional<imageio::Image>& frame);
    int framesInFlight() const { return framesInFlight_; }
    bool isCheckWaiting() const { return checkWaiting_; }
    void presentPanoramaEditor();
    void didSelectPanoramaQuality(int value) override;
    // Keeps a captured frame while fewer than three are held, shows it in
    // its thumbnail and turns the check button on; false when it was dropped.
    bool addPanoramaFrame(const imageio::Image& frame);

private:
    ui::ImageView* thumbnail(std::size_t index) const;
    void openWork();
    void closeWork();
    // A frame asked for is no longer awaited; the waiting check goes on.
    void frameSettled();
    void presentWhenFramesAreIn();
    // The quit: the frames collected kept among the kept captures.
    bool keepForQuit();
    // The finishing screen could not be shown over the camera: the frames
    // are kept among the kept captures and the user is told.
    void keepUnshownFrames();

    WorkTicketRef work_;
    int framesInFlight_ = 0;      // asked for this panorama, not yet in
    int framesToDrop_ = 0;        // asked for a panorama handed over or reset
    bool checkWaiting_ = false;
    bool quitAsked_ = false;
    int checkRound_ = 0;          // tells a waiting check's bound from an older one's
};

}  // namespace quorin
