// The seventeen adjustment tools of the RAW panel in tile order: caption,
// icon, the value each shows, the ruler range each offers and, for White
// Balance and Haze, a second value on a second ruler. The twenty values a
// tools list and its panel keep mirror the edit model's fields.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "editor/adjustment_model.h"

namespace quorin {

struct AdjustmentToolValues {
    float brightness = 0, exposure = 0, temperature = 0;
    float contrast = 1, saturation = 1;
    float sharpen = 0, fade = 0, highlight = 0, shadows = 0;
    float gamma = 1;
    float bloom = 0, hue = 0, vibrance = 0, whiteBalance = 0, tint = 0, noiceReduction = 0, haze = 0, hazeSlope = 0,
          vintage = 0, monochrome = 0;

    // The model's twenty adjustment values.
    void copyAdjustments(const AdjustmentModelEncode& model);
};

using ToolValue = float AdjustmentToolValues::*;

struct ToolRange {
    float min, max, step;
};

struct AdjustmentTool {
    const char* name;  // the tile's caption, also the tool's key
    const char* icon;
    ToolValue value;
    ToolRange range;
    ToolValue secondValue = nullptr;  // White Balance and Haze only
    ToolRange secondRange{};
};

// In tile order.
const std::vector<AdjustmentTool>& adjustmentTools();
// The tool named exactly `name`; none for any other text.
const AdjustmentTool* adjustmentTool(std::string_view name);

}  // namespace quorin
