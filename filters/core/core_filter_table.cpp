#include "filters/core/core_filter_table.h"

namespace quorin::core_filters {

const FilterDescription monochrome{
    .className = "MonochromeFilter",
    .kernel = "monochromeKernel",
    .intensity = 0.0f,
    .parameters = {{"color", QuorinMetalColor{0.7f, 0.6f, 0.5f, 1.0f}}},
    .buffers = {"color", "intensity"},  // the colour first, unlike most filters
};

const FilterDescription colorInversion{
    .className = "ColorInversionFilter",
    .kernel = "colorInversionKernel",
    .buffers = {},  // intensity is held, never passed
};

const FilterDescription crop{
    .className = "CropFilter",
    .kernel = "cropKernel",
    .parameters = {{"rect", QuorinMetalRect{0, 0, 300, 300}}},  // in input pixels
    .buffers = {"rect"},
};

const FilterDescription resize{
    .className = "ResizeFilter",
    .kernel = "resizeKernel",
    .parameters = {{"size", QuorinMetalSize{0.2f, 0.2f}}},  // fractions of the input's width and height
    .buffers = {"size"},
    .texturePath = false,
};

const FilterDescription chromaKeyBlend{
    .className = "ChromaKeyBlendFilter",
    .kernel = "chromaKeyBlendKernel",
    .intensity = 0.2f,
    .parameters = {{"thresholdSensitivity", 0.4f},  // held, never passed
                   {"smoothing", 0.01f},
                   {"colorToReplace", metal_color::white}},
    .buffers = {"intensity", "smoothing", "colorToReplace"},
    // The mask image follows a setting at every render (ChromaKeyBlendFilter).
    .texturePath = false,
};

const FilterDescription stackImage{
    .className = "StackImage",
    .kernel = "avgStacking",
    .intensity = 60.0f,
    .texturePath = false,
};

const FilterDescription flip{
    .className = "FlipFilter",
    .kernel = "flipKernel",
    .parameters = {{"horizontal", false}, {"vertical", false}},  // one byte each
    .buffers = {"horizontal", "vertical"},
    .texturePath = false,
};

const FilterDescription converter{
    .className = "ConverterFilter",
    .kernel = "converterKernel",
    .parameters = {{"flipValue", 0.0f}},  // non-zero: upside down
    .buffers = {"flipValue"},
    .texturePath = false,
};

const std::vector<const FilterDescription*>& all() {
    static const std::vector<const FilterDescription*> rows{&monochrome, &colorInversion, &crop,       &resize,
                                                             &chromaKeyBlend, &stackImage, &flip, &converter};
    return rows;
}

}  // namespace quorin::core_filters
