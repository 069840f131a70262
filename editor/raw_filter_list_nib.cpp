// The nib "RawFilterList": the tools list and the filter list fill the
// panel above a 55-point ruler band whose share their bottom constraints
// give back (0 or 55); in the band the first ruler panel spans the width,
// or, with the leading priorities swapped, the trailing half beside the
// second ruler panel and a thin divider at the centre.
#include <mutex>

#include "editor/raw_filter_list.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::LayoutConstraint;

// Wraps a ruler in a panel as high as the band. The ruler lies 12 points below the top and is 35
// high, which leaves 55 - 12 - 35 = 8 points under it.
std::shared_ptr<ui::View> rulerPanel(RulerList& ruler) {
    auto panel = ui::make<ui::View>(ui::Rect{0, 0, 430, RawFilterList::rulerBandHeight});
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->setClipsToBounds(true);  // the two halves' ticks stay apart
    ruler.setFrame({0, 12, 430, 35});
    panel->addSubview(ruler.shared());
    // From here the constraints below place the ruler; the frame set above is only its starting
    // size.
    ruler.setTranslatesAutoresizingMaskIntoConstraints(false);
    LayoutConstraint::activate({ruler.leadingAnchor().constraintEqualTo(panel->leadingAnchor()),
                                ruler.trailingAnchor().constraintEqualTo(panel->trailingAnchor()),
                                ruler.topAnchor().constraintEqualTo(panel->topAnchor(), 12),
                                ruler.heightAnchor().constraintEqualToConstant(35)});
    return panel;
}

ui::NibContents buildRawFilterList(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<RawFilterList*>(&ownerObject);
    // An owner of another type has none of these outlets, so no view is made, and embedPanelNib()
    // stops the program.
    if (!owner) return {};
    const ui::Rect frame{0, 0, 430, 150};
    auto root = ui::make<ui::View>(frame);
    root->setBackgroundColor(ui::Color::gray(0.06, 0.94));

    auto tools = ui::make<FiltersCollection>(PickerNibKey{}, frame);
    auto films = ui::make<FilmsCollection>(PickerNibKey{}, frame);
    std::vector<ui::ConstraintPtr> constraints;
    ui::ConstraintPtr bottoms[2];
    int i = 0;
    // The order matters: index 0 becomes `filtersBottom` and index 1 `filmsBottom` when the
    // outlets are bound. The casts give the two list types the common type the loop needs.
    for (ui::View* list : {static_cast<ui::View*>(tools.get()), static_cast<ui::View*>(films.get())}) {
        root->addSubview(list->shared());
        list->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Written from the root's bottom to the list's, so a positive constant lifts the list: in
        // a panel 150 high, 55 ends it at 95, just above the ruler band.
        bottoms[i] = root->bottomAnchor().constraintEqualTo(list->bottomAnchor(), 0);
        constraints.insert(constraints.end(), {list->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                               list->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                                               list->topAnchor().constraintEqualTo(root->topAnchor()), bottoms[i]});
        ++i;
    }

    auto first = ui::make<ExposurePanelList>(PickerNibKey{}, ui::Rect{0, 0, 430, 35});
    auto second = ui::make<ManualFocusList>(PickerNibKey{}, ui::Rect{0, 0, 430, 35});
    auto firstPanel = rulerPanel(*first);
    auto secondPanel = rulerPanel(*second);
    // The starting frame is already centred at the foot: 430 / 2 - 1 = 214 and 150 - 55 = 95.
    auto divider = ui::make<ui::View>(ui::Rect{214, 95, 2, 55});
    divider->setBackgroundColor(ui::Color::gray(0.45));
    divider->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added after the lists, so the rulers draw over them. The first panel goes over the second,
    // which it overlaps while it spans the full width, and the divider lies on top.
    for (const auto& v : {secondPanel, firstPanel, divider}) root->addSubview(v);

    auto toWall = firstPanel->leadingAnchor().constraintEqualTo(root->leadingAnchor());
    auto toCentre = firstPanel->leadingAnchor().constraintEqualTo(root->centerXAnchor());
    const double band = RawFilterList::rulerBandHeight;
    // The second panel always takes the left half; only the first panel's leading edge moves. The
    // divider is 55 - 16 = 39 high and ends 8 above the foot, so it keeps 8 points clear at both
    // ends of the band.
    constraints.insert(constraints.end(),
                       {toWall, toCentre, firstPanel->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                        firstPanel->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                        firstPanel->heightAnchor().constraintEqualToConstant(band),
                        secondPanel->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                        secondPanel->trailingAnchor().constraintEqualTo(root->centerXAnchor()),
                        secondPanel->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                        secondPanel->heightAnchor().constraintEqualToConstant(band),
                        divider->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
                        divider->widthAnchor().constraintEqualToConstant(2),
                        divider->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -8),
                        divider->heightAnchor().constraintEqualToConstant(band - 16)});
    // Set before activation: at the default required priority the two leading edges could not both
    // hold. These values give the first panel the full width, as leadFromWall() does.
    toWall->setPriority(ui::LayoutPriority::defaultHigh);
    toCentre->setPriority(ui::LayoutPriority::defaultLow);
    LayoutConstraint::activate(constraints);

    // The outlets are weak, so they rely on the view tree and the active constraints to keep their
    // targets alive. Each one must be bound here, or the panel's constructor stops the program.
    owner->centerView = divider.get();
    owner->filtersBottom = bottoms[0].get();
    owner->primaryLeadingToWall = toWall.get();
    owner->primaryLeadingToCenter = toCentre.get();
    owner->seconderyRulerList = second.get();
    owner->seconderyRulerPanel = secondPanel.get();
    owner->primaryRulerPanel = firstPanel.get();
    owner->primaryRulerList = first.get();
    owner->filterList = tools.get();
    owner->filmsBottom = bottoms[1].get();
    owner->filmsList = films.get();
    // The root has to be the first view, the one embedPanelNib() fits to the panel.
    return {{root}};
}

}  // namespace

void registerRawFilterListNib() {
    static std::once_flag once;
    // Each new panel calls this, but only the first call registers the builder.
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("RawFilterList", buildRawFilterList); });
}

}  // namespace quorin
