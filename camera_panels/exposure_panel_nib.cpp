// The nib "ExposurePanel", dark: at the bottom the shared ruler row (bias,
// shutter and ISO rulers on top of each other); above it the control row,
// 35-point icons from the left (bias, shutter, ISO, white balance, zoom,
// manual focus, focus lock, programs) and the zoom preset pills at the
// right; above that the rows that open: the program strip with its plus
// button, the zoom and manual-focus rulers side by side, the white-balance
// presets and the kelvin and tint rulers. Rows open and close through their
// constraints' constants, so the closed ones take no room.
#include <mutex>
#include <string>
#include <tuple>

#include "camera_panels/exposure_panel.h"
#include "pickers/ruler_cells.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::Rect;

constexpr const char* kNameScope = "exposure.";

// Makes views and constraints and stores the named ones in the owner's outlets. The owner may be
// null, in which case the same tree is built without outlets or actions. The root is held by
// reference and must outlive the builder.
class Builder {
public:
    Builder(ExposurePanel* owner, ui::View& root) : owner_(owner), root_(root) {}

    // Adds a view that keeps its frame and autoresizing mask. A null name means neither outlet nor
    // identifier. The returned pointer does not own the view and relies on the parent to keep it
    // alive.
    template <class T>
    T* bind(const char* name, std::shared_ptr<T> made, ui::View& parent) {
        if (owner_ && name) owner_->setOutlet(name, made.get());
        // Scoped names: the camera screen has its own "shutterButton".
        if (name) ui::setAccessibilityIdentifier(*made, std::string(kNameScope) + name);
        parent.addSubview(made);
        return made.get();
    }
    // A constrained view of the root (or of `parent`).
    template <class T>
    T* view(const char* name, std::shared_ptr<T> made, ui::View* parent = nullptr) {
        // Without this, the frame would be turned into constraints of its own, which would
        // conflict with those added through pin and size.
        made->setTranslatesAutoresizingMaskIntoConstraints(false);
        return bind(name, std::move(made), parent ? *parent : root_);
    }
    // Ties item to other times multiplier plus constant. The name, if given, makes the constraint
    // an outlet, which is how the panel later changes its constant or priority.
    LayoutConstraint* pin(ui::View* item, LayoutAttribute attribute, ui::View* other, LayoutAttribute otherAttribute,
                          double constant = 0, const char* name = nullptr, float priority = ui::LayoutPriority::required,
                          double multiplier = 1) {
        auto c = LayoutConstraint::make({item, attribute}, ui::LayoutRelation::equal, {other, otherAttribute}, multiplier,
                                        constant);
        // The priority is set before activation, so an optional constraint never takes part in
        // layout as a required one.
        c->setPriority(priority);
        c->setActive(true);
        if (owner_ && name) owner_->setOutlet(name, c.get());
        return c.get();
    }
    LayoutConstraint* size(ui::View* item, LayoutAttribute attribute, double constant, const char* name = nullptr) {
        // With no second item the constant is the size itself, in points.
        return pin(item, attribute, nullptr, LayoutAttribute::notAnAttribute, constant, name);
    }
    // Leading and trailing on the root's edges.
    void span(ui::View* item, double inset = 0) {
        pin(item, LayoutAttribute::leading, &root_, LayoutAttribute::leading, inset);
        // Trailing offsets count towards the right, so the inset is negated to move the edge
        // inwards.
        pin(item, LayoutAttribute::trailing, &root_, LayoutAttribute::trailing, -inset);
    }
    // The button gets no size or position constraints here. The caller has to add them, in most
    // cases through place.
    ui::Button* button(const char* name, ui::View& parent, const char* action) {
        auto* b = view(name, ui::make<ui::Button>(Rect{0, 0, 35, 35}), &parent);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        if (action && owner_) b->addTarget(owner_, action, ui::ControlEvent::touchUpInside);
        return b;
    }

private:
    ExposurePanel* owner_;
    ui::View& root_;
};

ui::NibContents buildExposurePanel(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<ExposurePanel*>(&ownerObject);
    // An owner of another class gives a null pointer here. The tree is then built at 390 by 90
    // points, with nothing connected.
    Rect bounds = owner ? owner->bounds() : Rect{0, 0, 390, 90};
    auto root = ui::make<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::clear());
    Builder b(owner, *root);
    const Rect row{0, 0, bounds.width(), 40};
    using A = LayoutAttribute;

    // The shared ruler row.
    ui::View* rulers[3] = {b.view("selectionList", ui::make<ExposurePanelList>(PickerNibKey{}, row)),
                           b.view("shutterSpeedPanelList", ui::make<ShutterSpeedPanelList>(PickerNibKey{}, row)),
                           b.view("isoPanelList", ui::make<ISOPanelList>(PickerNibKey{}, row))};
    for (auto* ruler : rulers) {
        b.span(ruler);
        // All three rulers get the same edges, so switching between them is a matter of alpha and
        // moves nothing else in the panel.
        b.pin(ruler, A::bottom, root.get(), A::bottom, -4);
        b.size(ruler, A::height, 40);
    }
    // Any of the three could serve as the anchor for the rows above, since their tops coincide.
    ui::View* rulerRow = rulers[0];

    // The zoom presets at the right of the control row.
    auto* presets = b.view("zoomPresetView", ui::make<ui::View>(Rect{0, 0, 110, 35}));
    // configureZoomPresets narrows this view down to 0, and the buttons inside have fixed frames,
    // so without clipping they would stick out.
    presets->setClipsToBounds(true);
    b.pin(presets, A::trailing, root.get(), A::trailing, -8);
    b.pin(presets, A::bottom, rulerRow, A::top, -3);
    // The full width fits three buttons of 35 points with gaps of 2.5: the last starts at 75 and
    // ends at 110.
    b.size(presets, A::width, 110, "zoomPresetWidth");
    b.size(presets, A::height, 35);
    const char* presetNames[] = {"button05", "button1", "Button25"};
    const char* presetActions[] = {"button05Action:", "button1xAction:", "button25xAction:"};
    const char* presetTitles[] = {"0,5", "1x", "2x"};
    for (int i = 0; i < 3; ++i) {
        auto made = ui::make<ui::Button>(Rect{37.5 * i, 0, 35, 35});
        made->titleLabel().setFont(ui::Font::system(12, ui::FontWeight::semibold));
        made->setTitle(presetTitles[i], ui::ControlStates::normal);
        made->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        // The middle preset starts out marked, which matches the state that resetZoomPresetToWide
        // sets.
        made->setBackgroundImage(ui::Image::named(i == 1 ? "selectionButtonSelected" : "selectionButton"),
                                 ui::ControlStates::normal);
        if (owner) made->addTarget(owner, presetActions[i], ui::ControlEvent::touchUpInside);
        // These buttons go through bind and not view because they are placed by frame and have no
        // constraints.
        b.bind(presetNames[i], made, *presets);
    }

    // The control row.
    auto* controls = b.view(nullptr, ui::make<ui::View>(row));
    b.pin(controls, A::leading, root.get(), A::leading);
    // The control row ends where the presets begin, so setting the preset width from 110 to 0
    // gives the row 110 more points.
    b.pin(controls, A::trailing, presets, A::leading, -4);
    b.pin(controls, A::bottom, rulerRow, A::top);
    b.size(controls, A::height, 40);
    // The strings name the outlet, the action, the outlet of the width constraint and the image of
    // a button. The width needs its own outlet because the automatic look collapses it.
    struct Control {
        const char* name;
        const char* action;
        const char* width;
        const char* image;
    };
    const Control chain[] = {
        {"exposureButton", "exposureButtonAction:", "exposureButtonWidth", "exposureIconOn"},
        {"shutterButton", "shutterButtonAction:", "shutterSpeedButtonWidth", "shutterSpeedIcon"},
        {"isoButton", "isoButtonAction:", "isoButtonWidth", "isoIcon"},
    };
    ui::View* previous = nullptr;
    // Hangs each item on the trailing edge of the one before it, or on the row's start if there is
    // none. A width set to 0 therefore pulls everything after it to the left, although the gaps
    // remain.
    auto place = [&](ui::View* item, ui::View* after, double gap, const char* widthName, double width = 35) {
        if (after) b.pin(item, A::leading, after, A::trailing, gap);
        else b.pin(item, A::leading, controls, A::leading, gap);
        b.size(item, A::width, width, widthName);
        b.pin(item, A::top, controls, A::top, 2);
        b.size(item, A::height, 35);
    };
    for (const auto& c : chain) {
        auto* button = b.button(c.name, *controls, c.action);
        button->setImage(ui::Image::named(c.image), ui::ControlStates::normal);
        // With all widths at 35 the buttons start at 6, 44 and 82 points, each one 38 after the
        // last.
        place(button, previous, previous ? 3 : 6, c.width);
        previous = button;
    }
    // The white-balance button over its cover.
    auto* cover = b.view(nullptr, ui::make<ui::View>(Rect{0, 0, 35, 35}), controls);
    // The cover and the button hang on the same neighbour and so share one spot. Their widths are
    // separate constraints and must be changed together, since manual focus is placed after the
    // cover and not after the button.
    place(cover, previous, 3, "wbButtonCoverWidth");
    auto* wb = b.button("wbButton", *controls, "wbButtonAction:");
    wb->setImage(ui::Image::named("wbAuto"), ui::ControlStates::normal);
    place(wb, previous, 3, "wbButtonWidth");
    // Manual focus leaves room for the zoom button before it.
    auto* mf = b.button("mfButton", *controls, "mfButtonAction:");
    mf->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
    mf->titleLabel().setFont(ui::Font::system(12, ui::FontWeight::semibold));
    mf->setTitle("MF", ui::ControlStates::normal);
    // The gap of 41 is 3 + 35 + 3. With the cover ending at 155, manual focus starts at 196 and
    // the zoom button fills 158 to 193.
    place(mf, cover, 41, nullptr);
    auto* lock = b.button("focusLockButton", *controls, "focusLockButtonAction:");
    place(lock, mf, 3, nullptr);
    auto* program = b.button("programButton", *controls, "programButtonAction:");
    program->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
    program->setTitle("P", ui::ControlStates::normal);
    place(program, lock, 3, nullptr);
    // The zoom button: before manual focus, or at the row's end when the
    // manual controls are gone.
    auto* zoom = b.button("zoomButton", *controls, "zoomButtonAction:");
    zoom->setImage(ui::Image::named("zoomUnSelected"), ui::ControlStates::normal);
    b.size(zoom, A::width, 35);
    b.pin(zoom, A::top, controls, A::top, 2);
    b.size(zoom, A::height, 35);
    // Both trailing constraints stay active and contradict each other, so the one with the higher
    // priority decides. configureZoomPresets moves the button by swapping the two priorities. The
    // values here are those of the manual look.
    b.pin(zoom, A::trailing, mf, A::leading, -3, "zoomButtonTrailingToMFButton", ui::LayoutPriority::defaultHigh);
    b.pin(zoom, A::trailing, controls, A::trailing, -3, "zoomButtonTrailingToSuperView", ui::LayoutPriority::defaultLow);

    // The program strip with its plus button.
    auto* strip = b.view("programList", ui::make<FunctionsPanelList>(PickerNibKey{}, Rect{0, 0, bounds.width(), 0}));
    // The plus button fills 6 to 46, which leaves 4 points before the strip.
    b.pin(strip, A::leading, root.get(), A::leading, 50);
    b.pin(strip, A::trailing, root.get(), A::trailing);
    b.pin(strip, A::bottom, controls, A::top, 0, "programViewBottom");
    // The strip starts closed. What sits above it is pinned to its top, so raising this constant
    // pushes those rows up.
    b.size(strip, A::height, 0, "programViewHeight");
    auto* plus = b.view(nullptr, ui::make<ui::Button>(Rect{6, 0, 40, 40}));
    // The plus button has no outlet, so it is made with a null name and its identifier is set by
    // hand.
    ui::setAccessibilityIdentifier(*plus, std::string(kNameScope) + "plusButton");
    plus->setTitle("+", ui::ControlStates::normal);
    plus->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    plus->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
    if (owner) plus->addTarget(owner, "plusButtonAction:", ui::ControlEvent::touchUpInside);
    b.pin(plus, A::leading, root.get(), A::leading, 6);
    b.size(plus, A::width, 40);
    b.pin(plus, A::centerY, strip, A::centerY);
    // The button opens and closes with the strip and needs no constraint of its own to be changed:
    // a strip of 50 points gives a button of 40, and a strip of 0 gives 0.
    b.pin(plus, A::height, strip, A::height, 0, nullptr, ui::LayoutPriority::required, 0.8);

    // Zoom and manual focus side by side; zoom takes the whole row when the
    // manual controls are gone.
    auto* centre = b.view(nullptr, ui::make<ui::View>(Rect{bounds.width() / 2, 0, 0, 0}));
    // An empty view of zero width marks the middle of the panel. Its leading and trailing edges
    // coincide, so the two rows pinned to it meet there without a gap.
    b.pin(centre, A::centerX, root.get(), A::centerX);
    b.size(centre, A::width, 0);
    b.pin(centre, A::top, root.get(), A::top);
    b.size(centre, A::height, 0);
    const ui::Color band = ui::Color::gray(0, 0.35);
    auto* zoomRow = b.view("zoomRulerView", ui::make<ui::View>(row));
    zoomRow->setClipsToBounds(true);
    zoomRow->setBackgroundColor(band);
    b.pin(zoomRow, A::leading, root.get(), A::leading);
    // This works like the zoom button's pair: the stronger of the two trailing constraints decides
    // whether the row ends at the middle or at the root's edge.
    b.pin(zoomRow, A::trailing, centre, A::leading, 0, "zoomPanelTrailingToCenterView", ui::LayoutPriority::defaultHigh);
    b.pin(zoomRow, A::trailing, root.get(), A::trailing, 0, "zoomPanelTrailingSafeArea", ui::LayoutPriority::defaultLow);
    b.pin(zoomRow, A::bottom, strip, A::top, -2, "manualZoomBottom");
    b.size(zoomRow, A::height, 40, "zoomRulerHeight");
    auto* focusRow = b.view("manualFocusView", ui::make<ui::View>(row));
    focusRow->setClipsToBounds(true);
    focusRow->setBackgroundColor(band);
    // The leading edge is required and only the trailing one is optional, so the row starts at the
    // middle in either look.
    b.pin(focusRow, A::leading, centre, A::trailing);
    b.pin(focusRow, A::trailing, root.get(), A::trailing, 0, "centerViewManualFocusTrailing", ui::LayoutPriority::defaultHigh);
    b.pin(focusRow, A::bottom, strip, A::top, -2, "manualFocusBottom");
    b.size(focusRow, A::height, 40, "manualFocusHeight");
    for (auto [name, host, made] :
         {std::tuple<const char*, ui::View*, std::shared_ptr<ui::View>>{
              "ManualZoomList", zoomRow, ui::make<ZoomPanelList>(PickerNibKey{}, Rect{0, 0, bounds.width() / 2, 40})},
          {"manualFocusList", focusRow, ui::make<ManualFocusList>(PickerNibKey{}, Rect{0, 0, bounds.width() / 2, 40})}}) {
        // The masks let each ruler follow its host, so the zoom ruler widens from half the panel
        // to all of it when its row does.
        made->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
        b.bind(name, made, *host);
    }

    // White balance: the preset strip on its band, the kelvin and tint rulers above.
    auto* wbBand = b.view("wbView", ui::make<ui::View>(Rect{0, 0, bounds.width(), 45}));
    // Unlike the rows that close by height, the band keeps its 45 points and is hidden by alpha,
    // so what lies above it does not move when it appears.
    wbBand->setAlpha(0);
    b.span(wbBand);
    b.pin(wbBand, A::bottom, zoomRow, A::top, -2, "wbPresetsBottom");
    b.size(wbBand, A::height, 45);
    auto fill = [](ui::View& v) { v.setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight); };
    auto back = ui::make<ui::ImageView>(Rect{0, 0, bounds.width(), 45});
    back->setBackgroundColor(ui::Color::gray(0, 0.35));
    fill(*back);
    // The background and the two hairlines are added before the preset strip so that they lie
    // beneath it.
    b.bind("wbBack", back, *wbBand);
    auto top = ui::make<ui::ImageView>(Rect{0, 0, bounds.width(), 1});
    top->setBackgroundColor(ui::Color::gray(1, 0.15));
    top->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    b.bind("wbTop", top, *wbBand);
    auto bottom = ui::make<ui::ImageView>(Rect{0, 44, bounds.width(), 1});
    bottom->setBackgroundColor(ui::Color::gray(1, 0.15));
    // The flexible top margin keeps this line on the band's lower edge, where it starts at 44 of
    // 45 points.
    bottom->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    b.bind("wbBottom", bottom, *wbBand);
    auto presetStrip = ui::make<WbRulerList>(PickerNibKey{}, Rect{0, 0, bounds.width(), 45});
    fill(*presetStrip);
    b.bind("wbPresetRulerList", presetStrip, *wbBand);
    auto* kelvin = b.view("wbRulerList", ui::make<WhiteBalanceList>(PickerNibKey{}, row));
    b.span(kelvin);
    b.pin(kelvin, A::bottom, wbBand, A::top);
    // This constant and the tint row's are the two that setWhiteBalanceRulersHeight sets to 40 or
    // 0. They start open here.
    b.size(kelvin, A::height, 40, "wbRulerListHeight");
    auto* tint = b.view("tiltView", ui::make<ui::View>(row));
    tint->setClipsToBounds(true);
    b.span(tint);
    // The tint row rests on the kelvin ruler, so closing the kelvin ruler also lowers the tint
    // row.
    b.pin(tint, A::bottom, kelvin, A::top, 0, "tintRulerBottom");
    b.size(tint, A::height, 40, "tiltRulerListHeight");
    auto tintRuler = ui::make<TiltRulerList>(PickerNibKey{}, row);
    fill(*tintRuler);
    b.bind("tiltRulerList", tintRuler, *tint);
    // The root is the only top-level object, and every view made above is reached through it. The
    // outlets are set from plain pointers, so the tree has to be kept for as long as they are
    // used.
    return {{root}};
}

}  // namespace

// Can be called any number of times, also from several threads, since the work is done once. The
// picker and program cell nibs are registered along with the panel's because the panel is built
// from those lists.
void registerExposurePanelNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerPickerNibs();
        registerProgramCellNib();
        ui::NibRegistry::shared().registerNib(ExposurePanel::nibName, buildExposurePanel);
    });
}

}  // namespace quorin
