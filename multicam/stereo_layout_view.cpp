/*
 * Converts stereo layouts to and from their text through one table, and builds a bordered view
 * that holds an aspect-fitted picture.
 */
#include "multicam/stereo_layout_view.h"

#include <array>

#include "app/core/view_helpers.h"

namespace quorin {

namespace {
// Indexed by the enum's value, so the order must follow StereoLayout: frontPortrait is 4 and gives
// "Front Portrait".
constexpr std::array<std::string_view, 10> kRawValues = {
    "none",           "Mono",          "Front LandscapeLeft", "Front LandscapeRight", "Front Portrait",
    "Front PortraitUpsideDown", "Back LandscapeLeft", "Back LandscapeRight", "Back Portrait", "Back PortraitUpsideDown",
};
}  // namespace

std::string_view rawValue(StereoLayout layout) { return kRawValues[static_cast<std::size_t>(layout)]; }

std::optional<StereoLayout> stereoLayoutFromRaw(std::string_view raw) {
    // The match is exact, case included: "Mono" gives mono, "mono" gives nothing.
    for (std::size_t i = 0; i < kRawValues.size(); ++i)
        if (kRawValues[i] == raw) return static_cast<StereoLayout>(i);
    return std::nullopt;
}

StereoLayoutView::StereoLayoutView(const ui::Rect& frame)
    : ui::View(frame), imageView(std::make_shared<ui::ImageView>()) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
    setBackgroundColor(ui::Color::gray(0.95));
    layer().setBorderColor(ui::Color::darkGray());
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    // Added before pinning, which needs imageView to have a superview.
    addSubview(imageView);
    pinToSuperview(*imageView, 10);
    imageView->setContentMode(ui::ContentMode::scaleAspectFit);
}

}  // namespace quorin
