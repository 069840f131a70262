// The whole-number rulers of the tool panel: ND frame count ("24F") and
// video frame rate ("30.0"). Neither reports while it scrolls; both choose
// at rest, and their range operation selects only an exact entry.
#pragma once

#include <memory>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

class NDFrameListDelegate {
public:
    virtual ~NDFrameListDelegate() = default;
    virtual void didSelectNDFrameValue(float frames) = 0;
};

class CameraFramerateListDelegate {
public:
    virtual ~CameraFramerateListDelegate() = default;
    virtual void didselectCameraFramerateListValue(float fps) = 0;
};

class NDFrameList : public RulerList {
public:
    NDFrameList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    NDFrameList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<NDFrameListDelegate> selectDelegate;
    using RulerList::setRange;
    void setUpRuler() override;

protected:
    bool report(float value) override;
    std::string labelText(float value) const override;
};

class CameraFramerateList : public RulerList {
public:
    CameraFramerateList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    CameraFramerateList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<CameraFramerateListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

}  // namespace quorin
