#include "filters/core/core_filter_table.h"

namespace quorin::core_filters {

const FilterDescription monochrome{
    .className = "MonochromeFilter",
    .kernel = "monochromeKernel",
    .intensity = 0.0f,  // the tint's strength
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
    .parameters = {{"rect", QuorinMetalRect{0, 0, 300, 300}, {0.0f, 16384.0f, 1.0f}}},  // in input pixels
    .buffers = {"rect"},
};

const FilterDescription resize{
    .className = "ResizeFilter",
    .kernel = "resizeKernel",
    // Fractions of the input's width and height.
    .parameters = {{"size", QuorinMetalSize{0.2f, 0.2f}, {0.01f, 4.0f, 0.01f}}},
    .buffers = {"size"},
    .texturePath = false,
};

const FilterDescription chromaKeyBlend{
    .className = "ChromaKeyBlendFilter",
    .kernel = "chromaKeyBlendKernel",
    .intensity = 0.2f,  // the closeness to the key
    .parameters = {{"thresholdSensitivity", 0.4f},  // held, never passed
                   {"smoothing", 0.01f, {0.0f, 1.0f, 0.001f}},
                   {"colorToReplace", metal_color::white},
                   // Which mask shows, held: the owner passes the setting in.
                   {"overexposureColor", std::int64_t{0}, {0.0f, 4.0f, 1.0f}}},
    .buffers = {"intensity", "smoothing", "colorToReplace"},
    // The mask of `overexposureColor` 0; the class picks the mask of the
    // current value at every render (ChromaKeyBlendFilter).
    .images = {{"mask1", "jpg"}},
    .texturePath = false,
};

const FilterDescription stackImage{
    .className = "StackImage",
    .kernel = "avgStacking",
    .intensity = 60.0f,  // the exposure length, in seconds
    .intensityRange = {1.0f, 600.0f, 1.0f},
    .classTextures = 1,  // the previous result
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
    .parameters = {{"flipValue", 0.0f, {0.0f, 1.0f, 1.0f}}},  // non-zero: upside down
    .buffers = {"flipValue"},
    .texturePath = false,
};

const std::vector<const FilterDescription*>& all() {
    static const std::vector<const FilterDescription*> rows{&monochrome, &colorInversion, &crop,       &resize,
                                                             &chromaKeyBlend, &stackImage, &flip, &converter};
    return rows;
}

}  // namespace quorin::core_filters
