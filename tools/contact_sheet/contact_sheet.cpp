/*
 * Draws an artificial test picture, runs it through a catalogue of looks and a black-and-white
 * filter, and lays the results out for viewing. The frame from `testScene` goes to `renderLooks`,
 * whose cells feed either `writeSheet`, a labelled PNG with the untouched scene first, or
 * `cellGrid`, a bare grid that `writePng` can save. A cell's image may be null: the cell keeps its
 * place in both layouts, so positions follow the list, row by row. The pixel copies assume four
 * bytes per pixel, blue first.
 */
#include "tools/contact_sheet/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filters/looks/named_colour_looks.h"
#include "filters/factory/filter_factory.h"
#include "platform/pix/format_description.h"

namespace contact_sheet {

namespace {

struct RGB {
    float r, g, b;
};

// t is not clamped, so a value beyond 1 runs past b. Low on the hills t reaches about 1.84 and red
// falls to 0.32 - 0.22 * 1.84, about -0.08, which `byte` brings back to 0.
RGB mix(RGB a, RGB b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The scene at u, v (0...1 across and down).
RGB scene(float u, float v) {
    // Sky over hills of foliage, a warm sun.
    RGB colour = mix({0.25f, 0.45f, 0.85f}, {0.85f, 0.9f, 0.95f}, v / 0.55f);
    float sun = std::hypot(u - 0.8f, v - 0.18f);
    // The weight is the squared distance over the radius: halfway out it is 0.25, so three
    // quarters of the sun's colour remain, and at the rim it meets the sky without an edge. Layers
    // are painted in order, later ones covering earlier ones.
    if (sun < 0.07f) colour = mix({1.0f, 0.98f, 0.9f}, colour, sun / 0.07f * sun / 0.07f);
    float hill = 0.5f + 0.06f * std::sin(u * 9.0f);
    // v grows downwards and the ridge runs between 0.44 and 0.56, so whatever lies below it turns
    // to foliage, darker with depth.
    if (v > hill) colour = mix({0.32f, 0.55f, 0.18f}, {0.1f, 0.25f, 0.08f}, (v - hill) / 0.25f);
    // A face: two skin tones, lit and shaded.
    float face = std::hypot((u - 0.3f) / 0.11f, (v - 0.48f) / 0.17f);
    if (face < 1.0f) colour = mix({0.93f, 0.72f, 0.6f}, {0.55f, 0.36f, 0.27f}, std::clamp(u - 0.22f, 0.0f, 0.16f) / 0.16f);
    // A colour chart: red, yellow, green, cyan, blue, magenta.
    static const RGB chart[] = {{0.8f, 0.12f, 0.12f}, {0.92f, 0.8f, 0.1f}, {0.15f, 0.6f, 0.2f},
                                {0.1f, 0.65f, 0.75f}, {0.15f, 0.2f, 0.7f}, {0.7f, 0.2f, 0.65f}};
    // Six equal patches fill the width right of 0.45: u = 0.6 gives 1.64, so patch 1, yellow. The
    // limit of 5 keeps the index inside the chart should u come out at 1.
    if (v > 0.72f && v < 0.86f && u > 0.45f) colour = chart[std::min(5, static_cast<int>((u - 0.45f) / 0.55f * 6.0f))];
    // A grey ramp from black to white along the bottom.
    if (v > 0.9f) colour = {u, u, u};
    return colour;
}

}  // namespace

pix::PixelBufferRef testScene(int width, int height) {
    auto frame = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    if (!frame) return nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = frame->row(y);
        for (int x = 0; x < width; ++x) {
            // Samples at pixel centres, so u and v stay symmetric about the middle: at a width of
            // 100 they run from 0.005 to 0.995.
            RGB c = scene((x + 0.5f) / width, (y + 0.5f) / height);
            row[4 * x + 0] = byte(c.b), row[4 * x + 1] = byte(c.g), row[4 * x + 2] = byte(c.r), row[4 * x + 3] = 255;
        }
    }
    return frame;
}

// The scene must not be null, as it is dereferenced at once; `testScene` returns null when it gets
// no buffer, so check its result first.
std::vector<Cell> renderLooks(const pix::PixelBufferRef& scene) {
    std::vector<Cell> cells;
    auto format = pix::makeFormatDescription(*scene);
    auto render = [&](int code, quorin::FilterRenderer& look) {
        look.prepareFilter(format, 3);
        std::string name = look.description();
        // A name without the suffix stays whole, because `rfind` then returns npos and `substr`
        // takes everything.
        name = name.substr(0, name.rfind(" (Metal)"));
        cells.push_back({code, name, look.renderPixelBuffer(scene)});
    };
    for (const auto& entry : quorin::lookCatalogue()) {
        auto look = entry.make();
        render(entry.code, *look);
    }
    quorin::BWFilter bw;
    bw.intensity = 0.5f;
    // Code 0 marks the one filter that is not from the catalogue; `writeSheet` prints no number
    // for it.
    render(0, bw);
    return cells;
}

bool writeSheet(const pix::PixelBufferRef& scene, const std::vector<Cell>& cells, const std::filesystem::path& file,
                int columns) {
    if (!scene || columns < 1) return false;
    const int cellWidth = scene->width(), cellHeight = scene->height(), label = 16, gap = 6;
    const int count = static_cast<int>(cells.size()) + 1;
    // Rounds up so that a part-filled last row gets its space: 10 cells and the scene make 11
    // places, which need 3 rows of 4.
    const int rows = (count + columns - 1) / columns;
    const int width = columns * (cellWidth + gap) + gap, height = rows * (cellHeight + label + gap) + gap;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.12);
    cairo_paint(cr);
    // Cairo must finish its own drawing before the pixels are written directly; the matching
    // `cairo_surface_mark_dirty` afterwards tells it that they changed.
    cairo_surface_flush(surface);
    auto place = [&](int index, const pix::PixelBufferRef& image, const std::string& text) {
        int x = gap + (index % columns) * (cellWidth + gap), y = gap + (index / columns) * (cellHeight + label + gap);
        // An image of another size is not drawn, as the copy below reads exactly one scene-sized
        // cell; the label is still written.
        if (image && image->width() == cellWidth && image->height() == cellHeight) {
            // BGRA with opaque alpha is cairo's ARGB32 on a little-endian machine.
            unsigned char* pixels = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            for (int row = 0; row < cellHeight; ++row) {
                unsigned char* dst = pixels + static_cast<std::size_t>(y + row) * stride + static_cast<std::size_t>(x) * 4;
                const std::uint8_t* src = image->row(row);
                for (int col = 0; col < cellWidth; ++col) {
                    // Takes the three colour bytes and sets alpha itself. ARGB32 holds colours
                    // multiplied by alpha, so opaque pixels can be copied without conversion
                    // whatever alpha a look produced.
                    std::memcpy(dst + 4 * col, src + 4 * col, 3);
                    dst[4 * col + 3] = 255;
                }
            }
            cairo_surface_mark_dirty(surface);
        }
        cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        // Text is placed by its baseline: 12 points into the 16-point strip leaves 4 for
        // descending letters.
        cairo_move_to(cr, x, y + cellHeight + 12);
        cairo_show_text(cr, text.c_str());
    };
    place(0, scene, "scene");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& cell = cells[i];
        std::string text = (cell.code ? std::to_string(cell.code) + "  " : std::string()) + cell.name;
        if (!cell.image) text += " (no image)";
        place(static_cast<int>(i) + 1, cell.image, text);
    }
    cairo_destroy(cr);
    // The surface holds its own reference and outlives the context destroyed above.
    bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

pix::PixelBufferRef cellGrid(const std::vector<Cell>& cells, int columns) {
    auto first = std::find_if(cells.begin(), cells.end(), [](const Cell& cell) { return cell.image != nullptr; });
    // Without a single image there is no cell size to build the grid from, so the result is null.
    if (first == cells.end() || columns < 1) return nullptr;
    const int cellWidth = first->image->width(), cellHeight = first->image->height();
    const int count = static_cast<int>(cells.size()), rows = (count + columns - 1) / columns;
    // Fewer cells than columns make a narrower grid: 3 cells at 8 columns are 3 cells wide.
    auto grid = pix::PixelBuffer::create(std::min(count, columns) * cellWidth, rows * cellHeight, pix::PixelFormat::bgra32);
    if (!grid) return nullptr;
    for (int i = 0; i < count; ++i) {
        const auto& image = cells[static_cast<std::size_t>(i)].image;
        if (!image) continue;
        // One image of a different size gives up the whole grid, unlike `writeSheet`, which just
        // leaves that cell undrawn.
        if (image->width() != cellWidth || image->height() != cellHeight) return nullptr;
        const int x = (i % columns) * cellWidth, y = (i / columns) * cellHeight;
        for (int row = 0; row < cellHeight; ++row)
            std::memcpy(grid->row(y + row) + static_cast<std::size_t>(x) * 4, image->row(row),
                        static_cast<std::size_t>(cellWidth) * 4);
    }
    return grid;
}

bool writePng(const pix::PixelBuffer& image, const std::filesystem::path& file) {
    // Cairo's RGB24 is BGRA in memory with the fourth byte unused.
    const int stride = static_cast<int>(image.bytesPerRow());
    // Cairo will read the buffer with this row length, so a row shorter than it needs is refused,
    // as is any format but 32-bit BGRA.
    if (image.format() != pix::PixelFormat::bgra32 || stride < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width()))
        return false;
    // Cairo wraps the memory without copying it, so the image must live until the surface is
    // destroyed below. The cast only satisfies the signature, as nothing is drawn here.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.row(0)), CAIRO_FORMAT_RGB24,
                                                                   image.width(), image.height(), stride);
    bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace contact_sheet
