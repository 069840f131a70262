/*
 * Gathers the single frames of a manual HDR bracket until three are there and hands them to the
 * editor; it also stores the bias and time chosen on each bracket ruler. Images, times and saved
 * flags are parallel lists, filled and emptied together, and a work ledger ticket stands for them
 * while they wait. Frames leave by the editor, by a keeping in the photo library, or by a plain
 * reset. Whoever takes them must have them before the lists are cleared, because clearing also
 * gives up the ticket.
 */
#include "camera_screen/hdr_bracket_controller.h"

#include <cmath>
#include <string>

#include "app/core/bracket_frames_keeping.h"
#include "app/core/camera_codes.h"
#include "app/core/capture_hand_offs.h"
#include "app/core/default_settings.h"
#include "app/core/kept_bracket_frames.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "camera_panels/mode_tools.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "capture/library_failure_text.h"
#include "platform/capture/capture_device.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

constexpr double kHdrAnimation = 0.5;

// The ruler button's icon by HDR capture mode (automatic, manual, semi-manual).
const char* hdrModeIcon(std::int64_t mode) {
    switch (mode) {
        case 0: return "exposureIcon";
        case 1: return "manualIcon";
        case 2: return "shutterSpeedIcon";
        default: return nullptr;
    }
}

// Where the single frames set aside for a bracket went, told over whatever
// shows by then (the editor holding the bracket).
void tellSetAsideFrames(const KeptBracketFrames& kept) {
    std::string where = localizedText("hdrSingleFramesLeftBracket") + "\n";
    // The plain sentence needs both conditions. A refusal is told even when all() is true, and
    // when frames are missing without a refusal the reason passed on is an empty string.
    if (!kept.refusal && kept.all())
        where += localizedText("hdrSingleFramesInLibrary");
    else
        where += keptResultMessage(kept.refusal ? photoRefusalText(*kept.refusal) : std::string(), kept.all());
    tellOverWhatShows(where);
}

}  // namespace

HdrBracketController::HdrBracketController(MainView& screen) : screen_(screen) {}

// This object implements a separate delegate type for each ruler, and the cast picks the base that
// matches the ruler. A ruler missing from the tools is skipped.
void HdrBracketController::connectRulers(ModeTools& tools) {
    if (auto* ruler = tools.HdrExposure1List.get()) ruler->selectDelegate = static_cast<HdrExposure1ListDelegate*>(this);
    if (auto* ruler = tools.hdrExposure2List.get()) ruler->selectDelegate = static_cast<HdrExposure2ListDelegate*>(this);
    if (auto* ruler = tools.hdrExposure3List.get()) ruler->selectDelegate = static_cast<HdrExposure3ListDelegate*>(this);
}

void HdrBracketController::setHdrRulerButtonVisible(bool visible) {
    // The animation blocks capture the screen and not this controller, so they depend only on the
    // screen's lifetime.
    MainView& screen = screen_;
    if (!visible) {
        ui::animate(kHdrAnimation, [&screen] {
            screen.setOutletAlpha(screen.nsRulerButton1.get(), 0);
            screen.setOutletAlpha(screen.nsRulerButton2.get(), 0);
        });
        return;
    }
    // Title and icon are set before the fade starts, so the button comes up already showing the
    // current mode: with isHDRManual at 1 it fades in with "manualIcon".
    if (auto* button = screen.nsRulerButton2.get()) {
        button->setTitle(std::string(), ui::ControlStates::normal);
        // An unknown mode keeps the image the button has.
        if (const char* icon = hdrModeIcon(S::defaultSettings.isHDRManual.get())) setBackgroundNamed(button, icon);
    }
    ui::animate(kHdrAnimation, [&screen] {
        screen.setOutletAlpha(screen.nsRulerButton1.get(), 0);
        screen.setOutletAlpha(screen.nsRulerButton2.get(), 1);
    });
}

// Stores the bias, then the time, and only then decides whether the camera follows. Any frame
// number other than 1 or 2 is taken as the third.
void HdrBracketController::storeBias(int frame, float bias) {
    auto& values = S::runTimeValues;
    auto& exposure = frame == 1 ? values.hdrExposure1 : frame == 2 ? values.hdrExposure2 : values.hdrExposure3;
    auto& time = frame == 1 ? values.hdrTime1 : frame == 2 ? values.hdrTime2 : values.hdrTime3;
    const std::string n = std::to_string(frame);
    exposure = bias;
    foundation::debug("MainSettings.hdrExposure" + n + " : " + std::to_string(bias));

    // The time is read before the bias below changes the camera's exposure.
    if (auto* device = screen_.activeVideoDevice()) {
        const double duration = device->exposureDuration().seconds();
        // The time is kept as the reciprocal of the duration, rounded: 0.0167 s gives 59.88 and is
        // stored as 60. Zero, negative and NaN durations fail the first test, and one so small
        // that its reciprocal overflows fails the second; the earlier time then stays.
        if (duration > 0 && std::isfinite(1.0 / duration)) {
            time = static_cast<float>(std::round(1.0 / duration));
            foundation::debug("MainSettings.hdrTime" + n + " x: " + std::to_string(time.get()));
            if (frame == 1)
                foundation::debug("MainSettings.hdrTime1 : " + std::to_string(time.get()) + " " + std::to_string(duration));
        }
    }

    // A ruler's set-up reports its initial value (0, +1 and -2 EV): the
    // camera keeps the exposure the screen's exposure ruler shows. Taken in
    // any mode, so that the user's first choice after a switch to HDR
    // previews.
    auto& setUp = isFirstOpenHDR[frame == 1 ? 0 : frame == 2 ? 1 : 2];
    if (setUp) {
        // Each frame has its own flag, used up by its ruler's first report. Bias and time are
        // already stored by now, so only the change to the camera is skipped.
        setUp = false;
        return;
    }
    const auto& settings = S::defaultSettings;
    // Only HDR mode with isHDRManual at 0 previews the bias on the camera; otherwise the choice is
    // just stored.
    if (settings.quorinModeTag.get() != hdrMode || settings.isHDRManual.get() != 0) return;
    // The bias shifts what automatic exposure aims for, so the automatic mode is set first.
    screen_.setExposureMode(capture::ExposureMode::continuousAutoExposure);
    screen_.setExposureTargetBias(bias);
    S::runTimeValues.exposureOffsetText = biasText(bias);
    screen_.currentExposure = bias;
}

// ---- the manual bracket

void HdrBracketController::addFrame(const std::optional<imageio::Image>& image, double exposureTime, bool saved) {
    // Without an image nothing is added, but the check for a full bracket below still runs.
    auto& tools = *screen_.modeTools;
    if (image) {
        foundation::debug("uiimage size small : " + std::to_string(image->size().width) + "x" +
                          std::to_string(image->size().height));
        // The three lists must grow together, since the same index describes one frame in each.
        // The ledger is told afterwards, so its text counts the new frame.
        images_.push_back(*image);
        imageTimes_.push_back(static_cast<float>(exposureTime));
        framesSaved_.push_back(saved);
        holdFramesInLedger();
        ui::ImageView* views[] = {tools.hdrImgView1.get(), tools.hdrImgView2.get(), tools.hdrImgView3.get()};
        // The first frame goes to views[0], the third to views[2]. The size test comes first to
        // keep the index inside the array.
        if (images_.size() <= 3 && views[images_.size() - 1]) views[images_.size() - 1]->setImage(ui::Image(*image));
    }
    if (images_.size() == 3) {
        if (auto* finish = tools.hdrFinishButton.get()) {
            finish->setUserInteractionEnabled(true);
            finish->setAlpha(1);
        }
    }
}

void HdrBracketController::dropFrames() {
    images_.clear();
    imageTimes_.clear();
    framesSaved_.clear();
    framesTicket_.reset();
}

void HdrBracketController::setAsideCollectedFrames() {
    if (images_.empty()) return;
    // The lists are copied here because resetHDRFrames empties them below, while the keeping goes
    // on in the background. Missing metadata becomes an empty dictionary.
    BracketFrames collected{images_, imageTimes_,
                            S::runTimeValues.lastCaptureMetadata.get().value_or(foundation::PlistDict{}), framesSaved_};
    auto library = screen_.hasCameraFeedManager() ? screen_.cameraFeedManager().photoLibrary()
                                                  : photos::PhotoLibrary::shared();
    // The keeping's own entry holds them before theirs closes.
    keepBracketFramesInBackground(std::move(collected), "A bracket came after single HDR frames", tellSetAsideFrames,
                                  std::move(library));
    resetHDRFrames();
}

void HdrBracketController::holdFramesInLedger() {
    const std::string holds = "the HDR bracket's " + std::to_string(images_.size()) + " frames";
    // The first frame opens an entry; later ones only rewrite its text, from "1 frames" to "3
    // frames", as long as the entry is open.
    if (framesTicket_ && framesTicket_->isOpen()) return framesTicket_->setHolds(holds);
    // The frames cannot end by themselves at a quit: they are kept at once.
    ui::Weak<HdrBracketController> weak(this);
    // The weak reference keeps the ledger from extending this controller's life. Once the
    // controller is gone there is nothing left to keep, which counts as success.
    auto keep = [weak] {
        auto* bracket = weak.get();
        return !bracket || bracket->keepCollectedFrames();
    };
    framesTicket_ = WorkLedger::shared().open(WorkEntry{WorkKind::hdrFrames, {}, holds, [keep] { keep(); }, keep});
}

std::shared_ptr<ui::ViewController> HdrBracketController::makeEditor(const std::vector<imageio::Image>& bracket,
                                                                     const std::vector<float>& exposureTimes,
                                                                     const foundation::PlistDict& metadata,
                                                                     const std::vector<bool>& saved) const {
    auto editor = makeHandOffScreen<HDREditorHandOff>("HDREditView", [&](HDREditorHandOff& handOff) {
        handOff.receiveBracket(bracket, exposureTimes, metadata, saved);
    });
    if (!editor) return nullptr;
    editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    return editor;
}

void HdrBracketController::finishHDRBracket() {
    // The photo processor wrote the metadata with the third frame; an empty
    // dictionary goes over when it did not.
    auto metadata = S::runTimeValues.lastCaptureMetadata.get().value_or(foundation::PlistDict{});
    auto editor = makeEditor(images_, imageTimes_, metadata, framesSaved_);
    // Without an editor the frames, their ticket and the thumbnails all stay, so the bracket can
    // still be finished or set aside.
    if (!editor) return;
    // The editor holds the frames from here on.
    framesTicket_.reset();
    ui::Weak<HdrBracketController> weak(this);
    // The reset waits until the editor has been presented, then for another turn of the main
    // queue, so the thumbnails are not cleared before the editor is up.
    presentEditor(editor, [weak] {
        dispatch::Queue::main().async([weak] {
            if (auto* bracket = weak.get()) bracket->resetHDRFrames();
        });
    });
}

void HdrBracketController::presentEditor(const std::shared_ptr<ui::ViewController>& editor,
                                         std::function<void()> completion) {
    // A card shown before the bracket (the continuous-shooting warning, a
    // help topic) is about the shot just taken: it does not wait behind the
    // editor for the user's return.
    screen_.fadeOutOverlay(screen_.helperInfoView.get());
    screen_.present(editor, true, std::move(completion));
}

// Returns before anything is reset. setAsideCollectedFrames calls resetHDRFrames directly instead
// and finds the lists empty on return.
void HdrBracketController::resetHDRBracket() {
    ui::Weak<HdrBracketController> weak(this);
    dispatch::Queue::main().async([weak] {
        if (auto* bracket = weak.get()) bracket->resetHDRFrames();
    });
}

// Brings the tools back to their state before the first frame, undoing what addFrame did to the
// finish button and thumbnails. It touches views, so it belongs on the main queue.
void HdrBracketController::resetHDRFrames() {
    if (screen_.selfTimerLabel) screen_.selfTimerLabel->setText(std::string());
    auto& tools = *screen_.modeTools;
    if (auto* finish = tools.hdrFinishButton.get()) {
        finish->setUserInteractionEnabled(false);
        finish->setAlpha(0.5);
    }
    dropFrames();
    for (auto* view : {tools.hdrImgView3.get(), tools.hdrImgView2.get(), tools.hdrImgView1.get()})
        if (view) view->setImage(std::nullopt);
}

// ---- the application quitting

bool HdrBracketController::keepFrames(const std::vector<imageio::Image>& bracket, const std::vector<float>& exposureTimes,
                                      const foundation::PlistDict& metadata, const std::vector<bool>& saved) {
    // Unlike the background keeping, this one has its result when it returns: true only if all the
    // frames were kept.
    auto library = screen_.hasCameraFeedManager() ? screen_.cameraFeedManager().photoLibrary()
                                                  : photos::PhotoLibrary::shared();
    // The capture saved some frames as they came; the rest are kept now.
    return keepBracketFrames(*library, BracketFrames{bracket, exposureTimes, metadata, saved},
                             "Quitting before the HDR bracket was merged")
        .all();
}

bool HdrBracketController::keepCollectedFrames() {
    // The result is taken before dropFrames empties the lists that keepFrames reads. The
    // thumbnails and the finish button are left as they are.
    const bool kept = keepFrames(images_, imageTimes_,
                                 S::runTimeValues.lastCaptureMetadata.get().value_or(foundation::PlistDict{}), framesSaved_);
    dropFrames();
    return kept;
}

}  // namespace quorin
