/*
 * Lets the user choose how bracketed exposures are merged and, for the traditional merge, how the
 * camera response is calibrated. Two stored values drive what is visible: the method shows or
 * hides the whole calibration part, and useDebevec picks which of two overlapping set-up areas
 * appears in it. The rulers are set up when the page loads and moved to their stored values when
 * it appears. The segment and switch handlers write to the settings record; changes made on the
 * rulers do not pass through this page's code.
 */
#include "screens/hdr_algorithm_view.h"

#include <cmath>
#include <mutex>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/ui/nib.h"
#include "screens/page_layout.h"
#include "screens/picker_host.h"
#include "screens/switch_fields.h"

namespace quorin {

namespace {

auto& settings() { return MainSettings::defaultSettings; }

// Builds a two-way or longer segment that reports to the owner under the given action name. The
// inset follows place because it works on the frame that place has set: it takes 16 points off
// each side, so a width of 320 becomes 288.
std::shared_ptr<ui::SegmentedControl> segment(PageLayout& page, std::vector<std::string> titles, const char* action,
                                              ui::Responder& owner) {
    auto control = ui::make<ui::SegmentedControl>(std::move(titles));
    control->addTarget(&owner, action, ui::ControlEvent::valueChanged);
    page.place(control, 32);
    control->setFrame(control->frame().insetBy(16, 0));
    return control;
}

// Puts a fixed, unlocalized caption above a ruler. If the ruler cannot be made, the caption stays
// and null is returned, which the page's later code checks for.
template <class Ruler>
std::shared_ptr<Ruler> captionedRuler(PageLayout& page, const char* caption, const char* nib, ui::Object& owner) {
    page.description(1)->setText(caption);
    auto ruler = makePicker<Ruler>(nib, owner);
    if (ruler) page.place(ruler, 45);
    return ruler;
}

ui::NibContents buildHDRAlgoritrhmView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<HDRAlgoritrhmView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    page.heading("Merge Method");
    auto method = segment(page, {"Exposure Fusion", "Traditional"}, "hdrMethodSelectionTab:", *owner);
    page.skip(8);
    auto caption = page.heading("Camera Calibration");
    // Marked after the heading, so the gathered area holds only the segment. That is why
    // applyMethodVisibility has to hide the caption and the area one by one.
    std::size_t calibrationStart = page.mark();
    double calibrationTop = page.cursor();
    auto calibration = segment(page, {"Debevec", "Robertson"}, "calibrationSegmentValueChanged:", *owner);
    auto calibrationArea = page.gather(calibrationStart, calibrationTop);
    double setUpTop = page.cursor();
    // The two set-ups share one place; only one shows at a time.
    std::size_t debevecStart = page.mark();
    auto samples = captionedRuler<HDRDebevecSamplesList>(page, "Samples", "HDRDebevecSamplesList", *owner);
    auto lambda = captionedRuler<HDRDebevecLambdaList>(page, "Lambda", "HDRDebevecLambdaList", *owner);
    auto random = page.switchRow("randomPixelSwitchValueChaned:", false);
    random.caption->setText("Random Pixels");
    auto debevec = page.gather(debevecStart, setUpTop);
    // Takes the cursor back to the top of the Debevec area, so the Robertson area is laid over it.
    // Without this it would stand below and leave a gap whenever Debevec is hidden.
    page.skip(setUpTop - page.cursor());
    std::size_t robertsonStart = page.mark();
    auto iterations = captionedRuler<HDRRobertsonMaxIterList>(page, "Maximum Iterations", "HDRRobertsonMaxIterList", *owner);
    auto threshold = captionedRuler<HDRRobertsonThresholdList>(page, "Threshold", "HDRRobertsonThresholdList", *owner);
    auto robertson = page.gather(robertsonStart, setUpTop);

    owner->titleLabel = &page.title();
    owner->hdrMethodSelectionTab = method.get();
    owner->calibrationLabel = caption.get();
    owner->calibrationView = calibrationArea.get();
    owner->calibrationSegment = calibration.get();
    owner->hdrQualityList = samples.get();
    owner->debevecLambdaList = lambda.get();
    owner->randomPixelSwitch = random.control.get();
    owner->debevecSetupView = debevec.get();
    owner->robertsonMaxItrList = iterations.get();
    owner->robertsonThresholdList = threshold.get();
    owner->robertsonSetupView = robertson.get();
    return page.contents();
}

// Accepts null, so callers can pass a weak outlet's pointer without checking it.
void setHidden(ui::View* view, bool hidden) {
    if (view) view->setHidden(hidden);
}

}  // namespace

HDRAlgoritrhmView::HDRAlgoritrhmView() : SettingsPage("HDRAlgoritrhmView") {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("HDRAlgoritrhmView", buildHDRAlgoritrhmView); });
    defineAction("hdrMethodSelectionTab:", [this](ui::Object* s) { hdrMethodSelectionTabChanged(s); });
    defineAction("calibrationSegmentValueChanged:", [this](ui::Object* s) { calibrationSegmentValueChanged(s); });
    defineAction("randomPixelSwitchValueChaned:", [](ui::Object* s) { storeSwitch(s, settings().isDebevecRandom); });
}

void HDRAlgoritrhmView::viewDidLoad() {
    // Both areas must be hidden before applyMethodVisibility runs, since for the traditional merge
    // it only shows one area and does not hide the other.
    setHidden(debevecSetupView.get(), true);
    setHidden(robertsonSetupView.get(), true);
    if (auto* r = debevecLambdaList.get()) r->setUpRuler();
    if (auto* r = hdrQualityList.get()) r->setUpRuler();
    if (auto* r = robertsonMaxItrList.get()) r->setUpRuler();
    if (auto* r = robertsonThresholdList.get()) r->setUpRuler();
    if (auto* tab = hdrMethodSelectionTab.get()) tab->setSelectedSegmentIndex(static_cast<int>(settings().selectedHDRMethod.get()));
    setLocalizedText(titleLabel.get(), "hdriSettings");
    // The segment follows the stored calibration whatever the method, so
    // that a later switch to the traditional merge shows what it names.
    if (auto* s = calibrationSegment.get()) s->setSelectedSegmentIndex(settings().useDebevec ? 0 : 1);
    applyMethodVisibility();
    setSwitch(randomPixelSwitch.get(), settings().isDebevecRandom);
}

void HDRAlgoritrhmView::viewDidAppear(bool) { showStoredCalibrationValues(); }

// Needs the rulers already set up, which viewDidLoad does. Each ruler is looked up on its own, so
// a missing one does not stop the rest. A stored lambda of 12.9 puts its ruler on 12; the record
// itself keeps 12.9.
void HDRAlgoritrhmView::showStoredCalibrationValues() {
    auto& s = settings();
    if (auto* r = hdrQualityList.get()) r->positionOn(static_cast<float>(s.debevecSamples.get()));
    // Lambda is positioned by its whole part; a value that is not finite
    // has none and leaves the ruler where it is.
    if (auto* r = debevecLambdaList.get(); r && std::isfinite(s.debevecLambda.get()))
        r->positionOn(std::trunc(s.debevecLambda.get()));
    if (auto* r = robertsonMaxItrList.get()) r->positionOn(static_cast<float>(s.robertsonMax_iter.get()));
    if (auto* r = robertsonThresholdList.get()) r->positionOn(s.robertsonThreshold.get());
}

// The segment's index is the stored method: 0 for exposure fusion, 1 for the traditional merge. It
// is stored before the visibility is worked out, because applyMethodVisibility reads the record
// and not the tab.
void HDRAlgoritrhmView::hdrMethodSelectionTabChanged(ui::Object* sender) {
    auto* tab = dynamic_cast<ui::SegmentedControl*>(sender);
    if (!tab) return;
    settings().selectedHDRMethod = tab->selectedSegmentIndex();
    saveSettings();
    applyMethodVisibility();
}

void HDRAlgoritrhmView::calibrationSegmentValueChanged(ui::Object* sender) {
    auto* control = dynamic_cast<ui::SegmentedControl*>(sender);
    if (!control) return;
    // Hiding both areas first means that the one shown below is alone, whichever was visible
    // before.
    setHidden(debevecSetupView.get(), true);
    setHidden(robertsonSetupView.get(), true);
    // Follows the order of the segment's titles: index 0 is Debevec and any other index counts as
    // Robertson.
    bool debevec = control->selectedSegmentIndex() == 0;
    settings().useDebevec = debevec;
    setHidden(debevec ? debevecSetupView.get() : robertsonSetupView.get(), false);
    saveSettings();
}

// The traditional branch relies on the other area being hidden already, which viewDidLoad, the
// calibration handler and the fusion branch see to. With Debevec chosen, going to fusion hides
// both areas, and coming back shows Debevec again because useDebevec was not touched. New code
// that shows an area must keep to the same rule, or the two will overlap.
void HDRAlgoritrhmView::applyMethodVisibility() {
    bool traditional = settings().selectedHDRMethod != 0;
    setHidden(calibrationLabel.get(), !traditional);
    setHidden(calibrationView.get(), !traditional);
    if (traditional) {
        setHidden(settings().useDebevec ? debevecSetupView.get() : robertsonSetupView.get(), false);
    } else {
        setHidden(debevecSetupView.get(), true);
        setHidden(robertsonSetupView.get(), true);
    }
}

}  // namespace quorin
