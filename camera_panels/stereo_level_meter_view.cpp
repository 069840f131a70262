/*
 * Joins two one-channel meters into a single view, so that a caller sets the provider and starts
 * or stops metering once for the pair. The bars are stacked at construction, and later calls are
 * passed on to both.
 */
#include "camera_panels/stereo_level_meter_view.h"

#include "app/core/view_helpers.h"
#include "platform/ui/stack_view.h"

namespace quorin {

StereoLevelMeterView::StereoLevelMeterView(const ui::Rect& frame)
    : ui::View(frame),
      leftChannelMeter(std::make_shared<LevelMeterView>()),
      rightChannelMeter(std::make_shared<LevelMeterView>()) {
    // The left bar keeps the channel LevelMeterView starts with; only this one has to be told.
    rightChannelMeter->setChannel(LevelMeterView::Channel::right);
    setBackgroundColor(ui::Color::black());
    setTranslatesAutoresizingMaskIntoConstraints(false);
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{leftChannelMeter, rightChannelMeter});
    stack->setAxis(ui::StackAxis::vertical);
    // Both bars get the same height: in 21 points, 10 each around the 1-point gap.
    stack->setDistribution(ui::StackDistribution::fillEqually);
    stack->setSpacing(1);
    addSubview(stack);
    pinToSuperview(*stack, 0);
}

void StereoLevelMeterView::setLevelProvider(StereoLevelsProvider* provider) {
    levelProvider_ = provider;
    leftChannelMeter->levelProvider = provider;
    rightChannelMeter->levelProvider = provider;
}

void StereoLevelMeterView::startMetering() {
    leftChannelMeter->startMetering();
    rightChannelMeter->startMetering();
}

void StereoLevelMeterView::stopMetering() {
    leftChannelMeter->stopMetering();
    rightChannelMeter->stopMetering();
}

}  // namespace quorin
