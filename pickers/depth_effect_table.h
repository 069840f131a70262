// The depth effects' table, shared by the two hosts of the depth pickers
// (the editor's depth panel and the camera's tool panel): each case's depth
// filter code, the camera's label and the parameter rulers' ranges, and the
// one way both hosts lay the parameter rulers out for a case.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pickers/depth_filter_list.h"
#include "pickers/depth_rulers.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/view.h"

namespace quorin {

// One effect's code and parameter rulers (minimum, maximum, step, start).
struct DepthEffectRulers {
    struct Start {
        float min, max, step, value;
    };
    DepthFilterSelectorType type;
    std::optional<int> code;        // none: the code stays
    std::optional<Start> first;     // none: the first ruler hidden (or unchanged, see keepsFirst)
    std::optional<Start> second;    // present: the two-ruler layout
    bool secondFirst = false;       // the second ruler is set before the first
    bool keepsFirst = false;        // the first ruler keeps its range, shown
    std::string_view label = {};    // the camera's label; empty for a case the strip never offers
};

// Every case of DepthFilterSelectorType, in its order.
const std::vector<DepthEffectRulers>& depthEffectRulers();
const DepthEffectRulers& depthEffectRulers(DepthFilterSelectorType type);

// The parameter row of a host: the first ruler spans the row or, with the
// two constraints' priorities swapped, shares it with the second ruler and
// the divider.
struct DepthParameterRow {
    DepthFilterList1* first = nullptr;
    DepthFilterList2* second = nullptr;
    ui::View* divider = nullptr;
    ui::LayoutConstraint* firstToCentre = nullptr;
    ui::LayoutConstraint* firstToSuperview = nullptr;
};

// Makes the two parameter rulers and the divider in `row`, `rulerHeight`
// high from `top`: the first ruler's leading edge is held to the row's
// (priority 750) and to its centre (250); the second ruler takes the
// leading half; the divider, 2 wide, stands at the centre. The row owns
// them; one ruler shows until an effect asks for two.
DepthParameterRow buildDepthParameterRow(ui::View& row, double top, double rulerHeight, const ui::Color& dividerColour);

// One or two rulers shown (the second and the divider hidden for one).
void showDepthParameterRulers(const DepthParameterRow& row, bool two);

// Lays the row out for `rulers` and gives the rulers its ranges in the
// table's order. A ruler reports its start by scrolling there; one already
// resting on it reports it here, to its own delegate, so that a new effect
// gets its numbers also when the ruler does not move.
void applyDepthEffectRulers(const DepthParameterRow& row, const DepthEffectRulers& rulers);

}  // namespace quorin
