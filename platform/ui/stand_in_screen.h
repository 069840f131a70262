// The plain screen the controller registry answers with for a name no
// screen has registered yet: black, the name as its title and a close
// button. It takes whatever inputs the opener hands it (kept by name, never
// used), so that a hand-off to a screen still to be built works today.
#pragma once

#include <any>
#include <map>
#include <string>

#include "platform/ui/view_controller.h"

namespace ui {

class Label;

class StandInScreen : public ViewController {
public:
    explicit StandInScreen(std::string name);

    // Inputs the opener hands over; later values replace earlier ones.
    void setInput(const std::string& name, std::any value) { inputs_[name] = std::move(value); }
    const std::map<std::string, std::any>& inputs() const { return inputs_; }
    bool hasInput(const std::string& name) const { return inputs_.count(name) > 0; }

    // Dismisses the screen when presented, else pops it from its navigation.
    void close();

protected:
    void loadView() override;

private:
    std::map<std::string, std::any> inputs_;
};

}  // namespace ui
