// Alerts and action sheets: a title, a message, actions (default, cancel,
// destructive) and, for alerts, text fields. Choosing an action closes the
// alert and then runs the action's handler. Tests and the touch layer
// choose actions by title.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class TextField;
class Window;

enum class AlertStyle { alert, actionSheet };
enum class AlertActionStyle { defaultStyle, cancel, destructive };

class AlertAction : public Object {
public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {});
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title(std::move(title)), style(style), handler(std::move(handler)) {}

    std::string title;
    AlertActionStyle style;
    Handler handler;
    bool isEnabled = true;
};

class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> make(std::optional<std::string> title, std::optional<std::string> message,
                                                 AlertStyle style);
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertStyle style);

    const std::optional<std::string>& alertTitle() const { return alertTitle_; }
    void setAlertTitle(std::optional<std::string> title) { alertTitle_ = std::move(title); }
    std::optional<std::string> message;
    AlertStyle preferredStyle() const { return style_; }

    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    AlertAction* preferredAction = nullptr;
    // Alerts only: the configuration handler runs when the field is added.
    void addTextField(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // The user chooses the first enabled action with this title: the alert
    // closes (animated) and the handler runs once it has closed. False when
    // there is no such action.
    bool tapAction(std::string_view title);
    std::vector<std::string> actionTitles() const;

protected:
    void loadView() override;

private:
    std::optional<std::string> alertTitle_;
    AlertStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    bool choosing_ = false;
};

// The alert on top of the window's presentations, if any.
AlertController* presentedAlert(const Window& window);

}  // namespace ui
