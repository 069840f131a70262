#include "filters/core/filter_description.h"

#include <algorithm>
#include <cstring>

namespace quorin {

namespace {
bool isCommon(std::string_view name) { return name == "intensity" || name == "threshold" || name == "quantizationLevels"; }
}  // namespace

std::optional<std::string> descriptionProblem(const FilterDescription& d) {
    const auto& ps = d.parameters;
    for (auto it = ps.begin(); it != ps.end(); ++it) {
        if (isCommon(it->name) || std::any_of(ps.begin(), it, [&](const auto& p) { return p.name == it->name; }))
            return std::string(d.className) + ": parameter \"" + std::string(it->name) + "\" is declared twice";
    }
    for (auto name : d.buffers) {
        if (!isCommon(name) && std::none_of(ps.begin(), ps.end(), [&](const auto& p) { return p.name == name; }))
            return std::string(d.className) + ": buffer \"" + std::string(name) + "\" names no parameter";
    }
    if (d.className.empty() || d.kernel.empty()) return std::string(d.className) + ": class or kernel name missing";
    return std::nullopt;
}

std::vector<std::uint8_t> parameterBytes(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) {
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
        if (auto value = valueOf(name)) {
            auto bytes = parameterBytes(*value);
            encoder.setBytes(bytes.data(), bytes.size(), index);
        }
        ++index;
    }
}

}  // namespace quorin
