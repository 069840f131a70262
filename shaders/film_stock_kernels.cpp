#include "shaders/kernel_families.h"
#include "shaders/look_engine.h"

namespace shaders {

void addFilmStockKernels(gpu::KernelRegistry&) {}

}  // namespace shaders
