/*
 * Builds an action sheet from the ratio list, taking name and value from the vertical or the
 * horizontal form of each entry as the type says, and passes the value behind the tapped action to
 * the presenter's callback.
 */
#include "crop/ratio_presenter.h"

#include "crop/crop_localization.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/device.h"

namespace quorin {

RatioPresenter::RatioPresenter(RatioType ratioType, double originalRatio, std::vector<RatioItem> items)
    : type(ratioType), originalRatioH(originalRatio), ratios(std::move(items)) {}

void RatioPresenter::showRatioSheet(ui::ViewController& controller, ui::View& sourceView) {
    auto sheet = ui::AlertController::make(std::nullopt, std::nullopt, ui::AlertStyle::actionSheet);
    const bool vertical = type == RatioType::vertical;
    // The actions hold the presenter weakly, so a tap after it is gone does nothing. The callback
    // is looked up at the tap, while the ratio was fixed when the sheet was built.
    ui::Weak<RatioPresenter> weak(this);
    for (const auto& item : ratios) {
        const double ratio = vertical ? item.ratioV : item.ratioH;
        sheet->addAction(ui::AlertAction::make(vertical ? item.nameV : item.nameH, ui::AlertActionStyle::defaultStyle,
                                               [weak, ratio](ui::AlertAction&) {
                                                   if (auto* presenter = weak.get()) presenter->didGetRatio(ratio);
                                               }));
    }
    if (ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::pad) {
        auto& popover = sheet->popoverPresentationController();
        popover.permittedArrowDirections = ui::PopoverArrowDirection::any;
        popover.sourceView = &sourceView;
        popover.sourceRect = sourceView.bounds();
    }
    // Has no handler, so cancelling leaves didGetRatio uncalled.
    sheet->addAction(ui::AlertAction::make(cropLocalized("Cancel"), ui::AlertActionStyle::cancel));
    controller.present(sheet, true);
}

}  // namespace quorin
