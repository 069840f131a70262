// The nib "PanaromaEditView": a black screen with a top bar, the picture
// stage (the zooming scroll view under the finishing container that holds
// the crop frame) and a bottom bar with retake on the left and confirm on the
// right; over it all, the dimmed loader with the countdown in large digits,
// its text line and the exit-and-retake button.
#include <mutex>

#include "app/core/localization_tool.h"
#include "crop/panaroma_edit_view.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double topBarHeight = 100, bottomBarHeight = 140, barButtonSide = 56;

std::shared_ptr<ui::Button> barButton(const char* image, const ui::Rect& frame, PanaromaEditView& owner,
                                      const char* action) {
    auto button = ui::make<ui::Button>(frame);
    button->setImage(ui::Image::named(image), ui::ControlStates::normal);
    button->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
    return button;
}

std::shared_ptr<ui::View> buildLoader(const ui::Rect& screen, PanaromaEditView& owner) {
    auto loader = ui::make<ui::View>(screen);
    loader->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    loader->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.8));
    const double W = screen.width(), middle = screen.height() / 2;
    auto countdown = ui::make<ui::Label>(ui::Rect{0, middle - 110, W, 100});
    countdown->setFont(ui::Font::boldSystem(84));
    countdown->setTextColor(ui::Color::white());
    countdown->setTextAlignment(ui::TextAlignment::center);
    countdown->setText(std::to_string(static_cast<int>(PanaromaEditView::countdownSeconds)));
    auto text = ui::make<ui::Label>(ui::Rect{30, middle + 10, W - 60, 80});
    text->setFont(ui::Font::system(17, ui::FontWeight::medium));
    text->setTextColor(ui::Color::white());
    text->setTextAlignment(ui::TextAlignment::center);
    text->setNumberOfLines(0);
    auto exit = ui::make<ui::Button>(ui::Rect{W / 2 - 90, middle + 120, 180, 48});
    exit->setTitle(localizedText("exitButton"), ui::ControlStates::normal);
    exit->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    exit->setBackgroundColor(ui::Color::rgb255(58, 58, 60));
    exit->layer().setCornerRadius(12);
    exit->addTarget(&owner, "reTakeAction:", ui::ControlEvent::touchUpInside);
    loader->addSubview(countdown);
    loader->addSubview(text);
    loader->addSubview(exit);
    owner.countdownText = countdown.get();
    owner.loadertext = text.get();
    owner.loaderExitAndRetakeButton = exit.get();
    owner.loaderView = loader.get();
    return loader;
}

ui::NibContents buildPanaromaEditView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<PanaromaEditView*>(&ownerObject);
    if (!owner) return {};
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.width(), H = screen.height();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());

    // The stage: the scroll view fills it from its origin, so that its
    // centre is also the middle of its content at zoom 1.
    auto stage = ui::make<ui::View>(ui::Rect{0, topBarHeight, W, H - topBarHeight - bottomBarHeight});
    stage->setClipsToBounds(true);
    auto scroll = ui::make<ui::ScrollView>(stage->bounds());
    scroll->setBackgroundColor(ui::Color::black());
    scroll->setHidden(true);
    // The crop frame only shows: touches go through to the scroll view.
    auto finishing = ui::make<ui::View>(stage->bounds());
    finishing->setBackgroundColor(ui::Color::clear());
    finishing->setUserInteractionEnabled(false);
    finishing->setHidden(true);
    stage->addSubview(scroll);
    stage->addSubview(finishing);

    auto bottomBar = ui::make<ui::View>(ui::Rect{0, H - bottomBarHeight, W, bottomBarHeight});
    bottomBar->setBackgroundColor(ui::Color::black());
    const double buttonY = (bottomBarHeight - barButtonSide) / 2 - 10;
    auto retake = barButton("closeIcon", {30, buttonY, barButtonSide, barButtonSide}, *owner, "reTakeAction:");
    auto finish =
        barButton("checkDoneIcon", {W - 30 - barButtonSide, buttonY, barButtonSide, barButtonSide}, *owner, "scropAndFinish:");
    bottomBar->addSubview(retake);
    bottomBar->addSubview(finish);

    root->addSubview(stage);
    root->addSubview(bottomBar);
    root->addSubview(buildLoader(screen, *owner));
    owner->setScrollView(scroll.get());
    owner->finalEditView = finishing.get();
    // Scripts and assistive tools find the buttons by these names: the
    // loader's by its outlet, the bar's two after their actions.
    for (auto [view, name] : {std::pair<ui::View*, const char*>{owner->loaderExitAndRetakeButton.get(),
                                                                "loaderExitAndRetakeButton"},
                              {retake.get(), "reTakeButton"},
                              {finish.get(), "cropAndFinishButton"}})
        ui::setAccessibilityIdentifier(*view, name);
    return {{root}};
}

}  // namespace

void registerPanaromaEditViewNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("PanaromaEditView", buildPanaromaEditView); });
}

}  // namespace quorin
