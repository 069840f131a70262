// View controllers by class name, for code that must create a screen it
// cannot depend on (start-up creates the camera screen or the first-run
// pager by name). A placeholder stands in for a name only while no real
// class of that name is registered, whatever the order of registration; a
// name with neither gets the plain stand-in screen (stand_in_screen.h), so
// a hand-off to a screen still to be built opens something today.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class ViewController;
using ViewControllerFactory = std::function<std::shared_ptr<ViewController>()>;

class ViewControllerRegistry {
public:
    static ViewControllerRegistry& shared();

    void registerClass(const std::string& name, ViewControllerFactory factory);
    void registerPlaceholder(const std::string& name, ViewControllerFactory factory);
    bool contains(const std::string& name) const;
    bool isPlaceholder(const std::string& name) const;
    // A new controller of the class, its placeholder, or a StandInScreen
    // named `name`.
    std::shared_ptr<ViewController> make(const std::string& name) const;

private:
    ViewControllerRegistry() = default;
    std::map<std::string, ViewControllerFactory> classes_;
    std::map<std::string, ViewControllerFactory> placeholders_;
};

}  // namespace ui
