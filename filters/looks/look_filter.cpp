/*
 * Turns rows into look filters and keeps a look without a pipeline inert. The base class gets the
 * row's filter description at construction; if no pipeline state results, the cause is stored once
 * in unavailableReason_, and both prepare overrides then return before reaching the base.
 */
#include "filters/looks/look_filter.h"

#include "platform/gpu/device.h"

namespace quorin {

namespace {

// The reason the skeleton printed at construction, kept for the owner.
std::string whyNoPipeline(const FilterDescription& row, const gpu::Device& device) {
    // Retraces the lookup in order, so the first failing step names the cause: ClarendonFilter,
    // whose kernel is empty, gives "ClarendonFilter names no kernel".
    if (row.kernel.empty()) return std::string(row.className) + " names no kernel";
    auto library = device.newDefaultLibrary();
    if (!library) return "no default library";
    if (!library->newFunction(row.kernel))
        return "no kernel named \"" + std::string(row.kernel) + "\" in the default library";
    // Reached only when the function exists, which leaves building the pipeline as the failed
    // step.
    return "the pipeline of \"" + std::string(row.kernel) + "\" could not be built";
}

}  // namespace

LookDescription lookRow(int code, std::string_view className, std::string_view kernel,
                        std::vector<BundleImage> images) {
    return {code,
            {.className = className, .kernel = kernel, .intensityRange = lookStrength, .images = std::move(images)}};
}

LookFilter::LookFilter(const LookDescription& look) : ComputeFilter(look.filter), look_(look) {
    // The reason is set here and nowhere else, so an unavailable look stays so for its lifetime.
    if (!skeleton().computePipelineState()) unavailableReason_ = whyNoPipeline(look.filter, *skeleton().metalDevice());
}

void LookFilter::prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) {
    if (unavailableReason_) return;
    ComputeFilter::prepareFilter(format, retainedBufferCountHint);
}

void LookFilter::prepareTextures() {
    if (unavailableReason_) return;
    ComputeFilter::prepareTextures();
}

}  // namespace quorin
