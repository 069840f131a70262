// HDREditView: the tone-map menu (segments, open and close, ruler groups)
// and Apply, which re-tone-maps the bridge's kept merge result with the
// values the rulers stored.
#include "hdr/edit/hdr_edit_view.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

// Where the closed menu sits (below the screen's foot) and how tall it is.
constexpr double closedMenuBottom = -250;
constexpr double closedMenuHeight = 300;

}  // namespace

// Ids are the segment indices of toneSelectionSegment. An id without a ruler group, such as 0,
// gets 120, the height of a menu that shows no rulers.
double HDREditView::toneMenuHeightFor(int toneId) {
    switch (toneId) {
        case 1: return 170;
        case 2: return 250;
        case 3: return 300;
        case 4: return 250;
        default: return 120;
    }
}

// Returns null for an id outside 1 to 4, so callers test the pointer before use. A new operator
// needs a case here, one in toneMenuHeightFor and a wider loop in hideToneGroups.
ui::View* HDREditView::toneGroup(int toneId) const {
    switch (toneId) {
        case 1: return toneMapRulerView.get();
        case 2: return dragoRulersView.get();
        case 3: return rainHardRulerView.get();
        case 4: return mantiukRulerView.get();
        default: return nullptr;
    }
}

void HDREditView::hideToneGroups() {
    for (int id = 1; id <= 4; ++id)
        if (auto* group = toneGroup(id)) group->setHidden(true);
}

// Hides the four groups before showing the chosen one, so two never show together; segment 0
// leaves them all hidden. Only the height changes here: toneMapBottom, which tells open from
// closed, stays as it is.
void HDREditView::toneSelectionSegmentValue() {
    selectedToneId = toneSelectionSegment->selectedSegmentIndex();
    hideToneGroups();
    if (auto* group = toneGroup(selectedToneId)) group->setHidden(false);
    ui::Weak<HDREditView> weak(this);
    const double height = toneMenuHeightFor(selectedToneId);
    ui::animate(0.5, [weak, height] {
        auto* self = weak.get();
        if (!self) return;
        if (self->toneMenuHeight) self->toneMenuHeight->setConstant(height);
        self->view().layoutIfNeeded();
    });
}

void HDREditView::showHideToneMenu() {
    // The bottom constraint itself records the state: 0 is open, any other value is closed. A
    // missing constraint counts as open, so the call takes the closing branch.
    const bool closed = toneMapBottom && toneMapBottom->constant() != 0;
    double bottom = 0, height = toneMenuHeightFor(selectedToneId);
    if (closed) {
        // Closing hides this group but leaves selectedToneId alone, so reopening brings back the
        // rulers last chosen.
        if (auto* group = toneGroup(selectedToneId)) group->setHidden(false);
        openCloseToneButton->setImage(ui::Image::named("downArrow"), ui::ControlStates::normal);
        tonemapLabel->setText("Close Tone Map");
    } else {
        hideToneGroups();
        openCloseToneButton->setImage(ui::Image::named("upArrow"), ui::ControlStates::normal);
        tonemapLabel->setText("Open Tone Map");
        bottom = closedMenuBottom;
        height = closedMenuHeight;
    }
    ui::Weak<HDREditView> weak(this);
    ui::animate(0.5, [weak, bottom, height] {
        auto* self = weak.get();
        if (!self) return;
        if (self->toneMapBottom) self->toneMapBottom->setConstant(bottom);
        if (self->toneMenuHeight) self->toneMenuHeight->setConstant(height);
        self->view().layoutIfNeeded();
    });
}

void HDREditView::applyButtonAction() {
    showLoader();
    const int tone = toneSelectionSegment->selectedSegmentIndex();
    // An index outside 1 to 4 has no operator to apply and asks for a whole new merge. Past this
    // test the switch's default below can only mean 4.
    if (tone < 1 || tone > 4) {
        startMerge();
        return;
    }
    // The values as they are now; the tone map always starts from the kept
    // merge result, so Apply never accumulates.
    struct Values {
        // Filled by position from the members below, and every field is a float: a swapped pair
        // would compile and feed a ruler's value to the wrong parameter.
        float toneMapGamma, dragoGamma, dragoSaturation, dragoBias, rainhardGamma, rainhardIntensity,
            rainhardlight_adapt, rainhardcolor_adapt, mantiukGamma, mantiukscale, mantiuksaturation;
    } v{toneMapGamma,      dragoGamma,          dragoSaturation,          dragoBias,
        rainhardGamma,     rainhardIntensity,   rainhardlight_adapt,      rainhardcolor_adapt,
        mantiukGamma,      mantiukscale,        mantiuksaturation};
    enqueue([tone, v, colour = colourStepNow()](HDREditView& self) {
        // Read when the job runs, not at the tap like v and colour: a merge queued ahead may still
        // change which kind of result is kept.
        const bool fusion = self.lastMergeWasFusion;
        std::optional<imageio::Image> result;
        switch (tone) {
            case 1: result = self.imghdr.hdrApplyToneMap(v.toneMapGamma, fusion); break;
            case 2: result = self.imghdr.hdrApplyDrago(v.dragoGamma, v.dragoSaturation, v.dragoBias, fusion); break;
            case 3:
                result = self.imghdr.hdrApplyReinHard(v.rainhardGamma, v.rainhardIntensity, v.rainhardlight_adapt,
                                                      v.rainhardcolor_adapt, fusion);
                break;
            default:
                result = self.imghdr.hdrApplyMantiuk(v.mantiukGamma, v.mantiukscale, v.mantiuksaturation, fusion);
                break;
        }
        self.showResult(result, colour);
    });
}

}  // namespace quorin
