// What the camera screen hands the screens that finish a capture, opened by
// name: the HDR editing screen takes a bracket, the sound-photo recorder a
// photo. Each screen adopts its interface; the camera screen cannot name
// their classes, which live above it. Until a screen is built, the stand-in
// the registry makes keeps the same inputs by name.
#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"

namespace quorin {

class HDREditorHandOff {
public:
    virtual ~HDREditorHandOff() = default;
    // The frames in capture order, their exposure times in seconds, and the
    // metadata of the last capture (empty when there was none).
    virtual void receiveBracket(std::vector<imageio::Image> images, std::vector<float> imageTimes,
                                foundation::PlistDict metadata) = 0;
};

class PhotoAudioHandOff {
public:
    virtual ~PhotoAudioHandOff() = default;
    // The photo's encoded data and the chosen microphone (selectedMicTypeId),
    // which says how the recorder records.
    virtual void receivePhoto(foundation::Data imageData, int micTypeId) = 0;
};

}  // namespace quorin
