/*
 * Codes the frames of a stream as JPEGs, carrying Huffman tables over from one frame to the next.
 * Each call views the buffer as pixel rows, averages them down when they exceed the box, and tries
 * the kept tables. When there are none, they are used up, coding fails or the file comes out too
 * large, the same rows are coded again with newly fitted tables, which are then kept. Tables,
 * their use count and the scaling buffer live between calls, so the result depends on frame order.
 */
#include "platform/imageio/jpeg_stream_encoder.h"

#include <algorithm>
#include <cmath>

#include "platform/imageio/codecs.h"

namespace imageio {

namespace {

// The size a width x height picture takes to fit `box`, proportions kept;
// none when it fits as it is.
std::optional<detail::PixelSize> fittedSize(int width, int height, JPEGStreamEncoder::Fit box) {
    if (width <= box.width && height <= box.height) return std::nullopt;
    // The tighter side decides: 4000 x 3000 into 1000 x 1000 takes min(0.25, 0.333) = 0.25, giving
    // 1000 x 750. One side exceeds the box here, so the scale is below 1.
    const double scale = std::min(double(box.width) / width, double(box.height) / height);
    const auto side = [scale](int length, int bound) {
        // The lower bound keeps a thin picture from vanishing: 5000 x 2 into 100 x 100 has a
        // height of 0.04, which rounds to 0 and becomes 1.
        return std::clamp(static_cast<int>(std::lround(length * scale)), 1, bound);
    };
    return detail::PixelSize{side(width, box.width), side(height, box.height)};
}

// `from` scaled down to `size` into `to`: each pixel the rounded mean of
// the source pixels its area covers (whole pixels; the spans split the
// source as evenly as integers allow). Four bytes a pixel, order kept.
detail::PixelRows scaledDown(const detail::PixelRows& from, detail::PixelSize size, std::vector<std::uint8_t>& to) {
    const int width = size.width, height = size.height;
    const auto bytesPerRow = static_cast<std::size_t>(width) * 4;
    to.resize(bytesPerRow * static_cast<std::size_t>(height));
    const auto spanStart = [](int i, int source, int target) {
        // Each span ends where the next starts, so no source pixel is skipped or counted twice: 5
        // columns into 2 start at 0 and 2 and end at 5.
        return static_cast<int>(static_cast<long long>(i) * source / target);
    };
    std::vector<int> columns(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x) columns[static_cast<std::size_t>(x)] = spanStart(x, from.width, width);
    std::vector<std::uint64_t> sums(bytesPerRow);
    for (int y = 0; y < height; ++y) {
        const int top = spanStart(y, from.height, height), bottom = spanStart(y + 1, from.height, height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = top; sy < bottom; ++sy) {
            const std::uint8_t* row = from.row(sy);
            for (int x = 0; x < width; ++x) {
                std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 4];
                const std::uint8_t* end = row + static_cast<std::size_t>(columns[static_cast<std::size_t>(x) + 1]) * 4;
                for (const std::uint8_t* p = row + static_cast<std::size_t>(columns[static_cast<std::size_t>(x)]) * 4;
                     p < end; p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    sum[3] += p[3];
                }
            }
        }
        std::uint8_t* out = to.data() + static_cast<std::size_t>(y) * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            const auto count = static_cast<std::uint64_t>(bottom - top) *
                               static_cast<std::uint64_t>(columns[static_cast<std::size_t>(x) + 1] -
                                                          columns[static_cast<std::size_t>(x)]);
            for (int c = 0; c < 4; ++c) {
                const std::size_t at = static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c);
                // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4
                // = 3. The count is at least 1 because the target is never larger than the source.
                out[at] = static_cast<std::uint8_t>((sums[at] + count / 2) / count);
            }
        }
    }
    // The returned rows point into `to`, so they hold only until it is next resized.
    return {to.data(), bytesPerRow, width, height, from.order};
}

}  // namespace

JPEGStreamEncoder::JPEGStreamEncoder(double quality, int refitEvery, std::size_t refitAbove, std::optional<Fit> fitWithin)
    : quality_(quality), refitEvery_(std::max(refitEvery, 1)), refitAbove_(refitAbove) {
    // Dropping a box with a side under 1 also guarantees the clamp in fittedSize an upper bound of
    // at least 1.
    if (fitWithin && fitWithin->width >= 1 && fitWithin->height >= 1) fitWithin_ = fitWithin;
}

// Defaulted here because the header only forward-declares the tables, and unique_ptr needs the
// complete type to delete them.
JPEGStreamEncoder::~JPEGStreamEncoder() = default;
JPEGStreamEncoder::JPEGStreamEncoder(JPEGStreamEncoder&&) noexcept = default;
JPEGStreamEncoder& JPEGStreamEncoder::operator=(JPEGStreamEncoder&&) noexcept = default;

std::optional<foundation::Data> JPEGStreamEncoder::encode(const pix::PixelBuffer& frame) {
    return detail::withPixelRows(frame, [this](const detail::PixelRows& frameRows) -> std::optional<foundation::Data> {
        const auto size = fitWithin_ ? fittedSize(frameRows.width, frameRows.height, *fitWithin_) : std::nullopt;
        const detail::PixelRows rows = size ? scaledDown(frameRows, *size, scaled_) : frameRows;
        // With refitEvery_ 3, frame 1 is fitted, frames 2 and 3 reuse its tables, and frame 4 is
        // fitted again.
        if (tables_ && codedWithTables_ < refitEvery_) {
            auto coded = detail::encodeJPEG(rows, quality_, *tables_);
            if (coded && coded->size() <= refitAbove_) {
                ++codedWithTables_;
                lastFrameFitted_ = false;
                return coded;
            }
        }
        // Fitted into a separate object, so a failure leaves the kept tables and their count as
        // they were.
        auto fitted = std::make_unique<detail::JPEGHuffmanTables>();
        auto coded = detail::encodeJPEGFitted(rows, quality_, *fitted);
        if (!coded) return std::nullopt;
        tables_ = std::move(fitted);
        codedWithTables_ = 1;
        lastFrameFitted_ = true;
        return coded;
    });
}

}  // namespace imageio
