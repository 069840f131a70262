// The coefficient relay of the JPEG round trip. It swaps libjpeg's entropy
// coder objects for its own, through libjpeg-turbo's module interface
// (jpegint.h, installed with the library's headers, so it matches the
// library linked).
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jpegint.h>

#include "platform/imageio/jpeg_block_relay.h"

namespace imageio::detail {

namespace {

constexpr std::size_t blockSize = DCTSIZE2;

struct Keeper {
    jpeg_entropy_encoder base;
    JpegBlocks* blocks;
};

struct Feeder {
    jpeg_entropy_decoder base;
    JpegBlocks* blocks;
};

void startEncoding(j_compress_ptr, boolean) {}
void finishEncoding(j_compress_ptr) {}

boolean keepMCU(j_compress_ptr info, JBLOCKROW* mcu) {
    auto& blocks = *reinterpret_cast<Keeper*>(info->entropy)->blocks;
    // Room for the whole scan was reserved: nothing is allocated inside
    // libjpeg (an exception must not cross it); more blocks than the scan
    // holds (it cannot happen) spoil the relay.
    const std::size_t count = static_cast<std::size_t>(info->blocks_in_MCU);
    if (blocks.coefficients.size() + count * blockSize > blocks.coefficients.capacity()) {
        blocks.spoiled = true;
        return TRUE;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const JCOEF* block = mcu[i][0];
        blocks.coefficients.insert(blocks.coefficients.end(), block, block + blockSize);
    }
    return TRUE;
}

void startDecoding(j_decompress_ptr) {}

boolean feedMCU(j_decompress_ptr info, JBLOCKROW* mcu) {
    auto& blocks = *reinterpret_cast<Feeder*>(info->entropy)->blocks;
    const std::size_t count = static_cast<std::size_t>(info->blocks_in_MCU);
    // A short store (it cannot happen for the same picture) spoils the relay.
    if ((blocks.next + count) * blockSize > blocks.coefficients.size()) {
        blocks.spoiled = true;
        return TRUE;
    }
    for (std::size_t i = 0; i < count; ++i, ++blocks.next)
        std::memcpy(mcu[i][0], blocks.coefficients.data() + blocks.next * blockSize, sizeof(JBLOCK));
    return TRUE;
}

}  // namespace

void keepBlocks(jpeg_compress_struct& info, JpegBlocks& blocks) {
    auto* keeper = static_cast<Keeper*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, sizeof(Keeper)));
    keeper->base.start_pass = startEncoding;
    keeper->base.encode_mcu = keepMCU;
    keeper->base.finish_pass = finishEncoding;
    keeper->blocks = &blocks;
    blocks.coefficients.reserve(static_cast<std::size_t>(info.MCUs_per_row) * info.MCU_rows_in_scan *
                                static_cast<std::size_t>(info.blocks_in_MCU) * blockSize);
    info.entropy = &keeper->base;
}

void feedBlocks(jpeg_decompress_struct& info, JpegBlocks& blocks) {
    auto* feeder = static_cast<Feeder*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, sizeof(Feeder)));
    feeder->base.start_pass = startDecoding;
    feeder->base.decode_mcu = feedMCU;
    feeder->base.insufficient_data = FALSE;
    feeder->blocks = &blocks;
    blocks.next = 0;
    info.entropy = &feeder->base;
}

}  // namespace imageio::detail
