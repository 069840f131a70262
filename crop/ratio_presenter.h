// The action sheet of aspect ratios behind the ratio button: one action per
// entry in the chosen form, and "Cancel". A popover on a pad.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "crop/crop_config.h"
#include "crop/fixed_ratio_manager.h"
#include "platform/ui/object.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class RatioPresenter : public ui::Object {
public:
    RatioPresenter(RatioType type, double originalRatioH, std::vector<RatioItem> ratios);

    // Called with the chosen width ÷ height.
    std::function<void(double)> didGetRatio = [](double) {};
    RatioType type;
    double originalRatioH;
    std::vector<RatioItem> ratios;

    // `controller` presents the sheet; on a pad it points at `sourceView`.
    void showRatioSheet(ui::ViewController& controller, ui::View& sourceView);
};

}  // namespace quorin
