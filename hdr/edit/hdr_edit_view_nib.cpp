// The nib "HDREditView", black at the screen's size: the top bar (cancel,
// the merge-method segment, reset, save); the zooming preview; the colour row (the
// automatic-colour switch) with the adjustment panel under it; the tone-map
// menu at the foot (its label and arrow, the five tone segments with Apply,
// and one group of captioned rulers per operator), which slides by its
// bottom and height constraints. The busy overlay covers everything below
// the top bar, so Cancel stays usable above it.
#include <mutex>
#include <utility>

#include "hdr/edit/hdr_edit_view.h"
#include "pickers/make_picker.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double topBarTop = 47;
constexpr double topBarHeight = 52;
constexpr double homeIndicator = 34;
constexpr double menuHeaderHeight = 36;
// The header and this row take 36 + 42 = 78 points, which is where the ruler groups begin. Four
// rows of 46 then end at 262, within the 266 points that a 300 point menu leaves above the home
// indicator.
constexpr double segmentRowHeight = 42;
// Four rows fit the Reinhard height (300) above the home indicator.
constexpr double rulerRowHeight = 46;
constexpr double colourRowHeight = 40;
constexpr double panelHeight = 150;
// Room for the header and segment row (78) and the home indicator (34), which makes 112, with 8
// points to spare. The preview, colour row and panel are laid out above this height.
constexpr double lowestMenuHeight = 120;

const ui::Color accent = ui::Color::rgb(1.0, 0.8, 0.0);

// The label is returned without a parent; the caller adds it to a view, which then keeps it alive.
std::shared_ptr<ui::Label> caption(const std::string& text, const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setTextColor(ui::Color::gray(0.75));
    label->setFont(ui::Font::system(12));
    return label;
}

// A group of captioned rulers, one row each, starting below the segment row.
class RulerGroup {
public:
    // The group's view joins the menu at once and is owned there, so it outlives this short-lived
    // helper. Each group gets the same rectangle, so groups lie on top of one another and their
    // visibility has to be controlled from outside.
    RulerGroup(ui::View& menu, ui::Object& owner, double width)
        : owner_(owner), width_(width),
          view_(ui::make<ui::View>(ui::Rect{0, menuHeaderHeight + segmentRowHeight, width, 4 * rulerRowHeight})) {
        menu.addSubview(view_);
    }
    // Adds the next row: 11 points of caption, then 35 of ruler, 46 in total. The second row
    // starts at 46, with its ruler from 57 to 92. The row is counted and captioned before the
    // ruler is made, so a picker that cannot be made leaves a captioned gap and a null result. The
    // returned pointer is not owning; the group's view holds the ruler.
    template <class Ruler>
    Ruler* add(const char* nibName, const std::string& title) {
        const double top = rows_++ * rulerRowHeight;
        view_->addSubview(caption(title, {16, top, width_ - 32, 11}));
        auto ruler = makePicker<Ruler>(nibName, owner_);
        if (!ruler) return nullptr;
        ruler->setFrame({16, top + 11, width_ - 32, 35});
        view_->addSubview(ruler);
        return ruler.get();
    }
    ui::View* view() const { return view_.get(); }

private:
    ui::Object& owner_;
    double width_;
    std::shared_ptr<ui::View> view_;
    int rows_ = 0;
};

// The control stores this closure, so the closure holds the screen weakly: it neither keeps the
// screen alive nor calls into one that has been destroyed. The action is a pointer to a member
// without parameters, which lets one helper serve buttons, segments and the switch.
template <class Control>
void wire(Control& control, ui::ControlEvents events, ui::Weak<HDREditView> owner, void (HDREditView::*action)()) {
    control.addAction(events, [owner, action](ui::Control&) {
        if (auto* self = owner.get()) (self->*action)();
    });
}

// Builds the view tree from back to front, since views added later are drawn above earlier ones,
// then connects the actions and fills the owner's outlets.
ui::NibContents buildHDREditView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<HDREditView*>(&ownerObject);
    if (!owner) return {};  // only the HDR editing screen owns this nib
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    const ui::Weak<HDREditView> weak(owner);
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());

    // Preview, colour row and panel, from the top bar down to the menu at
    // its lowest height.
    const double previewTop = topBarTop + topBarHeight;
    // Worked out upwards from the foot. On a screen 852 points high the panel starts at 852 - 120
    // - 150 = 582 and the colour row at 542, which leaves the preview the 443 points from 99 to
    // 542.
    const double panelTop = h - lowestMenuHeight - panelHeight;
    const double colourTop = panelTop - colourRowHeight;
    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, previewTop, w, colourTop - previewTop});
    scroll->setBackgroundColor(ui::Color::black());
    scroll->showsHorizontalScrollIndicator = false;
    scroll->showsVerticalScrollIndicator = false;
    root->addSubview(scroll);
    auto metal = EditMetalView::fromInterface(scroll->bounds());
    metal->setBackgroundColor(ui::Color::black());
    scroll->addSubview(metal);
    // The first four entries must stay in the order top, bottom, leading, trailing, because the
    // outlets below take them by index. The bottom and trailing ones name the scroll view first,
    // so a positive constant adds space around the preview on each of the four sides, and
    // scrollViewDidZoom can give opposite sides the same value.
    std::vector<ui::ConstraintPtr> constraints{
        metal->topAnchor().constraintEqualTo(scroll->topAnchor()),
        scroll->bottomAnchor().constraintEqualTo(metal->bottomAnchor()),
        metal->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(metal->trailingAnchor()),
    };

    auto colourSwitch = ui::make<ui::Switch>(ui::Rect{16, colourTop + 4, 51, 31});
    colourSwitch->onTintColor = accent;
    root->addSubview(colourSwitch);
    root->addSubview(caption("Auto Color", {76, colourTop + 12, 160, 16}));
    auto raw = ui::make<RawFilterList>(ui::Rect{0, panelTop, w, panelHeight});
    root->addSubview(raw);

    // The tone-map menu: open at the segment-0 height, down to the screen's
    // foot; its rows end above the home indicator, where a strip of its
    // colour covers what slides below when it closes.
    const ui::Color menuColour = ui::Color::gray(0.08);
    auto menu = ui::make<ui::View>(ui::Rect{0, h - lowestMenuHeight, w, lowestMenuHeight});
    menu->setBackgroundColor(menuColour);
    // The ruler groups reach down to 262 points while the menu starts at 120, so clipping hides
    // what lies beyond its current height.
    menu->setClipsToBounds(true);
    // The menu is placed by its constraints alone. Left on, the constraints derived from its frame
    // would conflict with the changing height and bottom.
    menu->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(menu);
    // Written from the root to the menu, so a negative constant moves the menu down: -34 puts its
    // lower edge 34 points below the screen's.
    auto bottom = root->bottomAnchor().constraintEqualTo(menu->bottomAnchor(), 0);
    auto height = menu->heightAnchor().constraintEqualToConstant(lowestMenuHeight);
    // Added at the end, which leaves the four preview constraints at indices 0 to 3.
    constraints.insert(constraints.end(), {menu->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                                           menu->trailingAnchor().constraintEqualTo(root->trailingAnchor()), bottom,
                                           height});
    auto label = ui::make<ui::Label>(ui::Rect{16, 8, 200, 20});
    // The menu starts open, so the label offers to close it.
    label->setText("Close Tone Map");
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::boldSystem(15));
    menu->addSubview(label);
    auto arrow = ui::make<ui::Button>(ui::Rect{w - 52, 0, 36, 36});
    arrow->setImage(ui::Image::named("downArrow"), ui::ControlStates::normal);
    menu->addSubview(arrow);
    auto tones = ui::make<ui::SegmentedControl>(std::vector<std::string>{"None", "Gamma", "Drago", "Reinhard", "Mantiuk"});
    tones->setFrame({10, menuHeaderHeight + 5, w - 20, 32});
    // Starts on "None", in step with the menu's lowest height; resetHdri returns to this same
    // index.
    tones->setSelectedSegmentIndex(0);
    tones->selectedSegmentTintColor = accent;
    menu->addSubview(tones);
    auto apply = ui::make<ui::Button>(ui::Rect{w - 150, 3, 82, 30});
    apply->setTitle("Apply", ui::ControlStates::normal);
    apply->setTitleColor(ui::Color::black(), ui::ControlStates::normal);
    apply->setBackgroundColor(accent);
    apply->layer().setCornerRadius(8);
    menu->addSubview(apply);

    // Rows follow the order of the add calls. Gamma has one row, Drago and Mantiuk have three
    // each, and Reinhard fills the four there is room for. An outlet is null when its picker could
    // not be made.
    RulerGroup gamma(*menu, *owner, w), drago(*menu, *owner, w), reinhard(*menu, *owner, w), mantiuk(*menu, *owner, w);
    owner->toneMapGammaRulerList = gamma.add<ToneMapGammeList>("ToneMapGammeList", "Gamma");
    owner->dragoGammaRuler = drago.add<DragoGammaRuler>("DragoGammaRuler", "Gamma");
    owner->dragoSaturationRuler = drago.add<DragoSaturationRuler>("DragoSaturationRuler", "Saturation");
    owner->dragoBiasRuler = drago.add<DragoBiasRuler>("DragoBiasRuler", "Bias");
    owner->reainHardGammaRuler = reinhard.add<ReinhardGammaRuler>("ReinhardGammaRuler", "Gamma");
    owner->reainHardIntencityRuler = reinhard.add<ReinhardIntencityRuler>("ReinhardIntencityRuler", "Intensity");
    owner->reinhardLightAdaptationRuler =
        reinhard.add<ReinhardLightAdaptationRuler>("ReinhardLightAdaptationRuler", "Light Adaptation");
    owner->reinhardColorAdaptationRuler =
        reinhard.add<ReinhardColorAdaptationRuler>("ReinhardColorAdaptationRuler", "Color Adaptation");
    owner->mantiukGammaRuler = mantiuk.add<MantiukGammaRuler>("MantiukGammaRuler", "Gamma");
    owner->mantiukScaleRuler = mantiuk.add<MantiukScaleRuler>("MantiukScaleRuler", "Scale");
    owner->mantiukSaturationRuler = mantiuk.add<MantiukSaturation>("MantiukSaturation", "Saturation");

    // Added after the menu so that it is drawn over the menu's lower end.
    auto foot = ui::make<ui::View>(ui::Rect{0, h - homeIndicator, w, homeIndicator});
    foot->setBackgroundColor(menuColour);
    root->addSubview(foot);

    // Busy overlay, then the top bar above it.
    auto loader = ui::make<ui::View>(ui::Rect{0, previewTop, w, h - previewTop});
    // Added after the preview, panel and menu, so it covers them, while the buttons created
    // further down are drawn above it. It starts at 99 points, where the top bar ends.
    loader->setBackgroundColor(ui::Color::gray(0, 0.6));
    auto loaderText = ui::make<ui::Label>(ui::Rect{0, (h - previewTop) / 2 - 40, w, 24});
    loaderText->setTextAlignment(ui::TextAlignment::center);
    loaderText->setTextColor(ui::Color::white());
    loader->addSubview(loaderText);
    auto track = ui::make<ui::View>(ui::Rect{w / 4, (h - previewTop) / 2, w / 2, 4});
    track->setBackgroundColor(ui::Color::gray(0.35));
    track->layer().setCornerRadius(2);
    track->setClipsToBounds(true);
    // Starts with no width inside the track, which clips it to the rounded ends. Both are handed
    // to the owner, as the bar's full width is that of the track.
    auto bar = ui::make<ui::View>(ui::Rect{0, 0, 0, 4});
    bar->setBackgroundColor(accent);
    track->addSubview(bar);
    loader->addSubview(track);
    root->addSubview(loader);

    auto cancel = ui::make<ui::Button>(ui::Rect{12, topBarTop + 6, 40, 40});
    cancel->setImage(ui::Image::named("closeIcon"), ui::ControlStates::normal);
    root->addSubview(cancel);
    auto method = ui::make<ui::SegmentedControl>(std::vector<std::string>{"Fusion", "Traditional"});
    method->setFrame({(w - 220) / 2, topBarTop + 10, 220, 32});
    method->selectedSegmentTintColor = accent;
    // Opened with a bracket the screen enables it; edit mode keeps one frame.
    method->setUserInteractionEnabled(false);
    // Dimmed to match the disabled state set just above.
    method->setAlpha(0.5);
    root->addSubview(method);
    auto save = ui::make<ui::Button>(ui::Rect{w - 52, topBarTop + 6, 40, 40});
    save->setImage(ui::Image::named("saveIcon"), ui::ControlStates::normal);
    root->addSubview(save);
    // Between the method and save: merges again, dropping tone maps.
    auto reset = ui::make<ui::Button>(ui::Rect{w - 96, topBarTop + 8, 36, 36});
    reset->setImage(ui::Image::named("resetIcon2"), ui::ControlStates::normal);
    root->addSubview(reset);
    // Done once the views are in the tree: a constraint between two views needs a common ancestor
    // when it is activated.
    ui::LayoutConstraint::activate(constraints);

    // Buttons report a finished tap, while the segments and the switch report a changed value. The
    // actions take no argument, so a handler such as selectHdriMethodValue reads the new state
    // from its outlet.
    wire(*cancel, ui::ControlEvent::touchUpInside, weak, &HDREditView::cancelButtonAction);
    wire(*save, ui::ControlEvent::touchUpInside, weak, &HDREditView::saveButtonAction);
    wire(*method, ui::ControlEvent::valueChanged, weak, &HDREditView::selectHdriMethodValue);
    wire(*reset, ui::ControlEvent::touchUpInside, weak, &HDREditView::resetHdri);
    wire(*tones, ui::ControlEvent::valueChanged, weak, &HDREditView::toneSelectionSegmentValue);
    wire(*arrow, ui::ControlEvent::touchUpInside, weak, &HDREditView::showHideToneMenu);
    wire(*apply, ui::ControlEvent::touchUpInside, weak, &HDREditView::applyButtonAction);
    wire(*colourSwitch, ui::ControlEvent::valueChanged, weak, &HDREditView::autoColorCorrectionSwitchVal);

    // Scripts and assistive tools find the controls by their outlet names.
    for (auto [view, name] : {std::pair<ui::View*, const char*>{cancel.get(), "cancelButton"},
                              {save.get(), "saveButton"},
                              {reset.get(), "resetHdriButton"},
                              {apply.get(), "applyButton"},
                              {tones.get(), "toneSelectionSegment"},
                              {arrow.get(), "openCloseToneButton"},
                              {method.get(), "selectHdriMethod"},
                              {colourSwitch.get(), "autoColorCorrectionSwitch"}})
        ui::setAccessibilityIdentifier(*view, name);

    // The outlets are plain pointers that own nothing. The views belong to their parents, up to
    // the root returned below, so an outlet is valid for as long as its view stays in that tree.
    // bindDisplay gets the shared pointer instead.
    owner->renderView = metal.get();
    owner->bindDisplay(metal);
    owner->scrollView = scroll.get();
    // These indices rely on the order in which the list was filled above.
    owner->imageViewTopConstraint = constraints[0].get();
    owner->imageViewBottomConstraint = constraints[1].get();
    owner->imageViewLeadingConstraint = constraints[2].get();
    owner->imageViewTrailingConstraint = constraints[3].get();
    owner->loaderView = loader.get();
    owner->loaderLabel = loaderText.get();
    owner->loaderBar = bar.get();
    owner->loaderTrack = track.get();
    owner->selectHdriMethod = method.get();
    owner->toneSelectionSegment = tones.get();
    owner->autoColorCorrectionSwitch = colourSwitch.get();
    owner->rawFilterList = raw.get();
    owner->openCloseToneButton = arrow.get();
    owner->tonemapLabel = label.get();
    // The two constraints that move the menu: the first slides it past the screen's foot, the
    // second sets how much of a ruler group shows.
    owner->toneMapBottom = bottom.get();
    owner->toneMenuHeight = height.get();
    // The group helpers end with this function; what the owner receives are the container views,
    // which the menu owns.
    owner->toneMapRulerView = gamma.view();
    owner->dragoRulersView = drago.view();
    owner->rainHardRulerView = reinhard.view();
    owner->mantiukRulerView = mantiuk.view();
    owner->cancelButton = cancel.get();
    owner->saveButton = save.get();
    owner->applyButton = apply.get();
    // Returning the root is enough, because the other views hang below it and stay alive through
    // their parents.
    return {{root}};
}

}  // namespace

void registerHDREditViewNib() {
    // Repeated calls register the builder once. The name must match the one used to load the nib,
    // and registration has to come before that load.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("HDREditView", buildHDREditView); });
}

}  // namespace quorin
