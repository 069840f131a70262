// The ISO, shutter-speed and torch-level rulers: lists that leave the lower
// end of their range out, with a fixed entry format each. The ISO ruler also
// tells its host when scrolling has come to rest.
#pragma once

#include <memory>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

// Both operations are pure, so a host that wants just the values still has to implement the
// end-of-scroll call.
class ISOPanelListDelegate {
public:
    virtual ~ISOPanelListDelegate() = default;
    virtual void didSelectISOValue(float value) = 0;
    // Carries no value; a host that needs the final ISO keeps the last one it got from
    // didSelectISOValue.
    virtual void didEndISOScrolling() = 0;
};

class ShutterSpeedPanelListDelegate {
public:
    virtual ~ShutterSpeedPanelListDelegate() = default;
    virtual void didSelectShutterSpeedValue(float value) = 0;
};

class TorchLevelControlListDelegate {
public:
    virtual ~TorchLevelControlListDelegate() = default;
    virtual void didSelectTorchLevel(float value) = 0;
};

class ISOPanelList : public RulerList {
public:
    ISOPanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    ISOPanelList(PickerNibKey key, const ui::Rect& frame);

    // A weak reference, so the ruler does not keep its host alive; it is tested before every call.
    ui::Weak<ISOPanelListDelegate> selectDelegate;
    using RulerList::setRange;

    // Logs the end of a drag and ignores willDecelerate; the host hears about the end of scrolling
    // through didComeToRest instead.
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;

protected:
    bool report(float value) override;
    void didComeToRest() override;
};

// The keyed constructor steps by 0.0001, which is why its entries use four decimals: with fewer,
// neighbouring entries would print alike.
class ShutterSpeedPanelList : public RulerList {
public:
    ShutterSpeedPanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    ShutterSpeedPanelList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<ShutterSpeedPanelListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    bool report(float value) override;
};

class TorchLevelControlList : public RulerList {
public:
    TorchLevelControlList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : RulerList(frame, layout) {}
    TorchLevelControlList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<TorchLevelControlListDelegate> selectDelegate;
    using RulerList::setRange;

protected:
    // Returns false when selectDelegate is empty, so the value went nowhere.
    bool report(float value) override;
};

}  // namespace quorin
