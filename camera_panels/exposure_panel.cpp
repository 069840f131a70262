/*
 * Turns button presses on the exposure panel into visible state and reports to a weakly held
 * owner. Construction loads the nib, connects its named actions and rulers, and shows the stored
 * focus lock. After that a press updates the flags, tells the owner the new height or choice, and
 * changes constraints, alphas and icons. The exposure, shutter, ISO and white-balance menus
 * exclude one another and each starts from resetMenuButtons, while the zoom-and-focus rows and the
 * program strip keep flags of their own. Outlets and the owner may be empty, so they are tested
 * before use.
 */
#include "camera_panels/exposure_panel.h"

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "pickers/ruler_cells.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// Like the three helpers below, does nothing for a null pointer, so callers can pass an outlet's
// get() without testing it first.
void setImage(ui::Button* button, const char* name) {
    if (button) button->setImage(ui::Image::named(name), ui::ControlStates::normal);
}

void setBackground(ui::Button* button, const char* name) {
    if (button) button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

void setConstant(ui::LayoutConstraint* constraint, double value) {
    if (constraint) constraint->setConstant(value);
}

void fade(ui::View* view, double alpha) {
    if (view) view->setAlpha(alpha);
}

}  // namespace

// The range is tested before the cast because static_cast would accept any int: 2 would become a
// WbMenuState equal to neither closed nor open. So 0 gives closed, 1 gives open, and -1 or 2 gives
// none.
std::optional<WbMenuState> wbMenuStateFromRaw(int raw) {
    if (raw < 0 || raw > 1) return std::nullopt;
    return static_cast<WbMenuState>(raw);
}

ExposurePanel::ExposurePanel(const ui::Rect& frame) : ui::View(frame) { loadContentView(); }

// The order matters: the nib has to be registered before it is loaded, and the ruler set-up and
// the focus-lock look need the outlets filled. Run earlier, they would find empty outlets and skip
// them silently.
void ExposurePanel::loadContentView() {
    setBackgroundColor(ui::Color::clear());
    registerExposurePanelNib();
    view = ui::loadPinnedContent(*this, nibName);
    defineButtonActions();
    setUpRulers();
    fade(wbPresetRulerList.get(), 0);
    showFocusLock(S::defaultSettings.isFocusLocked.get());
    configureZoomPresets();
    applyThirdPresetTitle();
}

// Finds touches on rows that lie outside the panel's bounds. The ordinary result stands when it is
// a view deeper than the panel and its root; otherwise the root's rows are searched by frame. With
// the root at the panel's origin, a touch at y = -20 is above the panel, yet a row whose frame
// runs from -42 to -2 contains it.
ui::View* ExposurePanel::hitTest(ui::Point point, const ui::Event* event) {
    ui::View* hit = ui::View::hitTest(point, event);
    if ((hit && hit != this && hit != view.get()) || !view) return hit;
    // Without this test a hidden, nearly transparent or disabled panel would still take touches
    // through its rows, since the search below looks only at the rows' own state.
    if (isHidden() || alpha() < 0.01 || !isUserInteractionEnabled()) return hit;
    ui::Point inRoot = convertPoint(point, view.get());
    const auto& rows = view->subviews();
    // Later subviews lie on top, so the walk runs from last to first and the frontmost row under
    // the touch answers. A row that contains the point but returns null does not end the search.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto& row = *it;
        if (row->isHidden() || row->alpha() < 0.01 || !row->frame().contains(inRoot)) continue;
        if (auto* inRow = row->hitTest(view->convertPoint(inRoot, row.get()), event)) return inRow;
    }
    return hit;
}

// The panel is the delegate of each list, through a different base class for most of them. The
// exposure ruler and the white-balance preset strip share ExposurePanelListDelegate and differ
// only in which of its methods they answer through.
void ExposurePanel::setUpRulers() {
    // Each ruler learns its delegate and host before its set-up runs.
    auto* self = static_cast<ui::View*>(this);
    if (auto* r = selectionList.get()) {
        r->selectDelegate = static_cast<ExposurePanelListDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
    if (auto* r = wbRulerList.get()) {
        r->selectDelegate = static_cast<WhiteBalanceListDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
    if (auto* r = manualFocusList.get()) {
        r->selectDelegate = static_cast<ManualFocusDelegate*>(this);
        r->setUpRuler();
    }
    if (auto* r = ManualZoomList.get()) {
        r->selectDelegate = static_cast<ZoomPanelDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
    if (auto* r = tiltRulerList.get()) {
        r->selectDelegate = static_cast<TiltRulerListDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
    if (auto* r = wbPresetRulerList.get()) {
        r->selectDelegate = static_cast<ExposurePanelListDelegate*>(this);
        r->parent = self;
        r->setUpList();
    }
    if (auto* r = programList.get()) {
        r->selectDelegate = static_cast<FunctionsPanelListDelegate*>(this);
        r->parent = self;
        r->setUpList();
    }
    if (auto* r = shutterSpeedPanelList.get()) {
        r->selectDelegate = static_cast<ShutterSpeedPanelListDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
    if (auto* r = isoPanelList.get()) {
        r->selectDelegate = static_cast<ISOPanelListDelegate*>(this);
        r->parent = self;
        r->setUpRuler();
    }
}

// The macro expands to one name comparison per outlet in the list, so a new outlet needs only its
// entry there. A null object under a known name clears the field and returns true; an object of
// the wrong kind returns false and leaves the field as it was.
bool ExposurePanel::setOutlet(std::string_view name, ui::Object* object) {
#define QUORIN_EXPOSURE_PANEL_BIND(Type, field)                       \
    if (name == #field) {                                             \
        auto* typed = dynamic_cast<Type*>(object);                    \
        if (object && !typed) return false;                           \
        field = typed;                                                \
        return true;                                                  \
    }
    QUORIN_EXPOSURE_PANEL_OUTLETS(QUORIN_EXPOSURE_PANEL_BIND)
#undef QUORIN_EXPOSURE_PANEL_BIND
    return false;
}

// Walks the same outlet list as setOutlet, so the names returned are exactly those it accepts, in
// list order. An empty result means the nib filled every outlet.
std::vector<std::string_view> ExposurePanel::unboundOutlets() const {
    std::vector<std::string_view> names;
#define QUORIN_EXPOSURE_PANEL_UNBOUND(Type, field) \
    if (!field) names.push_back(#field);
    QUORIN_EXPOSURE_PANEL_OUTLETS(QUORIN_EXPOSURE_PANEL_UNBOUND)
#undef QUORIN_EXPOSURE_PANEL_UNBOUND
    return names;
}

// The strings are the action names the nib's buttons refer to, so renaming one here alone
// disconnects its button. The handlers capture a raw `this` and must not outlive the panel.
void ExposurePanel::defineButtonActions() {
    defineAction("exposureButtonAction:", [this](ui::Object*) { controlButtonAction(ExposurePanelEvent::exposureChosen); });
    defineAction("shutterButtonAction:", [this](ui::Object*) { controlButtonAction(ExposurePanelEvent::shutterSpeedChosen); });
    defineAction("isoButtonAction:", [this](ui::Object*) { controlButtonAction(ExposurePanelEvent::isoChosen); });
    defineAction("wbButtonAction:", [this](ui::Object*) { controlButtonAction(ExposurePanelEvent::whiteBalanceChosen); });
    defineAction("zoomButtonAction:", [this](ui::Object*) { toggleZoomAndFocus(true); });
    defineAction("mfButtonAction:", [this](ui::Object*) { toggleZoomAndFocus(false); });
    defineAction("focusLockButtonAction:", [this](ui::Object*) { toggleFocusLock(); });
    defineAction("programButtonAction:", [this](ui::Object*) { toggleProgramStrip(); });
    defineAction("plusButtonAction:", [this](ui::Object*) { openProgramAdd(); });
    defineAction("button05Action:", [this](ui::Object*) { selectZoomPreset(0); });
    defineAction("button1xAction:", [this](ui::Object*) { selectZoomPreset(1); });
    defineAction("button25xAction:", [this](ui::Object*) { selectZoomPreset(2); });
}

// Changes only the look and the touch handling; the setting itself is written by toggleFocusLock.
// While locked, the manual-focus view is dimmed to 0.55 and takes no touches.
void ExposurePanel::showFocusLock(bool locked) {
    setBackground(focusLockButton.get(), locked ? "focusLockedIcon" : "focusLockIcon");
    if (auto* focus = manualFocusView.get()) {
        focus->setAlpha(locked ? 0.55 : 1.0);
        focus->setUserInteractionEnabled(!locked);
    }
}

// Touches constraints only: the open flags stay as they are and the owner is not told. The program
// strip's height and bottom are left alone here; closeSubPanels sets those too.
void ExposurePanel::setUpPanel() {
    for (auto* c : {wbRulerListHeight.get(), tiltRulerListHeight.get(), zoomRulerHeight.get(), manualZoomBottom.get(),
                    manualFocusBottom.get(), manualFocusHeight.get(), tintRulerBottom.get(), wbPresetsBottom.get()})
        setConstant(c, 0);
}

// The common first step of the four menus: plain icons, white-balance rows closed. iswbOn is
// cleared before the owner is called, so the reported height no longer counts those rows, while
// the zoom and program flags go out unchanged. Callers set their own highlighted icon afterwards,
// or this would wipe it.
void ExposurePanel::resetMenuButtons() {
    iswbOn = false;
    setImage(shutterButton.get(), "shutterSpeedIcon");
    setImage(exposureButton.get(), "exposureIcon");
    setImage(isoButton.get(), "isoIcon");
    if (auto* owner = delegate.get()) owner->updateExposurePanelHeight(isZoomOn, iswbOn, isProgramOn);
    ui::animate(0.3, [this] {
        fade(wbView.get(), 0);
        fade(wbPresetRulerList.get(), 0);
        setConstant(wbRulerListHeight.get(), 0);
        setConstant(tiltRulerListHeight.get(), 0);
        layoutIfNeeded();
    });
    wbMenuState = WbMenuState::closed;
}

// The three rulers take turns in one row, so callers pass 1 for one of them at most; 0, 0, 0
// empties the row while white balance is open.
void ExposurePanel::setSharedRowAlphas(double exposure, double shutter, double iso) {
    fade(selectionList.get(), exposure);
    fade(shutterSpeedPanelList.get(), shutter);
    fade(isoPanelList.get(), iso);
}

// The owner hears the event before the panel changes. Code that only needs the display to follow
// calls showControl instead, which sends no such event but still reports height and menu type.
void ExposurePanel::controlButtonAction(ExposurePanelEvent event) {
    if (auto* owner = delegate.get()) owner->handleExposurePanelEvent(event);
    showControl(event);
}

void ExposurePanel::showControl(ExposurePanelEvent event) {
    switch (event) {
        case ExposurePanelEvent::exposureChosen:
            showExposureMenu();
            setSharedRowAlphas(1, 0, 0);
            break;
        case ExposurePanelEvent::shutterSpeedChosen:
            showShutterSpeedMenu();
            setSharedRowAlphas(0, 1, 0);
            break;
        case ExposurePanelEvent::isoChosen:
            showISOMenu();
            setSharedRowAlphas(0, 0, 1);
            break;
        // Sets no alphas here because openWhiteBalanceMenu fades the three shared rulers out
        // within its own animation.
        case ExposurePanelEvent::whiteBalanceChosen: openWhiteBalanceMenu(); break;
        default: break;
    }
}

// The reset comes first because it puts the plain icon back on this very button. selectMenuType is
// stored before the owner is called, so an owner that reads the field sees the new menu. The
// shutter and ISO versions follow the same rule.
void ExposurePanel::showExposureMenu() {
    resetMenuButtons();
    selectMenuType = selectedExposureMenuType::exposure;
    setImage(exposureButton.get(), "exposureIconOn");
    if (auto* owner = delegate.get()) owner->didSelectExposureMenuType(selectMenuType);
}

void ExposurePanel::showShutterSpeedMenu() {
    resetMenuButtons();
    selectMenuType = selectedExposureMenuType::shutterSpeed;
    setImage(shutterButton.get(), "shutterSpeedIconOn");
    if (auto* owner = delegate.get()) owner->didSelectExposureMenuType(selectMenuType);
}

void ExposurePanel::showISOMenu() {
    resetMenuButtons();
    setImage(isoButton.get(), "isoIconOn");
    selectMenuType = selectedExposureMenuType::iso;
    if (auto* owner = delegate.get()) owner->didSelectExposureMenuType(selectMenuType);
}

void ExposurePanel::openWhiteBalanceMenu() {
    // No toggle: pressed again while open, the rows collapse and open anew.
    resetMenuButtons();
    // The reset has just set both ruler heights to 0, so a custom white balance needs them opened
    // again to 40. For the other presets they stay closed.
    if (isCustomWBOn) ui::animate(0.5, [this] { setWhiteBalanceRulersHeight(40); });
    // Has to follow the reset, which clears the flag. The owner therefore gets two height reports
    // per press, first without the white-balance rows and then with them.
    iswbOn = true;
    if (auto* owner = delegate.get()) owner->updateExposurePanelHeight(isZoomOn, true, isProgramOn);
    ui::animate(0.3, [this] {
        fade(wbView.get(), 1);
        fade(wbPresetRulerList.get(), 1);
        setSharedRowAlphas(0, 0, 0);
        setConstant(wbPresetsBottom.get(), 2);
        layoutIfNeeded();
    });
    wbMenuState = WbMenuState::open;
    selectMenuType = selectedExposureMenuType::whiteBalance;
    if (auto* owner = delegate.get()) owner->didSelectExposureMenuType(selectMenuType);
}

// Both buttons open and close the same pair of rows, and the two flags are set together here, so
// testing isFocusOn covers both. Closing reports only the height, whichever button was pressed;
// opening also sends zoomAndFocusOpened, and only there does `fromZoomButton` decide the order of
// the two calls.
void ExposurePanel::toggleZoomAndFocus(bool fromZoomButton) {
    auto* owner = delegate.get();
    if (isFocusOn) {
        isFocusOn = isZoomOn = false;
        if (owner) owner->updateExposurePanelHeight(false, iswbOn, isProgramOn);
        ui::animate(0.3, [this] {
            for (auto* c : {manualFocusHeight.get(), manualFocusBottom.get(), zoomRulerHeight.get(), manualZoomBottom.get()})
                setConstant(c, 0);
            setBackground(mfButton.get(), "selectionButton");
            setImage(zoomButton.get(), "zoomUnSelected");
            layoutIfNeeded();
        });
        return;
    }
    isFocusOn = isZoomOn = true;
    if (owner) {
        if (fromZoomButton) {
            owner->updateExposurePanelHeight(true, iswbOn, isProgramOn);
            owner->handleExposurePanelEvent(ExposurePanelEvent::zoomAndFocusOpened);
        } else {
            owner->handleExposurePanelEvent(ExposurePanelEvent::zoomAndFocusOpened);
            owner->updateExposurePanelHeight(true, iswbOn, isProgramOn);
        }
    }
    ui::animate(0.3, [this] {
        setConstant(manualFocusHeight.get(), 40);
        setConstant(manualFocusBottom.get(), 2);
        setConstant(zoomRulerHeight.get(), 40);
        setConstant(manualZoomBottom.get(), 2);
        setBackground(mfButton.get(), "selectedButton");
        setImage(zoomButton.get(), "zoomSelected");
        layoutIfNeeded();
    });
    // Only an exact entry moves the zoom ruler.
    if (auto* zoom = ManualZoomList.get()) zoom->selectDirectly(currentZoomFactor.load(), false);
}

void ExposurePanel::toggleFocusLock() {
    auto& locked = S::defaultSettings.isFocusLocked;
    // `locked` refers to the setting itself, so the new value is copied once and the event, the
    // look and the save all agree on it. The setting is written before the owner is called, which
    // lets the owner read the new state.
    bool lock = !locked.get();
    locked = lock;
    if (auto* owner = delegate.get())
        owner->handleExposurePanelEvent(lock ? ExposurePanelEvent::focusLocked : ExposurePanelEvent::focusUnlocked);
    showFocusLock(lock);
    saveSettings();
}

// The flag is flipped first so that the height report already describes the new state. The opening
// event follows the height and is sent only when the strip opens; closing sends the height alone.
void ExposurePanel::toggleProgramStrip() {
    auto* owner = delegate.get();
    isProgramOn = !isProgramOn;
    if (owner) owner->updateExposurePanelHeight(isZoomOn, iswbOn, isProgramOn);
    if (isProgramOn && owner) owner->handleExposurePanelEvent(ExposurePanelEvent::programStripOpened);
    // Copied so that the animation block works with the state of this press and not with whatever
    // the member holds when the block runs.
    bool open = isProgramOn;
    ui::animate(0.3, [this, open] {
        setConstant(programViewHeight.get(), open ? 50 : 0);
        setConstant(programViewBottom.get(), open ? 2 : 0);
        setBackground(programButton.get(), open ? "selectedButton" : "selectionButton");
        layoutIfNeeded();
    });
}

void ExposurePanel::openProgramAdd() {
    // The block holds a weak copy of the owner and not the panel, so it depends on neither staying
    // alive. Without an owner nothing happens; the later checks cover one that goes away in
    // between.
    ui::Weak<ExposurePanelDelegate> owner = delegate;
    if (!owner) return;
    ui::animate(0.5, [owner] {
        if (auto* o = owner.get()) o->showProgramAddView();
    });
    if (auto* o = owner.get()) o->updateProgramAddLabel();
}

// Returns the panel to its starting look: rows closed, exposure ruler showing, exposure icon lit.
// The flags are cleared before resetMenuButtons so that its height report says false for zoom,
// white balance and program alike.
void ExposurePanel::closeSubPanels() {
    for (auto* c : {wbRulerListHeight.get(), tiltRulerListHeight.get(), zoomRulerHeight.get(), manualZoomBottom.get(),
                    manualFocusBottom.get(), manualFocusHeight.get(), tintRulerBottom.get(), wbPresetsBottom.get(),
                    programViewHeight.get(), programViewBottom.get()})
        setConstant(c, 0);
    setSharedRowAlphas(1, 0, 0);
    isZoomOn = isFocusOn = iswbOn = isProgramOn = false;
    resetMenuButtons();
    selectMenuType = selectedExposureMenuType::exposure;
    // Must come after resetMenuButtons, which has just put the plain exposure icon back.
    setImage(exposureButton.get(), "exposureIconOn");
    setBackground(mfButton.get(), "selectionButton");
    setImage(zoomButton.get(), "zoomUnSelected");
    setBackground(programButton.get(), "selectionButton");
    if (auto* owner = delegate.get()) owner->didSelectExposureMenuType(selectMenuType);
}

void ExposurePanel::setLandscape(bool landscape) {
    ui::animate(0.5, [this, landscape] {
        auto turn = landscape ? ui::AffineTransform::rotation(landscapeTurn()) : ui::AffineTransform::identity();
        for (auto* button : {shutterButton.get(), exposureButton.get(), isoButton.get(), wbButton.get(), button05.get(),
                             button1.get(), Button25.get(), zoomButton.get(), mfButton.get(), focusLockButton.get(),
                             programButton.get()})
            if (button) button->setTransform(turn);
    });
    // A generic lambda because the lists are of different types that share only the members used
    // here. The direction is stored before the reload, so cells set up by the reload can read the
    // new value; the other order would leave them on the old one. The lists switch outside the
    // buttons' half-second turn.
    auto turnList = [landscape](auto* list) {
        if (!list) return;
        list->isLandscape = landscape;
        list->reloadData();
    };
    turnList(selectionList.get());
    turnList(wbRulerList.get());
    turnList(wbPresetRulerList.get());
    turnList(ManualZoomList.get());
    turnList(manualFocusList.get());
    turnList(tiltRulerList.get());
    turnList(programList.get());
    turnList(shutterSpeedPanelList.get());
    turnList(isoPanelList.get());
}

}  // namespace quorin
