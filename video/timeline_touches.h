// Finger lists kept by the timeline's parts: each part remembers the touches
// that began on it, and the container remembers them all, in arrival order.
#pragma once

#include <vector>

#include "platform/ui/responder.h"

namespace quorin {

using TouchList = std::vector<const ui::Touch*>;

// Appends every touch the list does not hold yet.
void appendTouches(TouchList& list, const ui::Touches& touches);
// Removes the first occurrence of each touch.
void removeTouches(TouchList& list, const ui::Touches& touches);

}  // namespace quorin
