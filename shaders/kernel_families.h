// Each family file adds its kernels to the default library; a new family
// adds its function here and a call in default_library.cpp.
#pragma once

#include "platform/gpu/library.h"

namespace shaders {

void addColorKernels(gpu::KernelRegistry& registry);     // color_kernels.cpp
void addGeometryKernels(gpu::KernelRegistry& registry);  // geometry_kernels.cpp
void addStackingKernels(gpu::KernelRegistry& registry);  // stacking_kernels.cpp
void addBlendKernels(gpu::KernelRegistry& registry);     // blend_kernels.cpp
void addFocusPeakKernels(gpu::KernelRegistry& registry); // focus_peak_kernels.cpp
void addColourLookKernels(gpu::KernelRegistry& registry);  // colour_look_kernels.cpp
void addFilmStockKernels(gpu::KernelRegistry& registry);   // film_stock_kernels.cpp
void addFilmTitleKernels(gpu::KernelRegistry& registry);   // film_title_kernels.cpp
void addDilationKernels(gpu::KernelRegistry& registry);    // dilation_kernels.cpp
void addAdjustmentKernels(gpu::KernelRegistry& registry);  // adjustment_kernels.cpp
void addLayerBlendKernels(gpu::KernelRegistry& registry);  // layer_blend_kernels.cpp
void addEdgeKernels(gpu::KernelRegistry& registry);        // edge_kernels.cpp
void addSmoothingKernels(gpu::KernelRegistry& registry);   // smoothing_kernels.cpp
void addBilateralKernels(gpu::KernelRegistry& registry);   // bilateral_kernels.cpp
void addStyliseKernels(gpu::KernelRegistry& registry);     // stylise_kernels.cpp
void addDepthMixKernels(gpu::KernelRegistry& registry);    // depth_mix_kernels.cpp
void addEditorAdjustKernels(gpu::KernelRegistry& registry);  // editor_adjust_kernels.cpp
void addQuadPassStages(gpu::KernelRegistry& registry);       // quad_pass_stages.cpp
void addPipMixerKernels(gpu::KernelRegistry& registry);    // pip_mixer_kernels.cpp
void addDirectionalBlurKernels(gpu::KernelRegistry& registry);  // directional_blur_kernels.cpp

}  // namespace shaders
