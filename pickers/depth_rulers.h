// The depth rulers: the depth mix's strength (DepthRulerList) and a depth
// effect's two parameters (DepthFilterList1, DepthFilterList2). They behave
// alike and differ in their default range and their delegate protocol.
//
// Entries are rounded through as many decimals as the step has, at least
// two, so a fine range (0.001 to 1 by 0.001) keeps distinct values. The
// set-up table starts one step above the minimum; the deferred step then
// shows minimum ... maximum by 0.05 at 0, and 2 s later the ruler reports.
// setRange selects and centres only a value the table holds exactly.
#pragma once

#include <memory>
#include <string>

#include "pickers/ruler_layouts.h"
#include "pickers/ruler_list.h"

namespace quorin {

class DepthRulerListDelegate {
public:
    virtual ~DepthRulerListDelegate() = default;
    virtual void didSelectDepthRulerValue(float value) = 0;
};
class DepthFilterList1Delegate {
public:
    virtual ~DepthFilterList1Delegate() = default;
    virtual void didSelectDepthFilterList1Value(float value) = 0;
};
class DepthFilterList2Delegate {
public:
    virtual ~DepthFilterList2Delegate() = default;
    virtual void didSelectDepthFilterList2Value(float value) = 0;
};

class DepthRuler : public RulerList {
public:
    using RulerList::RulerList;
    using RulerList::setRange;

    // "%.2f", or "%.Nf" for a step with N > 2 decimals.
    static std::string formatForStep(float step);

protected:
    DepthRuler(PickerNibKey key, const ui::Rect& frame, float min, float max, float step);
    std::string entryFormat() const override { return formatForStep(step); }
};

// A depth ruler reporting through `Delegate`'s one operation.
template <class Delegate, void (Delegate::*Report)(float)>
class DepthRulerReporting : public DepthRuler {
public:
    using DepthRuler::DepthRuler;
    ui::Weak<Delegate> selectDelegate;

protected:
    bool report(float value) override {
        Delegate* receiver = selectDelegate.get();
        if (!receiver) return false;
        (receiver->*Report)(value);
        return true;
    }
};

class DepthRulerList
    : public DepthRulerReporting<DepthRulerListDelegate, &DepthRulerListDelegate::didSelectDepthRulerValue> {
public:
    using DepthRulerReporting::DepthRulerReporting;
    DepthRulerList(PickerNibKey key, const ui::Rect& frame) : DepthRulerReporting(key, frame, 0, 2, 0.01f) {}
};

class DepthFilterList1
    : public DepthRulerReporting<DepthFilterList1Delegate, &DepthFilterList1Delegate::didSelectDepthFilterList1Value> {
public:
    using DepthRulerReporting::DepthRulerReporting;
    DepthFilterList1(PickerNibKey key, const ui::Rect& frame) : DepthRulerReporting(key, frame, 0, 50, 0.5f) {}
};

class DepthFilterList2
    : public DepthRulerReporting<DepthFilterList2Delegate, &DepthFilterList2Delegate::didSelectDepthFilterList2Value> {
public:
    using DepthRulerReporting::DepthRulerReporting;
    DepthFilterList2(PickerNibKey key, const ui::Rect& frame) : DepthRulerReporting(key, frame, 0, 50, 0.5f) {}
};

// Registers the nibs of the three rulers, the strip and its cell (once).
void registerDepthPickerNibs();

}  // namespace quorin
