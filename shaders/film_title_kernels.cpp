#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

void addFilmTitleKernels(gpu::KernelRegistry&) {}

}  // namespace shaders
