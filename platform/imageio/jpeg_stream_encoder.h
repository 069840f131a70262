// JPEG frames of a stream (a live preview sent over a narrow link) coded
// in one pass each. Huffman tables fitted to each frame make the smallest
// files but cost a second pass over every coefficient; the frames of one
// stream look alike, so tables fitted to an earlier frame code the later
// ones almost as small. They give every symbol a code, so any frame can be
// coded with them; they are fitted again now and then, and at once for a
// frame that comes out larger than the caller's bound. A stream whose
// receiver shows a small picture has its frames scaled down to that size
// first: more pixels would only cost the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/pix/pixel_buffer.h"

namespace imageio {

namespace detail {
struct JPEGHuffmanTables;
}

class JPEGStreamEncoder {
public:
    // The largest picture the receiver shows, in pixels.
    struct Fit {
        int width = 0;
        int height = 0;
    };

    // Frames at `quality` (0 ... 1). Tables are fitted to the first frame,
    // to every `refitEvery`-th after it (at least 1: every frame), and to a
    // frame whose file the kept tables make larger than `refitAbove` bytes.
    // A frame wider or taller than `fitWithin` is first scaled down to fit
    // it, its proportions kept, each pixel the mean of those it covers;
    // without it (or with a side under 1) frames are coded at their size.
    JPEGStreamEncoder(double quality, int refitEvery, std::size_t refitAbove, std::optional<Fit> fitWithin = std::nullopt);
    ~JPEGStreamEncoder();
    JPEGStreamEncoder(JPEGStreamEncoder&&) noexcept;
    JPEGStreamEncoder& operator=(JPEGStreamEncoder&&) noexcept;

    // The frame as a JPEG (pixels as jpegDataFromPixelBuffer codes them);
    // none when the buffer has no image. A frame the tables were fitted to
    // is the very file jpegDataFromPixelBuffer makes below quality 0.5 of
    // the frame as coded (scaled to fit, when it had to be).
    std::optional<foundation::Data> encode(const pix::PixelBuffer& frame);
    // Whether the last frame coded had tables fitted to it.
    bool lastFrameFitted() const { return lastFrameFitted_; }

private:
    double quality_;
    int refitEvery_;
    std::size_t refitAbove_;
    int codedWithTables_ = 0;  // frames coded with the kept tables, the fitted one included
    bool lastFrameFitted_ = false;
    std::unique_ptr<detail::JPEGHuffmanTables> tables_;
    std::optional<Fit> fitWithin_;
    std::vector<std::uint8_t> scaled_;  // the last scaled frame's pixels, kept for the next one
};

}  // namespace imageio
