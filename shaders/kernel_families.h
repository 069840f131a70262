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

}  // namespace shaders
