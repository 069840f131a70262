// The HDR bracket rulers of the tool panel: the three exposure biases, and
// the shutter value and ISO of the bracket frame being edited. After the
// set-up each posts a follow-up on the main queue that selects its initial
// value through setRange and ends the first-open period 2.0 s later; until
// then scrolling neither reports nor moves the selection.
#pragma once

#include <memory>

#include "pickers/hdr_ruler.h"

namespace quorin {

class hdrISOListDelegate {
public:
    virtual ~hdrISOListDelegate() = default;
    virtual void didSelectHdrISO(float iso) = 0;
};
class hdrShutterSpeedListDelegate {
public:
    virtual ~hdrShutterSpeedListDelegate() = default;
    virtual void didSelectHdrShutterSpeed(float value) = 0;
};
class HdrExposure1ListDelegate {
public:
    virtual ~HdrExposure1ListDelegate() = default;
    virtual void didSelectHdrExposure1(float bias) = 0;
};
class HdrExposure2ListDelegate {
public:
    virtual ~HdrExposure2ListDelegate() = default;
    virtual void didSelectHdrExposure2(float bias) = 0;
};
class HdrExposure3ListDelegate {
public:
    virtual ~HdrExposure3ListDelegate() = default;
    virtual void didSelectHdrExposure3(float bias) = 0;
};

// What the five share: the follow-up, and the range and selection
// operations of the exposure and shutter rulers.
class HdrBracketRuler : public HdrRuler {
public:
    // Stores the range and the count, keeps the entries, and selects
    // `value` (reporting it) when it is an entry.
    void setRange(float min, float max, float step, float value) override;
    // Positions on the entry equal to `value`, animated; reports it when
    // `notify` is set. A value that is no entry does nothing.
    void selectValue(bool notify, float value);

protected:
    HdrBracketRuler(PickerNibKey key, const ui::Rect& frame, ui::Size cellSize, float min, float max, float step,
                    float initialValue);
    void applyDeferredRange(float min, float max, float grid, float start) override;

    const float initialValue_;
};

// One member: its protocol and the single operation it reports through.
template <class Delegate, void (Delegate::*Operation)(float)>
class HdrBracketMember : public HdrBracketRuler {
public:
    using HdrBracketRuler::HdrBracketRuler;
    ui::Weak<Delegate> selectDelegate;

protected:
    bool report(float value) override {
        auto* receiver = selectDelegate.get();
        if (!receiver) return false;
        (receiver->*Operation)(value);
        return true;
    }
};

class HdrISOList : public HdrBracketMember<hdrISOListDelegate, &hdrISOListDelegate::didSelectHdrISO> {
public:
    HdrISOList(PickerNibKey key, const ui::Rect& frame);

    // Rebuilds the entries as min + step * i (i = 1 ... n) and positions on
    // the first entry equal to `value`, else the first above it, without
    // reporting; above every entry the selection stays. A range giving no
    // entry leaves the ruler as it was.
    void setRange(float min, float max, float step, float value) override;
};

class HdrShutterSpeedList
    : public HdrBracketMember<hdrShutterSpeedListDelegate, &hdrShutterSpeedListDelegate::didSelectHdrShutterSpeed> {
public:
    HdrShutterSpeedList(PickerNibKey key, const ui::Rect& frame);
};

class HdrExposure1List : public HdrBracketMember<HdrExposure1ListDelegate, &HdrExposure1ListDelegate::didSelectHdrExposure1> {
public:
    HdrExposure1List(PickerNibKey key, const ui::Rect& frame);
};

class HdrExposure2List : public HdrBracketMember<HdrExposure2ListDelegate, &HdrExposure2ListDelegate::didSelectHdrExposure2> {
public:
    HdrExposure2List(PickerNibKey key, const ui::Rect& frame);
};

class HdrExposure3List : public HdrBracketMember<HdrExposure3ListDelegate, &HdrExposure3ListDelegate::didSelectHdrExposure3> {
public:
    HdrExposure3List(PickerNibKey key, const ui::Rect& frame);
};

}  // namespace quorin
