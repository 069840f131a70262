#include "camera_panels/exposure_panel.h"

#include "camera_panels/panel_layout.h"
#include "pickers/ruler_cells.h"

namespace quorin {

ExposurePanel::ExposurePanel(const ui::Rect& frame) : ui::View(frame) {
    registerPickerNibs();
    ui::Rect ruler{0, 40, frame.width(), frame.height() - 40};
    exposureList = addPicker<ExposurePanelList>(*this, ruler);
    isoList = addPicker<ISOPanelList>(*this, ruler);
    shutterList = addPicker<ShutterSpeedPanelList>(*this, ruler);
    whiteBalanceList = addPicker<WhiteBalanceList>(*this, ruler);
    manualFocusList = addPicker<ManualFocusList>(*this, ruler);
    ManualZoomList = addPicker<ZoomPanelList>(*this, ruler);
    for (auto* list : {static_cast<ui::View*>(exposureList.get()), static_cast<ui::View*>(isoList.get()),
                       static_cast<ui::View*>(shutterList.get()), static_cast<ui::View*>(whiteBalanceList.get()),
                       static_cast<ui::View*>(manualFocusList.get())})
        list->setAlpha(0);

    const char* titles[] = {"0.5", "1x", "2x"};
    ui::Weak<ui::Button>* presets[] = {&Button05, &Button1, &Button25};
    double x = frame.width() / 2 - 66;
    for (int i = 0; i < 3; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{x + 46.0 * i, 4, 40, 30});
        button->setTitle(titles[i], ui::ControlStates::normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        button->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
        *presets[i] = button.get();
        addSubview(button);
    }
}

}  // namespace quorin
