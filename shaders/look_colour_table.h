// A look whose every stage works on each pixel's colour alone (no layers,
// grain, vignette or other stage that depends on where the pixel is) is one
// function of the 2^24 8-bit colours. Over a recording or a run of edits the
// same look renders many frames, so the look engine runs its stages once
// over every colour into a table (64 MB, one 4-byte texel an entry) and then
// reads each pixel's result with one load instead of running the stages.
// The table is made by the look's own code, so it gives the same bytes.
// A look whose last stages depend on the position holds what its leading
// colour stages make of each colour instead (look_colour_prefix.h), and
// runs the rest on each pixel.
//
// One table is held at a time, for the look that last rendered large
// frames. It is made only once a look has rendered as many pixels as the
// table holds under the same settings (small renders such as thumbnails
// never count), and released as soon as a large frame renders under other
// settings or another look.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/texture.h"

namespace shaders::look {

// What a whole-colour table stands for: the recipe, the byte orders in and
// out, the bit patterns of every value the stages took from their buffers
// (and the strength), and the stages' images (their bytes are compared).
struct ColourTableKey {
    const void* recipe = nullptr;
    gpu::PixelFormat in = gpu::PixelFormat::invalid, out = gpu::PixelFormat::invalid;
    std::vector<std::uint32_t> constants;
    std::vector<const gpu::Texture*> images;
};

// Fills `count` entries from colour `first` on: entry i is the output texel
// (alpha ignored) of the input texel first + i in the input's byte order.
using FillColours = std::function<void(std::uint32_t first, int count, std::uint32_t* entries)>;

class ColourTable;

// The table for `key`, complete, when one is held or this band's pixels
// bring the look to the point of making one (the band then helps fill it
// and waits until every band that joined has finished); none otherwise.
// `framePixels` is the size of the whole frame, `bandPixels` this band's.
std::shared_ptr<const ColourTable> colourTableFor(const ColourTableKey& key, std::int64_t framePixels,
                                                  std::int64_t bandPixels, const FillColours& fill);

// A frame of `framePixels` renders with no table: a large one releases the
// table held.
void noColourTable(std::int64_t framePixels);

// The table's entries, one per colour (the input texel without alpha).
const std::uint32_t* colourEntries(const ColourTable& table);

// out[i] = the table's texel for in[i], with in[i]'s alpha.
void lookUpColours(const ColourTable& table, const std::uint32_t* in, int n, std::uint32_t* out);

// Table reads land all over 64 MB, so nearly every one misses the caches;
// asking for the entries of the pixels `prefetchAhead` on while the
// current ones are read keeps more misses in flight at once.
inline constexpr int prefetchAhead = 64;
// Asks the caches for the entries of in[from] ... in[from + 15], those below n.
inline void prefetchEntries(const std::uint32_t* entries, const std::uint32_t* in, int from, int n) {
    const int to = from + 16 < n ? from + 16 : n;
    for (int j = from; j < to; ++j) __builtin_prefetch(entries + (in[j] & 0xffffffu));
}

// The bytes of the table held now (0 when none), for tests.
std::size_t heldColourTableBytes();

}  // namespace shaders::look
