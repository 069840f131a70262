// The run-time value that says how the device is held, beside the other
// process-wide values of MainSettings.
#pragma once

#include <cstdint>

#include "platform/foundation/field.h"

namespace quorin::MainSettings {

// 0 while the device is held in landscape, 2 otherwise (3 is read as
// portrait too). The camera screen's orientation handling writes it; the
// capture pipeline's crops and JPEG encoders read it.
inline foundation::Field<std::int64_t> deviceOrientationMode{2};

}  // namespace quorin::MainSettings
