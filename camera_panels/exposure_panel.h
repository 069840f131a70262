// The manual exposure panel at the bottom of the camera screen: a row of
// control buttons (exposure bias, shutter speed, ISO, white balance, zoom,
// manual focus, focus lock, saved programs, add program, three zoom
// presets), one shared ruler row for the chosen control, and rows that open
// above it (white-balance presets with the kelvin and tint rulers, zoom and
// focus, the program strip).
//
// The panel holds no camera logic: it shows, hides and marks, hosts the
// rulers and the program strip as their delegate, and tells its owner what
// was opened or chosen through ExposurePanelDelegate. Its content comes from
// the nib "ExposurePanel" (exposure_panel_nib.cpp); the zoom presets and the
// camera-dependent look of the button row are exposure_panel_zoom_presets.cpp;
// the rulers' answers are exposure_panel_answers.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera_panels/functions_panel_list.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/exposure_rulers.h"
#include "pickers/white_balance_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

namespace quorin {

// The events the panel reports to its owner; 8 ... 14 are the seven
// white-balance presets in WbType order.
enum class ExposurePanelEvent {
    focusLocked = 0,
    focusUnlocked = 1,
    programStripOpened = 2,
    zoomAndFocusOpened = 3,
    exposureChosen = 4,
    shutterSpeedChosen = 5,
    isoChosen = 6,
    whiteBalanceChosen = 7,
    wbAuto = 8,
    wbSunny = 9,
    wbCloudy = 10,
    wbTungsten = 11,
    wbShade = 12,
    wbFlash = 13,
    wbCustom = 14,
};

enum class WbMenuState { closed = 0, open = 1 };
// None outside 0 ... 1.
std::optional<WbMenuState> wbMenuStateFromRaw(int raw);

// The panel's one link to its owner, the camera screen; the operations
// carry the names of the owner's answers.
class ExposurePanelDelegate {
public:
    virtual ~ExposurePanelDelegate() = default;
    virtual void handleExposurePanelEvent(ExposurePanelEvent event) = 0;
    virtual void didSelectExposureMenuType(selectedExposureMenuType type) = 0;
    // Every opening or closing of the white-balance, zoom and program rows.
    virtual void updateExposurePanelHeight(bool isZoomOn, bool iswbOn, bool isProgramOn) = 0;
    // 0 first, 1 middle, 2 third preset. The owner marks it on the panel
    // (ExposurePanel::markZoomPreset) once its lens or zoom is in use.
    virtual void didSelectZoomPreset(int preset) = 0;
    virtual void showProgramAddView() = 0;
    virtual void updateProgramAddLabel() = 0;
    virtual void didLongPressProgram(ui::IndexPath indexPath) = 0;
    virtual void didSelectISOValue(float iso) = 0;
    virtual void stopContinuousHaptic() = 0;
    virtual void didSelectShutterSpeedValue(float value) = 0;
    virtual void didselectExposureValue(float value) = 0;
    virtual void didselectWBValue(float kelvin) = 0;
    virtual void didselectTiltValue(float tint) = 0;
    virtual void didSelectWhiteBalanceMode(WbType preset) = 0;
    // Whether the camera zooms to it: a refused value leaves the presets'
    // mark alone.
    virtual bool didSelectZoomValue(float factor) = 0;
    // Lens selector 0 ultra-wide, 1 wide-angle, 2 telephoto.
    virtual void applyProgram(int lens, const std::vector<float>& program) = 0;
    // The steps of a manual-focus value on the camera screen.
    virtual void startContinuousHaptic() = 0;
    virtual void setFocusPeakingActive(bool active) = 0;
    virtual void setLensPosition(float position) = 0;
};

// The nib's outlets: kind and name.
#define QUORIN_EXPOSURE_PANEL_OUTLETS(X)                  \
    X(ui::LayoutConstraint, zoomButtonTrailingToSuperView) \
    X(ui::LayoutConstraint, zoomButtonTrailingToMFButton)  \
    X(ui::LayoutConstraint, zoomPanelTrailingToCenterView) \
    X(ui::LayoutConstraint, zoomPanelTrailingSafeArea)     \
    X(ui::LayoutConstraint, centerViewManualFocusTrailing) \
    X(ui::LayoutConstraint, exposureButtonWidth)           \
    X(ui::LayoutConstraint, shutterSpeedButtonWidth)       \
    X(ui::LayoutConstraint, isoButtonWidth)                \
    X(ui::LayoutConstraint, wbButtonWidth)                 \
    X(ui::LayoutConstraint, wbButtonCoverWidth)            \
    X(ui::LayoutConstraint, zoomPresetWidth)               \
    X(ui::LayoutConstraint, programViewHeight)             \
    X(ui::LayoutConstraint, programViewBottom)             \
    X(ui::LayoutConstraint, wbPresetsBottom)               \
    X(ui::LayoutConstraint, wbRulerListHeight)             \
    X(ui::LayoutConstraint, tiltRulerListHeight)           \
    X(ui::LayoutConstraint, tintRulerBottom)               \
    X(ui::LayoutConstraint, zoomRulerHeight)               \
    X(ui::LayoutConstraint, manualZoomBottom)              \
    X(ui::LayoutConstraint, manualFocusHeight)             \
    X(ui::LayoutConstraint, manualFocusBottom)             \
    X(ui::View, zoomPresetView)                            \
    X(ui::View, manualFocusView)                           \
    X(ui::View, wbView)                                    \
    X(ui::View, zoomRulerView)                             \
    X(ui::View, tiltView)                                  \
    X(ui::ImageView, wbBack)                               \
    X(ui::ImageView, wbTop)                                \
    X(ui::ImageView, wbBottom)                             \
    X(ui::Button, exposureButton)                          \
    X(ui::Button, shutterButton)                           \
    X(ui::Button, isoButton)                               \
    X(ui::Button, wbButton)                                \
    X(ui::Button, zoomButton)                              \
    X(ui::Button, mfButton)                                \
    X(ui::Button, focusLockButton)                         \
    X(ui::Button, programButton)                           \
    X(ui::Button, button05)                                \
    X(ui::Button, button1)                                 \
    X(ui::Button, Button25)                                \
    X(ExposurePanelList, selectionList)                    \
    X(ShutterSpeedPanelList, shutterSpeedPanelList)        \
    X(ISOPanelList, isoPanelList)                          \
    X(WbRulerList, wbPresetRulerList)                      \
    X(WhiteBalanceList, wbRulerList)                       \
    X(TiltRulerList, tiltRulerList)                        \
    X(ZoomPanelList, ManualZoomList)                       \
    X(ManualFocusList, manualFocusList)                    \
    X(FunctionsPanelList, programList)

class ExposurePanel : public ui::View,
                      public ExposurePanelListDelegate,
                      public ShutterSpeedPanelListDelegate,
                      public ISOPanelListDelegate,
                      public WhiteBalanceListDelegate,
                      public TiltRulerListDelegate,
                      public ZoomPanelDelegate,
                      public ManualFocusDelegate,
                      public FunctionsPanelListDelegate {
public:
    static constexpr const char* nibName = "ExposurePanel";

    explicit ExposurePanel(const ui::Rect& frame = {0, 0, 390, 90});

    // The owner; it is never kept alive by the panel.
    ui::Weak<ExposurePanelDelegate> delegate;

#define QUORIN_EXPOSURE_PANEL_FIELD(Type, name) ui::Weak<Type> name;
    QUORIN_EXPOSURE_PANEL_OUTLETS(QUORIN_EXPOSURE_PANEL_FIELD)
#undef QUORIN_EXPOSURE_PANEL_FIELD
    // Binds the outlet `name` to `object`; false for an unknown name or an
    // object of the wrong kind.
    bool setOutlet(std::string_view name, ui::Object* object);
    // Outlets the nib left empty, by name.
    std::vector<std::string_view> unboundOutlets() const;

    selectedExposureMenuType selectMenuType = selectedExposureMenuType::exposure;
    std::shared_ptr<ui::View> view;  // the nib's root
    WbMenuState wbMenuState = WbMenuState::closed;
    bool isZoomOn = false;
    bool isFocusOn = false;
    bool iswbOn = false;
    bool isCustomWBOn = false;
    bool isProgramOn = false;

    // ---- for the camera screen
    // Every opening row closed, without animation.
    void setUpPanel();
    void setLandscape(bool landscape);
    void closeSubPanels();
    void showExposureMenu();
    void showShutterSpeedMenu();
    void showISOMenu();
    void openWhiteBalanceMenu();
    void resetMenuButtons();

    // The nib's buttons.
    void controlButtonAction(ExposurePanelEvent event);
    // A control's menu and ruler shown as its button shows them, without
    // the event to the owner (exposure, shutter speed, ISO, white balance;
    // other events nothing).
    void showControl(ExposurePanelEvent event);
    // `fromZoomButton`: the zoom button reports the height before the event,
    // the manual-focus button after it.
    void toggleZoomAndFocus(bool fromZoomButton);
    void toggleFocusLock();
    void toggleProgramStrip();
    void openProgramAdd();

    // ---- zoom presets (exposure_panel_zoom_presets.cpp)
    // A preset's button (0 first, 1 middle, 2 third): the owner's choice,
    // marked by the owner when it took effect; without an owner, marked.
    void selectZoomPreset(int index);
    // Marks preset 0, 1 or 2 with the mode's look; other indices nothing.
    void markZoomPreset(int index);
    void selectUltraWideZoomPreset();
    void selectWideZoomPreset();
    void selectTeleZoomPreset();
    void resetZoomPresetToWide();
    // The camera's zoom `factor` shown: the zoom ruler on it, the remembered
    // zoom value and, on the automatic camera, the preset whose zoom range
    // holds it (first below 2x, middle below 5x, third from 5x).
    void showZoom(float factor);
    // The same without the presets' mark.
    void showZoomOnRuler(float factor);
    void configureZoomPresets();
    // The third preset's "3x" / "5x" from the screen and the device model.
    void applyThirdPresetTitle();

    // ---- the rulers' and the strip's answers (exposure_panel_answers.cpp)
    void didSelectExposureListValue(float value) override;
    // The preset strip's choice, passed on as its preset number.
    void didSelectWbType(WbType preset) override;
    // Preset 0 ... 6 in WbType order applied, shown on the button, and the
    // custom rulers opened for 6 and closed for the others; others ignored.
    void didSelectWhiteBalancePreset(int preset);
    // The kelvin and tint rulers' height: 40 open, 0 closed.
    void setWhiteBalanceRulersHeight(double height);
    void didSelectShutterSpeedValue(float value) override;
    void didSelectISOValue(float value) override;
    void didEndISOScrolling() override;
    void didselectWBValue(float kelvin) override;
    void didselectTiltValue(float tint) override;
    void didSelectZoomValue(float factor) override;
    void didselectFocusValue(float position) override;
    void didSelectProgram(const std::vector<float>& program) override;
    void didLongPressProgram(ui::IndexPath indexPath) override;

    // The rows open above the panel's own bounds until the owner grows it;
    // a touch on an open row still reaches it.
    ui::View* hitTest(ui::Point point, const ui::Event* event) override;

private:
    void loadContentView();
    void setUpRulers();
    void showFocusLock(bool locked);
    void defineButtonActions();
    // The rulers of the shared row: exposure, shutter speed, ISO.
    void setSharedRowAlphas(double exposure, double shutter, double iso);
    void markPresets(const char* first, const char* middle, const char* third);

    // The zoom ruler is being put on the camera's zoom: the values it
    // passes on the way are not the user's.
    bool showingZoom_ = false;
};

// Registers the nib "ExposurePanel" and the nibs it uses (once).
void registerExposurePanelNib();

// The title rule of the third preset: "3x" on the tall screen, "5x" for any
// model name holding "15 Pro"; none keeps the nib's title.
std::optional<std::string> thirdPresetTitle(bool tallScreen, const std::string& modelName);

}  // namespace quorin
