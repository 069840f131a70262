// Two decoration views of the camera screen, each a horizontal two-colour
// gradient from left to right drawn by its gradient backing layer. They are
// made by the camera screen's interface file and take their colours when
// woken from it (awakeFromNib); the load functions stand in for the file.
#pragma once

#include <memory>

#include "platform/ui/layers.h"
#include "platform/ui/view.h"

namespace quorin {

// The shared shape of both: a gradient backing layer, set to its two
// colours when woken.
class HorizontalGradientView : public ui::View {
public:
    ui::GradientLayer& gradientLayer() const { return *gradient_; }
    void awakeFromNib() override;

protected:
    HorizontalGradientView(ui::Color from, ui::Color to);

private:
    std::shared_ptr<ui::GradientLayer> gradient_;
    ui::Color from_, to_;
};

// The tilt meter's backdrop: green to purple.
class GradientTiltView : public HorizontalGradientView {
public:
    GradientTiltView();
};

// The white-balance ruler's backdrop: system blue to red.
class GradientWBView : public HorizontalGradientView {
public:
    GradientWBView();
};

// Each view as the interface file makes it: placed at `frame` and woken.
std::shared_ptr<GradientTiltView> loadGradientTiltView(const ui::Rect& frame);
std::shared_ptr<GradientWBView> loadGradientWBView(const ui::Rect& frame);

}  // namespace quorin
