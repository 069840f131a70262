// The thirteen camera modes as tables: the video preset a mode asks for, the
// help topic it shows and its menu icons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/help_topics.h"
#include "platform/capture/capture_types.h"

namespace quorin {

// The session preset of a stored video preset id (0 to 5); depth video has no
// 3840 x 2160 entry. Any other id gives the high preset.
capture::SessionPreset videoSessionPreset(std::int64_t presetId, bool depthVideo = false);
// The quality icon of a stored video preset id; null outside 0 to 5.
const char* videoPresetIcon(std::int64_t presetId);

// The help topic a mode shows: none for Live Photo; a tag outside the modes
// shows the general photography topic.
std::optional<QuorinHelp> modeHelpTopic(int tag);

// The menu button images of a mode ("on" while it is the current one).
struct ModeIcons {
    const char* on;
    const char* off;
};
// Tags outside 0 to 12 get the photo mode's icons.
const ModeIcons& modeIcons(int tag);

}  // namespace quorin
