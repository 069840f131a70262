/*
 * Checks filter descriptions against their kernels and turns parameter values into what an encoder
 * binds. `descriptionProblems` gathers faults as text, first within the description and then
 * against the kernel's declared argument layout, and does not stop the program itself. At render
 * time `encodeDescribedBuffers` goes by the same buffer list, where a name's position is its
 * buffer index. `argumentType` and `parameterBytes` describe the same value, one as a type for the
 * check and the other as the raw bytes sent.
 */
#include "filters/core/filter_description.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/library.h"

namespace quorin {

namespace {

bool isCommon(std::string_view name) { return name == "intensity" || name == "threshold" || name == "quantizationLevels"; }

// The common parameters as the row declares them.
std::vector<FilterParameter> commonParameters(const FilterDescription& d) {
    // Returned by value: a pointer that `findParameter` takes from this list lasts only as long as
    // the caller keeps the list.
    return {{"intensity", d.intensity, d.intensityRange},
            {"threshold", d.threshold, d.thresholdRange},
            {"quantizationLevels", d.quantizationLevels, d.quantizationLevelsRange}};
}

const FilterParameter* findParameter(const std::vector<FilterParameter>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
    return it == list.end() ? nullptr : &*it;
}

// The components a range bounds; none for a bool.
std::vector<double> components(const ParameterValue& value) {
    // A single range covers every component, so a rect's x, y, width and height are all held to
    // the same limits. Matrices give their elements column by column.
    return std::visit(
        [](const auto& v) -> std::vector<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return {};
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int64_t>) return {double(v)};
            else if constexpr (std::is_same_v<T, QuorinMetalPosition>) return {v.x, v.y};
            else if constexpr (std::is_same_v<T, QuorinMetalSize>) return {v.width, v.height};
            else if constexpr (std::is_same_v<T, QuorinMetalIntSize>) return {double(v.width), double(v.height)};
            else if constexpr (std::is_same_v<T, QuorinMetalRect>) return {v.x, v.y, v.width, v.height};
            else if constexpr (std::is_same_v<T, QuorinMetalColor>) return {v.red, v.green, v.blue, v.alpha};
            else return {v.columns.begin(), v.columns.end()};
        },
        value);
}

std::optional<std::string> rangeProblem(const FilterParameter& p) {
    const auto& r = p.range;
    // Written as negated comparisons so that a NaN limit or step is reported too. Equal limits
    // pass, as a range of one value.
    if (!(r.minimum <= r.maximum) || !(r.step > 0.0f))
        return "the range of \"" + std::string(p.name) + "\" is empty or has no step";
    // The crop rect 0, 0, 300, 300 passes its range of 0 to 16384 in all four components. Only the
    // first component outside is reported, and NaN counts as outside.
    for (double c : components(p.initial))
        if (!(c >= r.minimum && c <= r.maximum))
            return "the initial value of \"" + std::string(p.name) + "\" lies outside its range " +
                   std::to_string(r.minimum) + " to " + std::to_string(r.maximum);
    return std::nullopt;
}

std::string typeName(gpu::ArgumentType type) { return std::string(gpu::argumentTypeName(type)); }

void checkKernel(const FilterDescription& d, const std::vector<FilterParameter>& own,
                 std::vector<std::string>& problems) {
    const std::string kernel(d.kernel);
    auto function = gpu::Library().newFunction(d.kernel);
    // Everything below needs the function's layout, so a missing kernel or layout ends the check
    // with that one problem.
    if (!function) return problems.push_back("no kernel \"" + kernel + "\" in the default library");
    if (!function->layout()) return problems.push_back("kernel \"" + kernel + "\" declares no argument layout");
    const auto& layout = *function->layout();

    // The highest texture index a render fills: 1 for a plain filter, then one more for each class
    // texture and each image. The chroma key row has one image, so 1 + 0 + 1 = 2.
    const int lastBound = 1 + d.classTextures + static_cast<int>(d.images.size());
    for (int t : layout.textures) {
        bool leftOut = std::find(d.unboundTextures.begin(), d.unboundTextures.end(), t) != d.unboundTextures.end();
        if (t > lastBound && !leftOut)
            problems.push_back("kernel \"" + kernel + "\" reads texture " + std::to_string(t) + ", which nothing binds");
    }
    // The opposite check keeps the exception list exact: an entry is reported once the kernel
    // stops reading that texture or the render starts to bind it.
    for (int t : d.unboundTextures)
        if (!layout.readsTexture(t) || t <= lastBound)
            problems.push_back("texture " + std::to_string(t) + " is listed as left unbound, but kernel \"" + kernel +
                               "\" does not read it or it is bound");

    const auto common = commonParameters(d);
    for (const auto& argument : layout.buffers) {
        auto index = static_cast<std::size_t>(argument.index);
        // The kernel may read past the end of the buffer list only where the argument is optional.
        if (index >= d.buffers.size()) {
            if (!argument.optional)
                problems.push_back("kernel \"" + kernel + "\" reads buffer " + std::to_string(argument.index) +
                                   ", which nothing binds");
            continue;
        }
        const auto name = d.buffers[index];
        const FilterParameter* p = isCommon(name) ? findParameter(common, name) : findParameter(own, name);
        if (!p) continue;  // reported as an unknown name
        auto bound = argumentType(p->initial);
        // The initial value stands for the parameter's type, since typed handles store no other.
        // Values are bound as raw bytes, so a kernel reading another type would misinterpret them.
        if (bound != argument.type)
            problems.push_back("buffer " + std::to_string(argument.index) + " binds \"" + std::string(name) + "\" as " +
                               typeName(bound) + ", but kernel \"" + kernel + "\" reads " + typeName(argument.type));
    }
    // A buffer the kernel ignores is also a problem, which catches a name put at the wrong index.
    for (std::size_t i = 0; i < d.buffers.size(); ++i)
        if (!layout.buffer(static_cast<int>(i)))
            problems.push_back("buffer " + std::to_string(i) + " binds \"" + std::string(d.buffers[i]) +
                               "\", which kernel \"" + kernel + "\" does not read");
}

}  // namespace

// An empty result means the description is sound. The checks do not stop at the first fault, so
// one call can return several.
std::vector<std::string> descriptionProblems(const FilterDescription& d) {
    std::vector<std::string> problems;
    const auto& own = d.parameters;
    if (d.className.empty() || d.kernel.empty()) problems.push_back("class or kernel name missing");
    // Searches only the entries before this one, so of two equal names the second is reported and
    // the first is not. A common name is refused even once, as the renderer already holds it.
    for (auto it = own.begin(); it != own.end(); ++it) {
        if (isCommon(it->name) || std::any_of(own.begin(), it, [&](const auto& p) { return p.name == it->name; }))
            problems.push_back("parameter \"" + std::string(it->name) + "\" is declared twice");
    }
    for (auto name : d.buffers)
        if (!isCommon(name) && !findParameter(own, name))
            problems.push_back("buffer \"" + std::string(name) + "\" names no parameter");
    for (const auto& p : commonParameters(d))
        if (auto problem = rangeProblem(p)) problems.push_back(*problem);
    for (const auto& p : own)
        if (auto problem = rangeProblem(p)) problems.push_back(*problem);
    if (!d.kernel.empty()) checkKernel(d, own, problems);
    for (auto& problem : problems) problem = std::string(d.className) + ": " + problem;
    return problems;
}

// A common parameter is listed only when the kernel gets it, but an own one even when it is merely
// held, unless its name starts with an underscore, as derived values do. The chroma key row gives
// intensity and its four own parameters; colour inversion gives none.
std::vector<FilterParameter> adjustableParameters(const FilterDescription& d) {
    std::vector<FilterParameter> out;
    for (const auto& p : commonParameters(d))
        if (std::find(d.buffers.begin(), d.buffers.end(), p.name) != d.buffers.end()) out.push_back(p);
    for (const auto& p : d.parameters)
        if (!p.name.starts_with('_')) out.push_back(p);
    return out;
}

// Types with the same component layout share one argument type, so the check cannot tell a
// position from a size, or a rect from a colour.
gpu::ArgumentType argumentType(const ParameterValue& value) {
    using gpu::ArgumentType;
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return ArgumentType::boolean;
            else if constexpr (std::is_same_v<T, float>) return ArgumentType::float1;
            else if constexpr (std::is_same_v<T, std::int64_t>) return ArgumentType::int64;
            else if constexpr (std::is_same_v<T, QuorinMetalPosition> || std::is_same_v<T, QuorinMetalSize>)
                return ArgumentType::float2;
            else if constexpr (std::is_same_v<T, QuorinMetalIntSize>) return ArgumentType::int64x2;
            else if constexpr (std::is_same_v<T, QuorinMetalRect> || std::is_same_v<T, QuorinMetalColor>)
                return ArgumentType::float4;
            else if constexpr (std::is_same_v<T, Float3x3>) return ArgumentType::float3x3;
            else return ArgumentType::float4x4;
        },
        value);
}

std::vector<std::uint8_t> parameterBytes(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) {
            // Sized by the value held, not by the variant around it. The copy is the object's
            // memory as it stands, so a type added to the variant must be laid out as the kernel
            // reads it.
            std::vector<std::uint8_t> bytes(sizeof v);
            std::memcpy(bytes.data(), &v, sizeof v);
            return bytes;
        },
        value);
}

void encodeDescribedBuffers(gpu::ComputeCommandEncoder& encoder, const FilterDescription& description,
                            const std::function<std::optional<ParameterValue>(std::string_view)>& valueOf) {
    int index = 0;
    for (auto name : description.buffers) {
        // Every bound name has a value once the description is sound.
        if (auto value = valueOf(name)) {
            auto bytes = parameterBytes(*value);
            encoder.setBytes(bytes.data(), bytes.size(), index);
        }
        // Advances even when a name had no value, so the names after it keep their indices. For
        // the chroma key row, intensity goes to 0, smoothing to 1 and colorToReplace to 2.
        ++index;
    }
}

// Never returns, and `ComputeFilter::slot` depends on that. The flush comes before the abort,
// which need not write out buffered text.
void descriptionFault(const std::string& message) {
    std::fprintf(stderr, "Filter description error: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace quorin
