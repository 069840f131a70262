// Every kernel of the default library declares what it reads, and the
// declaration is what the code reads: each kernel runs once with every
// texture index it might read bound and no buffer bound, while the runtime
// records the textures it asks for and the size of each value it reads.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/trace.h"
#include "shaders/kernel.h"

namespace {

// Enough for the kernel that reads the most images (a look with six).
constexpr int boundTextures = 10;

gpu::TracedPass runTraced(const gpu::Function& function) {
    auto device = gpu::Device::systemDefault();
    auto pipeline = device->newComputePipelineState(function);
    EXPECT_TRUE(pipeline) << function.name();
    gpu::TraceRecorder recorder;
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(*pipeline);
    for (int i = 0; i < boundTextures; ++i)
        encoder->setTexture(device->newTexture({gpu::PixelFormat::bgra8Unorm, 8, 8, 3}), i);
    encoder->dispatchThreadgroups({1, 1, 1}, {8, 8, 1});
    encoder->endEncoding();
    commands->commit();
    auto passes = recorder.passes();
    EXPECT_EQ(passes.size(), 1u) << function.name();
    return passes.empty() ? gpu::TracedPass{} : passes.front();
}

std::string described(const std::vector<int>& textures, const std::vector<std::pair<int, std::size_t>>& buffers) {
    std::ostringstream out;
    out << "textures {";
    for (int t : textures) out << ' ' << t;
    out << " } buffers {";
    for (auto [index, bytes] : buffers) out << ' ' << index << ':' << bytes << 'B';
    out << " }";
    return out.str();
}

TEST(KernelLayouts, EveryKernelDeclaresExactlyWhatItReads) {
    auto library = gpu::Device::systemDefault()->newDefaultLibrary();
    ASSERT_TRUE(library);
    auto names = library->functionNames();
    ASSERT_GT(names.size(), 150u);
    for (const auto& name : names) {
        auto function = library->newFunction(name);
        ASSERT_TRUE(function) << name;
        ASSERT_TRUE(function->layout()) << name << " is registered without the layout of what it reads";
        const auto& layout = *function->layout();
        std::vector<std::pair<int, std::size_t>> declaredBuffers;
        for (const auto& b : layout.buffers) declaredBuffers.push_back({b.index, gpu::argumentSize(b.type)});
        std::sort(declaredBuffers.begin(), declaredBuffers.end());
        auto declaredTextures = layout.textures;
        std::sort(declaredTextures.begin(), declaredTextures.end());

        auto pass = runTraced(*function);
        std::vector<std::pair<int, std::size_t>> readBuffers;
        for (const auto& r : pass.buffersRead) readBuffers.push_back({r.index, r.bytes});
        EXPECT_EQ(described(declaredTextures, declaredBuffers), described(pass.texturesRead, readBuffers))
            << name << ": declared (left) against read (right)";
    }
}

TEST(KernelLayouts, ArgumentTypesHaveTheSizesKernelsReadThemWith) {
    using shaders::float2;
    using shaders::float4;
    EXPECT_EQ(gpu::argumentSize(shaders::arg::boolean), sizeof(bool));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::float1), sizeof(float));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::float2), sizeof(float2));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::float4), sizeof(float4));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::int64), sizeof(std::int64_t));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::float3x3), 3 * sizeof(float4));
    EXPECT_EQ(gpu::argumentSize(shaders::arg::float4x4), 4 * sizeof(float4));
}

}  // namespace
