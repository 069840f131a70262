// The looks' kernels, built from a few pieces. A look kernel is a recipe:
// an ordered list of stages, each one building block with its settings,
// read like the look's description:
//
//   // Cross-processed slide film: cyan shadows, yellow highlights, hard
//   // contrast and burned corners.
//   constexpr Recipe xpro2 = recipe({
//       curves(2),                                    // xproMap
//       splitTone({0.1f, 0.55f, 0.6f}, {1.0f, 0.9f, 0.45f}, 0.3f),
//       layer(3, Blend::linearBurn, 0.6f),            // plusDarker
//   });
//   registry.add("xpro2Lookup", lookKernel<xpro2>);
//
// Numbers in stages name texture indices (2 onward: the look's images in
// binding order). The result is mixed over the input by the strength at
// buffer 0 (`intensity`), unless the recipe says otherwise; alpha is kept.
// A stage whose texture is unbound, or not the kind of image it needs,
// passes the picture through, so a missing image weakens a look instead of
// breaking it.
//
// One engine runs every recipe (look_engine.cpp): it streams rows in
// chunks through the stages, so each stage is a tight loop the compiler
// vectorises, and it is compiled once however many looks there are.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include <string>
#include <string_view>

#include "platform/gpu/library.h"
#include "shaders/shader_math.h"

namespace shaders::look {

enum class Blend : std::uint8_t {
    normal,
    multiply,
    screen,
    overlay,
    softLight,
    hardLight,
    linearBurn,  // "plus darker"
    colorBurn,
    colorDodge,
    darken,
    lighten,
    add,
    color,
    luminosity,
};

enum class Op : std::uint8_t {
    // Images (Stage::texture).
    lut3d,         // 3D colour lookup, tetrahedral interpolation
    curves,        // tone curve per channel, from the image's first row
    radialCurves,  // curves whose row follows the distance from the centre
    gradientMap,   // luminance to colour, blended
    layer,         // the image stretched over the frame, blended
    tile,          // the image repeated at its own scale (textures, grain)
    // Procedural.
    exposure,     // p0: stops
    contrast,     // p0: slope around p1 (pivot)
    sCurve,       // p0: mix towards a smooth S-curve (negative flattens)
    saturation,   // p0: 0 grey, 1 unchanged
    vibrance,     // p0: saturation boost that spares saturated colours
    temperature,  // p0: warmth, p1: tint
    splitTone,    // colour1 shadows, colour2 highlights, amount, p0 balance
    fade,         // colour1 x amount becomes the black point
    wash,         // colour1 blended over the picture
    mono,         // colour1: channel weights; p0 > 0: weights from buffer
    vignette,     // amount, p0 inner and p1 outer radius, colour1 towards
    grain,        // amount, p0 chroma share
    hueRotate,    // p0 degrees, or buffer x p1 radians; colour1: key hue
                  // (none: every hue turns)
    bleach,       // bleach bypass: luminance overlaid, desaturated
    baseTone,     // highlights toned by the colour at buffer (16 bytes)
};

inline constexpr int noTexture = -1;
inline constexpr int noBuffer = -1;

struct Stage {
    Op op = Op::exposure;
    int texture = noTexture;
    Blend blend = Blend::normal;
    float amount = 1.0f;
    float3 colour1{}, colour2{};
    float p0 = 0.0f, p1 = 0.0f;
    int buffer = noBuffer;
};

// How the result meets the input.
enum class Strength : std::uint8_t {
    intensity,  // mixed over the input by the float at buffer 0
    full,       // as the stages made it (buffer 0 holds something else)
};

inline constexpr int maxStages = 16;

struct Recipe {
    std::array<Stage, maxStages> stages{};
    int count = 0;
    Strength strength = Strength::intensity;
};

// How the engine renders stages of these kinds, in order: how many leading
// ones fold into one table per channel (from 8-bit input), and whether an
// 8-bit frame reads each pixel from a whole-colour table instead. A look
// whose costly colour stages come before one that depends on the position
// (grain, a vignette, a layer) reads what those leading `colourPrefix`
// stages make of each colour from a whole-colour table of their results,
// and runs only the rest (0: none does).
struct RenderingPlan {
    int leadingTables = 0;
    bool colourTable = false;
    int colourPrefix = 0;
};
RenderingPlan renderingPlan(const Op* ops, int count);

constexpr Recipe recipe(std::initializer_list<Stage> stages, Strength strength = Strength::intensity) {
    Recipe r;
    for (const Stage& s : stages) {
        if (r.count == maxStages) break;
        r.stages[static_cast<std::size_t>(r.count++)] = s;
    }
    r.strength = strength;
    return r;
}

// A colour written as 0xrrggbb.
constexpr float3 rgb(std::uint32_t hex) {
    return {static_cast<float>((hex >> 16) & 0xffu) / 255.0f, static_cast<float>((hex >> 8) & 0xffu) / 255.0f,
            static_cast<float>(hex & 0xffu) / 255.0f};
}

// --- Stages from images.
constexpr Stage lut(int texture, float amount = 1.0f) { return {.op = Op::lut3d, .texture = texture, .amount = amount}; }
constexpr Stage curves(int texture, float amount = 1.0f) {
    return {.op = Op::curves, .texture = texture, .amount = amount};
}
constexpr Stage radialCurves(int texture, float amount = 1.0f) {
    return {.op = Op::radialCurves, .texture = texture, .amount = amount};
}
constexpr Stage gradientMap(int texture, Blend blend = Blend::normal, float amount = 1.0f) {
    return {.op = Op::gradientMap, .texture = texture, .blend = blend, .amount = amount};
}
constexpr Stage layer(int texture, Blend blend, float amount = 1.0f) {
    return {.op = Op::layer, .texture = texture, .blend = blend, .amount = amount};
}
constexpr Stage tile(int texture, Blend blend, float amount = 1.0f) {
    return {.op = Op::tile, .texture = texture, .blend = blend, .amount = amount};
}

// --- Procedural stages.
constexpr Stage exposure(float stops) { return {.op = Op::exposure, .p0 = stops}; }
constexpr Stage contrast(float slope, float pivot = 0.5f) { return {.op = Op::contrast, .p0 = slope, .p1 = pivot}; }
constexpr Stage sCurve(float amount) { return {.op = Op::sCurve, .p0 = amount}; }
constexpr Stage saturation(float amount) { return {.op = Op::saturation, .p0 = amount}; }
constexpr Stage vibrance(float amount) { return {.op = Op::vibrance, .p0 = amount}; }
constexpr Stage temperature(float warmth, float tint = 0.0f) {
    return {.op = Op::temperature, .p0 = warmth, .p1 = tint};
}
constexpr Stage splitTone(float3 shadows, float3 highlights, float amount, float balance = 0.5f) {
    return {.op = Op::splitTone, .amount = amount, .colour1 = shadows, .colour2 = highlights, .p0 = balance};
}
constexpr Stage fade(float amount, float3 colour = float3(1.0f)) {
    return {.op = Op::fade, .amount = amount, .colour1 = colour};
}
constexpr Stage wash(float3 colour, Blend blend, float amount) {
    return {.op = Op::wash, .blend = blend, .amount = amount, .colour1 = colour};
}
constexpr Stage mono(float3 weights = {0.2125f, 0.7154f, 0.0721f}) { return {.op = Op::mono, .colour1 = weights}; }
// Monochrome through a taking filter chosen by the float at `buffer`:
// 0 neutral, towards 1 red, towards -1 blue.
constexpr Stage monoFilter(int buffer) { return {.op = Op::mono, .colour1 = {0.2125f, 0.7154f, 0.0721f}, .buffer = buffer}; }
constexpr Stage vignette(float amount, float inner = 0.45f, float outer = 1.1f, float3 colour = {}) {
    return {.op = Op::vignette, .amount = amount, .colour1 = colour, .p0 = inner, .p1 = outer};
}
constexpr Stage grain(float amount, float chroma = 0.0f) { return {.op = Op::grain, .amount = amount, .p0 = chroma}; }
// Hues turn about the grey axis; with a key colour, only hues near the
// key's turn (fully at the key, not at all a quarter turn away) and greys
// stay.
constexpr Stage hueRotate(float degrees, float3 key = {}) {
    return {.op = Op::hueRotate, .colour1 = key, .p0 = degrees};
}
// The angle in radians at `buffer`, times `scale`.
constexpr Stage hueRotateBy(int buffer, float scale = 1.0f, float3 key = {}) {
    return {.op = Op::hueRotate, .colour1 = key, .p1 = scale, .buffer = buffer};
}
constexpr Stage bleach(float amount) { return {.op = Op::bleach, .amount = amount}; }
constexpr Stage baseTone(int buffer, float amount) { return {.op = Op::baseTone, .amount = amount, .buffer = buffer}; }

// Runs a recipe over the rows of `region` on texture 0.
void runLook(const Recipe& recipe, const gpu::KernelArguments& arguments, const gpu::GridRegion& region);

// The kernel of one recipe, for the registry.
template <const Recipe& R>
void lookKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    runLook(R, arguments, region);
}

// What a recipe's kernel reads: the output and the input, each stage's
// texture, the float at buffer 0 (the strength, or what a Strength::full
// recipe's stages take from it) and each stage's buffer.
gpu::KernelLayout lookLayout(const Recipe& recipe);

// The recipe of a kernel addLook registered, by the kernel's name; none
// for any other name. The looks' measurements read a look's stages here.
const Recipe* recipeNamed(std::string_view kernel);
void rememberRecipe(std::string kernel, const Recipe& recipe);

// Registers the kernel of a recipe with its layout.
template <const Recipe& R>
void addLook(gpu::KernelRegistry& registry, std::string name) {
    rememberRecipe(name, R);
    registry.add(std::move(name), lookKernel<R>, lookLayout(R));
}

}  // namespace shaders::look
