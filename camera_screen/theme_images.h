// The camera screen's theme images and aspect-ratio titles by their stored
// ids. Ids outside the tables take the "any other" row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace quorin {

// The leather behind the control deck for `themeId`, phone or other idiom.
std::string themeImageName(std::int64_t themeId, bool phone);
// The named image drawn once at the screen's scale and kept: the leather
// drawings are slow to draw, and every appearance shows one again.
std::optional<ui::Image> themeImage(const std::string& name);

struct AspectRatioLook {
    std::string title;
    std::string gridImage;  // empty: no grid
};
AspectRatioLook aspectRatioFor(std::int64_t aspectRatioId);

}  // namespace quorin
