// The stand-in for the camera screen ("MainView"), registered as a
// placeholder under that name so that start-up can build its window before
// the real screen exists; a real class registered under the same name
// replaces it. It is an empty black screen.
#pragma once

#include "platform/ui/view_controller.h"

namespace quorin {

class MainViewPlaceholder : public ui::ViewController {
public:
    MainViewPlaceholder();

protected:
    void loadView() override;
};

// Registers it (once).
void registerPlaceholderScreens();

}  // namespace quorin
