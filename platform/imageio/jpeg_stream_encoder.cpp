#include "platform/imageio/jpeg_stream_encoder.h"

#include <algorithm>

#include "platform/imageio/codecs.h"

namespace imageio {

JPEGStreamEncoder::JPEGStreamEncoder(double quality, int refitEvery, std::size_t refitAbove)
    : quality_(quality), refitEvery_(std::max(refitEvery, 1)), refitAbove_(refitAbove) {}

JPEGStreamEncoder::~JPEGStreamEncoder() = default;
JPEGStreamEncoder::JPEGStreamEncoder(JPEGStreamEncoder&&) noexcept = default;
JPEGStreamEncoder& JPEGStreamEncoder::operator=(JPEGStreamEncoder&&) noexcept = default;

std::optional<foundation::Data> JPEGStreamEncoder::encode(const pix::PixelBuffer& frame) {
    return detail::withPixelRows(frame, [this](const detail::PixelRows& rows) -> std::optional<foundation::Data> {
        if (tables_ && codedWithTables_ < refitEvery_) {
            auto coded = detail::encodeJPEG(rows, quality_, *tables_);
            if (coded && coded->size() <= refitAbove_) {
                ++codedWithTables_;
                lastFrameFitted_ = false;
                return coded;
            }
        }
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
