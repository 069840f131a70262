/*
 * Keeps each touch at most once per list and in arrival order, so a list's size counts fingers and
 * its first two entries are the earliest.
 */
#include "video/timeline_touches.h"

#include <algorithm>

namespace quorin {

void appendTouches(TouchList& list, const ui::Touches& touches) {
    for (const ui::Touch* touch : touches)
        if (std::find(list.begin(), list.end(), touch) == list.end()) list.push_back(touch);
}

void removeTouches(TouchList& list, const ui::Touches& touches) {
    for (const ui::Touch* touch : touches)
        if (auto it = std::find(list.begin(), list.end(), touch); it != list.end()) list.erase(it);
}

}  // namespace quorin
