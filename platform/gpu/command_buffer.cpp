/*
 * Records compute work as passes and runs them on the CPU at commit. An encoder gathers bindings
 * and, at a dispatch, appends a snapshot of them to the command buffer it shares ownership of;
 * encodeHostPass() adds ready-made work to the same list. commit() hands the passes in order to
 * run(), which calls a host function or lets runKernel() split the grid into bands of rows for the
 * shared thread pool. status_ gates it all: passes are accepted only before commit, and handlers
 * run once it reads completed.
 */
#include "platform/gpu/command_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/faults.h"
#include "platform/gpu/thread_pool.h"
#include "platform/gpu/trace.h"

namespace gpu {

// Holds its own copies of the bindings, so the encoder can be rebound or freed before commit.
// `bound` tells a slot set to zero bytes from one that was not set, as both have an empty vector.
struct CommandBuffer::Pass {
    std::string label;
    ComputePipelineRef pipeline;
    std::array<TextureRef, maxTextureBindings> textures;
    std::array<std::vector<std::uint8_t>, maxBufferBindings> buffers;
    std::array<bool, maxBufferBindings> bound{};
    Size threadgroups, threadsPerThreadgroup;
    HostPass host;  // set for platform image kernels
};

namespace {

// Grids past this many positions per side are cut: no texture is larger.
constexpr std::size_t maxGridSide = 1 << 16;
// Grids smaller than this run on the committing thread alone.
constexpr std::size_t inlineGridPositions = 1 << 14;

// Positions along one side: 120 groups of 16 threads give 1920. Both factors are checked against
// the cap before they are multiplied, which keeps the product at or below 2^32.
std::size_t gridSide(std::size_t groups, std::size_t threads) {
    if (groups == 0 || threads == 0) return 0;
    if (groups > maxGridSide || threads > maxGridSide) return maxGridSide;
    return std::min(groups * threads, maxGridSide);
}

// `reads` is null for a pass that went through no kernel; its read lists then stay empty. Host
// passes name their textures themselves, and unset texture slots are skipped.
void trace(const CommandBuffer::Pass& pass, const KernelReads* reads) {
    TracedPass t;
    t.label = pass.label;
    t.threadgroups = pass.threadgroups;
    t.threadsPerThreadgroup = pass.threadsPerThreadgroup;
    auto addTexture = [&](int index, const TextureRef& texture) {
        if (!texture) return;
        t.textures.push_back({index, texture->label(), texture->width(), texture->height(), texture->pixelFormat(),
                              texture.get(), texture->pixelBuffer() ? texture->contents() : nullptr});
    };
    if (pass.host.run || pass.host.part) {
        t.kernel = pass.host.name;
        for (const auto& [index, texture] : pass.host.textures) addTexture(index, texture);
    } else {
        t.kernel = pass.pipeline ? pass.pipeline->functionName() : std::string();
        for (int i = 0; i < maxTextureBindings; ++i) addTexture(i, pass.textures[static_cast<std::size_t>(i)]);
        for (int i = 0; i < maxBufferBindings; ++i) {
            auto slot = static_cast<std::size_t>(i);
            if (pass.bound[slot]) t.buffers.push_back({i, pass.buffers[slot]});
        }
    }
    if (reads) {
        // Bit i stands for texture index i, so a mask of 5 lists textures 0 and 2.
        for (int i = 0; i < maxTextureBindings; ++i)
            if (reads->textures.load() & (1u << i)) t.texturesRead.push_back(i);
        for (int i = 0; i < maxBufferBindings; ++i)
            if (auto bytes = reads->bufferBytes[static_cast<std::size_t>(i)].load()) t.buffersRead.push_back({i, bytes});
    }
    recordPass(std::move(t));
}

// The output (texture 0) of a pass, when its memory still holds a released
// texture's bytes: each band clears its own rows just before the kernel
// writes them, while they are in the thread's cache, rather than the whole
// texture being cleared on one thread first. Rows past the grid are cleared
// at once. A texture also bound at another index is read as input: it is
// cleared whole before the kernel runs.
struct RowClearing {
    std::uint8_t* data = nullptr;
    std::size_t bytesPerRow = 0;
    std::size_t rows = 0;

    // Clamping both ends lets a grid be taller than the texture: a band of rows 1054 to 1088 on
    // 1080 rows clears 1054 to 1079. With null data, as in a default RowClearing, this does
    // nothing.
    void clear(int y0, int y1) const {
        const std::size_t from = std::min(rows, static_cast<std::size_t>(y0));
        const std::size_t to = std::min(rows, static_cast<std::size_t>(y1));
        if (data && from < to) std::memset(data + from * bytesPerRow, 0, (to - from) * bytesPerRow);
    }
};

RowClearing clearOutputRows(const CommandBuffer::Pass& pass, std::size_t gridHeight) {
    Texture* output = pass.textures[0].get();
    if (!output) return {};
    for (std::size_t i = 1; i < pass.textures.size(); ++i)
        if (pass.textures[i].get() == output) return {};  // read by the kernel: contents() clears it
    if (!output->claimUncleared()) return {};
    const RowClearing clearing{output->contents(), output->bytesPerRow(), static_cast<std::size_t>(output->height())};
    // With a 1000-row grid on a 1080-row texture, no band covers rows 1000 to 1079, so they are
    // cleared here. The range is empty when the grid reaches the bottom.
    clearing.clear(static_cast<int>(std::min(gridHeight, clearing.rows)), output->height());
    return clearing;
}

void runKernel(const CommandBuffer::Pass& pass, KernelReads* reads) {
    KernelArguments arguments;
    arguments.reads = reads;
    for (std::size_t i = 0; i < arguments.textures.size(); ++i) arguments.textures[i] = pass.textures[i].get();
    for (std::size_t i = 0; i < arguments.buffers.size(); ++i) {
        if (!pass.bound[i]) continue;
        arguments.buffers[i] = pass.buffers[i].data();
        arguments.bufferLengths[i] = pass.buffers[i].size();
    }
    std::size_t width = gridSide(pass.threadgroups.width, pass.threadsPerThreadgroup.width);
    std::size_t height = gridSide(pass.threadgroups.height, pass.threadsPerThreadgroup.height);
    // An empty grid must stop here: zero rows would make rowsPerBand zero, the divisor below.
    // Depth only decides whether anything runs, as the grid is always one layer deep.
    if (width == 0 || height == 0 || pass.threadgroups.depth == 0 || pass.threadsPerThreadgroup.depth == 0) return;
    arguments.threadsPerGrid = {width, height, 1};

    // Bands of whole rows, a few per thread so uneven rows even out.
    auto& pool = ThreadPool::shared();
    std::size_t bands = width * height <= inlineGridPositions ? 1 : std::min(height, pool.concurrency() * 4);
    std::size_t rowsPerBand = (height + bands - 1) / bands;
    // Rounding rowsPerBand up can leave fewer bands than planned, so they are counted again. For
    // 100 rows and 32 planned bands, each takes 4 rows and 25 bands suffice; the other 7 would
    // start at or past the last row.
    bands = (height + rowsPerBand - 1) / rowsPerBand;
    auto kernel = pass.pipeline->kernel();
    const RowClearing clearing = clearOutputRows(pass, height);
    // The bands share these locals by reference, so parallelFor must not return before the last
    // band ends. Their row ranges don't overlap, so each clears and writes its own rows.
    pool.parallelFor(bands, [&](std::size_t band) {
        GridRegion region{0, static_cast<int>(width), static_cast<int>(band * rowsPerBand),
                          static_cast<int>(std::min(height, (band + 1) * rowsPerBand))};
        clearing.clear(region.y0, region.y1);
        kernel(arguments, region);
    });
}

void run(const CommandBuffer::Pass& pass) {
    const bool tracing = isTracing();
    // A pass with no pipeline or no kernel also lands here: it is traced if tracing is on, then
    // does nothing.
    if (pass.host.run || pass.host.part || !pass.pipeline || !pass.pipeline->kernel()) {
        if (tracing) trace(pass, nullptr);
        if (pass.host.run) {
            pass.host.run();
        } else if (pass.host.part) {
            const std::size_t parts = std::max<std::size_t>(1, pass.host.parts);
            ThreadPool::shared().parallelFor(parts, [&](std::size_t i) { pass.host.part(i, parts); });
        }
        return;
    }
    // The kernel runs first so that the trace holds what it read.
    KernelReads reads;
    runKernel(pass, tracing ? &reads : nullptr);
    if (tracing) trace(pass, &reads);
}

}  // namespace

ComputeCommandEncoder::ComputeCommandEncoder(std::shared_ptr<CommandBuffer> owner) : owner_(std::move(owner)) {}

void ComputeCommandEncoder::setTexture(TextureRef texture, int index) {
    if (index < 0 || index >= maxTextureBindings) return;
    textures_[static_cast<std::size_t>(index)] = std::move(texture);
}

// The bytes are copied, so the caller may free them on return. A null pointer leaves the slot
// bound but empty, whatever the length.
void ComputeCommandEncoder::setBytes(const void* bytes, std::size_t length, int index) {
    if (index < 0 || index >= maxBufferBindings) return;
    auto slot = static_cast<std::size_t>(index);
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    buffers_[slot].assign(begin, bytes ? begin + length : begin);
    bound_[slot] = true;
}

void ComputeCommandEncoder::dispatchThreadgroups(Size threadgroups, Size threadsPerThreadgroup) {
    // endEncoding() has dropped owner_, so going on would dereference null.
    if (ended_) return;
    auto pass = std::make_shared<CommandBuffer::Pass>();
    pass->label = label_;
    pass->pipeline = pipeline_;
    pass->textures = textures_;
    pass->buffers = buffers_;
    pass->bound = bound_;
    pass->threadgroups = threadgroups;
    pass->threadsPerThreadgroup = threadsPerThreadgroup;
    owner_->append(std::move(pass));
}

void ComputeCommandEncoder::endEncoding() {
    ended_ = true;
    owner_.reset();
}

ComputeCommandEncoderRef CommandBuffer::computeCommandEncoder() {
    // shared_from_this() needs the buffer to be held by a shared_ptr already, as
    // CommandQueue::commandBuffer() creates it.
    if (isFaultInjected(Fault::computeEncoder) || status_ != Status::notEnqueued) return nullptr;
    return std::make_shared<ComputeCommandEncoder>(shared_from_this());
}

void CommandBuffer::encodeHostPass(HostPass host) {
    auto pass = std::make_shared<Pass>();
    // The label must be copied before `host` is moved from.
    pass->label = host.label;
    pass->host = std::move(host);
    append(std::move(pass));
}

void CommandBuffer::append(std::shared_ptr<const Pass> pass) {
    if (status_ == Status::notEnqueued) passes_.push_back(std::move(pass));
}

// After completion the handler runs at once, inside this call. One added by a running pass is
// queued and runs at the end of commit().
void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler) {
    if (status_ == Status::completed) {
        handler(*this);
        return;
    }
    handlers_.push_back(std::move(handler));
}

void CommandBuffer::commit() {
    if (status_ != Status::notEnqueued) return;
    // Leaving notEnqueued before the loop makes append() ignore passes encoded by a running pass,
    // so passes_ can't grow while it is iterated, and a nested commit() returns at once.
    status_ = Status::committed;
    for (const auto& pass : passes_) run(*pass);
    passes_.clear();  // releases the textures the passes held
    status_ = Status::completed;
    // Handlers run from a local list after the status is set, so one that registers another has it
    // called at once and leaves the list being walked unchanged.
    auto handlers = std::move(handlers_);
    for (auto& handler : handlers) handler(*this);
}

CommandBufferRef CommandQueue::commandBuffer() {
    if (isFaultInjected(Fault::commandBuffer)) return nullptr;
    return std::make_shared<CommandBuffer>();
}

}  // namespace gpu
