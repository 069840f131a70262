// Buttons: a control with a title, an image and a background image for each
// state (normal, highlighted, disabled, selected and their combinations),
// falling back to the normal state's; its title label and image view show
// the values of the current state.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {

enum class ButtonType { custom, system, close, detailDisclosure, contactAdd };

class Button : public Control {
public:
    explicit Button(const Rect& frame = {}, ButtonType type = ButtonType::custom);

    ButtonType buttonType() const { return type_; }

    // Values for a state; reading falls back to the normal state.
    std::optional<std::string> title(ControlState state) const;
    void setTitle(std::optional<std::string> title, ControlState state);
    // Whether a title was set for exactly this state.
    bool hasTitle(ControlState state) const { return titles_.count(state) > 0; }
    std::optional<AttributedString> attributedTitle(ControlState state) const;
    void setAttributedTitle(std::optional<AttributedString> title, ControlState state);
    std::optional<Color> titleColor(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state);
    std::optional<Image> image(ControlState state) const;
    void setImage(std::optional<Image> image, ControlState state);
    std::optional<Image> backgroundImage(ControlState state) const;
    void setBackgroundImage(std::optional<Image> image, ControlState state);

    std::optional<std::string> currentTitle() const { return title(state()); }
    std::optional<Image> currentImage() const { return image(state()); }
    std::optional<Image> currentBackgroundImage() const { return backgroundImage(state()); }
    Color currentTitleColor() const;

    Label& titleLabel() { return *titleLabel_; }
    ImageView& imageView() { return *imageView_; }
    EdgeInsets contentEdgeInsets;

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(DrawingContext& context, const Rect& rect) const override;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

    // Called for every button after its own handling of a touch step (the
    // program can pass button touches on, or log them).
    using TouchObserver = std::function<void(Button&, TouchPhase, const Touches&, const Event&)>;
    static void setTouchObserver(TouchObserver observer);

protected:
    void stateDidChange() override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);
    void refreshContent();
    void observe(TouchPhase phase, const Touches& touches, const Event& event);

    ButtonType type_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, AttributedString> attributedTitles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
    std::map<ControlState, Image> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
