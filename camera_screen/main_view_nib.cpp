// The camera screen's layout, dark: the status strip at the top; the flash,
// torch, timer, ratio and depth-of-field row over the framed preview (both
// previews, grids, histogram, blur, record clock); the exposure rulers, the
// look strip and the mode tools above a control deck on the theme's leather
// (gallery thumbnail, the 72-point shutter in the middle, camera switch,
// mode and menu buttons, look slot, ruler buttons); the mode and settings
// menus parked below the screen until opened.
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>

#include "camera_screen/main_view.h"
#include "camera_screen/main_view_nib.h"
#include "camera_screen/theme_images.h"
#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

using ui::LayoutAttribute;
using ui::LayoutRelation;
using ui::Rect;

template <class T>
std::shared_ptr<ui::View> makeOutletView(const Rect& frame) {
    if constexpr (!std::is_base_of_v<ui::View, T>) {
        return nullptr;
    } else if constexpr (std::is_constructible_v<T, PickerNibKey, Rect>) {
        return ui::make<T>(PickerNibKey{}, frame);
    } else if constexpr (std::is_constructible_v<T, Rect>) {
        return ui::make<T>(frame);
    } else {
        auto view = ui::make<T>();
        view->setFrame(frame);
        return view;
    }
}

using OutletMaker = std::shared_ptr<ui::View> (*)(const Rect&);
const std::map<std::string_view, OutletMaker>& outletMakers() {
#define QUORIN_OUTLET_MAKER(Type, name) {#name, &makeOutletView<Type>},
    static const std::map<std::string_view, OutletMaker> makers{QUORIN_MAIN_VIEW_OUTLETS(QUORIN_OUTLET_MAKER)};
#undef QUORIN_OUTLET_MAKER
    return makers;
}

const ui::Color panel = ui::Color::gray(0.08, 0.92);
const ui::Color chip = ui::Color::gray(0.0, 0.45);

class Builder {
public:
    explicit Builder(MainView& owner) : owner_(owner) {}

    // Makes the outlet `name` as its kind, binds it and adds it to `parent`.
    ui::View* view(std::string_view name, ui::View& parent, const Rect& frame) {
        auto made = outletMakers().at(name)(frame);
        owner_.setOutlet(name, made.get());
        ui::setAccessibilityIdentifier(*made, std::string(name));
        parent.addSubview(made);
        return made.get();
    }
    ui::Label* label(std::string_view name, ui::View& parent, const Rect& frame, double size = 11,
                     ui::TextAlignment alignment = ui::TextAlignment::center) {
        auto* l = static_cast<ui::Label*>(view(name, parent, frame));
        l->setFont(ui::Font::system(size));
        l->setTextColor(ui::Color::white());
        l->setTextAlignment(alignment);
        return l;
    }
    ui::Button* button(std::string_view name, ui::View& parent, const Rect& frame, const char* image,
                       const char* action = nullptr, int tag = 0) {
        auto* b = static_cast<ui::Button*>(view(name, parent, frame));
        if (image) b->setImage(ui::Image::named(image), ui::ControlStates::normal);
        b->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        b->setTag(tag);
        if (action) b->addTarget(&owner_, action, ui::ControlEvent::touchUpInside);
        return b;
    }
    ui::ImageView* image(std::string_view name, ui::View& parent, const Rect& frame, const char* image = nullptr) {
        auto* v = static_cast<ui::ImageView*>(view(name, parent, frame));
        if (image) v->setImage(ui::Image::named(image));
        v->setContentMode(ui::ContentMode::scaleAspectFit);
        return v;
    }
    ui::View* hidden(std::string_view name, ui::View& parent, const Rect& frame) {
        auto* v = view(name, parent, frame);
        v->setAlpha(0);
        return v;
    }
    // A constraint `first.a = second.b + constant`, bound to the outlet
    // `name` when one is given; active unless told otherwise.
    std::shared_ptr<ui::LayoutConstraint> constrain(ui::View* first, LayoutAttribute a, ui::View* second,
                                                    LayoutAttribute b, double constant, const char* name = nullptr,
                                                    bool active = true) {
        auto c = ui::LayoutConstraint::make({first, a}, LayoutRelation::equal, {second, b}, 1, constant);
        if (active) c->setActive(true);
        else kept_.push_back(c);
        if (name) owner_.setOutlet(name, c.get());
        return c;
    }
    std::shared_ptr<ui::LayoutConstraint> size(ui::View* view, LayoutAttribute a, double constant,
                                               const char* name = nullptr) {
        return constrain(view, a, nullptr, LayoutAttribute::notAnAttribute, constant, name);
    }
    // Inactive constraints live as long as the screen's view.
    std::vector<std::shared_ptr<ui::LayoutConstraint>> kept_;

private:
    MainView& owner_;
};

// A view the layout needs that is no outlet.
std::shared_ptr<ui::View> plain(ui::View& parent, const Rect& frame, std::optional<ui::Color> colour = {}) {
    auto v = ui::make<ui::View>(frame);
    if (colour) v->setBackgroundColor(*colour);
    parent.addSubview(v);
    return v;
}

struct MenuEntry {
    const char* container;  // null: a plain container, no outlet
    const char* button;
    const char* label;  // null: the entry has no label outlet
    const char* image;
    int tag = -1;  // -1: the entry's place in the menu
};

void buildStatusStrip(Builder& b, ui::View& root, double width) {
    auto* status = b.view("statusView", root, {8, 4, width - 16, 28});
    status->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(status, LayoutAttribute::leading, &root, LayoutAttribute::leading, 8, "statusBarLeading");
    b.constrain(&root, LayoutAttribute::trailing, status, LayoutAttribute::trailing, 8, "statusBarTrailing");
    b.constrain(status, LayoutAttribute::top, &root, LayoutAttribute::top, 4);
    b.size(status, LayoutAttribute::height, 28);
    auto* bg = b.view("statusViewBG", *status, {0, 0, width - 16, 28});
    bg->setBackgroundColor(ui::Color::gray(0.1, 0.85));
    bg->layer().setCornerRadius(6);
    bg->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    b.label("statusInfoLabel", *status, {8, 1, width * 0.62, 13}, 10, ui::TextAlignment::left)
        ->setTextColor(ui::Color{0.55, 0.85, 0.55, 1});
    b.label("cameraStateLabel", *status, {8, 14, width * 0.72, 13}, 10, ui::TextAlignment::left)
        ->setTextColor(ui::Color{0.95, 0.8, 0.35, 1});
    auto* clock = b.label("statusTimeLabel", *status, {width - 16 - 92, 7, 44, 14}, 11, ui::TextAlignment::right);
    clock->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(status, LayoutAttribute::trailing, clock, LayoutAttribute::trailing, 48, "statusBarAlingTrailing");
    b.constrain(clock, LayoutAttribute::top, status, LayoutAttribute::top, 7);
    b.size(clock, LayoutAttribute::width, 44);
    b.size(clock, LayoutAttribute::height, 14);
    // The gauge: a dim track in the band's colour and the charge over it,
    // whose right inset (batteryLevel) grows from 0 when full to 30 when
    // nearly empty.
    auto* battery = b.view("batteryBackView", *status, {width - 16 - 40, 8, 34, 12});
    battery->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    auto* track = b.image("batteryBackImage", *battery, {0, 0, 34, 12}, "batteryOverGreen");
    track->setContentMode(ui::ContentMode::scaleToFill);
    track->setAlpha(0.4);
    auto* level = b.image("batteryMainImage", *battery, {1, 1, 33, 10}, "batteryOverGreen");
    level->setContentMode(ui::ContentMode::scaleToFill);
    level->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(level, LayoutAttribute::leading, battery, LayoutAttribute::leading, 1);
    b.constrain(level, LayoutAttribute::top, battery, LayoutAttribute::top, 1);
    b.size(level, LayoutAttribute::height, 10);
    b.constrain(battery, LayoutAttribute::trailing, level, LayoutAttribute::trailing, 0, "batteryLevel");
}

void buildTopRow(Builder& b, ui::View& root, double width) {
    // A dim band, like the exposure panel's, so the bar reads as one and
    // the preview's guides stop under it.
    auto row = plain(root, {0, 35, width, 44}, ui::Color::gray(0, 0.35));
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(row.get(), LayoutAttribute::top, &root, LayoutAttribute::top, 35, "topMenuTop");
    b.constrain(row.get(), LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, row.get(), LayoutAttribute::trailing, 0);
    b.size(row.get(), LayoutAttribute::height, 44);
    double step = (width - 40) / 4;
    auto slot = [&](int i, double w) { return Rect{20 + step * i + (step - w) / 2, 4, w, 36}; };
    auto chipped = [](ui::View* v) {
        v->setBackgroundColor(chip);
        v->layer().setCornerRadius(18);
        v->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    };
    chipped(b.button("flashButton", *row, slot(0, 36), nullptr, "flashButtonAction:"));
    chipped(b.button("torchButton", *row, slot(1, 36), nullptr, "torchButtonAction:"));
    chipped(b.button("timerButton", *row, slot(2, 36), "timerIcon", "timerButtonAction:"));
    // Nearly square, with its caption inside, so that turned for landscape
    // it still fits the bar.
    auto* dof = b.view("DOFContView", *row, {slot(3, 50).x(), 0, 50, 44});
    chipped(dof);
    dof->layer().setCornerRadius(12);
    b.button("dofButton", *dof, {10, 0, 30, 30}, "doficonOff");
    auto* caption = b.label("dofLabel", *dof, {2, 31, 46, 11}, 8);
    caption->setTextColor(ui::Color::gray(0.7));
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setMinimumScaleFactor(0.5);
}

void buildPreview(Builder& b, ui::View& root, MainView& owner, double width, double height) {
    Rect frame{5, 35, width - 10, height - 180};
    auto* container = b.view("previewContainer", root, frame);
    container->setBackgroundColor(ui::Color::gray(0.05));
    container->setClipsToBounds(true);
    container->layer().setCornerRadius(10);
    container->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(container, LayoutAttribute::top, &root, LayoutAttribute::top, 35, "previewViewContainerTop");
    b.constrain(&root, LayoutAttribute::bottom, container, LayoutAttribute::bottom, 145, "previewViewContainerBottom");
    b.constrain(container, LayoutAttribute::leading, &root, LayoutAttribute::leading, 5, "PreviewContainerLeading");
    b.constrain(&root, LayoutAttribute::trailing, container, LayoutAttribute::trailing, 5, "PreviewContainerTrailing");

    Rect inside{0, 0, frame.width(), frame.height()};
    auto fill = [](ui::View* v) { v->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight); return v; };
    fill(b.view("previewView", *container, inside));
    fill(b.view("previewMetalView", *container, inside))->setAlpha(0);
    fill(b.view("dualContainer", *container, inside))->setHidden(true);
    // The guides draw only where nothing covers the preview.
    fill(b.image("ratioGrid", *container, inside))->setContentMode(ui::ContentMode::scaleToFill);
    fill(b.image("quorinGrid", *container, inside))->setContentMode(ui::ContentMode::scaleToFill);
    auto* histogram = b.view("histogramContainer", *container, {10, 52, 100, 30});
    histogram->setBackgroundColor(ui::Color::gray(0, 0.35));
    auto* resume = b.button("resumeSessionButton", *container, {inside.width() / 2 - 80, inside.height() / 2 - 20, 160, 40}, nullptr,
                             "resumeSessionButtonAction:");
    resume->setTitle("Resume", ui::ControlStates::normal);
    resume->setBackgroundColor(chip);
    resume->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin |
                                ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleBottomMargin);
    fill(b.view("blurView", *container, inside))->setAlpha(0);
    // The self-timer's countdown digits, large and white over the picture's centre.
    auto* countdown = b.label("selfTimerLabel", *container, inside, 150);
    fill(countdown);
    countdown->setTextColor(ui::Color::white());
    countdown->setFont(ui::Font::boldSystem(150));
    countdown->setUserInteractionEnabled(false);

    // Tap to focus and expose, pinch to zoom.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(&owner, "focusAndExposeTap:");
    tap->delegate = owner.previewTouchFilter;
    container->addGestureRecognizer(tap);
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    pinch->addTarget(&owner, "pincgGesture:");
    pinch->delegate = owner.previewTouchFilter;
    container->addGestureRecognizer(pinch);

    // The record clock, under the top row; its landscape places stay inactive.
    auto* clock = b.view("timerView", root, {width / 2 - 60, 90, 120, 28});
    clock->setTranslatesAutoresizingMaskIntoConstraints(false);
    clock->setAlpha(0);
    b.constrain(clock, LayoutAttribute::top, &root, LayoutAttribute::top, 90, "timerViewTop");
    b.constrain(clock, LayoutAttribute::centerX, &root, LayoutAttribute::centerX, 0, "timerViewCenter");
    b.constrain(clock, LayoutAttribute::centerY, &root, LayoutAttribute::centerY, 0, "timerViewCenterY", false);
    b.constrain(&root, LayoutAttribute::trailing, clock, LayoutAttribute::trailing, 10, "timerViewTrailing", false);
    b.size(clock, LayoutAttribute::width, 120);
    b.size(clock, LayoutAttribute::height, 28);
    auto* primary = b.view("recordTimerView", *clock, {0, 0, 120, 28});
    primary->setBackgroundColor(ui::Color{0.8, 0.1, 0.1, 0.85});
    primary->layer().setCornerRadius(6);
    b.label("timerRecordLabel", *primary, {0, 0, 120, 28}, 15)->setText("00:00:00");
    auto* secondary = b.view("secondaryRecordTimerView", *clock, {0, 30, 120, 24});
    secondary->setAlpha(0);
    b.label("secondaryTimerRecordLabel", *secondary, {0, 0, 120, 24}, 13);
}

void buildDeck(Builder& b, ui::View& root, double width, double height) {
    constexpr double deckHeight = 140;
    auto deck = plain(root, {0, height - deckHeight, width, deckHeight}, ui::Color::black());
    deck->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    auto* leather = b.image("leatherImageView", *deck, {0, 0, width, deckHeight});
    leather->setContentMode(ui::ContentMode::scaleAspectFill);
    leather->setClipsToBounds(true);
    leather->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);

    auto* gallery = b.view("galleryButtonView", *deck, {24, 36, 52, 52});
    gallery->layer().setCornerRadius(8);
    gallery->setClipsToBounds(true);
    gallery->setBackgroundColor(ui::Color::gray(0.15));
    auto* thumb = b.image("thumbGalleryImage", *gallery, {0, 0, 52, 52}, "galleryIcon");
    thumb->setContentMode(ui::ContentMode::scaleAspectFill);
    auto open = ui::make<ui::Button>(Rect{0, 0, 52, 52});
    open->addTarget(nullptr, "galleryButtonAction:", ui::ControlEvent::touchUpInside);  // up the responder chain
    gallery->addSubview(open);
    b.button("multiPurposeButton", *deck, {92, 42, 40, 40}, nullptr, "multiPurposeButtonAction:")->setAlpha(0);

    auto* shutter = b.button("shutterButton", *deck, {width / 2 - 36, 26, 72, 72}, nullptr, "shutterButtonAction:");
    shutter->setBackgroundImage(ui::Image::named("shutterButton"), ui::ControlStates::normal);
    shutter->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);

    auto* slot = b.view("filmSlotView", *deck, {width / 2 + 52, 38, 50, 48});
    b.image("filmRollImage", *slot, {0, 0, 50, 48}, "emptyRoll");
    b.button("filmButton", *slot, {0, 0, 50, 48}, nullptr);
    b.button("filmOpenButton", *deck, {width / 2 + 62, 14, 30, 20}, "upArrow", "filmOpenButtonAction:");

    b.button("fronCamerButton", *deck, {width - 76, 36, 52, 52}, "switchCameraIcon", "fronCamerButtonAction:")
        ->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin);
    // The deck's bottom row: the mode button, the two ruler buttons and the
    // menu button. Each is small and nearly square, so the row keeps its
    // places when the controls turn a quarter for landscape. The mode
    // button is the mode's icon alone: its background is that icon.
    b.button("modeSlectionButton", *deck, {width / 2 - 141, 101, 32, 32}, nullptr, "modeSlectionButtonAction:");
    auto* menu = b.button("menuButton", *deck, {width / 2 + 100, 101, 44, 32}, "settingsIcon");
    menu->setTranslatesAutoresizingMaskIntoConstraints(false);
    // From the left, like the deck's other controls, which stand by their
    // frames: a leading edge would put the menu over the mode button when
    // the language reads right to left.
    b.constrain(menu, LayoutAttribute::left, deck.get(), LayoutAttribute::left, width / 2 + 100, "menuButtonLeftConstraits");
    b.constrain(menu, LayoutAttribute::left, deck.get(), LayoutAttribute::left, width / 2 + 150, "menuButtonLeftConstraits2", false);
    b.constrain(menu, LayoutAttribute::top, deck.get(), LayoutAttribute::top, 101);
    b.size(menu, LayoutAttribute::width, 44);
    b.size(menu, LayoutAttribute::height, 32);

    // The ruler buttons ("BW", the saliency eye, a video mode's rate or
    // format) either side of the shutter, under it, off the exposure rulers.
    for (auto [name, x] : {std::pair{"nsRulerButton1", width / 2 - 85}, std::pair{"nsRulerButton2", width / 2 + 45}}) {
        auto* ruler = b.button(name, root, {x, height - deckHeight + 103, 40, 28}, nullptr, "ndRulerButtonAction:",
                               name[13] == '1' ? 1 : 0);
        ruler->setAlpha(0);
        ruler->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
        ruler->titleLabel().setFont(ui::Font::boldSystem(12));
        ruler->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin);
    }

    // The exposure rulers sit on the deck, the look strip on them; the mode
    // tools float above.
    auto* exposure = b.view("exposurePanel", root, {0, height - deckHeight - 90, width, 90});
    exposure->setTranslatesAutoresizingMaskIntoConstraints(false);
    exposure->setBackgroundColor(ui::Color::gray(0, 0.35));
    b.constrain(exposure, LayoutAttribute::bottom, deck.get(), LayoutAttribute::top, 0, "exposurePanelBottom");
    b.size(exposure, LayoutAttribute::height, 90, "exposurePanelHeight");
    b.constrain(exposure, LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, exposure, LayoutAttribute::trailing, 0);
    auto* looks = b.view("filmList", root, {0, height - deckHeight - 90, width, 0});
    looks->setTranslatesAutoresizingMaskIntoConstraints(false);
    looks->setClipsToBounds(true);
    b.constrain(looks, LayoutAttribute::bottom, exposure, LayoutAttribute::top, 0);
    b.size(looks, LayoutAttribute::height, 0, "filmListHeight");
    b.constrain(looks, LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, looks, LayoutAttribute::trailing, 0);
    // The mode tools start closed (height 0), so they neither show nor take
    // the touches meant for the exposure panel under them.
    auto* tools = b.view("modeTools", root, {0, height - 145, width, 0});
    tools->setTranslatesAutoresizingMaskIntoConstraints(false);
    tools->setClipsToBounds(true);
    b.constrain(&root, LayoutAttribute::bottom, tools, LayoutAttribute::bottom, 145, "modeToolsBottom");
    b.size(tools, LayoutAttribute::height, 0, "modeToolsHeight");
    b.constrain(tools, LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, tools, LayoutAttribute::trailing, 0);
}

// A menu parked below the screen: its bottom sits `constant` under the
// screen's bottom edge (a negative constant parks it).
ui::View* parkedMenu(Builder& b, ui::View& root, const char* name, const char* bottom, double width, double height,
                     double menuHeight) {
    auto* menu = b.view(name, root, {0, height + 350 - menuHeight, width, menuHeight});
    menu->setBackgroundColor(panel);
    menu->layer().setCornerRadius(16);
    menu->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(&root, LayoutAttribute::bottom, menu, LayoutAttribute::bottom, -350, bottom);
    b.size(menu, LayoutAttribute::height, menuHeight);
    b.constrain(menu, LayoutAttribute::leading, &root, LayoutAttribute::leading, 0);
    b.constrain(&root, LayoutAttribute::trailing, menu, LayoutAttribute::trailing, 0);
    return menu;
}

// Entries of a menu in a grid of four columns, 78 points a row.
void menuGrid(Builder& b, ui::View& parent, const std::vector<MenuEntry>& entries, double width, double top,
              const char* action) {
    double cell = (width - 16) / 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        Rect frame{8 + cell * (i % 4), top + 78.0 * (i / 4), cell, 74};
        ui::View* container = e.container ? b.view(e.container, parent, frame) : plain(parent, frame).get();
        int tag = e.tag >= 0 ? e.tag : static_cast<int>(i);
        if (e.button) b.button(e.button, *container, {cell / 2 - 22, 4, 44, 44}, e.image, action, tag);
        if (e.label) b.label(e.label, *container, {0, 52, cell, 18}, 10);
    }
}

void buildModesMenu(Builder& b, ui::View& root, double width, double height) {
    auto* menu = parkedMenu(b, root, "modesMenuView", "modesMenuBottom", width, height, 340);
    auto* container = b.view("modesMenuContainer", *menu, {0, 0, width, 340});
    container->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    // In tag order: the button's tag is the camera mode it selects.
    menuGrid(b, *container,
             {{"photoModeCont", "photoModeButton", "photoButtonLabel", "photoModeOff"},
              {"photoNDCont", "photoNDButton", "ndButtonlabel", "ndFilterModeOff"},
              {"panaromaButtonContainer", "panaromaButton", "panoramaButtonLabel", "panaromaModeOff"},
              {"photoDepthCont", "photoDepthButton", "portraitButtonLabel", "depthPhotoModeOff"},
              {"hdrCont", "hdrButton", "hdriButtonLabel", "hdrModeOff"},
              {"videoModeCont", "videoModeButton", "videoButtonlabel", "videoModeOff"},
              {"videoNDCont", "videoNDButton", "ndVideoButtonLabel", "ndFilterModeOff"},
              {"dualVideoCont", "dualVideoButton", "multicamButtonLabel", "dualVideoModeOff"},
              {"slowMotionCont", "slowMotionButton", "slowMotionButtonLabel", "slowMotionModeOff"},
              {"timelapseCont", "timeLapseButton", "timeLapseButtonLabel", "timelapseModeOff"},
              {"depthVideoCont", "videoDepthButton", "depthVideoLabel", "depthVideoModeOFF"},
              {"liveCont", "liveBUtton", "liveButtonLabel", "livePhotoOff"},
              {"audioCont", "audioButton", "audioButtonLabel", "audioRecordingModeOff"}},
             width, 16, "modeSelectButtonsActions:");
}

void buildSettingsMenu(Builder& b, MainView& owner, ui::View& root, double width, double height) {
    auto* menu = parkedMenu(b, root, "settingsMenuView", "settingsMenuBottom", width, height, 420);
    b.button("settingsButton", *menu, {12, 8, 30, 30}, "settingsIcon", "settingsButtonsAction:", 7);
    b.label("settingsButtonLabel", *menu, {48, 8, 200, 30}, 15, ui::TextAlignment::left);
    // The button tags are the menu's entries (settingsButtonsAction:).
    menuGrid(b, *menu,
             {{"supportCont", "supportButton", "supportLabel", "supportIcon", 8},
              {"settingsCont", nullptr, nullptr, nullptr, 7},
              {"timerCont", "timerSettingsButton", "selfTimerButtonLabel", "timerOff", 4},
              {"brightnessCont", "brightnessButton", "brightnessLabel", "brightnessIcon", 6},
              {"infoCont", "infoButton", nullptr, "infoOn", 10},
              {"helpCont", "helpButton", nullptr, "help_iconOn", 9},
              {"ManualCont", "manualButton", "settingsManualLabel", "manualIcon", 3},
              {"videoQulity", "videoQualityButton", "videoQualityLabel", "hd1080Icon", 12},
              {"FileFormatCont", "fileformatButton", "fileFormatLabel", "jpegIcon", 2},
              {"camCaseCon", "camCaseButton", "hoodLabel", "camCaseIcon", 1},
              {"gridCont", "gridButton", "gridButtonLabel", "gridOff", 0},
              {"hdriCont", "hdriSettingButton", "hdriLabel", "autoIcon", 11},
              {"micTypeCont", "micTypeButton", "settingsMicTypeLabel", "monoMicOn", 5},
              {nullptr, "ratioMainButton", "ratioLabel", nullptr, 13}},
             width, 44, "settingsButtonsAction:");
    // The ratio entry shows the chosen ratio as its title.
    owner.ratioMainButton->setTitle("4:3", ui::ControlStates::normal);
    owner.ratioMainButton->titleLabel().setFont(ui::Font::boldSystem(13));
}

// Outlets that wait hidden until their concern shows them, each in its
// parent: {name, parent ("" for the screen), x, y, width, height}.
struct Parked {
    const char* name;
    const char* parent;
    double x, y, w, h;
};
const Parked parkedViews[] = {
    {"settingsSubmenuView", "settingsMenuView", 0, 0, 0, 90},
    {"settingsInfoView", "settingsMenuView", 8, 320, -16, 36},
    {"settingsInfoLabel", "settingsInfoView", 0, 0, -16, 36},
    {"fileFormatView", "settingsSubmenuView", 0, 0, 0, 56},
    {"jpgButton", "fileFormatView", 8, 6, 60, 44},
    {"heicButton", "fileFormatView", 72, 6, 60, 44},
    {"tifButton", "fileFormatView", 136, 6, 60, 44},
    {"rawButton", "fileFormatView", 200, 6, 60, 44},
    {"rawPlusJpgButton", "fileFormatView", 264, 6, 60, 44},
    {"proRawButton", "fileFormatView", 328, 6, 60, 44},
    {"gridSubmenuView", "settingsSubmenuView", 0, 0, 0, 56},
    {"grid1Cont", "gridSubmenuView", 8, 6, 60, 44},
    {"grid2Cont", "gridSubmenuView", 72, 6, 60, 44},
    {"gridTargetCont", "gridSubmenuView", 136, 6, 60, 44},
    {"gridGoldenCont", "gridSubmenuView", 200, 6, 60, 44},
    {"gridOffCont", "gridSubmenuView", 264, 6, 60, 44},
    {"settingsMicSlectionView", "settingsSubmenuView", 0, 0, 0, 56},
    {"frontMicView", "settingsMicSlectionView", 8, 6, 90, 44},
    {"frontMicButton", "frontMicView", 0, 0, 90, 44},
    {"backMicView", "settingsMicSlectionView", 104, 6, 90, 44},
    {"backMicButton", "backMicView", 0, 0, 90, 44},
    {"monoMicView", "settingsMicSlectionView", 200, 6, 90, 44},
    {"monoMicButton", "monoMicView", 0, 0, 90, 44},
    {"settingsSelfTimerView", "settingsSubmenuView", 0, 0, 0, 56},
    {"seetingsSelfTimerButton", "settingsSelfTimerView", 8, 6, 44, 44},
    {"settingsContinuousTimerButton", "settingsSelfTimerView", 60, 6, 44, 44},
    {"settingsBrightnessControl", "settingsSubmenuView", 0, 0, 0, 56},
    {"settingsBrightnessControlList", "settingsBrightnessControl", 0, 0, 0, 56},
    {"settingsVideoQualitySelector", "settingsSubmenuView", 0, 0, 0, 56},
    {"settingsVideoQualitySelectorList", "settingsVideoQualitySelector", 0, 0, 0, 56},
    {"settingsShutterTimer", "settingsSubmenuView", 0, 0, 0, 56},
    {"torchLevelControl", "settingsSubmenuView", 0, 0, 0, 56},
    {"NDSelectionMenu", "", 20, -260, -40, 60},
    {"sec5Cont", "NDSelectionMenu", 0, 0, 80, 60},
    {"second5Label", "sec5Cont", 0, 0, 80, 60},
    {"sec15Cont", "NDSelectionMenu", 85, 0, 80, 60},
    {"second15Label", "sec15Cont", 0, 0, 80, 60},
    {"sec30Cont", "NDSelectionMenu", 170, 0, 80, 60},
    {"second30Label", "sec30Cont", 0, 0, 80, 60},
    {"BulbButtonCont", "NDSelectionMenu", 255, 0, 80, 60},
    {"bulbLabel", "BulbButtonCont", 0, 0, 80, 60},
    {"infoView", "", 20, 130, -40, 44},
    {"infoLabel", "infoView", 8, 0, -56, 44},
    {"helperInfoView", "", 20, 130, -40, 220},
    {"messageBackgrounView", "helperInfoView", 0, 0, 0, 220},
    {"helperLabel", "helperInfoView", 16, 12, -52, 160},
    {"doNotShowThisMessageAgain", "helperInfoView", 16, 176, 180, 36},
    {"dontShowThisMessageAgainIcon", "helperInfoView", 16, 182, 24, 24},
    {"userManualImage", "helperInfoView", -214, 182, 24, 24},
    {"readUserManualButton", "helperInfoView", -186, 176, 170, 36},
    {"progressLoaderView", "", -150, -300, 130, 40},
    {"bulbShutterLoader", "progressLoaderView", 4, 4, 32, 32},
    {"progressLoaderLabel", "progressLoaderView", 40, 0, 86, 40},
    {"depthFilmView", "", 0, -380, 0, 60},  // above the open depth tools (145 + 172)
    {"selectedDepthImage", "depthFilmView", 12, 8, 44, 44},
    {"selectedDepthLabel", "depthFilmView", 64, 8, 200, 44},
    {"openDepthRulerButton", "depthFilmView", -56, 8, 44, 44},
    {"torchLevelCont", "", 0, -290, 0, 60},
    {"panoramaView", "", 20, 140, 188, 104},
    {"panoramamImage1", "panoramaView", 4, 4, 56, 56},
    {"panoramaImage2", "panoramaView", 66, 4, 56, 56},
    {"panoramaImage3", "panoramaView", 128, 4, 56, 56},
    {"panoramaResetButton", "panoramaView", 4, 66, 88, 34},
    {"panoramaCheckButton", "panoramaView", 96, 66, 88, 34},
    {"presetAddView", "", 20, 200, -40, 120},
    {"programAddLabel", "presetAddView", 12, 8, -64, 30},
    {"saveProgramTtitleLabel", "presetAddView", 12, 44, -64, 30},
    {"micRecordingView", "", 20, 140, -40, 80},
    {"micRecordingIcon", "micRecordingView", 8, 20, 40, 40},
    {"levelMeterView", "micRecordingView", 56, 10, -72, 60},
    {"hiddenVolumeControl", "", 0, 0, 1, 1},
};

// The panorama panel: empty thumbnail slots on a dark card, reset and
// check as icons; its buttons fade with it.
void lookOfPanoramaPanel(MainView& owner) {
    owner.panoramaView->setBackgroundColor(ui::Color::gray(0, 0.55));
    owner.panoramaView->layer().setCornerRadius(8);
    for (ui::ImageView* slot : {owner.panoramamImage1.get(), owner.panoramaImage2.get(), owner.panoramaImage3.get()}) {
        slot->setBackgroundColor(ui::Color::gray(0.2, 1));
        slot->setContentMode(ui::ContentMode::scaleAspectFill);
        slot->setClipsToBounds(true);
    }
    for (auto [button, image] : {std::pair{owner.panoramaResetButton.get(), "closeIcon"},
                                 std::pair{owner.panoramaCheckButton.get(), "checkDoneIcon"}}) {
        button->setImage(ui::Image::named(image), ui::ControlStates::normal);
        button->imageView().setContentMode(ui::ContentMode::scaleAspectFit);
    }
}

// Places the parked outlets: a negative x, y or width counts from the
// parent's far edge (a zero width spans the parent).
void buildParked(Builder& b, MainView& owner, ui::View& root) {
    std::map<std::string_view, ui::View*> made;
    auto parentOf = [&](std::string_view name) -> ui::View& {
        if (name.empty()) return root;
        if (auto it = made.find(name); it != made.end()) return *it->second;
        if (name == "settingsMenuView") return *owner.settingsMenuView;
        return root;
    };
    for (const auto& p : parkedViews) {
        ui::View& parent = parentOf(p.parent);
        Rect bounds = parent.bounds();
        double w = p.w > 0 ? p.w : bounds.width() + p.w;
        double x = p.x >= 0 ? p.x : bounds.width() + p.x;
        double y = p.y >= 0 ? p.y : bounds.height() + p.y;
        auto* v = b.view(p.name, parent, {x, y, w, p.h});
        if (auto* label = dynamic_cast<ui::Label*>(v)) {
            label->setTextColor(ui::Color::white());
            label->setFont(ui::Font::system(12));
            label->setTextAlignment(ui::TextAlignment::center);
        }
        made[p.name] = v;
        // Top-level panels and sub-menus wait hidden; their contents show with them.
        if (std::string_view(p.parent).empty() || std::string_view(p.parent) == "settingsSubmenuView") v->setAlpha(0);
    }
    made["settingsSubmenuView"]->setClipsToBounds(true);
    lookOfPanoramaPanel(owner);
}

// The ND shutter-type menu: a button over each choice's card, tagged 0
// bulb, 1 five, 2 fifteen and 3 thirty seconds; the progress card shows the
// spinner and the countdown's digits.
void buildNDSelectionMenu(MainView& owner) {
    const std::pair<ui::View*, int> choices[] = {
        {owner.BulbButtonCont.get(), 0}, {owner.sec5Cont.get(), 1}, {owner.sec15Cont.get(), 2}, {owner.sec30Cont.get(), 3}};
    for (auto [card, tag] : choices) {
        card->setBackgroundColor(chip);
        card->layer().setCornerRadius(10);
        auto button = ui::make<ui::Button>(card->bounds());
        button->setTag(tag);
        button->addTarget(&owner, "ndShutterTypeSelectAction:", ui::ControlEvent::touchUpInside);
        card->addSubview(button);
    }
    owner.bulbLabel->setText(std::string("Bulb"));
    auto* progress = owner.progressLoaderView.get();
    progress->setBackgroundColor(chip);
    progress->layer().setCornerRadius(10);
    auto* loader = owner.bulbShutterLoader.get();
    auto spinner = ui::make<ui::ImageView>(loader->bounds());
    spinner->setImage(ui::Image::named("ndLoaderIcon"));
    spinner->setContentMode(ui::ContentMode::scaleAspectFit);
    loader->addSubview(spinner);
    owner.progressLoaderLabel->setFont(ui::Font::boldSystem(24));
}

// The message cards: the helper card (its background takes the message's
// colour), the settings-info card and the info line, with their close and
// manual-link buttons.
void buildMessageCards(MainView& owner) {
    // Named after their actions, for scripts that close the cards.
    auto closeButton = [&](ui::View& card, const char* action, const char* name) {
        auto close = ui::make<ui::Button>(Rect{card.bounds().width() - 34, 6, 28, 28});
        close->setImage(ui::Image::named("closeIcon"), ui::ControlStates::normal);
        close->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
        ui::setAccessibilityIdentifier(*close, name);
        card.addSubview(close);
    };
    auto* card = owner.helperInfoView.get();
    owner.messageBackgrounView->layer().setCornerRadius(14);
    owner.messageBackgrounView->setBackgroundColor(ui::Color::white());
    for (ui::Label* label : {owner.helperLabel.get(), owner.settingsInfoLabel.get()}) {
        label->setNumberOfLines(0);
        label->setTextAlignment(ui::TextAlignment::left);
        label->setFont(ui::Font::system(14));
    }
    closeButton(*card, "closeInfoViewAction:", "closeInfoViewButton");
    auto* manual = owner.readUserManualButton.get();
    manual->setTitle(localizedText("userManualTitle"), ui::ControlStates::normal);
    manual->setTitleColor(ui::Color::systemBlue(), ui::ControlStates::normal);
    manual->titleLabel().setFont(ui::Font::boldSystem(14));
    manual->setTag(0);
    manual->addTarget(&owner, "readUserManualButtonAction:", ui::ControlEvent::touchUpInside);
    owner.userManualImage->setImage(ui::Image::named("userManualSettingsIcon"));
    owner.dontShowThisMessageAgainIcon->setImage(ui::Image::named("checkBoxIcon"));
    auto* never = owner.doNotShowThisMessageAgain.get();
    never->setTitle(localizedText("dontShowAgain"), ui::ControlStates::normal);
    never->setTitleColor(ui::Color::gray(0.3), ui::ControlStates::normal);
    never->addTarget(&owner, "quorinHelperOffButtonAction:", ui::ControlEvent::touchUpInside);

    auto* info = owner.settingsInfoView.get();
    info->setBackgroundColor(ui::Color::gray(0.16, 0.95));
    info->layer().setCornerRadius(10);
    closeButton(*info, "settingsInfoCloseButtonAction:", "settingsInfoCloseButton");
    owner.infoView->setBackgroundColor(ui::Color::gray(0, 0.6));
    owner.infoView->layer().setCornerRadius(10);
}

// The program add view: a dark rounded card over the preview with the white
// summary, its title and the Save and Cancel buttons.
void buildProgramAddView(MainView& owner) {
    auto* card = owner.presetAddView.get();
    card->setBackgroundColor(ui::Color::gray(0.08, 0.92));
    card->layer().setCornerRadius(12);
    owner.programAddLabel->setFont(ui::Font::boldSystem(14));
    owner.programAddLabel->setTextAlignment(ui::TextAlignment::left);
    owner.saveProgramTtitleLabel->setTextAlignment(ui::TextAlignment::left);
    const double width = card->bounds().width();
    const std::pair<const char*, const char*> buttons[] = {{"saveCloseTitle", "saveProgram:"},
                                                          {"cancelButton", "cancelProgram:"}};
    for (int i = 0; i < 2; ++i) {
        auto button = ui::make<ui::Button>(Rect{12 + i * (width - 12) / 2, 80, (width - 36) / 2, 32});
        button->setTitle(localizedText(buttons[i].first), ui::ControlStates::normal);
        button->setTitleColor(i == 0 ? ui::Color::systemYellow() : ui::Color::white(), ui::ControlStates::normal);
        button->setBackgroundColor(ui::Color::gray(0.25, 1));
        button->layer().setCornerRadius(8);
        button->addTarget(&owner, buttons[i].second, ui::ControlEvent::touchUpInside);
        // Named after the action: "saveProgram", "cancelProgram".
        ui::setAccessibilityIdentifier(*button, std::string(buttons[i].second, std::strlen(buttons[i].second) - 1));
        card->addSubview(button);
    }
}

// The settings menu's wiring: the menu button, the settings entry's button,
// the submenus' choices (tags are the stored ids) and the adapter button;
// the submenu row and the explanation card above it sit over the preview
// above the menu.
void wireSettingsMenu(MainView& owner) {
    auto target = [&](ui::Button* button, const char* action, int tag) {
        button->setTag(tag);
        button->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
    };
    auto choice = [&](ui::View& parent, const Rect& frame, const char* image, const char* action, int tag) {
        auto button = ui::make<ui::Button>(frame);
        button->setImage(ui::Image::named(image), ui::ControlStates::normal);
        target(button.get(), action, tag);
        parent.addSubview(button);
        return button.get();
    };
    target(owner.menuButton.get(), "menuButtonAction:", 0);
    target(owner.dofButton.get(), "dofButtonAction:", 0);
    auto* settingsEntry = owner.settingsCont.get();
    double cell = settingsEntry->bounds().width();
    choice(*settingsEntry, {cell / 2 - 22, 4, 44, 44}, "settingsIcon", "settingsButtonsAction:", 7);
    auto caption = ui::make<ui::Label>(Rect{0, 52, cell, 18});
    caption->setText(localizedText("settings"));
    caption->setFont(ui::Font::system(10));
    caption->setTextColor(ui::Color::white());
    caption->setTextAlignment(ui::TextAlignment::center);
    settingsEntry->addSubview(caption);

    const std::pair<ui::View*, const char*> grids[] = {{owner.grid1Cont.get(), "grid1"},
                                                       {owner.grid2Cont.get(), "gridTick"},
                                                       {owner.gridTargetCont.get(), "grid2"},
                                                       {owner.gridGoldenCont.get(), "gridGolden"},
                                                       {owner.gridOffCont.get(), "gridOff"}};
    for (int id = 0; id < 5; ++id)
        choice(*grids[id].first, {8, 0, 44, 44}, grids[id].second, "gridSubmenuButtonsAction:", id);
    ui::Button* formats[] = {owner.jpgButton.get(), owner.heicButton.get(), owner.tifButton.get(),
                             owner.rawButton.get(), owner.rawPlusJpgButton.get(), owner.proRawButton.get()};
    const char* formatIcons[] = {"jpegIcon", "heifIcon", "tiffIcon", "rawIcon", "jpgPlusRAWIcon", "proRawIcon"};
    for (int id = 0; id < 6; ++id) {
        formats[id]->setImage(ui::Image::named(formatIcons[id]), ui::ControlStates::normal);
        target(formats[id], "fileFormatSelectionButtonsAction:", id);
    }
    const std::pair<ui::Button*, const char*> mics[] = {
        {owner.monoMicButton.get(), "monoMicOn"}, {owner.backMicButton.get(), "backMicOn"}, {owner.frontMicButton.get(), "frontMicOn"}};
    for (int id = 0; id < 3; ++id) {
        mics[id].first->setImage(ui::Image::named(mics[id].second), ui::ControlStates::normal);
        target(mics[id].first, "micSwitchButtonAction:", id);
    }
    // The aspect ratios, tagged by id.
    auto* ratioRow = owner.torchLevelControl.get();
    const double ratioStep = (ratioRow->bounds().width() - 16) / 7;
    for (int id = 0; id < 7; ++id) {
        auto button = ui::make<ui::Button>(Rect{8 + ratioStep * id + 2, 6, ratioStep - 4, 44});
        button->setTitle(aspectRatioFor(id).title, ui::ControlStates::normal);
        button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
        button->titleLabel().setFont(ui::Font::boldSystem(13));
        button->setBackgroundImage(ui::Image::named("selectionButtonBlack"), ui::ControlStates::normal);
        target(button.get(), "ratioSwitchAction:", id);
        ratioRow->addSubview(button);
    }
    owner.seetingsSelfTimerButton->setImage(ui::Image::named("timerIcon"), ui::ControlStates::normal);
    target(owner.seetingsSelfTimerButton.get(), "changeTimerTypeButtonAction:", 0);
    owner.settingsContinuousTimerButton->setImage(ui::Image::named("timerContinious"), ui::ControlStates::normal);
    target(owner.settingsContinuousTimerButton.get(), "changeTimerTypeButtonAction:", 1);

    owner.settingsSubmenuView->setBackgroundColor(panel);
    owner.settingsSubmenuView->layer().setCornerRadius(14);
    owner.settingsInfoView->setAlpha(0);
    owner.settingsInfoView->setFrame({8, -246, owner.settingsMenuView->bounds().width() - 16, 140});
    owner.settingsInfoLabel->setFrame({12, 8, owner.settingsInfoView->bounds().width() - 56, 124});
}

ui::NibContents buildMainView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<MainView*>(&ownerObject);
    if (!owner) return {};  // only the camera screen owns this nib
    Rect screen = ui::Screen::main().bounds();
    double width = screen.width(), height = screen.height();
    auto root = ui::make<ui::View>(Rect{0, 0, width, height});
    root->setBackgroundColor(ui::Color::black());
    Builder b(*owner);
    buildPreview(b, *root, *owner, width, height);
    buildStatusStrip(b, *root, width);
    buildTopRow(b, *root, width);
    buildDeck(b, *root, width, height);
    buildModesMenu(b, *root, width, height);
    buildSettingsMenu(b, *owner, *root, width, height);
    buildParked(b, *owner, *root);
    buildMessageCards(*owner);
    buildNDSelectionMenu(*owner);
    wireSettingsMenu(*owner);
    buildProgramAddView(*owner);
    auto* submenu = owner->settingsSubmenuView.get();
    submenu->setTranslatesAutoresizingMaskIntoConstraints(false);
    b.constrain(submenu, LayoutAttribute::top, owner->settingsMenuView.get(), LayoutAttribute::top, -96);
    b.constrain(submenu, LayoutAttribute::leading, owner->settingsMenuView.get(), LayoutAttribute::leading, 0);
    b.constrain(owner->settingsMenuView.get(), LayoutAttribute::trailing, submenu, LayoutAttribute::trailing, 0);
    b.size(submenu, LayoutAttribute::height, 0, "settingsSubmenuHeight");
    // Inactive constraints live with the screen, active ones with their views.
    owner->inactiveConstraints = std::move(b.kept_);
    return {{root}};
}

}  // namespace

void registerMainViewNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("MainView", buildMainView); });
}

}  // namespace quorin
