// Labels with insets around their text, and a progress view of a fixed
// fitting height.
#pragma once

#include "platform/ui/indicators.h"
#include "platform/ui/label.h"

namespace quorin {

class PaddingLabel : public ui::Label {
public:
    using ui::Label::Label;

    double topInset = 0;
    double bottomInset = 0;
    double leftInset = 0;
    double rightInset = 0;
    // Sets one inset and lays the text out again.
    void setInset(double PaddingLabel::*inset, double value);

    // The text is drawn inside the insets.
    ui::Rect textDrawingRect(const ui::Rect& bounds) const override;
    ui::Size intrinsicContentSize() const override;
    // The preferred maximum layout width follows the bounds, less the insets.
    void setBounds(const ui::Rect& bounds) override;
    void setFrame(const ui::Rect& frame) override;

private:
    void followWidth();
};

class CustomProgressView : public ui::ProgressView {
public:
    using ui::ProgressView::ProgressView;
    double height = 1.0;
    // Whatever is offered: the current width and `height`.
    ui::Size sizeThatFits(ui::Size) const override { return {frame().width(), height}; }
};

}  // namespace quorin
