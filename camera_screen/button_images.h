// Small helpers the camera screen's concerns share: button images by asset
// name and whole-number titles ("24" for 24.6).
#pragma once

#include <string>

#include "platform/ui/button.h"

namespace quorin {

inline void setBackgroundNamed(ui::Button* button, const char* name) {
    if (button) button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

inline void setImageNamed(ui::Button* button, const char* name) {
    if (button) button->setImage(ui::Image::named(name), ui::ControlStates::normal);
}

// The value truncated towards zero, in decimal.
inline std::string wholeNumberText(double value) { return std::to_string(static_cast<long long>(value)); }

}  // namespace quorin
