// Reading a traced pass in filter tests: what it bound at each buffer index
// and the labels of its textures past the input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu/trace.h"

namespace testframes {

// The bytes of each buffer, by index; checks they were bound from 0
// without gaps.
inline std::vector<std::vector<std::uint8_t>> boundBytes(const gpu::TracedPass& pass) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& b : pass.buffers) {
        EXPECT_EQ(b.index, static_cast<int>(out.size())) << pass.label << ": buffers from 0 without gaps";
        out.push_back(b.bytes);
    }
    return out;
}

// The labels of the textures bound from index 2 on ("" for an unlabelled one).
inline std::vector<std::string> extraTextureLabels(const gpu::TracedPass& pass) {
    std::vector<std::string> out;
    for (const auto& t : pass.textures)
        if (t.index >= 2) out.push_back(t.label);
    return out;
}

}  // namespace testframes
