// What the camera screen hands the screens that finish a capture, opened by
// name: the HDR editing screen takes a bracket, the sound-photo recorder a
// photo. Each screen adopts its interface, so a presenter needs only the
// name and the interface.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/object.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class AudioRecordingStereo;

// The HDR editing screen takes the bracket over: from then on its own work
// entry keeps the frames at a quit, unless its merged result was saved.
class HDREditorHandOff {
public:
    virtual ~HDREditorHandOff() = default;
    // The frames in capture order, their exposure times in seconds, the
    // metadata of the last capture (empty when there was none), and which
    // frames the capture saved already (none when empty), which are never
    // kept again.
    virtual void receiveBracket(std::vector<imageio::Image> images, std::vector<float> imageTimes,
                                foundation::PlistDict metadata, std::vector<bool> framesSaved = {}) = 0;
};

// The presenter of the sound-photo recorder: told when the user closes the
// recorder to record again, with the photo's data.
class CreatePhotoAudioDelegate {
public:
    virtual ~CreatePhotoAudioDelegate() = default;
    virtual void didRequestRerecord(const foundation::Data& imageData) = 0;
};

class PhotoAudioHandOff {
public:
    virtual ~PhotoAudioHandOff() = default;
    // The photo's encoded data, the presenter (held weakly) and the
    // presenter's stereo recorder (none when it has none).
    virtual void receivePhoto(foundation::Data imageData, ui::Weak<CreatePhotoAudioDelegate> delegate,
                              std::shared_ptr<AudioRecordingStereo> stereoRecording) = 0;
};

// The screen registered as `name`, given its input through `HandOff`; none,
// with the reason printed, when that name makes no screen that takes it.
template <class HandOff, class Give>
std::shared_ptr<ui::ViewController> makeHandOffScreen(const std::string& name, Give&& give) {
    auto screen = ui::ViewControllerRegistry::shared().make(name);
    auto* handOff = dynamic_cast<HandOff*>(screen.get());
    if (!handOff) {
        foundation::print("no screen " + name + " to hand the capture to");
        return nullptr;
    }
    std::forward<Give>(give)(*handOff);
    return screen;
}

}  // namespace quorin
