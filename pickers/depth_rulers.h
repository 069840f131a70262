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

class DepthRulerList : public DepthRuler {
public:
    using DepthRuler::DepthRuler;
    DepthRulerList(PickerNibKey key, const ui::Rect& frame) : DepthRuler(key, frame, 0, 2, 0.01f) {}
    ui::Weak<DepthRulerListDelegate> selectDelegate;

protected:
    bool report(float value) override;
};

class DepthFilterList1 : public DepthRuler {
public:
    using DepthRuler::DepthRuler;
    DepthFilterList1(PickerNibKey key, const ui::Rect& frame) : DepthRuler(key, frame, 0, 50, 0.5f) {}
    ui::Weak<DepthFilterList1Delegate> selectDelegate;

protected:
    bool report(float value) override;
};

class DepthFilterList2 : public DepthRuler {
public:
    using DepthRuler::DepthRuler;
    DepthFilterList2(PickerNibKey key, const ui::Rect& frame) : DepthRuler(key, frame, 0, 50, 0.5f) {}
    ui::Weak<DepthFilterList2Delegate> selectDelegate;

protected:
    bool report(float value) override;
};

// Registers the nibs of the three rulers, the strip and its cell (once).
void registerDepthPickerNibs();

}  // namespace quorin
