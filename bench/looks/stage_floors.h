// What the looks' parts cost on their own, so a look's time can be read
// against the least its stages need:
// - each kind of stage the looks use (its operation, and its blend where it
//   blends), alone in a recipe, over a frame on the compute workers as the
//   looks run; and the engine's pass with no stage at all (widening the
//   input, mixing by the strength, narrowing the output), which every look
//   computed stage by stage pays once;
// - the one read a pixel of a whole-colour table, which is all a look of
//   the colour alone does once its table is made.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "filters/core/filter_renderer.h"
#include "platform/pix/pixel_buffer.h"
#include "shaders/look_engine.h"

namespace looksbench {

// A kind of stage and the one-stage recipe that measures it. The first
// kind is the pass with no stage.
struct StageKind {
    std::string name;
    shaders::look::Recipe recipe;
};

// Every kind some registered look's recipe uses, after the pass.
const std::vector<StageKind>& stageKinds();

// The name of the kind `stage` counts under.
std::string kindOf(const shaders::look::Stage& stage);

// The recipe of a look's kernel; none for a renderer that is no look.
const shaders::look::Recipe* recipeOf(const quorin::FilterRenderer& renderer);

// Whether the engine renders a recipe's large frames by a whole-colour
// table: its stages work on each pixel's colour alone, and one of them
// reads a table beyond the leading per-channel stages or together they
// cost more than the table's read.
bool byColourTable(const shaders::look::Recipe& recipe);

// How many leading stages of a recipe the engine reads from a whole-colour
// table of their results on large frames (0: none).
int colourPrefixOf(const shaders::look::Recipe& recipe);

// The recipe run over `frame` in bands on the workers, as a kernel pass
// runs (no whole-colour table: each frame is counted afresh).
void runStageKind(benchmark::State& state, const StageKind& kind, const pix::PixelBufferRef& frame);

// One read a pixel of a 64 MB table of every colour, over `frame` on the
// workers: the least a look of the colour alone does.
void readColourTable(benchmark::State& state, const pix::PixelBufferRef& frame);

// The least a stage that reads a table by each pixel's colour must do:
// read the frame, gather `reads` 4-byte entries a pixel from a table of
// `entries` (corners of the pixel's cell, as a 3D lookup of 33 levels
// finds them; or entries by luminance for a smaller table) and write the
// frame. No weights, no arithmetic beyond the indices.
void gatherFloor(benchmark::State& state, const pix::PixelBufferRef& frame, int reads, int entries);

}  // namespace looksbench
