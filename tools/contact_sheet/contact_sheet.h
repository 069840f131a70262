// The contact sheet: a synthetic test scene (sky, foliage, skin, a colour
// chart, a grey ramp, a highlight) run through every coded look and the
// black-and-white renderer on the live-frame path, each result labelled
// with its code and class name, laid out in a grid and written as a PNG.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pix/pixel_buffer.h"

namespace contact_sheet {

// The test scene as a BGRA frame.
pix::PixelBufferRef testScene(int width, int height);

struct Cell {
    int code = 0;  // 0 for the black-and-white renderer
    std::string name;
    pix::PixelBufferRef image;  // none when the look gave nothing
};

// The scene through every coded look in code order, then BWFilter.
std::vector<Cell> renderLooks(const pix::PixelBufferRef& scene);

// The cells, the untouched scene first, in a grid of `columns`, each
// labelled "code  Name"; false when the file cannot be written.
bool writeSheet(const pix::PixelBufferRef& scene, const std::vector<Cell>& cells, const std::filesystem::path& file,
                int columns = 10);

// The cells' pictures side by side in rows of `columns`, no labels, no gaps
// (a cell without a picture stays black): what the looks make, as one image
// to keep and compare with later. None when a picture is not of the first
// one's size.
pix::PixelBufferRef cellGrid(const std::vector<Cell>& cells, int columns = 10);

// A BGRA image as an opaque PNG; false when the file cannot be written.
bool writePng(const pix::PixelBuffer& image, const std::filesystem::path& file);

}  // namespace contact_sheet
