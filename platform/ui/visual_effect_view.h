// A view that blurs what lies behind it; its content goes into contentView.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/view.h"

namespace ui {

enum class BlurStyle { extraLight, light, dark, regular, prominent, systemMaterial, systemThinMaterial,
                       systemUltraThinMaterial };

class VisualEffectView : public View {
public:
    explicit VisualEffectView(std::optional<BlurStyle> effect = std::nullopt) : View(Rect{}), effect(effect) {
        contentView_ = make<View>();
        addSubview(contentView_);
    }
    std::optional<BlurStyle> effect;
    View& contentView() { return *contentView_; }
    void layoutSubviews() override {
        View::layoutSubviews();
        contentView_->setFrame(bounds());
    }
    // Frosted glass: what lies beneath, blurred, under a tint of the style.
    void draw(DrawingContext& context, const Rect& rect) const override;

private:
    std::shared_ptr<View> contentView_;
};

}  // namespace ui
