/*
 * Builds the gradient views in two steps: the constructor makes the layer and remembers the
 * colours, and waking the view puts them on the layer. A view that is constructed but not woken
 * has a layer without these colours.
 */
#include "capture/gradient_views.h"

#include "platform/ui/nib.h"

namespace quorin {

namespace {

// The plain named colours (not the system palette's).
constexpr ui::Color green{0, 1, 0, 1};
constexpr ui::Color purple{0.5, 0, 0.5, 1};
constexpr ui::Color red{1, 0, 0, 1};

template <class V>
std::shared_ptr<V> load(const ui::Rect& frame) {
    // Does by hand what loading an interface file does: make, place, wake.
    auto view = ui::make<V>();
    view->setFrame(frame);
    ui::awakeFromNib(*view);
    return view;
}

}  // namespace

// The layer exists from construction on, so gradientLayer() can be used before waking.
HorizontalGradientView::HorizontalGradientView(ui::Color from, ui::Color to)
    : gradient_(std::make_shared<ui::GradientLayer>()), from_(from), to_(to) {
    setBackingLayer(gradient_);
}

void HorizontalGradientView::awakeFromNib() {
    ui::View::awakeFromNib();
    gradient_->colors = {from_, to_};
    // Along the bottom edge, left to right: the same across every row.
    gradient_->startPoint = {0, 1};
    gradient_->endPoint = {1, 1};
}

GradientTiltView::GradientTiltView() : HorizontalGradientView(green, purple) {}

GradientWBView::GradientWBView() : HorizontalGradientView(ui::Color::systemBlue(), red) {}

std::shared_ptr<GradientTiltView> loadGradientTiltView(const ui::Rect& frame) { return load<GradientTiltView>(frame); }

std::shared_ptr<GradientWBView> loadGradientWBView(const ui::Rect& frame) { return load<GradientWBView>(frame); }

}  // namespace quorin
