// libjpeg-turbo with its defaults (standard Huffman tables) compressing a
// picture held in rows: the baseline the program's own JPEG writes are held
// against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <jpeglib.h>

namespace benchsupport {

// Compresses `height` rows of `width` pixels of `components` bytes each
// (`rowBytes` apart, in `colorSpace`) at `quality` (1 to 100); the size of
// the file made.
inline std::size_t libjpegCompress(const std::uint8_t* pixels, int width, int height, std::size_t rowBytes,
                                   int components, J_COLOR_SPACE colorSpace, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = colorSpace;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(out);
    return size;
}

}  // namespace benchsupport
