/*
 * Makes a panel's content from a nib and pins it to the panel's edges; outlets the nib's builder
 * binds on the panel are ready when the call returns.
 */
#include "editor/panel_nib.h"

#include <string>

#include "pickers/ruler_cells.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/nib.h"

namespace quorin {

std::shared_ptr<ui::View> embedPanelNib(ui::View& panel, const char* nibName) {
    auto contents = ui::NibRegistry::shared().instantiate(nibName, panel);
    // A builder that rejects its owner, as buildRawFilterList does, returns no views and ends here
    // too.
    if (!contents || contents->topLevelViews.empty())
        stopProgram(std::string("Fatal error: the nib \"") + nibName + "\" made no view");
    auto view = contents->topLevelViews.front();
    view->setFrame(panel.bounds());
    panel.addSubview(view);
    // Otherwise the frame set above would turn into constraints that compete with the four edges.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({view->leadingAnchor().constraintEqualTo(panel.leadingAnchor()),
                                    view->trailingAnchor().constraintEqualTo(panel.trailingAnchor()),
                                    view->topAnchor().constraintEqualTo(panel.topAnchor()),
                                    view->bottomAnchor().constraintEqualTo(panel.bottomAnchor())});
    return view;
}

}  // namespace quorin
