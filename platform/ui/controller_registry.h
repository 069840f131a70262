// View controllers by class name, for code that must create a screen it
// cannot depend on (start-up creates the camera screen or the first-run
// pager by name). A placeholder stands in for a name only while no real
// class of that name is registered, whatever the order of registration; a
// name with neither is a programming error (start-up registers every
// screen), reported on the console and thrown as UnknownScreen.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace ui {

class ViewController;
using ViewControllerFactory = std::function<std::shared_ptr<ViewController>()>;

class UnknownScreen : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ViewControllerRegistry {
public:
    static ViewControllerRegistry& shared();

    void registerClass(const std::string& name, ViewControllerFactory factory);
    void registerPlaceholder(const std::string& name, ViewControllerFactory factory);
    bool contains(const std::string& name) const;
    bool isPlaceholder(const std::string& name) const;
    // A new controller of the class or its placeholder; throws UnknownScreen
    // for a name with neither.
    std::shared_ptr<ViewController> make(const std::string& name) const;

private:
    ViewControllerRegistry() = default;
    std::map<std::string, ViewControllerFactory> classes_;
    std::map<std::string, ViewControllerFactory> placeholders_;
};

}  // namespace ui
