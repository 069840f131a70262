// Parameter value types of the filters: a point, sizes, a rectangle, a
// colour and matrices, laid out exactly as kernels read them (32-bit floats
// or 64-bit integers in field order, no gaps), so a filter passes one to its
// kernel byte for byte.
#pragma once

#include <array>
#include <cstdint>

namespace quorin {

struct QuorinMetalPosition {
    float x = 0, y = 0;
    static const QuorinMetalPosition center;
};
inline constexpr QuorinMetalPosition QuorinMetalPosition::center{0.5f, 0.5f};

struct QuorinMetalSize {
    float width = 0, height = 0;
};

struct QuorinMetalIntSize {
    std::int64_t width = 0, height = 0;
};

struct QuorinMetalRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct QuorinMetalColor {
    float red = 0, green = 0, blue = 0, alpha = 0;
};

// The named colours. A namespace, not members: `red` is a field's name.
namespace metal_color {
inline constexpr QuorinMetalColor black{0, 0, 0, 1};
inline constexpr QuorinMetalColor white{1, 1, 1, 1};
inline constexpr QuorinMetalColor red{1, 0, 0, 1};
inline constexpr QuorinMetalColor green{0, 1, 0, 1};
inline constexpr QuorinMetalColor blue{0, 0, 1, 1};
inline constexpr QuorinMetalColor clear{0, 0, 0, 0};
}  // namespace metal_color

// A 3 x 3 float matrix as three columns of three floats, each column padded
// to four (48 bytes), as kernels read it (convolution weights).
struct Float3x3 {
    std::array<float, 12> columns{};
    float& at(int column, int row) { return columns[static_cast<std::size_t>(column * 4 + row)]; }
    float at(int column, int row) const { return columns[static_cast<std::size_t>(column * 4 + row)]; }
};

// A 4 x 4 float matrix as four columns of four floats (colour matrices).
struct Float4x4 {
    std::array<float, 16> columns{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

static_assert(sizeof(QuorinMetalPosition) == 8 && sizeof(QuorinMetalSize) == 8);
static_assert(sizeof(QuorinMetalIntSize) == 16 && sizeof(QuorinMetalRect) == 16 && sizeof(QuorinMetalColor) == 16);
static_assert(sizeof(Float3x3) == 48 && sizeof(Float4x4) == 64);

}  // namespace quorin
