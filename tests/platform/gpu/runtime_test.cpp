// The compute runtime: kernels by name, passes run in order at commit,
// bindings copied at the call, the trace, and the failures a device can have.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/gpu/device.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/trace.h"

namespace {

// Rows are stepped by bytesPerRow, not width * 4, because they can be padded. The copy goes
// through memcpy since the contents are plain bytes. There is no bounds check: x and y must lie on
// a texture with four-byte texels.
float readFloat(const gpu::Texture& t, int x, int y) {
    float v;
    std::memcpy(&v, t.contents() + y * t.bytesPerRow() + x * 4, sizeof v);
    return v;
}

void writeFloat(gpu::Texture& t, int x, int y, float v) {
    std::memcpy(t.contents() + y * t.bytesPerRow() + x * 4, &v, sizeof v);
}

// Texture 0 (R32F) = the float at buffer 0, over the grid's part on it.
void fill(const gpu::KernelArguments& a, const gpu::GridRegion& r) {
    // The region can reach past the texture, so both loops stop at its edge. A 64 x 32 grid over a
    // 40 x 30 texture writes columns 0 to 39 and rows 0 to 29; without the limit, writeFloat would
    // run past the rows.
    auto* out = a.texture(0);
    float v = a.value<float>(0);
    for (int y = r.y0; y < std::min(r.y1, out->height()); ++y)
        for (int x = r.x0; x < std::min(r.x1, out->width()); ++x) writeFloat(*out, x, y, v);
}

// Texture 0 = texture 1 doubled.
void twice(const gpu::KernelArguments& a, const gpu::GridRegion& r) {
    auto *out = a.texture(0), *in = a.texture(1);
    for (int y = r.y0; y < std::min(r.y1, out->height()); ++y)
        for (int x = r.x0; x < std::min(r.x1, out->width()); ++x) writeFloat(*out, x, y, 2 * readFloat(*in, x, y));
}

// Texture 0 += 1 at every grid position on it.
void visit(const gpu::KernelArguments& a, const gpu::GridRegion& r) {
    // Adding to what is there makes the count visible: a position that is skipped stays 0 and one
    // that runs twice reads 2. That holds only if the texture started at zero.
    auto* out = a.texture(0);
    for (int y = r.y0; y < std::min(r.y1, out->height()); ++y)
        for (int x = r.x0; x < std::min(r.x1, out->width()); ++x) writeFloat(*out, x, y, readFloat(*out, x, y) + 1);
}

// Registers the three test kernels and builds the pipelines and textures the tests use. A new
// fixture object is made for each test, while the kernel registrations last for the whole process.
struct Runtime : testing::Test {
    static void SetUpTestSuite() {
        static std::once_flag once;
        // Suite setup can run more than once in a process, for example when tests are repeated, so
        // the flag keeps the registration to a single time.
        std::call_once(once, [] {
            // Only this kernel is given a layout: texture 0 and one float at buffer 0. The layout
            // test relies on "test.twice" having none.
            gpu::registerDefaultKernel("test.fill", fill, gpu::KernelLayout{{0}, {{0, gpu::ArgumentType::float1}}});
            gpu::registerDefaultKernel("test.twice", twice);
            gpu::registerDefaultKernel("test.visit", visit);
        });
    }
    gpu::DeviceRef device = gpu::Device::systemDefault();

    // Both results are dereferenced unchecked, so the name must be a registered kernel and no
    // pipeline fault may be active.
    gpu::ComputePipelineRef pipeline(const char* name) {
        auto function = device->newDefaultLibrary()->newFunction(name);
        return *device->newComputePipelineState(*function);
    }
    // Usable as input and output alike, since the tests chain passes. The result is null while a
    // newTexture fault is active.
    gpu::TextureRef floats(int w, int h) {
        return device->newTexture({gpu::PixelFormat::oneComponentFloat32, w, h, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    }
};

TEST_F(Runtime, CommitRunsPassesInOrderThenTheCompletionHandlers) {
    auto a = floats(40, 30), b = floats(40, 30);
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    float five = 5;
    encoder->setComputePipelineState(pipeline("test.fill"));
    encoder->setTexture(a, 0);
    encoder->setBytes(&five, sizeof five, 0);
    // Two groups of 32 by two of 16 make a 64 x 32 grid, enough to cover the 40 x 30 texture with
    // the last groups hanging over its edge.
    encoder->dispatchThreadgroups({2, 2, 1}, {32, 16, 1});
    encoder->setComputePipelineState(pipeline("test.twice"));
    encoder->setTexture(b, 0);
    // This pass reads what the first one writes, so `b` holds 10 only if the fill with 5 finished
    // before the doubling began.
    encoder->setTexture(a, 1);
    encoder->dispatchThreadgroups({2, 2, 1}, {32, 16, 1});
    encoder->endEncoding();

    std::vector<std::string> order;
    // The handlers hold `order` and `b` by reference, so they must have run before the test
    // returns; waitUntilCompleted below sees to that.
    commands->addCompletedHandler([&](gpu::CommandBuffer& done) {
        order.push_back("first");
        EXPECT_EQ(done.status(), gpu::CommandBuffer::Status::completed);
        EXPECT_EQ(readFloat(*b, 39, 29), 10.0f);  // both passes ran before
    });
    commands->addCompletedHandler([&](gpu::CommandBuffer&) { order.push_back("second"); });
    EXPECT_EQ(commands->status(), gpu::CommandBuffer::Status::notEnqueued);
    commands->commit();
    commands->waitUntilCompleted();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(readFloat(*b, 0, 0), 10.0f);
    commands->commit();  // a second commit runs nothing again
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(Runtime, EveryGridPositionOnTheTextureRunsExactlyOnce) {
    // Large enough to be spread over the thread pool in bands; the grid
    // overhangs the texture on both sides.
    auto t = floats(1000, 700);
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline("test.visit"));
    encoder->setTexture(t, 0);
    // The grid is 32 * 32 = 1024 by 22 * 32 = 704, which leaves 24 columns and 4 rows beyond the
    // 1000 x 700 texture.
    encoder->dispatchThreadgroups({32, 22, 1}, {32, 32, 1});
    encoder->endEncoding();
    commands->commit();
    // Mismatches are counted and checked once, so a failure gives one message and not up to
    // 700,000.
    int wrong = 0;
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x) wrong += readFloat(*t, x, y) != 1.0f;
    EXPECT_EQ(wrong, 0);
}

// A released texture's memory comes back for the next texture of its size
// with the old pixels gone: read at once, written in part by a pass (the
// pass clears its rows as it goes), read by the pass that writes it, or
// bound as another pass's input. A texture in use is never handed out.
TEST_F(Runtime, ReleasedTextureMemoryComesBackReadingAsZero) {
    constexpr int w = 1003, h = 701;  // a size no other test makes
    // Encodes one pass and commits it. Nothing waits for completion, and the callers read the
    // texture next, so they depend on the pass having run by the time commit returns. The 7 is
    // bound for every kernel, though only the fill reads it.
    auto run = [&](const char* kernel, const gpu::TextureRef& out, const gpu::TextureRef& in, gpu::Size groups) {
        auto commands = device->newCommandQueue()->commandBuffer();
        auto encoder = commands->computeCommandEncoder();
        float seven = 7;
        encoder->setComputePipelineState(pipeline(kernel));
        encoder->setTexture(out, 0);
        if (in) encoder->setTexture(in, 1);
        encoder->setBytes(&seven, sizeof seven, 0);
        encoder->dispatchThreadgroups(groups, {32, 32, 1});
        encoder->endEncoding();
        commands->commit();
    };
    const gpu::Size whole{32, 22, 1}, part{16, 10, 1};  // part: 512 x 320 positions
    // A texture filled with 7s and released; the next one of its size gets its memory.
    auto reused = [&] {
        // The 7s make leftovers recognisable: any old pixel that shows through later is not zero.
        // The order of the steps below matters, as `old` has to be let go before `next` is asked
        // for.
        auto old = floats(w, h);
        run("test.fill", old, nullptr, whole);
        // Kept only to compare addresses; it is not read through once `old` has been released.
        const std::uint8_t* memory = old->contents();
        // Made while `old` is still held, so it must get other memory. It lives until the lambda
        // returns, which means `next` cannot be given its memory either.
        auto inUse = floats(w, h);
        EXPECT_NE(inUse->contents(), memory);
        old.reset();
        auto next = floats(w, h);
        return std::pair{next, memory};
    };
    // The predicate gets the position and the value, and each true result adds one, so 0 means
    // that every texel was as expected.
    auto count = [&](const gpu::Texture& t, auto wrong) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += wrong(x, y, readFloat(t, x, y));
        return n;
    };

    // No pass touches this texture: the first access is the reading itself, which must already see
    // zeros.
    auto [read, readMemory] = reused();
    EXPECT_EQ(count(*read, [](int, int, float v) { return v != 0; }), 0);
    EXPECT_EQ(read->contents(), readMemory);

    auto [partly, partlyMemory] = reused();
    run("test.fill", partly, nullptr, part);
    // The partial grid is 16 * 32 = 512 by 10 * 32 = 320. Texel (511, 319) is 7 from the new pass,
    // while (512, 319) and everything below row 319 must be 0 and not the old 7.
    EXPECT_EQ(count(*partly, [](int x, int y, float v) { return v != (x < 512 && y < 320 ? 7.0f : 0.0f); }), 0);
    // The address is compared after the pass, so the test has not asked for the texture's contents
    // before the pass runs.
    EXPECT_EQ(partly->contents(), partlyMemory);

    auto [visited, visitedMemory] = reused();
    run("test.visit", visited, nullptr, whole);
    // Cleared memory gives 0 + 1 = 1. An old pixel would give 8, and a row cleared after its visit
    // would give 0.
    EXPECT_EQ(count(*visited, [](int, int, float v) { return v != 1; }), 0);
    EXPECT_EQ(visited->contents(), visitedMemory);

    auto [input, inputMemory] = reused();
    auto doubled = floats(w, h);
    run("test.twice", doubled, input, whole);
    // Doubling zero gives 0, where an old 7 read as input would give 14. Here the texture to be
    // cleared is one the pass only reads.
    EXPECT_EQ(count(*doubled, [](int, int, float v) { return v != 0; }), 0);
    EXPECT_EQ(input->contents(), inputMemory);

    auto [both, bothMemory] = reused();
    // With one texture bound at both indices, clearing must come before the read at each texel;
    // otherwise 14s would appear.
    run("test.twice", both, both, whole);  // read and written by the same pass
    EXPECT_EQ(count(*both, [](int, int, float v) { return v != 0; }), 0);
    EXPECT_EQ(both->contents(), bothMemory);
}

TEST_F(Runtime, TraceRecordsBindingsCopiedAtTheCall) {
    // The recorder is in place before anything is encoded, and stays empty until the commit.
    gpu::TraceRecorder trace;
    auto t = floats(8, 4);
    t->setLabel("target");
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setLabel("FillPass");
    encoder->setComputePipelineState(pipeline("test.fill"));
    encoder->setTexture(t, 0);
    float value = 3;
    encoder->setBytes(&value, sizeof value, 0);
    value = 7;  // too late: the pass keeps 3
    // One byte at an index that the fill kernel does not read. It separates what was bound, two
    // buffers, from what was read, one.
    std::uint8_t flag = 1;
    encoder->setBytes(&flag, 1, 4);
    encoder->setTexture(t, 99);  // out of range: ignored
    encoder->dispatchThreadgroups({1, 1, 1}, {8, 4, 1});
    encoder->endEncoding();
    EXPECT_TRUE(trace.passes().empty());  // recorded when run
    commands->commit();

    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 1u);
    const auto& pass = passes[0];
    EXPECT_EQ(pass.label, "FillPass");
    EXPECT_EQ(pass.kernel, "test.fill");
    ASSERT_EQ(pass.textures.size(), 1u);
    EXPECT_EQ(pass.texture(0)->texture, t.get());
    EXPECT_EQ(pass.texture(0)->label, "target");
    EXPECT_EQ(pass.texture(0)->pixelFormat, gpu::PixelFormat::oneComponentFloat32);
    ASSERT_EQ(pass.buffers.size(), 2u);
    EXPECT_EQ(pass.buffer(0)->as<float>(), 3.0f);
    EXPECT_EQ(pass.buffer(4)->bytes, std::vector<std::uint8_t>{1});
    // An index with nothing bound gives null, not an empty record.
    EXPECT_EQ(pass.buffer(1), nullptr);
    EXPECT_EQ(pass.threadgroups, (gpu::Size{1, 1, 1}));
    EXPECT_EQ(pass.threadsPerThreadgroup, (gpu::Size{8, 4, 1}));
    EXPECT_EQ(readFloat(*t, 7, 3), 3.0f);
    // What the kernel asked for: its output and the float at 0, not the
    // flag bound at 4.
    EXPECT_EQ(pass.texturesRead, std::vector<int>{0});
    ASSERT_EQ(pass.buffersRead.size(), 1u);
    EXPECT_EQ(pass.buffersRead[0].index, 0);
    EXPECT_EQ(pass.buffersRead[0].bytes, sizeof(float));
}

TEST_F(Runtime, AKernelsLayoutComesWithItsFunction) {
    auto library = device->newDefaultLibrary();
    auto fillFunction = library->newFunction("test.fill");
    // A failed check ends the test here, before the layout is dereferenced below.
    ASSERT_TRUE(fillFunction && fillFunction->layout());
    EXPECT_EQ(fillFunction->layout()->textures, std::vector<int>{0});
    ASSERT_TRUE(fillFunction->layout()->buffer(0));
    EXPECT_EQ(fillFunction->layout()->buffer(0)->type, gpu::ArgumentType::float1);
    EXPECT_FALSE(fillFunction->layout()->buffer(1));
    EXPECT_FALSE(library->newFunction("test.twice")->layout());  // registered without one
}

TEST_F(Runtime, MissingKernelsAndInjectedFaultsFailAsValues) {
    auto library = device->newDefaultLibrary();
    ASSERT_TRUE(library);
    EXPECT_FALSE(library->newFunction("noSuchKernel"));
    // A function object with a name but no kernel behind it. The pipeline fails with an error that
    // has to contain the name.
    auto noKernel = device->newComputePipelineState(gpu::Function("hollow", nullptr));
    ASSERT_FALSE(noKernel);
    EXPECT_NE(noKernel.error().find("hollow"), std::string::npos);

    auto pipelineState = pipeline("test.fill");
    EXPECT_EQ(pipelineState->threadExecutionWidth(), 32u);
    EXPECT_EQ(pipelineState->maxTotalThreadsPerThreadgroup(), 1024u);
    // The two limits are independent and reported as set: 500 is accepted although it is no
    // multiple of 16.
    pipelineState->setThreadExecutionWidthForTesting(16);
    pipelineState->setMaxTotalThreadsPerThreadgroupForTesting(500);
    EXPECT_EQ(pipelineState->threadExecutionWidth(), 16u);
    EXPECT_EQ(pipelineState->maxTotalThreadsPerThreadgroup(), 500u);
    {
        // Each fault lasts for its enclosing block. Looking up the function still works under this
        // one; only making the pipeline fails, and the error must carry some text.
        gpu::FaultInjection fault(gpu::Fault::pipelineState);
        auto failed = device->newComputePipelineState(*library->newFunction("test.fill"));
        ASSERT_FALSE(failed);
        EXPECT_FALSE(failed.error().empty());
    }
    // Made before the queue fault is injected, so the blocks further down have a working queue and
    // only their own step fails.
    auto queue = device->newCommandQueue();
    {
        gpu::FaultInjection fault(gpu::Fault::commandQueue);
        EXPECT_FALSE(device->newCommandQueue());
    }
    {
        gpu::FaultInjection fault(gpu::Fault::commandBuffer);
        EXPECT_FALSE(queue->commandBuffer());
    }
    {
        gpu::FaultInjection fault(gpu::Fault::computeEncoder);
        // The command buffer is still made under this fault; the null comes from the encoder.
        EXPECT_FALSE(queue->commandBuffer()->computeCommandEncoder());
    }
    {
        gpu::FaultInjection fault(gpu::Fault::newTexture);
        EXPECT_FALSE(floats(4, 4));
    }
    // With the blocks left, the same calls succeed on the same queue and device.
    EXPECT_TRUE(queue->commandBuffer()->computeCommandEncoder());
    EXPECT_TRUE(floats(4, 4));
}

TEST_F(Runtime, NewTextureRefusesInvalidDescriptors) {
    // The width limit is tested on both sides: 16384 is accepted and 16385 refused. A zero width
    // and the invalid format are refused as well.
    struct Case {
        gpu::TextureDescriptor descriptor;
        bool made;
    } cases[] = {
        {{gpu::PixelFormat::bgra32, 1, 1}, true},
        {{gpu::PixelFormat::oneComponentFloat16, 16384, 1}, true},
        {{gpu::PixelFormat::rgba32, 0, 5}, false},
        {{gpu::PixelFormat::rgba32, 16385, 1}, false},
        {{gpu::PixelFormat::invalid, 4, 4}, false},
    };
    for (const auto& c : cases) {
        auto t = device->newTexture(c.descriptor);
        EXPECT_EQ(bool(t), c.made) << c.descriptor.width << "x" << c.descriptor.height;
        if (t) {
            // Rows are padded to a multiple of 64 bytes: a single bgra32 pixel needs 4 bytes but
            // its row takes at least 64. Code that walks the contents must therefore step by
            // bytesPerRow.
            EXPECT_EQ(t->bytesPerRow() % 64, 0u);
        }
    }
}

}  // namespace
