// The level meter of the sound modes: two LED bars, the left channel above
// the right, both reading the stereo recorder's levels.
#pragma once

#include <memory>

#include "camera_panels/level_meter_view.h"
#include "platform/ui/view.h"

namespace quorin {

class StereoLevelMeterView : public ui::View {
public:
    explicit StereoLevelMeterView(const ui::Rect& frame = {});

    // Hands the provider to both bars; not owned.
    void setLevelProvider(StereoLevelsProvider* provider);
    StereoLevelsProvider* levelProvider() const { return levelProvider_.get(); }
    // Each bar starts polling.
    void startMetering();
    // Each polling bar stops and goes dark.
    void stopMetering();

    std::shared_ptr<LevelMeterView> leftChannelMeter;
    std::shared_ptr<LevelMeterView> rightChannelMeter;

private:
    ui::Weak<StereoLevelsProvider> levelProvider_;
};

}  // namespace quorin
