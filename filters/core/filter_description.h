// A filter described as data: everything that tells one compute filter from
// another when they share the skeleton's shape. One ComputeFilter class
// serves every description; a filter class adds only behaviour the table
// cannot state (a value it derives per render, a second pass).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "filters/core/metal_value_types.h"
#include "platform/gpu/command_buffer.h"

namespace quorin {

// A parameter's value. It reaches its kernel as its bytes: a float 4, a bool
// 1, an integer 8, a position or size 8, a rectangle, colour or integer size
// 16, a matrix 64.
using ParameterValue = std::variant<float, bool, std::int64_t, QuorinMetalPosition, QuorinMetalSize,
                                    QuorinMetalIntSize, QuorinMetalRect, QuorinMetalColor, Float4x4>;

struct FilterParameter {
    std::string_view name;
    ParameterValue initial;
};

struct BundleImage {
    std::string_view name;
    std::string_view extension = "png";
};

struct FilterDescription {
    // The class name: the encoder's label; the description is the class
    // name followed by " (Metal)".
    std::string_view className;
    std::string_view kernel;
    float intensity = 1.0f;
    float threshold = 0.2f;
    float quantizationLevels = 15.0f;
    // The filter's own parameters, with their initial values.
    std::vector<FilterParameter> parameters{};
    // What goes to buffer 0, 1, ...: "intensity", "threshold",
    // "quantizationLevels" or the name of an own parameter.
    std::vector<std::string_view> buffers = {"intensity"};
    // Bundle images bound at texture 2, 3, ..., read and decoded at every
    // render.
    std::vector<BundleImage> images{};
    // Whether prepareTextures and renderTexture work (else they are the
    // contract's do-nothing defaults).
    bool texturePath = true;
    // The encoder's label when it is not the class name.
    std::string_view encoderLabel = {};
};

// Why a description cannot work (a bound name that is no parameter, two
// parameters of one name), or none.
std::optional<std::string> descriptionProblem(const FilterDescription& description);

// The bytes a value is bound with.
std::vector<std::uint8_t> parameterBytes(const ParameterValue& value);

// Binds description.buffers by index, each as its value's bytes; a name
// without a value leaves its index unbound.
void encodeDescribedBuffers(gpu::ComputeCommandEncoder& encoder, const FilterDescription& description,
                            const std::function<std::optional<ParameterValue>(std::string_view)>& valueOf);

}  // namespace quorin
