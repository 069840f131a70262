// Stand-ins for the camera screen ("MainView") and the first-run pager
// ("IntroductionView"), registered as placeholders under those names so
// that start-up can build its window before the real screens exist; a real
// class registered under the same name replaces them.
//
// They do only what start-up relies on: the camera screen stand-in is an
// empty black screen; the pager stand-in is a screen whose one button ends
// the first run (sets "isFirstTime" and pushes a camera screen).
#pragma once

#include "platform/ui/view_controller.h"

namespace quorin {

class MainViewPlaceholder : public ui::ViewController {
public:
    MainViewPlaceholder();

protected:
    void loadView() override;
};

class IntroductionViewPlaceholder : public ui::ViewController {
public:
    IntroductionViewPlaceholder();
    // The first run is over: remembers it and shows the camera screen.
    void finish();

protected:
    void loadView() override;
};

// Registers both (once).
void registerPlaceholderScreens();

}  // namespace quorin
