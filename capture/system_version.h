// The system-version gate of the photo-size paths: 48-megapixel detection,
// maximum photo dimensions and the RAW thumbnail size need version 16. The
// version is the device profile's.
#pragma once

#include "platform/ui/device.h"

namespace quorin {

inline bool systemAtLeast16() { return ui::ProcessInfo::shared().isOperatingSystemAtLeast({16, 0, 0}); }

}  // namespace quorin
