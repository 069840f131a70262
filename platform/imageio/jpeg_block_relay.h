// Implementation detail of the JPEG round trip: a compressor's quantized
// coefficient blocks handed straight to a decompressor in memory, in place
// of the Huffman-coded scan between them. The coding is lossless, so the
// decoded pixels are those of the file; at full quality the Huffman coding
// of both sides is most of a round trip's work.
//
// Include after <cstdio> and <jpeglib.h>. Both sides must code the same
// picture with the same settings (the blocks come back in the order they
// went in).
#pragma once

#include <cstddef>
#include <vector>

namespace imageio::detail {

struct JpegBlocks {
    std::vector<JCOEF> coefficients;  // 64 a block, in coding order
    std::size_t next = 0;             // the decoder's place, in blocks
    bool spoiled = false;             // blocks went missing: the pixels are wrong
};

// Call after jpeg_start_compress: the scan's blocks go into `blocks`, none
// into the destination (the markers still do).
void keepBlocks(jpeg_compress_struct& info, JpegBlocks& blocks);
// Call after jpeg_start_decompress of that file's markers: the scan's
// blocks are read from `blocks`.
void feedBlocks(jpeg_decompress_struct& info, JpegBlocks& blocks);

}  // namespace imageio::detail
