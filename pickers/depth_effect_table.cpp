/*
 * Holds the ruler settings of the depth effects, builds a row with one or two rulers, and switches
 * that row over to an effect. The row from buildDepthParameterRow goes with a table entry to
 * applyDepthEffectRulers, which sets visibility and ranges and reports the start of a ruler that
 * did not move. The one-ruler and two-ruler layouts differ in what is hidden and in which of two
 * competing constraints has the higher priority.
 */
#include "pickers/depth_effect_table.h"

namespace quorin {

const std::vector<DepthEffectRulers>& depthEffectRulers() {
    using T = DepthFilterSelectorType;
    using S = DepthEffectRulers::Start;
    // The type's ordinal is the index into this table, so a new case needs its row at the same
    // position. Codes skip the two cases without one: Swirl is at index 10 with code 9, Halftone
    // at 16 with code 14.
    static const std::vector<DepthEffectRulers> rows{
        {T::Blur, 0, S{0, 50, 1, 10}, {}, false, false, "Blur"},
        {T::Color, 1, S{0, 1, 0.01f, 1}, {}, false, false, "Color"},
        {T::Comic, 2, S{0, 1, 0.01f, 0.2f}, S{0, 20, 0.1f, 10}, false, false, "Comic"},
        {T::spotlight, 3, S{0, 50, 0.1f, 1.3f}, {}, false, false, "Sketch"},
        {T::Background, {}, {}, {}, false, true},
        {T::Pixellate, 4, S{0.001f, 1, 0.001f, 0.001f}, {}, false, false, "Pixellate"},
        {T::Posterize, 5, S{0, 20, 1, 10}, {}, false, false, "Posterize"},
        {T::ZoomBlur, 6, S{0, 10, 0.05f, 5}, {}, false, false, "ZoomBlur"},
        {T::MotionBlur, 7, S{0, 30, 1, 10}, S{0, 360, 1, 90}, false, false, "MotionBlur"},
        {T::ColorInversion, 8, {}, {}, false, false, "Inversion"},
        {T::Swirl, 9, S{0, 5, 0.1f, 0.5f}, S{0, 10, 0.1f, 1}, false, false, "Swirl"},
        {T::SobelEdge, 10, S{0, 10, 0.05f, 1.3f}, {}, false, false, "SobelEdge"},
        {T::GaussianBlur, {}, {}, {}, false, true},
        {T::BoxBlur, 11, {}, {}, false, false, "BoxBlur"},
        {T::PolarPixellate, 12, S{0, 1, 0.01f, 0.02f}, {}, false, false, "PolarPixellate"},
        {T::PolkaDot, 13, S{0, 1, 0.01f, 0.02f}, S{0, 1, 0.1f, 0.9f}, true, false, "PolkaDot"},
        {T::Halftone, 14, S{0, 1, 0.01f, 0.01f}, {}, false, false, "Halftone"},
        {T::BilateralBlur, 15, S{0, 10, 1, 4}, S{0, 10, 1, 4}},
    };
    return rows;
}

const DepthEffectRulers& depthEffectRulers(DepthFilterSelectorType type) {
    return depthEffectRulers()[static_cast<std::size_t>(type)];
}

DepthParameterRow buildDepthParameterRow(ui::View& row, double top, double rulerHeight, const ui::Color& dividerColour) {
    using ui::LayoutConstraint;
    const double width = row.bounds().width();
    auto first = ui::make<DepthFilterList1>(PickerNibKey{}, ui::Rect{0, top, width, rulerHeight});
    auto second = ui::make<DepthFilterList2>(PickerNibKey{}, ui::Rect{0, top, width / 2, rulerHeight});
    auto divider = ui::make<ui::View>(ui::Rect{width / 2 - 1, top + 2, 2, rulerHeight - 3});
    divider->setBackgroundColor(dividerColour);
    // Subview order decides the overlap: the divider is added last and lies above both rulers.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{second, first, divider}) {
        row.addSubview(v);
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        v->setClipsToBounds(true);  // the two halves' ticks stay apart
    }
    // Both leading constraints are active together although they cannot both hold; as neither is
    // required, the higher priority wins. In a 375-wide row the first ruler starts at 0 or at
    // 187.5.
    auto toSuperview = first->leadingAnchor().constraintEqualTo(row.leadingAnchor());
    auto toCentre = first->leadingAnchor().constraintEqualTo(row.centerXAnchor());
    toSuperview->setPriority(ui::LayoutPriority::defaultHigh);
    toCentre->setPriority(ui::LayoutPriority::defaultLow);
    LayoutConstraint::activate({toSuperview, toCentre, first->trailingAnchor().constraintEqualTo(row.trailingAnchor()),
                                first->topAnchor().constraintEqualTo(row.topAnchor(), top),
                                first->heightAnchor().constraintEqualToConstant(rulerHeight),
                                second->leadingAnchor().constraintEqualTo(row.leadingAnchor()),
                                second->trailingAnchor().constraintEqualTo(row.centerXAnchor()),
                                second->topAnchor().constraintEqualTo(row.topAnchor(), top),
                                second->heightAnchor().constraintEqualToConstant(rulerHeight),
                                divider->centerXAnchor().constraintEqualTo(row.centerXAnchor()),
                                divider->widthAnchor().constraintEqualToConstant(2),
                                divider->topAnchor().constraintEqualTo(row.topAnchor(), top + 2),
                                divider->heightAnchor().constraintEqualToConstant(rulerHeight - 3)});
    return {first.get(), second.get(), divider.get(), toCentre.get(), toSuperview.get()};
}

void showDepthParameterRulers(const DepthParameterRow& row, bool two) {
    row.second->setHidden(!two);
    row.divider->setHidden(!two);
    row.firstToCentre->setPriority(two ? ui::LayoutPriority::defaultHigh : ui::LayoutPriority::defaultLow);
    row.firstToSuperview->setPriority(two ? ui::LayoutPriority::defaultLow : ui::LayoutPriority::defaultHigh);
}

namespace {

template <class Ruler, class Delegate>
void startRuler(Ruler& ruler, const DepthEffectRulers::Start& s, void (Delegate::*report)(float)) {
    // setRange may scroll the ruler, so the offset has to be taken before it.
    const ui::Point before = ruler.contentOffset();
    ruler.setRange(s.min, s.max, s.step, s.value);
    // A negative filterListSelected is no index, so it is ruled out before the lookup.
    const bool found = ruler.filterListSelected >= 0 &&
                       ruler.valuesArray[static_cast<std::size_t>(ruler.filterListSelected)] == s.value;
    // A ruler that moved reports through its scrolling, and reporting here too would send the
    // value twice. A start missing from the table, or a ruler with isFirstOpen still set, is not
    // reported here either.
    if (!found || ruler.contentOffset() != before || ruler.isFirstOpen) return;
    if (Delegate* receiver = ruler.selectDelegate.get()) (receiver->*report)(s.value);
}

}  // namespace

void applyDepthEffectRulers(const DepthParameterRow& row, const DepthEffectRulers& rulers) {
    // Starting from one ruler also hides the second ruler and the divider left by a previous
    // effect.
    showDepthParameterRulers(row, false);
    // Background and GaussianBlur have no first range but set keepsFirst, so the ruler stays
    // visible; ColorInversion and BoxBlur hide it.
    row.first->setHidden(!rulers.first && !rulers.keepsFirst);
    auto setSecond = [&] {
        startRuler(*row.second, *rulers.second, &DepthFilterList2Delegate::didSelectDepthFilterList2Value);
    };
    // PolkaDot takes this path: its second ruler is started at 0.9 before the first is started at
    // 0.02.
    if (rulers.second && rulers.secondFirst) setSecond();
    if (rulers.first) startRuler(*row.first, *rulers.first, &DepthFilterList1Delegate::didSelectDepthFilterList1Value);
    if (rulers.second && !rulers.secondFirst) setSecond();
    if (rulers.second) showDepthParameterRulers(row, true);
}

}  // namespace quorin
