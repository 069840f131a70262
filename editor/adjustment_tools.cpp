/*
 * Holds the fixed table that ties each tool tile to the fields it edits, and the copy that loads
 * those fields from an edit model. Tools refer to their fields through member pointers, so one
 * table serves whichever AdjustmentToolValues a caller holds. Lookup by caption walks the same
 * table that gives the tile order.
 */
#include "editor/adjustment_tools.h"

namespace quorin {

// Leaves the model's crop, filter and depth effect behind. A new adjustment needs its own line
// here, or it keeps its old value after a load.
void AdjustmentToolValues::copyAdjustments(const AdjustmentModelEncode& m) {
    brightness = m.brightness;
    exposure = m.exposure;
    temperature = m.temperature;
    contrast = m.contrast;
    saturation = m.saturation;
    sharpen = m.sharpen;
    fade = m.fade;
    highlight = m.highlight;
    shadows = m.shadows;
    gamma = m.gamma;
    bloom = m.bloom;
    hue = m.hue;
    vibrance = m.vibrance;
    whiteBalance = m.whiteBalance;
    tint = m.tint;
    noiceReduction = m.noiceReduction;
    haze = m.haze;
    hazeSlope = m.hazeSlope;
    vintage = m.vintage;
    monochrome = m.monochrome;
}

const std::vector<AdjustmentTool>& adjustmentTools() {
    using V = AdjustmentToolValues;
    // Built on the first call and constant from then on, so pointers to its rows stay valid while
    // the program runs. Bloom is copied above but has no row. White Balance starts at 1000, so the
    // model's 0 for not set lies outside its ruler.
    static const std::vector<AdjustmentTool> tools{
        {"Brightness", "icon-brightness", &V::brightness, {-1, 1, 0.01f}},
        {"Exposure", "edit-luxtool", &V::exposure, {-8, 8, 0.01f}},
        {"Temp", "icon-warmth", &V::temperature, {-8, 8, 0.1f}},
        {"Contrast", "icon-contrast", &V::contrast, {-1, 5, 0.01f}},
        {"Sharpen", "icon-sharpen", &V::sharpen, {-8, 8, 0.01f}},
        {"Fade", "icon-fade", &V::fade, {-5, 5, 0.01f}},
        {"Highlight", "icon-highlights", &V::highlight, {-10, 10, 0.1f}},
        {"Shadows", "icon-shadows", &V::shadows, {-10, 10, 0.1f}},
        {"Gamma", "edit-gamma", &V::gamma, {0, 3, 0.05f}},
        {"Hue", "edit-hue", &V::hue, {0, 10, 0.05f}},
        {"Saturation", "icon-saturation", &V::saturation, {-5, 5, 0.01f}},
        {"Vibrance", "edit-vibrance", &V::vibrance, {-5, 5, 0.01f}},
        {"White Balance", "edit-wbalance", &V::whiteBalance, {1000, 10000, 100}, &V::tint, {-1000, 1000, 10}},
        {"Noise Reduction", "icon-color", &V::noiceReduction, {0, 10, 0.1f}},
        {"Haze", "edit-haze", &V::haze, {-1.5f, 1.5f, 0.01f}, &V::hazeSlope, {-1.5f, 1.5f, 0.01f}},
        {"Vintage", "icon-vignette", &V::vintage, {-10, 10, 0.05f}},
        {"Monochrome", "edit-monochrome", &V::monochrome, {0, 1, 0.01f}},
    };
    return tools;
}

const AdjustmentTool* adjustmentTool(std::string_view name) {
    for (const auto& tool : adjustmentTools())
        if (name == tool.name) return &tool;
    return nullptr;
}

}  // namespace quorin
