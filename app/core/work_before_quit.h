// Work the user asked of a screen (a save, an export) that must not be lost
// when the application quits. Each screen shown when the application quits
// is asked to end its work first, within a bound; whatever cannot end in
// time is kept by the screen where the next launch offers it, or dropped
// with a line on the console.
#pragma once

#include <functional>
#include <string>

namespace ui {
class ViewController;
}

namespace quorin {

class WorkBeforeQuit {
public:
    virtual ~WorkBeforeQuit() = default;
    // The application quits: the work asked for ends first (running the
    // main queue, within a bound). The screen may be closed meanwhile.
    virtual void finishWorkForQuit() = 0;
};

// Every screen presented over the root of `screen`'s containers, from the
// bottom up; each that holds work ends it. One closed by an earlier one's
// work is passed over.
void finishShownWorkForQuit(ui::ViewController& screen);

// Runs the main queue, and the manual clock where one runs, until `ended`,
// `grace` seconds at most. Prints `givenUp` when the work did not end.
bool waitForWorkBeforeQuit(const std::function<bool()>& ended, double grace, const std::string& givenUp);

}  // namespace quorin
