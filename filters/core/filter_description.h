// A filter described as data: everything that tells one compute filter from
// another when they share the skeleton's shape. One ComputeFilter class
// serves every description; a filter class adds only behaviour the table
// cannot state (a value it derives per render, a second pass).
//
// A description is checked against its kernel's declared layout
// (platform/gpu/kernel_layout.h, declared where shaders/ registers the
// kernel) by descriptionProblems: the filter catalogue runs the check over
// every table when it is built and stops the program on a wrong row.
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
#include "platform/gpu/kernel_layout.h"

namespace quorin {

// A parameter's value. It reaches its kernel as its bytes: a bool 1, a
// float 4, an integer 8, a position or size 8, a rectangle, colour or
// integer size 16, a 3 x 3 matrix 48, a 4 x 4 matrix 64.
using ParameterValue = std::variant<float, bool, std::int64_t, QuorinMetalPosition, QuorinMetalSize,
                                    QuorinMetalIntSize, QuorinMetalRect, QuorinMetalColor, Float3x3, Float4x4>;

// What an editor offers for a parameter: its slider or ruler runs from
// minimum to maximum by step. A value of several components (a colour, a
// position, a matrix) has the range on each component; a bool is 0 or 1
// whatever its range says.
struct ParameterRange {
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.01f;
};

struct FilterParameter {
    std::string_view name;
    ParameterValue initial;
    ParameterRange range{};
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
    ParameterRange intensityRange{};
    float threshold = 0.2f;
    ParameterRange thresholdRange{};
    float quantizationLevels = 15.0f;
    ParameterRange quantizationLevelsRange{2.0f, 256.0f, 1.0f};
    // The filter's own parameters, with their initial values and ranges.
    // A name that starts with "_" is derived by the filter class at every
    // render from the others; no editor offers it.
    std::vector<FilterParameter> parameters{};
    // What goes to buffer 0, 1, ...: "intensity", "threshold",
    // "quantizationLevels" or the name of an own parameter.
    std::vector<std::string_view> buffers = {"intensity"};
    // Bundle images bound at texture 2, 3, ..., read and decoded at every
    // render.
    std::vector<BundleImage> images{};
    // Textures the filter class binds itself at 2 onward, before the
    // bundle images (a frame of its own passes, the frame again).
    int classTextures = 0;
    // Texture indices the kernel reads that this row leaves unbound on
    // purpose: they read as transparent black.
    std::vector<int> unboundTextures{};
    // Whether prepareTextures and renderTexture work (else they are the
    // contract's do-nothing defaults).
    bool texturePath = true;
    // The encoder's label when it is not the class name.
    std::string_view encoderLabel = {};
};

// Everything wrong with a description, each a sentence naming the class:
// a missing class or kernel name, a parameter declared twice, a bound name
// that is no parameter, a range that is empty or leaves out its initial
// value, a kernel the default library lacks or registered without a layout,
// a texture or buffer index the kernel reads that nothing binds, a value
// bound where the kernel reads another type, an index bound that the
// kernel does not read. Empty when the description is sound.
std::vector<std::string> descriptionProblems(const FilterDescription& description);

// The parameters an editor offers for a filter: the common ones the row
// binds (intensity, threshold, quantizationLevels, with their ranges),
// then its own parameters but the derived ones.
std::vector<FilterParameter> adjustableParameters(const FilterDescription& description);

// The kernel argument type a value is bound as.
gpu::ArgumentType argumentType(const ParameterValue& value);

// The bytes a value is bound with.
std::vector<std::uint8_t> parameterBytes(const ParameterValue& value);

// Binds description.buffers by index, each as its value's bytes.
void encodeDescribedBuffers(gpu::ComputeCommandEncoder& encoder, const FilterDescription& description,
                            const std::function<std::optional<ParameterValue>(std::string_view)>& valueOf);

// Stops the program with `message` on standard error: a filter class or a
// table that does not match its description is a programming error, not a
// state to render around.
[[noreturn]] void descriptionFault(const std::string& message);

}  // namespace quorin
