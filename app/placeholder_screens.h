// The stand-in for the first-run pager ("IntroductionView"), registered as a
// placeholder under that name so that start-up can show it before the real
// pager exists; a real class registered under the same name replaces it.
//
// It does only what start-up relies on: a screen whose one button ends the
// first run (sets "isFirstTime" and pushes the camera screen).
#pragma once

#include "platform/ui/view_controller.h"

namespace quorin {

class IntroductionViewPlaceholder : public ui::ViewController {
public:
    IntroductionViewPlaceholder();
    // The first run is over: remembers it and shows the camera screen.
    void finish();

protected:
    void loadView() override;
};

// Registers it (once).
void registerPlaceholderScreens();

}  // namespace quorin
