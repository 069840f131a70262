#include "platform/capture/frame_replay.h"

#include <algorithm>
#include <cstring>

#include "platform/capture/render_pool.h"

namespace capture {

FrameReplay::FrameReplay(std::vector<pix::PixelBufferRef> frames) {
    for (auto& f : frames)
        if (f) frames_.push_back(std::move(f));
}

bool FrameReplay::fill(std::uint64_t number, pix::PixelBuffer& out) const {
    if (frames_.empty()) return false;
    const pix::PixelBuffer& from = *frames_[number % frames_.size()];
    // Buffers of one size and format lay their planes and rows out alike.
    if (from.width() != out.width() || from.height() != out.height() || from.format() != out.format() ||
        from.dataSize() != out.dataSize())
        return false;
    // The pixels only, as the renderer writes them: out's attachments stay.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const std::size_t bytes = from.dataSize();
    const auto* source = from.baseAddress(0);
    auto* target = out.baseAddress(0);
    parallelFor(static_cast<int>((bytes + kChunk - 1) / kChunk), 1, [&](int begin, int end) {
        const std::size_t first = begin * kChunk, last = std::min(bytes, end * kChunk);
        std::memcpy(target + first, source + first, last - first);
    });
    return true;
}

}  // namespace capture
