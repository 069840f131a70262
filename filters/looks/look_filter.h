// The look renderer: one class serves every look (named colour looks, film
// stocks, film-title looks). A look is a row of a look table: its filter
// code and its filter description (class name, kernel, default strength,
// own parameters with their byte layout, bundle images in binding order).
// It runs one compute pass: texture 0 the output, texture 1 the input,
// textures 2 onward the row's images, the row's buffers from index 0
// (`intensity` at buffer 0 for most looks).
//
// A look class is `Look<row>` under the look's own name (see Xpro2Filter in
// named_colour_looks.h, the example to copy). Classes with behaviour a row
// cannot state (a value derived per render, a pass after the look's own)
// derive from LookFilter and add only that.
//
// A look whose kernel cannot be had (no default library, no kernel of its
// name) is still made: construction prints "Could not create pipeline
// state: " and the reason, the look then never becomes prepared, so both
// renders give nothing, and unavailableReason() says why.
#pragma once

#include <optional>
#include <string>

#include "filters/core/compute_filter.h"
#include "filters/core/filter_description.h"

namespace quorin {

// The code of a look that no list offers.
inline constexpr int noFilterCode = 0;

struct LookDescription {
    // The code the camera and the editor hold the look under (array index
    // code - 2), or noFilterCode.
    int code = noFilterCode;
    FilterDescription filter;
};

// The range of a look's strength, as the photo editor's ruler offers it.
inline constexpr ParameterRange lookStrength{0.0f, 10.0f, 0.05f};

// A row of the common shape: `intensity` (1.0, range lookStrength) alone
// at buffer 0, the images at textures 2 onward.
LookDescription lookRow(int code, std::string_view className, std::string_view kernel,
                        std::vector<BundleImage> images);

class LookFilter : public ComputeFilter {
public:
    // `look` must outlive the filter (rows are static tables).
    explicit LookFilter(const LookDescription& look);

    int filterCode() const { return look_.code; }
    const LookDescription& lookDescription() const { return look_; }
    // Why the look cannot render, or none when it can.
    const std::optional<std::string>& unavailableReason() const { return unavailableReason_; }

    // Both leave an unavailable look unprepared.
    void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) override;
    void prepareTextures() override;

private:
    const LookDescription& look_;
    std::optional<std::string> unavailableReason_;
};

// A look that is exactly its row. `using Xpro2Filter = Look<named_looks::xpro2>;`
template <const LookDescription& Row>
class Look final : public LookFilter {
public:
    Look() : LookFilter(Row) {}
    static const LookDescription& row() { return Row; }
};

}  // namespace quorin
