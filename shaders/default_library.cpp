// The default shader library: every family's kernels, registered when the
// runtime first looks a kernel up. The shaders target's link options keep
// this function in every program that links the library.
#include "shaders/kernel_families.h"

extern "C" void quorin_register_default_shader_library(gpu::KernelRegistry& registry) {
    shaders::addColorKernels(registry);
    shaders::addGeometryKernels(registry);
    shaders::addStackingKernels(registry);
    shaders::addBlendKernels(registry);
    shaders::addFocusPeakKernels(registry);
    shaders::addColourLookKernels(registry);
    shaders::addFilmStockKernels(registry);
    shaders::addFilmTitleKernels(registry);
    shaders::addDilationKernels(registry);
    shaders::addAdjustmentKernels(registry);
    shaders::addLayerBlendKernels(registry);
    shaders::addEdgeKernels(registry);
    shaders::addSmoothingKernels(registry);
    shaders::addBilateralKernels(registry);
    shaders::addStyliseKernels(registry);
    shaders::addDepthMixKernels(registry);
    shaders::addEditorAdjustKernels(registry);
    shaders::addQuadPassStages(registry);
    shaders::addPipMixerKernels(registry);
    shaders::addDirectionalBlurKernels(registry);
}
