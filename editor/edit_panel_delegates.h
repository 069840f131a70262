// The report interfaces of the editor's panels: the RAW adjustment panel
// (adjustment values, the chosen catalogue filter and its two values, the
// film removed) and the depth panel (the depth effect's values, the mix
// strength, the flip switch). The edit screen answers both; the panels
// hold it weakly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/filter_catalogue.h"

namespace quorin {

class RawFilterListDelegate {
public:
    virtual ~RawFilterListDelegate() = default;
    // `entry` is present while a catalogue filter is adjusted; without it
    // `name` names the adjustment.
    virtual void didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>& entry,
                                       float value) = 0;
    virtual void didSelectSecondaryValue(const std::string& name, const std::optional<FilterEntry>& entry,
                                         float value) = 0;
    virtual void didRemoveFilter() = 0;
    virtual void didRemoveDepthFilter() = 0;
};

// One of the depth panel's rulers and the value it rests on.
struct DepthRulerValue {
    enum class Ruler { first, second, strength };
    Ruler ruler;
    float value;
};

class AdjustDepthRulerListDelegate {
public:
    virtual ~AdjustDepthRulerListDelegate() = default;
    virtual void didselectDepthRulerListValue(int depthFilterCode, float value) = 0;
    virtual void didselectDepthFilterList1Value(int depthFilterCode, float value) = 0;
    virtual void didselectDepthFilterList2Value(int depthFilterCode, float value) = 0;
    virtual void didselectFlipButton(float value) = 0;
    virtual void didResetDepthFilterType() = 0;
    // A chosen effect's starting values, in the order its rulers tell them:
    // one change, to be drawn once. By default each goes as its ruler's own.
    virtual void didselectDepthEffectValues(int depthFilterCode, const std::vector<DepthRulerValue>& values) {
        for (const auto& v : values) {
            switch (v.ruler) {
            case DepthRulerValue::Ruler::first: didselectDepthFilterList1Value(depthFilterCode, v.value); break;
            case DepthRulerValue::Ruler::second: didselectDepthFilterList2Value(depthFilterCode, v.value); break;
            case DepthRulerValue::Ruler::strength: didselectDepthRulerListValue(depthFilterCode, v.value); break;
            }
        }
    }
};

}  // namespace quorin
