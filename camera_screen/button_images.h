// Small helpers the camera screen's concerns share: button images by asset
// name, senders' tags and whole-number titles ("24" for 24.6).
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/button.h"

namespace quorin {

inline void setBackgroundNamed(ui::Button* button, const char* name) {
    if (button) button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

// A null name takes the image away.
inline void setImageNamed(ui::Button* button, const char* name) {
    if (button) button->setImage(name ? ui::Image::named(name) : std::nullopt, ui::ControlStates::normal);
}

// The sender's tag; -1 for a sender that is not a view.
inline int tagOf(ui::Object* sender) {
    auto* view = dynamic_cast<ui::View*>(sender);
    return view ? view->tag() : -1;
}

// The value truncated towards zero, in decimal.
inline std::string wholeNumberText(double value) { return std::to_string(static_cast<long long>(value)); }

// An exposure bias as the state line shows it ("%g": "1.5", "-2").
inline std::string biasText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace quorin
