/*
 * Collects up to maximumFrames panorama frames from the camera, shows them as thumbnails and hands
 * them to the finishing screen. Each press goes through frameAsked and is answered by
 * frameArrived, with or without a picture; the count between the two decides whether a new press,
 * a check or a quit has to wait. A reset turns frames still on their way into frames to drop, so
 * that they do not slip into the next panorama. The work entry opens with the first press or frame
 * and closes on a reset or a quit.
 */
#include "crop/panorama_capture_controls.h"

#include <memory>
#include <string>
#include <utility>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "crop/panaroma_edit_view.h"
#include "crop/panorama_saves.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

// Accepts 50 to 100 in steps of five and gives none for anything else. The result falls as the
// percentage rises: 100 gives 1.0 and 50 gives 1.5.
std::optional<double> panoramaImageQualityFor(int value) {
    if (value < 50 || value > 100 || value % 5 != 0) return std::nullopt;
    // Whole hundredths, so that 95 stores 1.05 and not a neighbour of it.
    return (200 - value) / 100.0;
}

// The button actions hold the controls weakly, so a press after the controls are gone does
// nothing.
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

// The title and backgrounds are set before the fade in, so the panel appears with the stored
// quality; when it fades out they are left alone.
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

// nsRulerButton1 stays invisible whether the panel is shown or hidden; just the second ruler
// button follows the panel.
void PanoramaCaptureControls::setPanoramaPanelAlpha(double alpha) {
    if (auto* button = nsRulerButton1.get()) button->setAlpha(0);
    if (auto* button = nsRulerButton2.get()) button->setAlpha(alpha);
    if (auto* panel = panoramaView.get()) panel->setAlpha(alpha);
}

// An index past the third and an outlet that is not bound both give null, so callers test the
// result.
ui::ImageView* PanoramaCaptureControls::thumbnail(std::size_t index) const {
    switch (index) {
        case 0: return panoramamImage1.get();
        case 1: return panoramaImage2.get();
        case 2: return panoramaImage3.get();
        default: return nullptr;
    }
}

// Ends the current panorama and leaves the controls ready for the next. The frames are cleared
// here, so whoever still needs them must have copied or kept them first.
void PanoramaCaptureControls::resetPanoramaCapture() {
    if (auto* check = panoramaCheckButton.get()) {
        check->setUserInteractionEnabled(false);
        check->setAlpha(0.5);
    }
    // Frames still on their way belong to the panorama that ends here.
    framesToDrop_ += std::exchange(framesInFlight_, 0);
    // This also disarms a wait started by a check: its delayed block finds the flag down and
    // returns.
    checkWaiting_ = false;
    closeWork();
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
        // Called after the frame is added, so the entry's text counts it.
        openWork();
    }
    // A check waiting for the frames stays off until they are in.
    if (auto* check = panoramaCheckButton.get(); check && !checkWaiting_) {
        check->setUserInteractionEnabled(true);
        check->setAlpha(1);
    }
    return kept;
}

// True means a capture may start and must be followed by one call of frameArrived, even when the
// capture fails; until then further presses are refused. The entry is opened before any frame is
// in, so a quit can wait for the first one too.
bool PanoramaCaptureControls::frameAsked() {
    // Only this panorama's frame holds the press: one a reset or a check
    // gave up on never keeps the next panorama from its frames.
    if (framesInFlight_ > 0) {
        foundation::print("Not taken: a panorama frame is still being taken");
        return false;
    }
    ++framesInFlight_;
    openWork();
    return true;
}

void PanoramaCaptureControls::frameArrived(const std::optional<imageio::Image>& frame) {
    // Frames carry no mark of their panorama, so the first to arrive are taken as the ones given
    // up. With one to drop and one newly asked for, the first arrival lowers framesToDrop_ to 0
    // and is discarded, and the second joins the current panorama.
    if (framesToDrop_ > 0) {
        --framesToDrop_;
        if (frame) foundation::warning("A panorama frame came after its panorama had ended; it is not the next one's");
        return;
    }
    if (framesInFlight_ > 0) --framesInFlight_;
    // The frame is added before frameSettled runs, so a waiting quit or check has it among its
    // frames.
    if (frame) addPanoramaFrame(*frame);
    frameSettled();
}

// Resumes what waited for the frames, the quit before the check. The quit's finish step calls this
// as well, so with nothing on its way the frames are kept at once.
void PanoramaCaptureControls::frameSettled() {
    if (framesInFlight_ > 0) return;
    if (quitAsked_) keepForQuit();
    if (checkWaiting_) presentWhenFramesAreIn();
}

void PanoramaCaptureControls::panoramaCheckButtonAction() {
    ui::Weak<PanoramaCaptureControls> self(this);
    dispatch::Queue::main().async([self] {
        if (auto* controls = self.get()) controls->presentWhenFramesAreIn();
    });
}

// Opens the editor at once when no frame is on its way. Otherwise it waits, and either the last
// arrival, through frameSettled, or the time limit opens it, whichever comes first.
void PanoramaCaptureControls::presentWhenFramesAreIn() {
    if (framesInFlight_ == 0) {
        checkWaiting_ = false;
        return presentPanoramaEditor();
    }
    if (checkWaiting_) return;
    checkWaiting_ = true;
    if (auto* check = panoramaCheckButton.get()) check->setUserInteractionEnabled(false);
    // A frame that never comes (a capture that failed unreported) holds the
    // panorama no longer than the bound.
    ui::Weak<PanoramaCaptureControls> self(this);
    // The round number ties the block to its own wait. If check 1 was answered in time and check 2
    // is waiting when the first block runs, the flag is up but 1 is not 2, so the block leaves the
    // second wait alone.
    dispatch::Queue::main().asyncAfter(frameWaitBound, [self, round = ++checkRound_] {
        auto* controls = self.get();
        if (!controls || !controls->checkWaiting_ || controls->checkRound_ != round) return;
        foundation::warning("The panorama's last frame did not come; it is stitched without it");
        controls->checkWaiting_ = false;
        // The missing frame still counts as in flight here; the reset at the end of presenting
        // moves it to the frames to drop, so a late arrival is discarded.
        controls->presentPanoramaEditor();
    });
}

// An entry already open just gets the new frame count in its text, so one panorama has one entry
// however many frames it gathers.
void PanoramaCaptureControls::openWork() {
    const std::string holds = "the panorama's " + std::to_string(panaromaImages.size()) + " frames on the camera";
    if (work_) return work_->setHolds(holds);
    ui::Weak<PanoramaCaptureControls> self(this);
    work_ = WorkLedger::shared().open(WorkEntry{
        .kind = WorkKind::panorama,
        .key = {},
        .holds = holds,
        // A frame on its way is waited for; the frames are kept once it is in.
        .finish =
            [self] {
                auto* controls = self.get();
                if (!controls) return;
                // The flag outlasts this call: if a frame is still on its way, frameSettled
                // returns at once and frameArrived calls it again later, and the frames are kept
                // then. The keep step below does not wait and keeps what is in.
                controls->quitAsked_ = true;
                controls->frameSettled();
            },
        .keep =
            [self] {
                auto* controls = self.get();
                return !controls || controls->keepForQuit();
            },
        // The frames are one view turned through: one mode, one camera.
        .fixes = held::mode | held::camera,
    });
}

void PanoramaCaptureControls::closeWork() {
    if (auto work = std::exchange(work_, nullptr)) work->close();
}

// Clearing the frames and closing the entry means a second call finds no entry and returns true
// without storing the same frames twice. Both happen even when not every frame could be kept; the
// result reports that.
bool PanoramaCaptureControls::keepForQuit() {
    if (!work_) return true;
    const bool kept = keepPanoramaPictures(panaromaImages);
    foundation::print("Quitting before the panorama was finished: its " + std::to_string(panaromaImages.size()) +
                      " frames " + (kept ? "kept" : "not all kept"));
    panaromaImages.clear();
    closeWork();
    return kept;
}

// Without a host nothing happens, and the frames and their entry stay. Otherwise the panorama ends
// here for the camera, its frames passed to the editor or, if that was not shown, put among the
// kept captures.
void PanoramaCaptureControls::presentPanoramaEditor() {
    auto* presenter = host.get();
    if (!presenter) return;
    auto editor = std::dynamic_pointer_cast<PanaromaEditView>(
        ui::ViewControllerRegistry::shared().make("PanaromaEditView"));
    bool shown = false;
    if (editor) {
        // The editor gets its own copy before it is presented, because it stitches these frames
        // when it appears and the reset below empties the list here.
        editor->panaromaImages = panaromaImages;
        editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        presenter->present(editor, true);
        // Refused while something is already presented over the camera.
        shown = editor->presentingViewController() != nullptr;
        // The screen's entry holds the frames before this one lets them go.
        if (shown) editor->openWork();
    }
    if (!shown) keepUnshownFrames();
    resetPanoramaCapture();
}

// Has to run before the reset, which clears the frames. With no frames there is nothing to keep,
// so the user is told nothing.
void PanoramaCaptureControls::keepUnshownFrames() {
    if (panaromaImages.empty()) return;
    const bool kept = keepPanoramaPictures(panaromaImages);
    foundation::warning("The panorama's finishing screen could not be shown; its " +
                        std::to_string(panaromaImages.size()) + " frames " + (kept ? "kept" : "not all kept"));
    tellOverWhatShows(keptResultMessage(localizedText("panoramaNotShownOverAnotherScreen"), kept));
}

// Stores both the percentage, for the button's title, and the scale derived from it: 95 shows as
// 95% and stores 1.05. A value panoramaImageQualityFor does not accept leaves the stored scale as
// it was.
void PanoramaCaptureControls::didSelectPanoramaQuality(int value) {
    if (auto* button = nsRulerButton2.get()) button->setTitle(std::to_string(value) + "%", ui::ControlStates::normal);
    auto& settings = MainSettings::defaultSettings;
    settings.panaromaQualityValue = value;
    if (auto scale = panoramaImageQualityFor(value)) settings.panaromaImageQuality = *scale;
    saveSettings();
}

}  // namespace quorin
