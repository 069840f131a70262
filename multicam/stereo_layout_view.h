// The stereo microphone layouts by name, and a small framed picture view
// for one of them. Nothing in the program shows the view yet: the stereo
// recorder does not say which layout it chose.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

namespace quorin {

enum class StereoLayout {
    none,
    mono,
    frontLandscapeLeft,
    frontLandscapeRight,
    frontPortrait,
    frontPortraitUpsideDown,
    backLandscapeLeft,
    backLandscapeRight,
    backPortrait,
    backPortraitUpsideDown,
};

// "none", "Mono", "Front LandscapeLeft", ... "Back PortraitUpsideDown".
std::string_view rawValue(StereoLayout layout);
// None for a text that names no layout.
std::optional<StereoLayout> stereoLayoutFromRaw(std::string_view raw);

class StereoLayoutView : public ui::View {
public:
    explicit StereoLayoutView(const ui::Rect& frame = {});

    std::shared_ptr<ui::ImageView> imageView;
    StereoLayout layout = StereoLayout::none;
};

}  // namespace quorin
