// MainView: the camera screen. It owns the single-camera capture manager,
// every live-look and depth-effect renderer, its timers and run-time flags,
// and the outlets of its nib "MainView".
//
// Its member functions live in files named after their concern
// (main_view_<concern>.cpp), each camera mode in <mode>_mode.cpp, and the
// controllers it owns and forwards to in their own file pairs
// (<concern>_controller.h).
//
// Delegates and outlets are non-owning: the manager and the pickers hold the
// screen weakly, so a released screen is freed with its manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/capture_gate.h"
#include "app/core/capture_hand_offs.h"
#include "app/core/help_topics.h"
#include "camera_panels/exposure_panel.h"
#include "camera_panels/filter_list_main.h"
#include "camera_panels/mode_tools.h"
#include "camera_panels/stereo_level_meter_view.h"
#include "camera_screen/control_touch_filter.h"
#include "camera_screen/grid_overlay_view.h"
#include "camera_screen/main_view_outlets.h"
#include "camera_screen/settings_menu_view.h"
#include "capture/preview_metal_view.h"
#include "capture/preview_view.h"
#include "capture/quorin_camera_delegate.h"
#include "capture/quorin_camera_feed_manager.h"
#include "capture/saliency_overlay.h"
#include "filters/core/filter_renderer.h"
#include "multicam/audio_recording.h"
#include "multicam/audio_recording_stereo.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "pickers/brightness_control_list.h"
#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view_controller.h"

namespace motion {
class MotionManager;
struct AccelerometerData;
struct MotionError;
}  // namespace motion

namespace foundation {
enum class ThermalState;
}

namespace quorin {

class HistogramDisplay;
class PanoramaCaptureControls;

class AudioHaptic;
class AudioRecordingStereo;
class OpencvWrapper;
class QuorinMultiCameraFeedManager;
class WatchRemoteController;
class HdrBracketController;
class NDExposureController;
class ShutterController;
class ToolPanelController;
class SettingsMenuController;
class OrientationController;
class GesturesController;
class RecordingController;
class DualVideoController;
class DepthEffectsController;
class ExposurePanelController;

class MainView : public ui::ViewController,
                 public QuorinCameraDelegate,
                 public AudioRecordingStereoDelegate,
                 public CreatePhotoAudioDelegate {
public:
    MainView();
    ~MainView() override;

    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return 30; }

    // ---- the capture manager: made on first read (loading the view), kept
    // for the life of the screen.
    QuorinCameraFeedManager& cameraFeedManager();
    bool hasCameraFeedManager() const { return cameraFeedManager_ != nullptr; }

    // ---- outlets (nib "MainView"), each non-owning
#define QUORIN_OUTLET_FIELD(Type, name) ui::Weak<Type> name;
    QUORIN_MAIN_VIEW_OUTLETS(QUORIN_OUTLET_FIELD)
#undef QUORIN_OUTLET_FIELD
    // Binds the outlet `name` to `object`; false for an unknown name or an
    // object of the wrong kind.
    bool setOutlet(std::string_view name, ui::Object* object);
    static const std::vector<std::string_view>& outletNames();
    // Constraints the nib made but left inactive (alternative places); the
    // screen keeps them alive, an active one lives with its views.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> inactiveConstraints;
    // Outlets the nib left empty, by name.
    std::vector<std::string_view> unboundOutlets() const;

    // ---- renderers, all built at creation, none prepared
    std::vector<std::shared_ptr<FilterRenderer>> filterRenderersVideo;
    std::vector<std::shared_ptr<FilterRenderer>> filterRenderersPhoto;
    // The black-and-white look: one renderer for live frames, another for
    // stills, which the photo processor prepares and resets on its own queue.
    std::shared_ptr<FilterRenderer> bwFilter;
    std::shared_ptr<FilterRenderer> bwPhotoFilter;
    std::shared_ptr<FilterRenderer> focusPeak;
    std::shared_ptr<FilterRenderer> exposurePeak;

    // ---- capture, preview and recording
    std::shared_ptr<PreviewView> backCameraVideoPreviewView;
    std::shared_ptr<PreviewView> backUltraCameraVideoPreviewView;
    std::shared_ptr<PreviewView> frontCameraVideoPreviewView;
    bool isSessionInterrupted = false;
    // Shared with the settings screen's haptics page.
    std::shared_ptr<AudioHaptic> audioHaptic;
    // The stereo recorder of the chosen microphone (types 1 and 2), made
    // anew at each stereo set-up.
    std::shared_ptr<AudioRecordingStereo> streoRecording;
    std::shared_ptr<HistogramDisplay> histogramDisplay;

    // ---- device control and readouts
    float currentShutter = 0, currentExposure = 0, currentIso = 0;
    float selectedFilterValue1 = 0, selectedFilterValue2 = 0;
    bool bwMode = false;
    bool hdrVideoMode = false, proResVideoMode = false;
    int countframe = 0;
    double startTimeFps = 0;
    double x = 1.0;
    // The previous frame's time: a longer pause than any frame takes means
    // the feed stopped (dual video runs its own session), and the window
    // starts again when it resumes. Video data queue only.
    double lastFrameTimeFps = 0;

    // ---- timers and counters
    std::shared_ptr<dispatch::Timer> timerLoop;
    std::shared_ptr<dispatch::Timer> infoTimer, exposurePeakTimer, focusPeakTimer;
    int infoTimerTime = 0;
    float exposurePeakTime = 0, focusPeakTime = 0;

    // ---- screen flags, layout values, gestures and indicators
    bool isFirstOpen = true;
    bool isVolumeShutterActive = false;
    int volumeButtonShootCount = 4;
    bool ifFocusPanelActive = false;
    double previewContainerTop = 35.0;
    double previewContainerBottom = 145.0;
    double modeAndSettingsMenuBottom = -350.0;

    // ---- HDR, panorama and editing buffers
    dispatch::Queue hdrprocessSessionQueue{"hdrprocess"};
    std::unique_ptr<OpencvWrapper> imghdr;
    // The panorama panel, its frames and its quality ruler's answers.
    std::shared_ptr<PanoramaCaptureControls> panoramaControls;

    // ---- saliency overlay (laid out and filled by the saliency code)
    std::optional<SaliencyObservation> observation;
    std::unique_ptr<SaliencyOverlay> saliencyOverlay;

    // ---- life cycle (main_view_life_cycle.cpp)
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // The volume-button shutter, once per observed change of the output volume.
    void handleVolumeChange();
    // What's New, once per bundle version; with no version, every time.
    // Due before the screen is in a window (a launch straight onto the
    // camera), it shows when the screen has appeared; the version counts as
    // seen only once it has shown.
    void showWhatsNew();
    void showWhatsNew(const std::optional<std::string>& bundleVersion);
    // "outputVolume" observations held now (one at most).
    bool isObservingOutputVolume() const { return volumeObservation_.active(); }

    // ---- set-up (main_view_set_up.cpp)
    void setUpScreen();
    void configureForDevice();
    void applySettingsToScreen();
    void applyThemeImage();
    void applyLocalizedLabels();
    // Locks or frees the controls. While a take or an ND exposure is
    // unfinished the screen stays locked (a stopped take's record button
    // off), whatever is asked; a free asked for meanwhile follows once the
    // last of them has ended. The gated controls follow the capture gate.
    void setControlsLocked(bool locked);

    // ---- the capture gate (main_view_capture_gate.cpp)
    // Whether `change` may happen now, whichever source asks (the screen,
    // the watch, the volume keys, a saved program): the capture gate, and
    // for a change the screen has a control for (the mode menu, the camera
    // switch, the gallery) that control not locked. The screen's lock is
    // made from the same answer, so the phone and the watch never disagree.
    bool accepts(CaptureChange change) const;
    // A change pressed on the phone: refused with a word, true; else false.
    bool refusesChange(CaptureChange change);
    // The mode menu, the camera switch and the gallery usable only while
    // the lock and the gate let them; again each time held work ends.
    void applyCaptureGate();
    void setBlurVisible(bool visible);
    void resetManualZoom();
    void setTimerButtonDimmed(bool dimmed = true);
    // The newest library item as the gallery button's picture, again each
    // time the library saves a change (main_view_gallery_thumbnail.cpp).
    void updateGalleryThumbnail() override;
    // The device types of every camera found.
    std::vector<capture::DeviceType> discoverDeviceTypes() const;

    // ---- previews (main_view_previews.cpp)
    void setCapturePreviewVisible(bool visible);
    void setPreviewFullScreen(bool full);

    // ---- camera modes (main_view_modes.cpp)
    void selectCameraMode(int tag);
    // Icons repainted from the settings record.
    void updateVideoQualityIcon();
    void layoutSaliencyLayers();
    void refreshSaliencyLayers();

    // ---- camera modes, preview switching and record controls
    // (main_view_modes.cpp, the CameraMode objects, main_view_previews.cpp,
    // main_view_recording.cpp; the hooks other concerns fill are in
    // main_view_mode_hooks.cpp)
    // Counts mode switches: a delayed step or a completion of an older switch
    // sees that a newer one came and drops itself. Shared with the
    // completions, which may run on the session queue.
    std::shared_ptr<std::atomic<int>> modeSwitchSerial = std::make_shared<std::atomic<int>>(0);
    // The help topic the last mode switch showed (none for Live Photo).
    std::optional<QuorinHelp> shownHelpTopic;
    // Photo mode's preset, due a second after the switch; a photo asked for
    // sooner applies it first, and the capture follows it on the session
    // queue. Empty once applied, or when a newer switch came.
    std::function<void()> pendingPhotoConfiguration;
    void applyPendingPhotoConfiguration();
    void finishModeSwitch();
    void setPeakingOverlayHidden(bool hidden);
    void setProResVideoMode(bool on);
    void setHDRVideoMode(bool on);
    void setZoomPresetButtonsLocked(bool locked);
    // The bottom constant that parks `menu` below the screen: the layout's
    // value, or lower for a menu taller than it.
    double parkedMenuBottom(const ui::View& menu) const;
    // The record toggle of a video or sound mode (what the shutter does in
    // it); false for a mode that does not record. A start waits for no
    // unfinished take (main_view_recording.cpp).
    bool toggleRecordingOfMode(std::int64_t mode);
    void startSecondaryRecordTimer(bool timeLapse, double divider);
    // A stopped take is still being saved: no record look shows and the
    // work ledger holds a take. The record button starts nothing meanwhile.
    bool isSavingTake() const;
    // Hooks of other concerns that the mode switch calls.
    void removeSaliencyLayers();
    void setPanoramaPanelVisible(bool visible);
    void resetPanoramaCapture();
    void setupPhotoModeRulerButtons(bool visible);
    void showSlowMotionControls(bool visible);
    void setupAudioModeControls(bool visible);

    // ---- dual video (main_view_dual_video.cpp, dual_video_controller.h)
    // Made when the dual-video mode is first chosen, kept for the screen's life.
    std::unique_ptr<QuorinMultiCameraFeedManager> multiCameraFeedManager;
    // The one place that sets the three windows' frames.
    void applyMultiCameraLayout(int layout, capture::DevicePosition position, float size);

    // ---- the controllers, one per concern (<concern>_controller.h); code
    // inside the screen and the tests reach each concern through these.
    ShutterController& shutter() { return *shutter_; }
    ToolPanelController& toolPanel() { return *toolPanel_; }
    SettingsMenuController& settingsMenu() { return *settingsMenu_; }
    OrientationController& orientation() { return *orientation_; }
    GesturesController& gestures() { return *gestures_; }
    RecordingController& recording() { return *recording_; }
    DualVideoController& dualVideo() { return *dualVideo_; }
    DepthEffectsController& depthEffects() { return *depthEffects_; }
    ExposurePanelController& exposurePanelController() { return *exposurePanelController_; }
    NDExposureController& ndExposure() { return *ndExposure_; }
    HdrBracketController& hdrBracket() { return *hdrBracket_; }
    // The watch remote: the default session's delegate from the screen's
    // first appearance to its end.
    WatchRemoteController& watchRemote() { return *watchRemote_; }

    // ---- self-timer (main_view_shutter.cpp); monochrome and third eye
    // (main_view_monochrome.cpp)
    // The countdown length: the stored value as a whole number in 1 ... 60.
    static float selfTimerSeconds();
    void setMonochromeMode(bool on);
    void setSaliencyOverlayActive(bool on);

    // ---- audio recording mode (main_view_audio_mode.cpp): the shutter
    // records the microphone; a mono recording plays back when it stops.
    std::unique_ptr<AudioRecording> audioRecoding;
    void showAudioModeButtons();
    void toggleAudioRecording();
    void handleMicrophonePermission(bool granted);
    void startAudioRecording();
    void stopAudioRecording();
    // A mono or stereo recording that ended by itself, its write failing:
    // the record look ends and the card says whether `kept` holds what was
    // recorded.
    void endAudioRecordingCutShort(const std::filesystem::path& kept);
    // What both recorders call when a recording ends that way.
    std::function<void(const std::filesystem::path&)> cutShortHandler();
    // Whether the mono or stereo recorder is taking sound now.
    bool isAudioRecorderRunning() const;
    void showMicrophoneDeniedAlert();
    void openApplicationSettings();
    void setRecordingIndicators(const char* shutterImage, double alpha);
    // Back to idle: record timer stopped, controls free, indicators off.
    void endAudioRecordingLook();
    void presentRecordingPlayback(const std::filesystem::path& url);
    void reportStereoRecordingError(const QuorinError& error);
    void didFinishRecording(const std::filesystem::path& url) override;
    void didFail(const QuorinError& error) override;

    // ---- capture callbacks (main_view_callbacks.cpp)
    void showCaptureError(const QuorinError& error) override;
    void showCaptureWarning(const QuorinError& error) override;
    void didStartTakingPhoto() override;
    void didFinishTakingPhoto() override;
    void didCapturePanoramaPhoto(const std::optional<imageio::Image>& image) override;
    void didCaptureManualHDRFrame(const std::optional<imageio::Image>& image, double exposureTime, bool saved) override;
    void presentHDREditor(const std::vector<imageio::Image>& images, const std::vector<float>& exposureTimes,
                          const foundation::PlistDict& metadata, bool framesSaved) override;
    void presentPhotoAudioRecorder(const foundation::Data& photoData) override;
    // The sound-photo recorder closed to record again: the camera stays as it is.
    void didRequestRerecord(const foundation::Data&) override {}
    void didUpdateHistogramImage(const imageio::Image& image) override;
    void measureFrameRate() override;
    void sendFrameToWatch(const foundation::Data& jpeg) override;
    void refreshSaliencyOverlay(const std::optional<SaliencyObservation>& observation) override;
    void sessionWasInterrupted() override;
    void sessionInterruptionEnded() override;
    void scheduleResumeButtonRefresh() override;
    void scheduleCaptureUIReset() override;
    void reapplyCameraMode() override;
    void didFindHDRVideoFormat(bool available) override;
    void didFindProResFormat(bool available) override;
    void setTorchButtonImage(const std::string& imageName) override;
    void showRecordingIndicator() override;
    void resumeSessionButtonAction(ui::Object* sender);

    // ---- messages, help and info texts (main_view_messages.cpp)
    // The info line's procedure: controls unlocked (unless recording), the
    // do-not-show-again pair shown, and with info texts on `text` faded in
    // with its countdown.
    void showInfoMessage(const std::string& text);
    void showInfoText(const std::string& text);
    // Starts the info text's 2-tick countdown; a running one is replaced.
    void startInfoTimer();
    void infoTimerTick();
    void showErrorMessage(const std::string& message);
    void showNotificationMessage(const std::string& message);
    // Tells once, on the notification card, that the stored settings were
    // lost and reset (after a load found them unreadable).
    void showSettingsResetNotice();
    void helpText(QuorinHelp topic);
    void showHelperInfoView();
    void showSettingsInfo(const std::string& text, const std::string& title);
    void handleUserManualButton(ui::Object* sender);
    void toggleInfoDisplay();
    void toggleHelpDisplay();
    void setOutletAlpha(ui::View* outlet, double alpha);
    void fadeOutOverlay(ui::View* outlet);
    // The record look (the record clock shown) keeps the controls locked:
    // messages, help and answers free them only when no recording shows.
    bool isRecordLookShown() const;
    void unlockControlsUnlessRecording();
    void setManualLinkShown(bool shown);

    // ---- device controls (main_view_device_controls.cpp): the active
    // camera's torch, exposure, white balance, zoom, focus and lens choice.
    // Without a camera each does nothing.
    capture::CaptureDevice* activeVideoDevice();
    void setTorchLevel(float level);
    void setTorchMode(capture::TorchMode mode) override;
    void setISO(double exposureDuration, float iso);
    void setExposureMode(capture::ExposureMode mode);
    void setExposureTargetBias(float bias);
    // (0, 0) when a gain lies outside (0, the device's maximum].
    capture::TemperatureAndTint currentTemperatureAndTint();
    void setWhiteBalanceTemperatureAndTint(float temperature, float tint);
    void setZoomFactor(double factor);
    // The zoom ruler, its preset and the remembered zoom put on `factor`, the
    // camera's zoom, where a refused zoom or a reset left them elsewhere.
    void showZoomOnControls(float factor);
    void setLensPosition(float position);
    void selectBackCamera(bool preferVirtual);
    void resetZoom();

    // ---- the exposure panel, its saved programs and the settings menu's
    // torch and brightness rulers (main_view_exposure_panel.cpp, forwarding
    // to its controller).
    void handleExposurePanelEvent(ExposurePanelEvent event);
    void didSelectExposureMenuType(selectedExposureMenuType type);
    void updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn);
    // The haptic ticks of a ruler's steps.
    void startContinuousHaptic();
    void stopContinuousHaptic();
    void applyProgram(int lens, const std::vector<float>& program);
    void didLongPressProgram(ui::IndexPath indexPath);
    void confirmProgramDeletion(ui::IndexPath indexPath, ui::ViewController& presenter);

    // ---- peaking overlays (main_view_peaking.cpp): three seconds after the
    // last focus or exposure change, counted by 1 s ticks.
    void setFocusPeakingActive(bool active);
    // The focus rows closed: the focus peaking they showed ends with them.
    void leaveFocusPanel();
    void setExposurePeakingActive(bool active);
    // The over-exposure overlays (the peaking one and the looks' entry) take
    // their pattern from the stored colour: applied with the screen's
    // settings, so a colour chosen in the capture options shows on return.
    void applyOverexposureColor();
    void focusPeakTick();
    void endFocusPeaking();
    void exposurePeakTick();
    // Installs `renderer` (null: removes the overlay) and restarts its countdown.
    void showPeaking(const std::shared_ptr<FilterRenderer>& renderer, std::shared_ptr<dispatch::Timer>& timer,
                     float& secondsLeft, void (MainView::*tick)());

    // ---- depth effects (main_view_depth_effects.cpp, forwarding to its
    // controller): the tool panel's strip and rulers, the depth button.
    // Makes the controller the depth pickers' delegate and wires the depth button.
    void setUpDepthEffects();

    // ---- the tool panel and the live look panel (main_view_filter_panel.cpp,
    // forwarding to its controller)
    // Makes the controller the look panel's delegate and defines the film button's action.
    void setUpFilterPanel();
    void installWithValues(const std::vector<std::shared_ptr<FilterRenderer>>& video,
                           const std::vector<std::shared_ptr<FilterRenderer>>& photo, int index, int blurIndex);

    // ---- status refresh (main_view_status.cpp)
    void runMainLoop();
    // The gauge's band for `level` (0 to 1); a negative level (unknown)
    // changes nothing.
    void showBatteryLevel(float level);
    // The ISO, exposure offset and bias, and shutter readouts from `camera`.
    void readExposureTexts(const capture::CaptureDevice& camera);
    // In automatic white balance, the WB readout from the camera's gains.
    void readAutoWhiteBalanceText(const capture::CaptureDevice& camera);
    // The status and camera-state lines from the readouts.
    void showStatusLines();
    // The clock: the time now in the interface language's convention.
    void showClock();

    // ---- thermal state (main_view_thermal.cpp): a notification of the
    // process information reaches the status strip on the main queue.
    void thermalStateChanged(const dispatch::Notification& notification);
    void showThermalState(foundation::ThermalState state);

    // ---- orientation and tilt meter (main_view_orientation.cpp, forwarding
    // to its controller)
    void handleAccelerometerData(const std::optional<motion::AccelerometerData>& data,
                                 const std::optional<motion::MotionError>& error, double threshold);
    void applyOrientationLayout(bool landscape, bool listFlag, double angle, float priorityA, float priorityB);

    // ---- the nib's actions (main_view_actions.cpp), wired by selector
    void shutterButtonAction(ui::Object* sender);
    void multiPurposeButtonAction(ui::Object* sender);
    void flashButtonAction(ui::Object* sender);
    void torchButtonAction(ui::Object* sender);
    void fronCamerButtonAction(ui::Object* sender);
    void galleryButtonAction(ui::Object* sender);
    void ndRulerButtonAction(ui::Object* sender);
    void modeSelectButtonsActions(ui::Object* sender);
    void modesCloseButtonAction(ui::Object* sender);
    void modeSlectionButtonAction(ui::Object* sender);
    // What the actions run (main_view_actions.cpp, main_view_camera_switch.cpp).
    // Dual video swaps its windows; otherwise the other side's camera, the
    // blur shown until the manager answers.
    void switchFrontBackCamera();
    void openLibrary();
    // The mode-tool panel opened at `height`, or closed with 0.
    void setModeToolsHeight(double height);
    // The HDR ISO ruler over the camera's custom-exposure ISO range.
    void prepareHdrISORange();

    // ---- the watch's lens choices (main_view_watch.cpp)
    void selectTelephotoFromWatch();
    void selectUltraWideFromWatch();
    void selectWideFromWatch();

    // ---- gestures and focus by touch (main_view_gestures.cpp, forwarding to
    // its controller)
    void showLensPositionOnRuler(const capture::CaptureDevice& device);
    // The filtered (Metal) preview shows instead of the camera layer.
    bool isMetalPreviewInUse() const;
    // The preview's recognisers leave touches on controls to the controls.
    std::shared_ptr<ControlTouchFilter> previewTouchFilter = std::make_shared<ControlTouchFilter>();

private:
    // The nib's actions and recognisers, by selector (main_view_actions.cpp,
    // main_view_gestures.cpp).
    void defineActions();
    void defineMessageActions();
    void defineMenuActions();
    void defineGestureActions();
    void defineCaptureActions();
    // The tool panel's pickers report to the screen or to its controllers.
    void connectToolPanels();
    // The manual / automatic camera entry and the HDR mode icon as stored.
    void showCameraManualState();
    // The mode switch's prologue, then the chosen mode's own steps (one
    // CameraMode object per mode, each in its own file).
    void resetModeControls();
    void runModeBranch(int tag);
    // What's New when it is due and the screen can present it.
    void presentDueWhatsNew();

    // Hears the photo library's saved changes for the gallery thumbnail.
    class GalleryLibraryWatch;
    void watchLibraryForThumbnail(const std::shared_ptr<photos::PhotoLibrary>& library);
    std::shared_ptr<GalleryLibraryWatch> galleryLibraryWatch_;

    bool whatsNewDue_ = false;
    std::optional<std::string> whatsNewVersion_;

    std::unique_ptr<QuorinCameraFeedManager> cameraFeedManager_;
    std::unique_ptr<WatchRemoteController> watchRemote_;
    std::unique_ptr<HdrBracketController> hdrBracket_;
    std::unique_ptr<NDExposureController> ndExposure_;
    std::unique_ptr<ShutterController> shutter_;
    std::unique_ptr<ToolPanelController> toolPanel_;
    std::unique_ptr<SettingsMenuController> settingsMenu_;
    std::unique_ptr<OrientationController> orientation_;
    std::unique_ptr<GesturesController> gestures_;
    std::unique_ptr<RecordingController> recording_;
    std::unique_ptr<DualVideoController> dualVideo_;
    std::unique_ptr<DepthEffectsController> depthEffects_;
    std::unique_ptr<ExposurePanelController> exposurePanelController_;
    dispatch::ObserverToken volumeObservation_;
    dispatch::ObserverToken thermalObservation_;
    // The lock as last applied, before the capture gate's own.
    bool controlsLocked_ = false;
};

// Used and total storage in whole gigabytes ("97/119GB"); "0/0GB" when the
// sizes cannot be read (zero).
std::string diskSpaceText(std::int64_t totalBytes, std::int64_t availableBytes);

// Registers "MainView" and its nib (once).
void registerMainView();

}  // namespace quorin
