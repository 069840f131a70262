// The nib's control deck on the theme's leather (gallery, shutter, look
// slot, camera switch, mode and menu buttons, ruler buttons) and the
// panels stacked on it: the exposure rulers, the look strip, the mode tools.
#include "camera_screen/main_view_nib_builder.h"

namespace quorin::main_view_nib {

namespace {

constexpr double deckHeight = 140;

void buildDeckControls(Builder& b, ui::View& root, ui::View& deckView, double width, double height) {
    auto* deck = &deckView;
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
    b.constrain(menu, LayoutAttribute::left, deck, LayoutAttribute::left, width / 2 + 100, "menuButtonLeftConstraits");
    b.constrain(menu, LayoutAttribute::left, deck, LayoutAttribute::left, width / 2 + 150, "menuButtonLeftConstraits2", false);
    b.constrain(menu, LayoutAttribute::top, deck, LayoutAttribute::top, 101);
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
}

// The exposure rulers sit on the deck, the look strip on them; the mode
// tools float above.
void buildPanelsOnDeck(Builder& b, ui::View& root, ui::View& deck, double width, double height) {
    auto* exposure = b.view("exposurePanel", root, {0, height - deckHeight - 90, width, 90});
    exposure->setTranslatesAutoresizingMaskIntoConstraints(false);
    exposure->setBackgroundColor(ui::Color::gray(0, 0.35));
    b.constrain(exposure, LayoutAttribute::bottom, &deck, LayoutAttribute::top, 0, "exposurePanelBottom");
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

}  // namespace

void buildDeck(Builder& b, ui::View& root, double width, double height) {
    auto deck = plain(root, {0, height - deckHeight, width, deckHeight}, ui::Color::black());
    buildDeckControls(b, root, *deck, width, height);
    buildPanelsOnDeck(b, root, *deck, width, height);
}

}  // namespace quorin::main_view_nib
