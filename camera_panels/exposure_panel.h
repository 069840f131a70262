// The exposure panel under the preview: the manual rulers (exposure bias,
// ISO, shutter, white balance, focus, zoom) and the zoom preset buttons.
// The panel's own behaviour (which ruler shows, the presets by camera) grows
// here; the camera screen relies only on what is declared.
#pragma once

#include "pickers/exposure_panel_list.h"
#include "pickers/exposure_rulers.h"
#include "pickers/white_balance_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

namespace quorin {

// What the panel tells its host (the camera screen).
class ExposurePanelDelegate {
public:
    virtual ~ExposurePanelDelegate() = default;
};

class ExposurePanel : public ui::View {
public:
    explicit ExposurePanel(const ui::Rect& frame = {0, 0, 390, 90});

    ui::Weak<ExposurePanelDelegate> delegate;

    // The rulers, laid on top of each other; one shows at a time.
    ui::Weak<ExposurePanelList> exposureList;
    ui::Weak<ISOPanelList> isoList;
    ui::Weak<ShutterSpeedPanelList> shutterList;
    ui::Weak<WhiteBalanceList> whiteBalanceList;
    ui::Weak<ManualFocusList> manualFocusList;
    ui::Weak<ZoomPanelList> ManualZoomList;
    // The zoom presets: wide-angle (1x), ultra-wide (0.5x) and telephoto.
    ui::Weak<ui::Button> Button1;
    ui::Weak<ui::Button> Button05;
    ui::Weak<ui::Button> Button25;

    // Hooks filled with the panel's behaviour.
    void setupLayout() {}
    void configureZoomPresets() {}
    void selectWideZoomPreset() {}
};

}  // namespace quorin
